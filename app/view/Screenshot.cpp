/*
 * Finds a free numbered file name, claims it with an empty file, then has the caller's function
 * write the picture to that path. The outcome comes back as a text for the user.
 */
#include "app/view/Screenshot.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

std::string ScreenshotFileName(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%d%s", "QVMScreenShot", n, ".bmp");
    return text;
}

std::string ScreenshotPath(const std::string& folder, const std::string& name) {
    // An empty folder leaves the path relative to the working directory.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::optional<std::string> ReserveScreenshotFile(const std::string& folder) {
    for (int n = 1; n <= kMaxScreenshots; ++n) {
        const std::string name = ScreenshotFileName(n);
        // O_EXCL makes the check and the creation one step, so two programs cannot claim the same
        // name. A failed open, for whatever reason, moves on to the next number.
        const int fd = ::open(ScreenshotPath(folder, name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
    }
    return std::nullopt;
}

std::string TakeScreenshot(const std::string& folder,
                           const std::function<ScreenshotSave(const std::string& path)>& save) {
    const std::optional<std::string> name = ReserveScreenshotFile(folder);
    if (!name)
        return "Too many screenshots!";
    switch (save(ScreenshotPath(folder, *name))) {
    case ScreenshotSave::Written:
        return "Screenshot written to " + *name;
    case ScreenshotSave::NoSurface:
        return "Failed to access screen";
    case ScreenshotSave::WriteFailed:
        break;
    }
    return "Failed to write " + *name;
}
