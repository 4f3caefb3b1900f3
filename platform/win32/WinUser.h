#pragma once
// Window messages, virtual keys and the keyboard state that the program's key handling reads, with
// the numbers the platform gives them. The window layer fills in the keyboard state from the key
// events it sees; code above it only reads it.
#include <cstdint>

#include "platform/win32/WinTypes.h"

typedef int16_t SHORT;

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // Page Up
constexpr int VK_NEXT = 0x22;   // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;  // Print Screen
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;  // keypad +
constexpr int VK_SUBTRACT = 0x6D;  // keypad -
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_OEM_PLUS = 0xBB;   // the main row's = and + key
constexpr int VK_OEM_MINUS = 0xBD;  // the main row's - key

// The state of a key as the last key message left it: the top bit set while it is down. Only the
// modifier keys (VK_SHIFT, VK_CONTROL, VK_MENU) are tracked.
SHORT GetKeyState(int virtualKey);

namespace plat {

// Records the modifier keys' state; the window layer calls it before it hands on a key message.
void SetModifierKeyState(bool shift, bool control, bool alt);

}  // namespace plat
