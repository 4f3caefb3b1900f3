#pragma once
// A program built from this tree can show some resources of its own: texts, the main window's menu
// and dialog templates that take the place of the shared ones of the same number. The first
// edition installs its set at start-up, before any window exists; the program installs none.
#include <span>

#include "resources/FrameResources.h"

struct StringResource {
    unsigned id;
    const char* text;  // null: the program has no string of that number
};

struct ResourceOverrides {
    std::span<const StringResource> strings;
    std::span<const MenuItemResource> mainMenu;  // menu 128; empty keeps the shared one
    std::span<const DialogResource> dialogs;
};

// Installs overrides (null removes them); the set must live as long as the program.
void SetResourceOverrides(const ResourceOverrides* overrides);
const ResourceOverrides* GetResourceOverrides();
