#pragma once
// The registry of our layer.
//
// HKEY_CURRENT_USER: the profile of an application (HKCU "Software\<registry key>\<application>")
// is a text file "<config folder>/<registry key>/<application>.conf" with one "[Section]" per
// profile section and one "Key=value" line per value. Key names stay exactly as the program gives
// them; sections and keys are found without regard to case, as the registry finds them. Integers
// are written in decimal, raw records as "hex:" and their bytes, strings as they are (a backslash, a
// line feed and a carriage return escaped). Every change is written through at once, atomically
// (a temporary file renamed over the old one), after reading the file again, so that what another
// instance wrote meanwhile is kept. Lines that cannot be read are kept as they are.
//
// HKEY_LOCAL_MACHINE (read only): the game's setup keys. A machine store file, with one section per
// full key path, answers first; a key it does not hold is looked up in the user's Wine registry
// ("system.reg" of $WINEPREFIX or ~/.wine), where the games are installed on Linux. A Windows path
// found there ("C:\...") is turned into the Linux path of that drive (the prefix's "dosdevices").
//
// Numbers are read and written in the C locale's form whatever the user's locale.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace plat {

// Where the stores are. The defaults follow the environment; tests point them at a temporary folder.
struct RegistryPaths {
    // The folder under which each registry key has its folder of profile files.
    std::filesystem::path userConfigDir;
    // Machine store candidates; the first that exists is the store.
    std::vector<std::filesystem::path> machineFiles;
    // The Wine prefix; empty when there is none.
    std::filesystem::path winePrefix;
};

// $XDG_CONFIG_HOME (else ~/.config); machine stores "<that>/Quorvane/machine.conf" then each folder of
// $XDG_CONFIG_DIRS (else /etc/xdg) + "/Quorvane/machine.conf"; $WINEPREFIX (else ~/.wine).
RegistryPaths DefaultRegistryPaths();
// Replaces the locations used from now on; later opens and profile stores see them.
void SetRegistryPaths(const RegistryPaths& paths);
const RegistryPaths& GetRegistryPaths();

// Conversions of the profile file, independent of the locale.
std::optional<int32_t> ParseDword(std::string_view text);  // decimal, optional sign, 32 bits (a DWORD read as int)
std::string FormatDword(int32_t value);
std::optional<std::vector<uint8_t>> ParseBinary(std::string_view text);  // "hex:" + pairs of hex digits
std::string FormatBinary(const uint8_t* data, size_t size);
// The float as printf's "%f" writes it in the C locale: fixed, six decimals.
std::string FormatFloat(double value);
// The float as scanf's "%f" reads it in the C locale: leading blanks skipped, the longest number
// at the start taken, anything after it ignored. Null when no number starts the text, or when the
// number is not finite (a setting of infinity or NaN would wreck every calculation that uses it).
std::optional<float> ScanFloat(std::string_view text);

// One application's profile file (see the top of this file).
class ProfileStore {
public:
    explicit ProfileStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return m_file; }

    // The stored text of section/key, or nothing when it is absent.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets section/key to value and writes the file (creating its folder); false when the file
    // cannot be written. A file that exists but cannot be read is never overwritten.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes section/key; a section left empty stays, as an empty registry key stays.
    bool Remove(std::string_view section, std::string_view key);
    // Removes a section with all its values.
    bool RemoveSection(std::string_view section);

    // Between BeginBatch and the matching EndBatch, changes are kept and written once at the end.
    void BeginBatch() { ++m_batchDepth; }
    bool EndBatch();

private:
    struct Line {
        std::string key;   // empty for a line kept as it is
        std::string value; // the decoded value, or the raw text of a kept line
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    struct Change {
        enum Kind { SetValue, RemoveValue, RemoveWholeSection } kind;
        std::string section, key, value;
    };

    // Reads the file into sections; false when it exists but cannot be read.
    bool Load(std::vector<Section>& out) const;
    bool Write(const std::vector<Section>& sections) const;
    bool Apply(Change change);
    bool Flush();
    static void ApplyTo(std::vector<Section>& sections, const Change& change);

    std::filesystem::path m_file;
    mutable std::vector<Section> m_sections;
    mutable bool m_loaded = false;
    mutable bool m_readable = true;
    std::vector<Change> m_pending;
    int m_batchDepth = 0;
    bool m_batchOk = true;
};

// The profile store of HKCU "Software\<registryKey>\<appName>" at the current locations.
std::filesystem::path ProfileFileFor(std::string_view registryKey, std::string_view appName);

// A registry key's values as read from a Wine registry file or the machine store.
struct RegValueData {
    std::string name;  // "" for the key's default value
    DWORD type = 0;
    std::vector<uint8_t> data;  // strings include their terminating zero
};

// Reads one key of a Wine registry file ("system.reg"): its values, or nothing when the file or the
// key is absent. keyPath uses single backslashes ("Software\Vendor\Product").
std::optional<std::vector<RegValueData>> ReadWineKey(const std::filesystem::path& regFile,
                                                     std::string_view keyPath);
// The Linux path of a Windows path ("C:\Games\RCT2") in a Wine prefix: the drive through
// "<prefix>/dosdevices/<drive>:", each further component matched without regard to case when the
// exact name does not exist. Nothing when the text is no drive path or the drive is unknown.
std::optional<std::string> MapWinePath(const std::filesystem::path& prefix, std::string_view windowsPath);

}  // namespace plat

// ---- Registry-shaped calls (the subset that start-up uses) ----------------------------------------

namespace plat {
struct RegKey;
}
typedef plat::RegKey* HKEY;
typedef uint32_t REGSAM;

extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_READ = 0x20019;

// Opens subKey of HKEY_LOCAL_MACHINE for reading (other roots and write access are refused with
// ERROR_ACCESS_DENIED). The key opens when the machine store has its section, else when the Wine
// registry has the key.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result);
// Reads value name of an open key: its type into *type, its bytes into data (strings with their
// zero). With data null, only the size is told. A buffer of *size bytes that is too small gives
// ERROR_MORE_DATA with the needed size in *size.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegCloseKey(HKEY key);
