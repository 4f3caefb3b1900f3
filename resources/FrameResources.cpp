/*
 * Answers requests for window resources by number from constant tables, letting an installed
 * override set come first for the menu and the dialogs. Accelerators, the toolbar and the icon
 * name have no override and come from here alone. Dialog numbers unknown to both the override set
 * and this table are passed on to the option dialogs.
 */
#include "resources/FrameResources.h"

#include "resources/DialogResources.h"
#include "resources/ResourceOverrides.h"

#include "platform/win32/WinUser.h"

namespace {

using K = MenuItemKind;

// A flat list in which PopupBegin and PopupEnd must balance. The text after a tab is only a label;
// Ctrl+O works through its own row in kAccel128.
constexpr MenuItemResource kMenu128[] = {
    {K::PopupBegin, 0, "&File"},
    {K::Command, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {K::Separator, 0, ""},
    {K::RecentFiles, ID_FILE_MRU_FILE1, "Recent File"},
    {K::Separator, 0, ""},
    {K::Command, ID_APP_EXIT, "E&xit"},
    {K::PopupEnd, 0, ""},
    {K::PopupBegin, 0, "&Options"},
    {K::Command, ID_OPTIONS_DISPLAY, "&Display"},
    {K::Command, ID_OPTIONS_SOUND, "&Sound"},
    {K::Command, ID_OPTIONS_PHYSICS, "&Physics"},
    {K::PopupEnd, 0, ""},
    {K::PopupBegin, 0, "&Help"},
    {K::Command, ID_APP_ABOUT, "&About Quorvane..."},
    {K::Command, ID_WEB, "&Web"},
    {K::Command, ID_HELP_RELEASENOTES, "&Release Notes"},
    {K::PopupEnd, 0, ""},
};

// Modifiers are or-ed onto this and tell rows with the same letter apart: plain 'O' sends 32859,
// while V | FCONTROL (0x09) with 'O' sends 57601.
constexpr uint8_t V = FVIRTKEY;

// Letters, arrows and the other named keys are virtual keys; the digits are typed characters.
constexpr ACCEL kAccel128[] = {
    {0, '0', 32830},
    {0, '4', 32836},
    {0, '5', 32835},
    {0, '9', 32831},
    {V, 'C', 32777},
    {V, 'D', 32969},
    {V, 'F', 32779},
    {V | FSHIFT, 'F', 32780},
    {V, 'G', 32848},
    {V, 'M', 33024},
    {V, 'N', 32776},
    {V, 'O', 32859},
    {V | FCONTROL, 'O', 57601},
    {V, 'Z', 32781},
    {V | FSHIFT, 'Z', 32782},
    {V, VK_SNAPSHOT, 32914},
    {V, 'P', 32828},
    {V, 'R', 32778},
    {V, 'S', 32829},
    {V, 'T', 32845},
    {V, 'U', 32784},
    {V, 'V', 32846},
    {V, VK_ADD, 32840},
    {V, VK_SUBTRACT, 32841},
    {V, VK_ESCAPE, 32842},
    {V, VK_LEFT, 32773},
    {V, VK_RIGHT, 32772},
    {V, VK_UP, 32775},
    {V, VK_DOWN, 32774},
    {V, VK_PRIOR, 59650},
    {V, VK_NEXT, 32771},
    {V, 'A', 33026},
};

// The separator uses up no image, so the four commands take images 0 to 3 of the bitmap in this
// order; a button inserted in between shifts the images of those after it.
constexpr ToolBarButtonResource kToolBar128Buttons[] = {
    {ID_FILE_OPEN}, {0}, {ID_PLAY}, {ID_STOP}, {ID_CLOSE_VIEW},
};
constexpr ToolBarResource kToolBar128{128, 16, 15, kToolBar128Buttons};

using D = DialogItemKind;

// For the icon item the last field is not a set of style bits but 128, the number IconResourceName
// answers to.
constexpr DialogItemResource kAbout100[] = {
    {D::DefPushButton, 1, "OK", 240, 6, 56, 14, 0},
    {D::Icon, 0xFFFF, "", 12, 12, 20, 20, 128},
    {D::Static, 0xFFFF, "Quorvane Version 1.0", 40, 10, 180, 8, 0},
    {D::Static, 0xFFFF,
     "This program allows the user to 'ride', in a virtual sense, tracks designed using the "
     "RollerCoasterTycoon program.",
     6, 42, 294, 19, 0},
    {D::Static, 0xFFFF, "Open a saved park, select its rides and press View Ride to ride them.", 6, 70, 294, 19,
     0},
};

// LBS_SORT orders the rides by text, so a row's position need not match the order in which rides
// were added.
constexpr DialogItemResource kForm101[] = {
    {D::Static, 1003, "Select Ride:", 6, 12, 40, 8, 0},
    {D::ListBox, 1001, "", 66, 12, 277, 95,
     LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER},
    {D::DefPushButton, 1000, "&View Ride", 371, 14, 50, 14, 0},
};

constexpr DialogResource kDialogs[] = {
    {100, "About Quorvane", 310, 150, "MS Sans Serif", 8, false, kAbout100},
    {101, "", 436, 200, "MS Sans Serif", 8, true, kForm101},
};

}  // namespace

std::span<const MenuItemResource> FindMenuResource(unsigned id) {
    // The null test must come first, since no override set may be installed. An empty override
    // menu falls through to the shared one.
    if (id == 128 && GetResourceOverrides() && !GetResourceOverrides()->mainMenu.empty())
        return GetResourceOverrides()->mainMenu;
    if (id == 128)
        return kMenu128;
    return {};
}

// An override menu still runs with these keys, so any key shown in its texts has to agree with
// this table.
std::span<const ACCEL> FindAcceleratorResource(unsigned id) {
    if (id == 128)
        return kAccel128;
    return {};
}

const ToolBarResource* FindToolBarResource(unsigned id) {
    return id == 128 ? &kToolBar128 : nullptr;
}

// The first match wins and replaces the whole template; items of an override and a shared dialog
// are not merged.
const DialogResource* FindDialogResource(unsigned id) {
    if (const ResourceOverrides* overrides = GetResourceOverrides())
        for (const auto& d : overrides->dialogs)
            if (d.id == id)
                return &d;
    for (const auto& d : kDialogs)
        if (d.id == id)
            return &d;
    // The null for an unknown number comes from this last search.
    return FindOptionDialogResource(id);
}

const char* IconResourceName(unsigned id) {
    return id == 128 ? "icon128.bmp" : nullptr;
}
