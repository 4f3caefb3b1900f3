#pragma once
// Message boxes. Every box of the program goes through one replaceable service: the Qt layer installs
// a real dialog, tests install a scripted responder, and the default writes the text to stderr and
// answers as a user who declines would (OK for an OK box, No for a Yes/No question).
#include <functional>
#include <string>

// Button sets, icons and answers, numbered as the platform's message boxes number them.
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x0002;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_RETRYCANCEL = 0x0005;
constexpr unsigned MB_TYPEMASK = 0x000F;
constexpr unsigned MB_ICONHAND = 0x0010;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x0040;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0x00F0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows text with the buttons and icon of type; returns the button pressed (IDOK, IDYES, ...).
int AfxMessageBox(const std::string& text, unsigned type = MB_OK);
// The same with a text of the string table; an unknown id shows "String <id>".
int AfxMessageBox(unsigned stringId, unsigned type = MB_OK);

namespace plat::mfc {

// A service receives the text and the type and returns the button pressed.
using MessageBoxService = std::function<int(const std::string& text, unsigned type)>;

// Installs service (an empty one restores the default) and returns the one it replaces.
MessageBoxService SetMessageBoxService(MessageBoxService service);

// The default: text to stderr, answer IDOK for an OK box, IDNO where No is offered, IDCANCEL else.
int DefaultMessageBox(const std::string& text, unsigned type);

}  // namespace plat::mfc
