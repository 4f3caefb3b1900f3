#pragma once
// The dialog templates of the option dialogs and the release notes, looked up through
// FindDialogResource with the frame's own templates.
#include "resources/FrameResources.h"

// List box styles of the release notes list.
constexpr unsigned LBS_NOSEL = 0x4000;
constexpr unsigned WS_HSCROLL = 0x00100000;

// The template of that id among the option dialogs and the release notes, or null.
const DialogResource* FindOptionDialogResource(unsigned id);
