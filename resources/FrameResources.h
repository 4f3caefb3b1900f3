#pragma once
// The main window's resources of set 128: its menu, its accelerator keys, its toolbar, and the
// dialog templates of the About box (100) and the view's form (101). Plain data; the window layer
// builds windows from it.
#include <cstdint>
#include <span>

// Commands of the platform's own (file, application, recent files).
constexpr unsigned ID_FILE_NEW = 57600;
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
constexpr unsigned ID_FILE_MRU_LAST = ID_FILE_MRU_FILE1 + 15;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
// The platform's toolbar control id.
constexpr unsigned AFX_IDW_TOOLBAR = 59392;

// Commands of the program.
constexpr unsigned ID_WEB = 142;
constexpr unsigned ID_OPTIONS_DISPLAY = 149;
constexpr unsigned ID_OPTIONS_SOUND = 150;
constexpr unsigned ID_HELP_RELEASENOTES = 153;
constexpr unsigned ID_OPTIONS_PHYSICS = 156;
constexpr unsigned ID_PLAY = 32828;
constexpr unsigned ID_STOP = 32829;
constexpr unsigned ID_CLOSE_VIEW = 32842;
constexpr unsigned ID_SCREENSHOT = 32914;
constexpr unsigned ID_NOTHING = 33026;

// One menu entry: a popup opens the entries that follow it up to its end marker.
enum class MenuItemKind : uint8_t { Command, Separator, RecentFiles, PopupBegin, PopupEnd };
struct MenuItemResource {
    MenuItemKind kind;
    unsigned id;       // the command (Command), or 0
    const char* text;  // "&Open...\tCtrl+O"; the part after a tab is the key shown beside it
};

// Accelerator flags, numbered as the platform numbers them.
constexpr uint8_t FVIRTKEY = 0x01;  // key is a virtual key; otherwise a typed character
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;
struct ACCEL {
    uint8_t fVirt;
    uint16_t key;
    uint16_t cmd;
};

// One toolbar button: a command with the next image of its bitmap, or a separator (id 0).
struct ToolBarButtonResource {
    unsigned id;
};
struct ToolBarResource {
    unsigned bitmapId;
    int buttonWidth, buttonHeight;
    std::span<const ToolBarButtonResource> buttons;
};

// A dialog template in dialog units.
enum class DialogItemKind : uint8_t {
    Static,
    Icon,
    PushButton,
    DefPushButton,
    ListBox,
    GroupBox,
    CheckBox,   // an automatic check box
    ComboBox,   // cy is the height of the dropped-down list
    Slider,     // a horizontal track bar
    Edit,
};
struct DialogItemResource {
    DialogItemKind kind;
    unsigned id;  // 0xFFFF for a static without an id of its own
    const char* text;
    int x, y, cx, cy;
    unsigned style;  // kind-specific flags below
};
// List box styles.
constexpr unsigned LBS_NOTIFY = 0x0001;
constexpr unsigned LBS_SORT = 0x0002;
constexpr unsigned LBS_MULTIPLESEL = 0x0008;
constexpr unsigned LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr unsigned WS_VSCROLL = 0x00200000;
constexpr unsigned WS_BORDER = 0x00800000;
// Check box: the text left of the box.
constexpr unsigned BS_LEFTTEXT = 0x0020;
// Combo box: a drop-down list without an edit field; kept sorted.
constexpr unsigned CBS_DROPDOWNLIST = 0x0003;
constexpr unsigned CBS_SORT = 0x0100;
// Track bar: ticks drawn at every tick frequency step, on both sides.
constexpr unsigned TBS_AUTOTICKS = 0x0001;
constexpr unsigned TBS_BOTH = 0x0008;
// Edit box: scrolls sideways as the text grows.
constexpr unsigned ES_AUTOHSCROLL = 0x0080;

struct DialogResource {
    unsigned id;
    const char* caption;  // empty for a child form
    int cx, cy;
    const char* fontName;
    int pointSize;
    bool child;
    std::span<const DialogItemResource> items;
};

// The menu of a resource set (empty when there is none).
std::span<const MenuItemResource> FindMenuResource(unsigned id);
std::span<const ACCEL> FindAcceleratorResource(unsigned id);
// Null when there is none.
const ToolBarResource* FindToolBarResource(unsigned id);
const DialogResource* FindDialogResource(unsigned id);

// The name of the RCDATA resource that holds the program's icon of that number (a bitmap file).
const char* IconResourceName(unsigned id);
