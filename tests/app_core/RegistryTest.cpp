// The registry layer: the conversions of the settings file, the profile file itself, and the
// machine reads of the game's setup keys from the machine store and the Wine registry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "SettingsFolder.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Registry.h"

namespace fs = std::filesystem;

// Checks the settings layer from its text conversions up to the registry calls built on it.
// ParseDword, ScanFloat and ParseBinary return no value for text they refuse, and the profile
// calls of CWinApp turn that into the caller's default. ProfileStore tests write through one
// object and read through a fresh one, so that the file is tested and not the memory of the
// writer. The machine tests write a machine store or a Wine prefix into a SettingsFolder, which
// points the registry at it for its lifetime, so it has to exist before the first registry call.
TEST(RegistryConversions, IntegersReadAsTheRegistryGivesThem) {
    // The accepted range runs from the smallest signed to the largest unsigned 32-bit number.
    // 4294967295 keeps its bits and reads as -1, while one step beyond either end gives no value.
    // Spaces around the number are allowed, other trailing text is not.
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0},           {"-2000", -2000},         {" 16 ", 16},       {"+5", 5},
        {"2147483647", 2147483647}, {"4294967295", -1}, {"-2147483648", INT32_MIN},
        {"4294967296", std::nullopt}, {"-2147483649", std::nullopt}, {"", std::nullopt},
        {"12abc", std::nullopt}, {"1.5", std::nullopt}, {"-", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ParseDword(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(plat::FormatDword(-2000), "-2000");
}

TEST(RegistryConversions, FloatsFollowTheFormatAndScanRules) {
    EXPECT_EQ(plat::FormatFloat(22.5), "22.500000");
    EXPECT_EQ(plat::FormatFloat(-0.01f), "-0.010000");
    // Large numbers are written out in full and without an exponent, here with 28 characters, so a
    // short fixed buffer would not do for the result.
    EXPECT_EQ(plat::FormatFloat(1e20), "100000000000000000000.000000");
    // Reading stops at the first character that does not fit, so "1.5x" gives 1.5 and "2,5" gives
    // 2. The two ends of the range differ: 1e-60 is too small and becomes 0, while 1e60 is too
    // large and gives no value.
    struct Case {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"22.500000", 22.5f}, {"  -3.25", -3.25f}, {"+7", 7.0f},     {"1.5x", 1.5f}, {".5", 0.5f},
        {"2,5", 2.0f},        {"1e3", 1000.0f},    {"0x1.8p1", 3.0f}, {"1e-60", 0.0f}, {"", std::nullopt},
        {"abc", std::nullopt}, {"-", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"1e60", std::nullopt}, {"+-1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ScanFloat(c.text), c.value) << '"' << c.text << '"';
}

TEST(RegistryConversions, RawRecordsAreHexBytes) {
    const uint8_t bytes[] = {0x80, 0x02, 0x00, 0xff};
    EXPECT_EQ(plat::FormatBinary(bytes, 4), "hex:800200ff");
    // Capital digits are accepted on reading, although writing uses small ones.
    EXPECT_EQ(plat::ParseBinary("hex:800200FF"), (std::vector<uint8_t>{0x80, 0x02, 0x00, 0xff}));
    // The prefix alone is a valid record of zero bytes, which differs from the missing value that
    // malformed text gives.
    EXPECT_EQ(plat::ParseBinary("hex:"), std::vector<uint8_t>{});
    // The four texts lack the prefix, have an odd number of digits, hold characters that are not
    // hex, and are a plain integer.
    for (const char* bad : {"800200ff", "hex:123", "hex:zz", "16"})
        EXPECT_EQ(plat::ParseBinary(bad), std::nullopt) << bad;
}

TEST(ProfileStore, KeepsNamesAndValuesExactlyAndFindsThemWithoutCase) {
    SettingsFolder folder;
    const fs::path file = folder.Root() / "p.conf";
    {
        plat::ProfileStore store(file);
        // The value contains an equals sign itself, so only the first one in the line may separate
        // key and value.
        EXPECT_TRUE(store.Set("Recent File List", "File1", "/home/u/My Parks/Park=1.SV6"));
        EXPECT_TRUE(store.Set("Options", "HideScenery", "1"));
        // A raw line feed would split the entry into two lines, and a trimmed leading space would
        // change the value. The store has to encode such characters so that they read back
        // exactly.
        EXPECT_TRUE(store.Set("Odd", "Text", " lead\\back\nline\r"));
    }
    plat::ProfileStore again(file);
    // Section and key are found in any case, while the file text checked below keeps the case in
    // which they were written.
    EXPECT_EQ(again.Get("recent file list", "FILE1"), "/home/u/My Parks/Park=1.SV6");
    EXPECT_EQ(again.Get("Options", "HideScenery"), "1");
    EXPECT_EQ(again.Get("Odd", "Text"), " lead\\back\nline\r");
    EXPECT_EQ(again.Get("Options", "HideCars"), std::nullopt);
    const std::string text = SettingsFolder::ReadFile(file);
    EXPECT_NE(text.find("[Recent File List]\nFile1=/home/u/My Parks/Park=1.SV6\n"), std::string::npos) << text;
    EXPECT_NE(text.find("HideScenery=1\n"), std::string::npos);
    // Nothing but the settings file is left in its folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Root()))
        ++files;
    // SettingsFolder creates just its root, so p.conf must be the single entry. A temporary file
    // left behind by the three writes would raise the count.
    EXPECT_EQ(files, 1);
}

TEST(ProfileStore, ADamagedFileLosesNothingWhenWritten) {
    SettingsFolder folder;
    const fs::path file = folder.Root() / "p.conf";
    std::string damaged = "; my notes\n[Options]\r\nImperial=0\r\nno equals sign here\n=orphan\n";
    // The explicit length of 9 keeps the zero byte and what follows it, since a conversion from
    // the bare literal would end after "bin". The header without its closing bracket leaves the
    // current section open, so VehicleDrag belongs to Options.
    damaged += std::string("bin\0ary\xff\xfe", 9) + "\n[Physics\nVehicleDrag=0.02\n[options]\nNoSound=1\n";
    damaged += "Imperial=1\n[Recent File List]\nFile1=/parks/a.sv6";  // no final line feed
    SettingsFolder::WriteFile(file, damaged);
    plat::ProfileStore store(file);
    EXPECT_EQ(store.Get("Options", "Imperial"), "1");  // the last of a key given twice
    EXPECT_EQ(store.Get("Options", "NoSound"), "1");
    EXPECT_EQ(store.Get("Options", "VehicleDrag"), "0.02");  // a broken header does not open a section
    EXPECT_EQ(store.Get("Recent File List", "File1"), "/parks/a.sv6");
    ASSERT_TRUE(store.Set("Options", "MuteMusic", "1"));

    // A fresh store reads the rewritten file. File1 had no line feed after it, so a writer that
    // merely appended text would have joined the new line to the park's path.
    plat::ProfileStore after(file);
    EXPECT_EQ(after.Get("Options", "Imperial"), "1");
    EXPECT_EQ(after.Get("Options", "NoSound"), "1");
    EXPECT_EQ(after.Get("Options", "MuteMusic"), "1");
    EXPECT_EQ(after.Get("Recent File List", "File1"), "/parks/a.sv6");
    // The raw text is searched because Get cannot show lines that are not entries, such as the
    // note or the broken header.
    const std::string text = SettingsFolder::ReadFile(file);
    for (const std::string& kept : {std::string("; my notes"), std::string("no equals sign here"), std::string("=orphan"),
                                   std::string("bin\0ary\xff\xfe", 9), std::string("[Physics")})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
}

TEST(ProfileStore, AFileThatCannotBeReadIsNeverReplaced) {
    SettingsFolder folder;
    // A folder where the file should be cannot be read as settings.
    const fs::path file = folder.Root() / "p.conf";
    // The inner folder makes p.conf a folder with content, and its survival shows that the failed
    // write removed nothing.
    fs::create_directories(file / "keep");
    plat::ProfileStore store(file);
    EXPECT_EQ(store.Get("Options", "Imperial"), std::nullopt);
    // Set reports failure here. A file holding just the new key would otherwise take the place of
    // content that could not be read.
    EXPECT_FALSE(store.Set("Options", "Imperial", "0"));
    EXPECT_TRUE(fs::is_directory(file / "keep"));
}

TEST(ProfileStore, KeepsWhatAnotherInstanceWroteAndALinkStaysALink) {
    SettingsFolder folder;
    const fs::path real = folder.Root() / "elsewhere" / "real.conf";
    SettingsFolder::WriteFile(real, "[Options]\nImperial=0\n");
    const fs::path file = folder.Root() / "p.conf";
    fs::create_symlink(real, file);
    plat::ProfileStore first(file);
    plat::ProfileStore second(file);
    // This read comes before the other store writes, so first has seen the file without NoSound.
    EXPECT_EQ(first.Get("Options", "Imperial"), "0");
    ASSERT_TRUE(second.Set("Options", "NoSound", "1"));
    // The write must start from the file as it is now. Saving only what first had read earlier
    // would drop the NoSound=1 that second has just written.
    ASSERT_TRUE(first.Set("Options", "MuteMusic", "1"));
    plat::ProfileStore reader(file);
    EXPECT_EQ(reader.Get("Options", "NoSound"), "1");
    EXPECT_EQ(reader.Get("Options", "MuteMusic"), "1");
    EXPECT_EQ(reader.Get("Options", "Imperial"), "0");
    // The settings went to the link's target. Renaming a new file over p.conf would have put a
    // plain file in place of the link.
    EXPECT_TRUE(fs::is_symlink(file));
}

TEST(ProfileStore, ABatchWritesOnceAtItsEnd) {
    SettingsFolder folder;
    const fs::path file = folder.Root() / "p.conf";
    plat::ProfileStore store(file);
    store.BeginBatch();
    EXPECT_TRUE(store.Set("Options", "A", "1"));
    EXPECT_TRUE(store.Set("Options", "B", "2"));
    // Within a batch, Get already returns the pending values although no file exists yet. Only
    // EndBatch creates it, and its result tells whether that worked.
    EXPECT_EQ(store.Get("Options", "B"), "2");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(store.EndBatch());
    EXPECT_EQ(plat::ProfileStore(file).Get("Options", "A"), "1");
}

TEST(WinApp, ProfileCallsUseTheApplicationsSettingsFile) {
    // Declared before the application object, so that the registry locations point into the
    // temporary folder when the first profile call is made.
    SettingsFolder folder;
    CWinApp app("Quorvane");
    EXPECT_EQ(app.GetProfileInt("Options", "Imperial", 7), 7);  // no registry key yet: no profile
    EXPECT_FALSE(app.WriteProfileInt("Options", "Imperial", 0));
    app.SetRegistryKey("Quorvane");
    EXPECT_TRUE(app.WriteProfileInt("Options", "MusicVolume", -2500));
    EXPECT_TRUE(app.WriteProfileString("Recent File List", "File1", "/p/a.sv6"));
    const BYTE raw[3] = {1, 2, 3};
    EXPECT_TRUE(app.WriteProfileBinary("Options", "Raw", raw, 3));
    EXPECT_EQ(app.GetProfileInt("options", "musicvolume", 0), -2500);
    // The entry exists, but "/p/a.sv6" is not an integer, so the caller's 9 is returned just as
    // for a missing key.
    EXPECT_EQ(app.GetProfileInt("Recent File List", "File1", 9), 9);  // not an integer
    std::vector<BYTE> data;
    EXPECT_TRUE(app.GetProfileBinary("Options", "Raw", data));
    EXPECT_EQ(data, (std::vector<BYTE>{1, 2, 3}));
    // The stored text -2500 has no hex: prefix, so it is no binary record and the call fails.
    EXPECT_FALSE(app.GetProfileBinary("Options", "MusicVolume", data));
    // A null value deletes the entry, which is why the next read returns its default and not an
    // empty string.
    EXPECT_TRUE(app.WriteProfileString("Recent File List", "File1", nullptr));
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1", "none"), "none");
    EXPECT_TRUE(fs::exists(folder.UserFile()));
    EXPECT_NE(SettingsFolder::ReadFile(folder.UserFile()).find("MusicVolume=-2500"), std::string::npos);
}

// ---- Machine reads of the game's setup keys ---------------------------------------------------------

namespace {

// The key as the API takes it, with single backslashes. The Wine registry text in the tests below
// doubles them.
constexpr const char* kRct2Key = "Software\\Infogrames\\RollerCoaster Tycoon 2 Setup";

// The value "Path" of key as start-up reads it: open, query, close. Nothing when the key does not
// open; an empty string when it opens without a readable "Path".
std::optional<std::string> ReadSetupPath(const char* key) {
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return std::nullopt;
    char buffer[512] = {};
    // On input the size of the buffer. A value that does not fit makes the query fail, and the
    // result is then the empty string, as for a key without a Path.
    DWORD size = sizeof buffer;
    DWORD type = 0;
    std::string path;
    if (RegQueryValueEx(h, "Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        path = buffer;
    RegCloseKey(h);
    return path;
}

// Builds a prefix with drive C only, so paths on D or E have nothing to map to. The folders on
// disk are in mixed case, which lets the tests ask for them in another spelling.
void MakeWinePrefix(const fs::path& prefix, const std::string& systemReg) {
    fs::create_directories(prefix / "drive_c" / "Program Files" / "Infogrames" / "RollerCoaster Tycoon 2");
    fs::create_directories(prefix / "dosdevices");
    // The relative target is resolved from dosdevices, where the link lies, and so leads to the
    // prefix's own drive_c. Both folders must exist first.
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    SettingsFolder::WriteFile(prefix / "system.reg", systemReg);
}

}  // namespace

TEST(MachineRegistry, SetupKeysFromTheMachineStoreThenTheWineRegistry) {
    // The doubled backslashes that remain in the file stand for one each. The key named Other has
    // a Path of its own, which must not be taken for the setup key's.
    const std::string wineRct2 =
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
        "[Software\\\\Infogrames\\\\RollerCoaster Tycoon 2 Setup] 1700000000\n#time=1d9f\n"
        "\"Path\"=\"C:\\\\PROGRAM FILES\\\\infogrames\\\\RollerCoaster Tycoon 2\\\\\"\n"
        "\"Version\"=dword:00000105\n\n[Software\\\\Other] 1\n\"Path\"=\"x\"\n";
    // The first store that has the key decides. In the second row the machine store has it without
    // a Path, so the answer is an empty string, even though the Wine registry holds a full path.
    struct Case {
        const char* name;
        std::string machineStore;  // empty: none
        std::string systemReg;     // empty: no Wine prefix
        std::optional<std::string> expected;  // "<wine>" stands for the mapped Wine folder
    } cases[] = {
        {"machine store key with Path", "[Software\\Infogrames\\RollerCoaster Tycoon 2 Setup]\nPath=/games/rct2\n",
         wineRct2, "/games/rct2"},
        {"machine store key without Path", "[software\\infogrames\\rollercoaster tycoon 2 setup]\n", wineRct2, ""},
        {"Wine registry, path of drive C", "[Software\\Other Game]\nPath=/x\n", wineRct2, "<wine>"},
        {"Wine 64-bit prefix", "",
         "WINE REGISTRY Version 2\n#arch=win64\n[Software\\\\Wow6432Node\\\\Infogrames\\\\RollerCoaster Tycoon 2 "
         "Setup] 1\n\"Path\"=\"C:\\\\Program Files\\\\Infogrames\\\\RollerCoaster Tycoon 2\"\n",
         "<wine>"},
        {"neither", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own folder, so a row without a store or a prefix really has none left
        // over from the row before.
        SettingsFolder folder;
        if (!c.machineStore.empty())
            SettingsFolder::WriteFile(folder.Root() / "etc" / "machine.conf", c.machineStore);
        if (!c.systemReg.empty())
            MakeWinePrefix(folder.Root() / "wine", c.systemReg);
        std::optional<std::string> expected = c.expected;
        // The expected path uses the spelling on disk and has no final separator, while the
        // registry text says PROGRAM FILES and ends in a backslash. canonical resolves links in
        // the temporary folder's own path.
        if (expected == "<wine>")
            expected = (fs::canonical(folder.Root() / "wine" / "drive_c") / "Program Files" / "Infogrames" /
                        "RollerCoaster Tycoon 2")
                           .string();
        EXPECT_EQ(ReadSetupPath(kRct2Key), expected);
    }
}

TEST(MachineRegistry, QueriesBehaveAsTheRegistryDoes) {
    SettingsFolder folder;
    MakeWinePrefix(folder.Root() / "wine",
                   "WINE REGISTRY Version 2\n[Software\\\\Infogrames\\\\RollerCoaster Tycoon 2 Setup] 1\n"
                   "\"Path\"=\"D:\\\\Games\"\n\"Name\"=\"Caf\\xe9 \\\"Q\\\"\"\n\"Bin\"=hex:01,02,\\\n  03\n"
                   "\"Wide\"=hex(2):41,00,42,00,00,00\n");
    HKEY h = nullptr;
    // The key exists, so the refusal is due to the requested access: setup keys can be opened for
    // reading only.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRct2Key, 0, 0x20006 /* write */, &h), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Nothing", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRct2Key, 0, KEY_READ, &h), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // A drive that the prefix does not have keeps the path as found.
    ASSERT_EQ(RegQueryValueEx(h, "path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // D:\Games has 8 characters, and the terminating zero makes 9. A null buffer asks for this
    // size alone.
    EXPECT_EQ(size, 9u);
    char small[4];
    // The size goes in as the room available and comes out as the room needed, so it has to be set
    // again before a call that passes a buffer.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(h, "Path", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 9u);
    char buf[64] = {};
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(h, "Name", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    // In the Wine file the accented letter is written as \xe9. It comes back as the two UTF-8
    // bytes c3 a9, and the escaped quotes come back plain.
    EXPECT_STREQ(buf, "Caf\xc3\xa9 \"Q\"");
    BYTE bin[8] = {};
    size = sizeof bin;
    ASSERT_EQ(RegQueryValueEx(h, "Bin", nullptr, &type, bin, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    // The record goes on after a backslash at the end of its line, and both parts together give
    // three bytes.
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(bin[2], 3);
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(h, "Wide", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    // The value is stored as UTF-16 with the low byte first: 41 00 is A, 42 00 is B, and 00 00
    // ends it. The buffer still held the Name text, so the comparison also shows that a terminator
    // was written.
    EXPECT_STREQ(buf, "AB");
    EXPECT_EQ(RegQueryValueEx(h, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

TEST(MachineRegistry, WindowsPathsMapToTheDriveOfThePrefix) {
    SettingsFolder folder;
    const fs::path prefix = folder.Root() / "wine";
    MakeWinePrefix(prefix, "WINE REGISTRY Version 2\n");
    const std::string driveC = fs::canonical(prefix / "drive_c").string();
    // Folders that exist are matched without regard to case and returned in their spelling on
    // disk.
    EXPECT_EQ(plat::MapWinePath(prefix, "c:\\program files\\INFOGRAMES"), driveC + "/Program Files/Infogrames");
    // New and Sub do not exist, so they are kept as written behind the part that was found.
    EXPECT_EQ(plat::MapWinePath(prefix, "C:\\Program Files\\New\\Sub"), driveC + "/Program Files/New/Sub");
    EXPECT_EQ(plat::MapWinePath(prefix, "C:\\"), driveC);
    EXPECT_EQ(plat::MapWinePath(prefix, "C:"), driveC);
    EXPECT_EQ(plat::MapWinePath(prefix, "E:\\Games"), std::nullopt);
    // Without a backslash after the colon, Windows takes a path as relative to the current folder
    // of that drive, so it has no fixed place to map to.
    EXPECT_EQ(plat::MapWinePath(prefix, "C:Games"), std::nullopt);
    EXPECT_EQ(plat::MapWinePath(prefix, "/already/linux"), std::nullopt);
}
