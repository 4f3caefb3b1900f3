/*
 * Holds the release notes dialog template as constant data and finds it by id; FindDialogResource
 * asks here last, so a null result means that no dialog has that id.
 */
#include "resources/DialogResources.h"

namespace {

using D = DialogItemKind;

constexpr DialogItemResource kReleaseNotes154[] = {
    {D::ListBox, 1025, "", 12, 6, 336, 258, LBS_NOSEL | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER},
    {D::DefPushButton, 1, "OK", 156, 270, 50, 14, 0},
};

constexpr DialogResource kOptionDialogs[] = {
    {154, "Release Notes", 361, 292, "MS Shell Dlg", 8, false, kReleaseNotes154},
};

}  // namespace

const DialogResource* FindOptionDialogResource(unsigned id) {
    for (const auto& d : kOptionDialogs)
        if (d.id == id)
            return &d;
    return nullptr;
}
