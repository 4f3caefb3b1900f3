/*
 * Sends both forms of AfxMessageBox through one stored service, with the stderr answer as the
 * fallback while none is installed.
 */
#include "platform/mfc/MessageBox.h"

#include <cstdio>
#include <utility>

#include "resources/StringTable.h"

namespace plat::mfc {
namespace {

// Built on first use, so a static initialiser elsewhere can already install a service or show a
// box.
MessageBoxService& CurrentService() {
    static MessageBoxService service;
    return service;
}

}  // namespace

MessageBoxService SetMessageBoxService(MessageBoxService service) {
    return std::exchange(CurrentService(), std::move(service));
}

int DefaultMessageBox(const std::string& text, unsigned type) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // The icon bits are masked off first: MB_YESNO with MB_ICONQUESTION is 0x24, and the mask
    // leaves 4, MB_YESNO.
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDCANCEL;
    }
}

}  // namespace plat::mfc

int AfxMessageBox(const std::string& text, unsigned type) {
    const auto& service = plat::mfc::CurrentService();
    return service ? service(text, type) : plat::mfc::DefaultMessageBox(text, type);
}

int AfxMessageBox(unsigned stringId, unsigned type) {
    const char* text = FindStringResource(stringId);
    return AfxMessageBox(text ? std::string(text) : "String " + std::to_string(stringId), type);
}
