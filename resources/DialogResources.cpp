/*
 * Four fixed dialog layouts, kept as constant item arrays and gathered in one table that is
 * searched by template number. Style bits have meaning only together with the item's kind: 0x0100
 * is CBS_SORT on a combo box but LBS_NOINTEGRALHEIGHT on a list box. The arrays are static, so a
 * template found here stays valid for the whole run.
 */
#include "resources/DialogResources.h"

namespace {

using D = DialogItemKind;

// Labels and group boxes share this value, so it repeats within a dialog and cannot single out one
// control.
constexpr unsigned kNoId = 0xFFFF;
constexpr unsigned kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr unsigned kTicks = TBS_AUTOTICKS | TBS_BOTH;

// A combo box may reach past its neighbours because cy includes the dropped list: 1087 starts at
// 20 and ends at 120, below the Video group's lower edge at 6 + 90 = 96.
constexpr DialogItemResource kDisplayOptions151[] = {
    {D::DefPushButton, 1, "OK", 234, 6, 50, 14, 0},
    {D::PushButton, 2, "Cancel", 234, 24, 50, 14, 0},
    {D::GroupBox, kNoId, "Video", 6, 6, 222, 90, 0},
    {D::Static, kNoId, "Adapter:", 14, 22, 48, 8, 0},
    {D::ComboBox, 1087, "", 66, 20, 154, 100, kDropList | CBS_SORT},
    {D::Static, kNoId, "Display Mode:", 14, 40, 48, 8, 0},
    {D::ComboBox, 1088, "", 66, 38, 84, 120, kDropList},
    {D::CheckBox, 1086, "Full Screen", 158, 39, 62, 10, 0},
    {D::CheckBox, 1014, "High Resolution Textures", 14, 58, 100, 10, 0},
    {D::CheckBox, 1015, "Show Frame Time", 120, 58, 100, 10, 0},
    {D::Static, kNoId, "Anti-Alias Mode", 14, 77, 56, 8, 0},
    {D::ComboBox, 1016, "", 74, 75, 76, 100, kDropList},
    {D::GroupBox, kNoId, "Visible Items", 6, 102, 222, 66, 0},
    {D::CheckBox, 1017, "Hide Scenery", 14, 116, 100, 10, 0},
    {D::CheckBox, 1018, "Hide Cars", 120, 116, 100, 10, 0},
    {D::CheckBox, 1019, "Only One Car Visible", 14, 132, 100, 10, 0},
    {D::CheckBox, 1020, "Only One Train Visible", 120, 132, 100, 10, 0},
    {D::CheckBox, 1021, "Hide Paths", 14, 148, 100, 10, 0},
    {D::CheckBox, 1022, "Hide People", 120, 148, 100, 10, 0},
    {D::GroupBox, kNoId, "Real Time Display", 6, 180, 222, 30, 0},
    {D::CheckBox, 1031, "Imperial Units", 14, 194, 100, 10, 0},
    {D::CheckBox, 1037, "Show Physics Data", 120, 194, 100, 10, 0},
};

// Control ids are unique only within one dialog: 1021 and 1022 are the music slider and its mute
// box here, but Hide Paths and Hide People in template 151.
constexpr DialogItemResource kSoundOptions152[] = {
    {D::DefPushButton, 1, "OK", 234, 6, 50, 14, 0},
    {D::PushButton, 2, "Cancel", 234, 24, 50, 14, 0},
    {D::CheckBox, 1031, "Disable Sound", 12, 8, 100, 10, 0},
    {D::CheckBox, 1032, "Disable 3D effects", 12, 22, 100, 10, 0},
    {D::GroupBox, kNoId, "Music", 6, 40, 222, 62, 0},
    {D::Static, kNoId, "Volume", 14, 60, 30, 8, 0},
    {D::Slider, 1021, "", 46, 52, 174, 24, kTicks},
    {D::CheckBox, 1022, "Mute", 14, 84, 60, 10, 0},
    {D::GroupBox, kNoId, "Sound Effects", 6, 108, 222, 78, 0},
    {D::Static, kNoId, "Volume", 14, 128, 30, 8, 0},
    {D::Slider, 1023, "", 46, 120, 174, 24, kTicks},
    {D::CheckBox, 1024, "Track", 14, 152, 60, 10, 0},
    {D::CheckBox, 1025, "Lift", 90, 152, 60, 10, 0},
    {D::CheckBox, 1026, "People", 14, 168, 60, 10, 0},
    {D::CheckBox, 1027, "Brakes", 90, 168, 60, 10, 0},
};

// Each edit box starts 2 units above its label so that both share a centre line: 44 + 12 / 2 = 46
// + 8 / 2 = 50. The edit ids are 1029, then 1032 to 1036, with 1031 on the check box, so an id
// cannot be computed from its row.
constexpr DialogItemResource kPhysicsOptions155[] = {
    {D::DefPushButton, 1, "OK", 196, 6, 50, 14, 0},
    {D::PushButton, 2, "Cancel", 196, 24, 50, 14, 0},
    {D::PushButton, 3, "Use &Default", 196, 50, 50, 14, 0},
    {D::PushButton, 4, "&Apply", 196, 68, 50, 14, 0},
    {D::Static, kNoId, "Vehicle Type", 12, 10, 48, 8, 0},
    {D::ComboBox, 1028, "", 62, 8, 126, 80, kDropList | CBS_SORT},
    {D::GroupBox, kNoId, "Values", 6, 28, 184, 164, 0},
    {D::Static, kNoId, "Drag Factor", 14, 46, 76, 8, 0},
    {D::Edit, 1029, "", 100, 44, 80, 12, ES_AUTOHSCROLL},
    {D::Static, kNoId, "Mass", 14, 64, 76, 8, 0},
    {D::Edit, 1032, "", 100, 62, 80, 12, ES_AUTOHSCROLL},
    {D::Static, kNoId, "Static Friction", 14, 82, 76, 8, 0},
    {D::Edit, 1033, "", 100, 80, 80, 12, ES_AUTOHSCROLL},
    {D::Static, kNoId, "Dynamic Friction", 14, 100, 76, 8, 0},
    {D::Edit, 1034, "", 100, 98, 80, 12, ES_AUTOHSCROLL},
    {D::Static, kNoId, "Gravity", 14, 118, 76, 8, 0},
    {D::Edit, 1035, "", 100, 116, 80, 12, ES_AUTOHSCROLL},
    {D::Static, kNoId, "Lift Speed", 14, 136, 76, 8, 0},
    {D::Edit, 1036, "", 100, 134, 80, 12, ES_AUTOHSCROLL},
    {D::CheckBox, 1031, "Brakes/Boost Enabled", 14, 158, 100, 10, BS_LEFTTEXT},
};

// LBS_NOSEL makes the list a plain text display whose lines cannot be selected.
constexpr DialogItemResource kReleaseNotes154[] = {
    {D::ListBox, 1025, "", 12, 6, 336, 258, LBS_NOSEL | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER},
    {D::DefPushButton, 1, "OK", 156, 270, 50, 14, 0},
};

// These are template numbers, not menu commands: 153 is the command ID_HELP_RELEASENOTES, while
// 154 is the release notes template.
constexpr DialogResource kOptionDialogs[] = {
    {151, "Display Options", 292, 223, "MS Shell Dlg", 8, false, kDisplayOptions151},
    {152, "Sound Options", 292, 193, "MS Shell Dlg", 8, false, kSoundOptions152},
    {154, "Release Notes", 361, 292, "MS Shell Dlg", 8, false, kReleaseNotes154},
    {155, "Physics Options", 254, 198, "MS Shell Dlg", 8, false, kPhysicsOptions155},
};

}  // namespace

const DialogResource* FindOptionDialogResource(unsigned id) {
    // Iterates by reference because the address of the element itself is returned; a loop copy
    // would be gone by then.
    for (const auto& d : kOptionDialogs)
        if (d.id == id)
            return &d;
    return nullptr;
}
