/*
 * Passes a web address to a replaceable opener function after checking it. ShellExecute refuses a
 * call that asks for more than opening one address, has IsSafeWebAddress check the text, and calls
 * the function that SetUrlOpener stored in the static behind Opener. Until one is installed, an
 * address that passes the check ends in SE_ERR_NOASSOC.
 */
#include "platform/win32/Shell.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace {

plat::UrlOpener& Opener() {
    static plat::UrlOpener opener;
    return opener;
}

// Only text is folded, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool Empty(const char* s) {
    return !s || !*s;
}

}  // namespace

namespace plat {

bool IsSafeWebAddress(std::string_view address) {
    if (address.size() > 2048)
        return false;
    size_t rest;
    if (StartsWithNoCase(address, "https://"))
        rest = 8;
    else if (StartsWithNoCase(address, "http://"))
        rest = 7;
    else
        return false;
    // A host must follow: something before any path, query or fragment.
    if (rest >= address.size() || address[rest] == '/' || address[rest] == '?' || address[rest] == '#')
        return false;
    for (char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`' || c == '<' || c == '>')
            return false;
    }
    return true;
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    return std::exchange(Opener(), std::move(opener));
}

}  // namespace plat

HINSTANCE ShellExecute(void* /*window*/, const char* verb, const char* file, const char* parameters,
                       const char* directory, int /*showCommand*/) {
    auto result = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
    if (!Empty(verb) && std::strcmp(verb, "open") != 0)
        return result(SE_ERR_ACCESSDENIED);
    // The null test must stand before the address check, since file is converted to a string_view
    // there.
    if (!file || !Empty(parameters) || !Empty(directory) || !plat::IsSafeWebAddress(file))
        return result(SE_ERR_ACCESSDENIED);
    const auto& opener = Opener();
    // Calling an empty std::function throws, so emptiness is tested first.
    if (!opener || !opener(file))
        return result(SE_ERR_NOASSOC);
    return result(33);
}
