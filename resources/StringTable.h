#pragma once
// The program's string table: texts shown by number (message boxes, the document template).

// Texts of the park loader.
constexpr unsigned IDS_BAD_SAVE_FILE = 130;
constexpr unsigned IDS_FILE_TOO_SMALL = 132;
constexpr unsigned IDS_CANNOT_MAP_FILE = 133;
constexpr unsigned IDS_INVALID_CHECKSUM = 134;
constexpr unsigned IDS_OUT_OF_MEMORY = 135;
constexpr unsigned IDS_CANNOT_OPEN = 136;
constexpr unsigned IDS_MAP_INCONSISTENT = 137;

// Start-up failures.
constexpr unsigned IDS_NO_DIRECT3D = 138;
constexpr unsigned IDS_NO_3D_HARDWARE = 139;

// The document template's fields, separated by newlines.
constexpr unsigned IDR_MAINFRAME = 128;
// The application's name.
constexpr unsigned AFX_IDS_APP_TITLE = 57344;

// The text of string id, or null when the table has no such string.
const char* FindStringResource(unsigned id);
