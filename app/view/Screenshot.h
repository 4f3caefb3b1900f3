#pragma once
// Screenshot files: "QVMScreenShot<n>.bmp" in the start-up folder, the first n from 1 to 63 whose
// file does not exist yet, and the status texts that report the result.
#include <functional>
#include <optional>
#include <string>

constexpr int kMaxScreenshots = 63;

// "QVMScreenShot<n>.bmp".
std::string ScreenshotFileName(int n);

// Creates the first file of that name that does not exist yet in folder (only if it does not exist,
// so an existing picture is never overwritten) and returns its name; none when all 63 exist or
// none can be created.
std::optional<std::string> ReserveScreenshotFile(const std::string& folder);

// The folder and a name joined into a path.
std::string ScreenshotPath(const std::string& folder, const std::string& name);

// What saving the picture gave.
enum class ScreenshotSave { Written, NoSurface, WriteFailed };

// Reserves the file and saves the picture to its path with save; returns the status text: "Too many
// screenshots!", "Failed to access screen", "Failed to write <name>" or "Screenshot written to
// <name>".
std::string TakeScreenshot(const std::string& folder,
                           const std::function<ScreenshotSave(const std::string& path)>& save);
