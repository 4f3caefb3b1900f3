/*
 * Keeps three modifier flags that SetModifierKeyState overwrites together and GetKeyState reports
 * one at a time; other keys read as up.
 */
#include "platform/win32/WinUser.h"

namespace {
bool g_shift = false, g_control = false, g_alt = false;
}

SHORT GetKeyState(int virtualKey) {
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT:
        down = g_shift;
        break;
    case VK_CONTROL:
        down = g_control;
        break;
    case VK_MENU:
        down = g_alt;
        break;
    default:
        break;
    }
    // 0x8000 as a SHORT is -32768, so a test for a negative value also works.
    return down ? static_cast<SHORT>(0x8000) : 0;
}

namespace plat {

void SetModifierKeyState(bool shift, bool control, bool alt) {
    g_shift = shift;
    g_control = control;
    g_alt = alt;
}

}  // namespace plat
