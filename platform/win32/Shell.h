#pragma once
// Opening a web page. The program opens only web addresses, never runs a command: the address is
// checked to be a plain http or https address and handed to the desktop's browser through a
// replaceable service (the window layer installs the desktop's; tests record the call).
#include <functional>
#include <string>
#include <string_view>

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

typedef void* HINSTANCE;

// Results above 32 mean success, as the shell's own call reports them.
constexpr intptr_t SE_ERR_NOASSOC = 31;
constexpr intptr_t SE_ERR_ACCESSDENIED = 5;

// Opens file (a web address) in the browser. verb must be null or "open", parameters and folder
// must be empty. Returns 33 on success, SE_ERR_ACCESSDENIED for an address that is not a plain
// http(s) address, SE_ERR_NOASSOC when no browser could be started.
HINSTANCE ShellExecute(void* window, const char* verb, const char* file, const char* parameters,
                       const char* directory, int showCommand);

namespace plat {

// True for "http://" or "https://" (any case) followed by a host and nothing that a shell or a
// browser could take as more than one address: no blanks, no control characters, no quotes or
// backslashes, at most 2048 characters.
bool IsSafeWebAddress(std::string_view address);

// Receives a checked address and reports whether a browser took it.
using UrlOpener = std::function<bool(const std::string& url)>;
// Installs opener (an empty one: no browser, every open fails) and returns the one it replaces.
UrlOpener SetUrlOpener(UrlOpener opener);

}  // namespace plat
