#pragma once
// A temporary folder that holds the user's settings, a machine store and a Wine prefix for one
// test, set as the registry's locations while the test runs.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/Registry.h"

class SettingsFolder {
public:
    SettingsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-settings-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        plat::RegistryPaths paths;
        paths.userConfigDir = root_ / "config";
        paths.machineFiles = {root_ / "config" / "Quorvane" / "machine.conf", root_ / "etc" / "machine.conf"};
        paths.winePrefix = root_ / "wine";
        plat::SetRegistryPaths(paths);
    }
    ~SettingsFolder() {
        plat::SetRegistryPaths(plat::DefaultRegistryPaths());
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // The program's own settings file.
    std::filesystem::path UserFile() const { return root_ / "config" / "Quorvane" / "Quorvane.conf"; }

    static void WriteFile(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path root_;
};
