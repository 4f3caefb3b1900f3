#include "edition1/app/E1Resources.h"

#include <cstring>
#include <vector>

#include "platform/win32/Resources.h"
#include "resources/JpegTwins.h"
#include "resources/StringTable.h"

namespace {

constexpr StringResource kStrings[] = {
    {IDR_MAINFRAME,
     "Quorvane\n\nQuorvane\nRollerCoaster Tycoon Save Files (*.sv4)\n.sv4\nQuorvane.Document\nQuorvane Document"},
    // The first edition reads no second-game parks and has no such message.
    {IDS_BAD_SAVE_FILE, nullptr},
};

using K = MenuItemKind;

constexpr MenuItemResource kMenu[] = {
    {K::PopupBegin, 0, "&File"},
    {K::Command, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {K::Separator, 0, ""},
    {K::RecentFiles, ID_FILE_MRU_FILE1, "Recent File"},
    {K::Separator, 0, ""},
    {K::Command, ID_APP_EXIT, "E&xit"},
    {K::PopupEnd, 0, ""},
    {K::PopupBegin, 0, "&Options"},
    {K::Command, ID_OPTIONS_DISPLAY, "&Video"},
    {K::Command, ID_OPTIONS_SOUND, "&Sound"},
    {K::Command, ID_OPTIONS_PHYSICS, "&Physics"},
    {K::PopupEnd, 0, ""},
    {K::PopupBegin, 0, "&Help"},
    {K::Command, ID_APP_ABOUT, "&About zyk3d..."},
    {K::Command, ID_WEB, "&Web"},
    {K::Command, ID_HELP_RELEASENOTES, "&Release Notes"},
    {K::PopupEnd, 0, ""},
};

using D = DialogItemKind;

// The ride view's form: a narrower list with the button beside it.
constexpr DialogItemResource kForm101[] = {
    {D::Static, 1003, "Select Ride:", 6, 12, 40, 8, 0},
    {D::ListBox, 1001, "", 66, 12, 181, 95,
     LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER},
    {D::DefPushButton, 1000, "&View Ride", 258, 12, 50, 14, 0},
};

constexpr unsigned kNoId = 0xFFFF;
constexpr unsigned kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;

// The Video Options dialog: the program's Display Options without its "Real Time Display" group
// (the units and the physics line are not options here), so it is shorter.
constexpr DialogItemResource kVideoOptions151[] = {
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
};

constexpr DialogResource kDialogs[] = {
    {101, "", 320, 200, "MS Sans Serif", 8, true, kForm101},
    {151, "Video Options", 292, 180, "MS Shell Dlg", 8, false, kVideoOptions151},
};

constexpr ResourceOverrides kOverrides{kStrings, kMenu, kDialogs};

// The units and the physics line are not options of the first edition: it always shows mph and
// never the physics values.
const std::vector<OptionKey>& Keys() {
    static const std::vector<OptionKey> keys = [] {
        std::vector<OptionKey> k;
        for (const OptionKey& o : DefaultOptionKeys())
            if (std::strcmp(o.key, "Imperial") != 0 && std::strcmp(o.key, "ShowPhysics") != 0)
                k.push_back(o);
        return k;
    }();
    return keys;
}

}  // namespace

void InstallE1Resources() {
    SetResourceOverrides(&kOverrides);
    // The JPEG image of every DDS texture, which the texture loader takes on adapters without DXT1.
    plat::SetProgramResources(plat::JpegTwinResourceTable());
    SetOptionKeys(Keys());
}
