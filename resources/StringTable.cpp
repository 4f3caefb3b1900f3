/*
 * Finds texts by number, asking the installed override set before the built-in table. The same
 * file keeps the pointer to that set, which the menu and dialog lookups also read.
 */
#include "resources/StringTable.h"

#include <iterator>

#include "resources/ResourceOverrides.h"

namespace {

struct StringEntry {
    unsigned id;
    const char* text;
};

// The IDR_MAINFRAME fields are told apart by position, so the empty second one must keep its
// newline.
constexpr StringEntry kStrings[] = {
    {IDR_MAINFRAME,
     "Quorvane\n\nQuorvane\nRollerCoaster Tycoon Save Files (*.sv4,*.sv6)\n.sv4;.sv6\n"
     "Quorvane.Document\nQuorvane Document"},
    {IDS_BAD_SAVE_FILE, "Bad save file"},
    {IDS_FILE_TOO_SMALL, "File length too small"},
    {IDS_CANNOT_MAP_FILE, "Cannot map file into memory"},
    {IDS_INVALID_CHECKSUM, "Invalid checksum - continue?"},
    {IDS_OUT_OF_MEMORY, "Out of memory!"},
    {IDS_CANNOT_OPEN, "Cannot open %2 - %1"},
    {IDS_MAP_INCONSISTENT, "Inconsistency in map entries"},
    {AFX_IDS_APP_TITLE, "Quorvane"},
    {IDS_NO_DIRECT3D, "Unable to create 3D device - check DirectX installation"},
    {IDS_NO_3D_HARDWARE, "No 3D hardware"},
    // Prompts of the toolbar buttons: the status text, then the tooltip.
    {57601, "Open an existing document\nOpen"},
    {32828, "Play Simulation\nPlay"},
    {32829, "Stop Simulation\nStop"},
    {32842, "Close view\nClose"},
};

}  // namespace

namespace {
const ResourceOverrides* g_overrides = nullptr;
}  // namespace

void SetResourceOverrides(const ResourceOverrides* overrides) {
    // Only the pointer is kept, and a second call replaces the earlier set.
    g_overrides = overrides;
}

const ResourceOverrides* GetResourceOverrides() {
    return g_overrides;
}

const char* FindStringResource(unsigned id) {
    // A match ends the search even when its text is null, which hides a built-in string of that
    // number.
    if (g_overrides)
        for (const auto& entry : g_overrides->strings)
            if (entry.id == id)
                return entry.text;
    for (const auto& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}
