// The application's "Options" settings and its float settings, on a settings file in a temporary
// folder.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SettingsFolder.h"
#include "app/core/MovakApp.h"

namespace fs = std::filesystem;

namespace {

// An application object with its settings loaded from the folder's settings file.
struct LoadedApp {
    // The key has to be set before loading, because without it the profile reads return only
    // defaults. A SettingsFolder must already exist, or the settings would come from the user's
    // real location.
    LoadedApp() {
        app.SetRegistryKey("Quorvane");
        app.LoadSettings();
    }
    CMovakApp app;
};

// Every integer option field with the key that stores it and the table's default.
struct FieldKey {
    // A pointer to member lets one loop read, write and compare all the options through
    // app.*f.field.
    int CMovakApp::*field;
    const char* key;
    int defaultValue;
};
// Six options are stored under a key that names another one, for example m_hideCars under
// HideScenery. The pairs here must match the application's table exactly, because files already
// written depend on them.
constexpr FieldKey kFieldKeys[] = {
    {&CMovakApp::m_defaultAdapter, "DefaultAdapter", 0}, {&CMovakApp::m_displayOpts, "DisplayOpts", 16},
    {&CMovakApp::m_windowed3D, "Windowed3D", 1},         {&CMovakApp::m_fixTwists, "FixTwists", 1},
    {&CMovakApp::m_hideCars, "HideScenery", 0},          {&CMovakApp::m_oneCarVisible, "FrameTime", 0},
    {&CMovakApp::m_oneTrainVisible, "Mipmaps", 0},       {&CMovakApp::m_hideScenery, "HideCars", 0},
    {&CMovakApp::m_hidePaths, "HidePaths", 0},           {&CMovakApp::m_hidePeople, "HidePeople", 0},
    {&CMovakApp::m_showFrameTime, "OneCarVisible", 0},   {&CMovakApp::m_highResTextures, "OneTrain", 1},
    {&CMovakApp::m_multiSampleType, "MultiSampleType", 0}, {&CMovakApp::m_imperial, "Imperial", 1},
    {&CMovakApp::m_showPhysics, "ShowPhysics", 0},       {&CMovakApp::m_noSound, "NoSound", 0},
    {&CMovakApp::m_no3D, "No3D", 0},                     {&CMovakApp::m_muteMusic, "MuteMusic", 0},
    {&CMovakApp::m_musicVolume, "MusicVolume", -2000},   {&CMovakApp::m_sfxVolume, "SfxVolume", -2000},
    {&CMovakApp::m_sfxTrack, "SfxTrack", 1},             {&CMovakApp::m_sfxLift, "SfxLift", 1},
    {&CMovakApp::m_sfxPeople, "SfxPeople", 1},           {&CMovakApp::m_sfxBrakes, "SfxBrakes", 1},
};

void ExpectDefaults(const CMovakApp& app) {
    for (const FieldKey& f : kFieldKeys)
        EXPECT_EQ(app.*f.field, f.defaultValue) << f.key;
    // Has no key of its own: loading derives it from the four sound effect switches, which are 1
    // by default.
    EXPECT_EQ(app.m_anySfx, 1);
    // The four sides joined by OR give 0 only when each of them is 0.
    EXPECT_EQ(app.m_frameRect.left | app.m_frameRect.top | app.m_frameRect.right | app.m_frameRect.bottom, 0);
    EXPECT_EQ(app.m_displayMode.Width, 640u);
    EXPECT_EQ(app.m_displayMode.Height, 480u);
    EXPECT_EQ(app.m_displayMode.RefreshRate, 0u);
    EXPECT_EQ(app.m_displayMode.Format, 23u);
}

}  // namespace

TEST(Settings, AFirstRunGivesEveryDefaultAndSavingWritesEveryKey) {
    SettingsFolder folder;
    LoadedApp loaded;
    ExpectDefaults(loaded.app);
    EXPECT_FALSE(fs::exists(folder.UserFile()));  // reading writes nothing
    loaded.app.SaveSettings();
    plat::ProfileStore file(folder.UserFile());
    for (const FieldKey& f : kFieldKeys)
        EXPECT_EQ(file.Get("Options", f.key), std::to_string(f.defaultValue)) << f.key;
    // An empty rectangle is still written as a full record of 16 zero bytes.
    EXPECT_EQ(file.Get("Options", "FrameRect"), "hex:00000000000000000000000000000000");
    // Width, height, refresh rate and format follow each other with the low byte first: 80020000
    // is 640, e0010000 is 480, then comes 0, and 17000000 is 23.
    EXPECT_EQ(file.Get("Options", "DisplayMode"), "hex:80020000e00100000000000017000000");
    // Saving does not write InstallDir, so a first run leaves no such key.
    EXPECT_EQ(file.Get("Options", "InstallDir"), std::nullopt);
}

TEST(Settings, EveryOptionSurvivesARoundTrip) {
    SettingsFolder folder;
    {
        LoadedApp first;
        // Each of the 24 fields gets its own number, 100 to 123, so two options that share or swap
        // a key between saving and loading would show up.
        int value = 100;
        for (const FieldKey& f : kFieldKeys)
            first.app.*f.field = value++;
        // The negative left side shows that the record keeps its sign, as for a window partly off
        // the screen.
        first.app.m_frameRect = RECT{-10, 20, 1930, 1100};
        first.app.m_displayMode = DisplayModeRecord{1920, 1080, 60, 22};
        first.app.m_installDir = "/opt/qv/";
        first.app.SaveSettings();
    }
    // The first object is gone by now, so these values can only come from the file. The loop below
    // must count from 100 in the same table order.
    LoadedApp second;
    int value = 100;
    for (const FieldKey& f : kFieldKeys)
        EXPECT_EQ(second.app.*f.field, value++) << f.key;
    EXPECT_EQ(second.app.m_frameRect.left, -10);
    EXPECT_EQ(second.app.m_frameRect.bottom, 1100);
    EXPECT_EQ(second.app.m_displayMode.Width, 1920u);
    EXPECT_EQ(second.app.m_displayMode.Format, 22u);
    // The folder was set in memory and the settings were saved, yet the key is absent: InstallDir
    // is read from the file but not written to it.
    EXPECT_EQ(plat::ProfileStore(folder.UserFile()).Get("Options", "InstallDir"), std::nullopt);
}

TEST(Settings, LoadingAndSavingLeavesTheStoredValuesUnchanged) {
    SettingsFolder folder;
    const std::string stored =
        "[Options]\nFrameRect=hex:0a000000140000002003000058020000\nDisplayOpts=5\nHidePeople=1\n"
        "InstallDir=/opt/qv/\nMusicVolume=-3100\nSfxLift=0\n"
        "DisplayMode=hex:000400000003000055000000160000000\n"  // 33 digits: not a record
        "[Physics]\nBoostAcceleration=30.000000\n[Recent File List]\nFile1=/parks/b.sv6\n";
    SettingsFolder::WriteFile(folder.UserFile(), stored);
    LoadedApp loaded;
    EXPECT_EQ(loaded.app.m_displayOpts, 5);
    EXPECT_EQ(loaded.app.m_hidePeople, 1);
    // The third number of the stored rectangle is 20030000, which is 0x320 or 800.
    EXPECT_EQ(loaded.app.m_frameRect.right, 800);
    // Saving rewrites the options it knows and must leave the rest of the file alone. InstallDir,
    // the Physics section and the recent file are not among them, so their survival is checked
    // below.
    loaded.app.SaveSettings();
    plat::ProfileStore file(folder.UserFile());
    EXPECT_EQ(file.Get("Options", "FrameRect"), "hex:0a000000140000002003000058020000");
    EXPECT_EQ(file.Get("Options", "DisplayOpts"), "5");
    EXPECT_EQ(file.Get("Options", "HidePeople"), "1");
    EXPECT_EQ(file.Get("Options", "InstallDir"), "/opt/qv/");
    EXPECT_EQ(file.Get("Options", "MusicVolume"), "-3100");
    EXPECT_EQ(file.Get("Options", "SfxLift"), "0");
    EXPECT_EQ(file.Get("Physics", "BoostAcceleration"), "30.000000");
    EXPECT_EQ(file.Get("Recent File List", "File1"), "/parks/b.sv6");
}

TEST(Settings, TheSixSwappedKeysHoldTheirOptionsBothWays) {
    // A round trip alone would not notice a key that is wrong in both loading and saving. Each
    // direction is therefore compared with the file's own text.
    struct Swap {
        const char* key;
        int CMovakApp::*field;
    } swaps[] = {
        {"HideScenery", &CMovakApp::m_hideCars},          {"HideCars", &CMovakApp::m_hideScenery},
        {"FrameTime", &CMovakApp::m_oneCarVisible},       {"Mipmaps", &CMovakApp::m_oneTrainVisible},
        {"OneCarVisible", &CMovakApp::m_showFrameTime},   {"OneTrain", &CMovakApp::m_highResTextures},
    };
    for (const Swap& s : swaps) {
        SCOPED_TRACE(s.key);
        SettingsFolder folder;
        // Key to field: only the named field takes the stored value.
        SettingsFolder::WriteFile(folder.UserFile(), std::string("[Options]\n") + s.key + "=7\n");
        LoadedApp loaded;
        EXPECT_EQ(loaded.app.*s.field, 7);
        // 7 is the default of none of the six, so finding it in another field means that the field
        // reads the wrong key.
        for (const Swap& other : swaps) {
            if (other.field != s.field) {
                EXPECT_NE(loaded.app.*other.field, 7) << "also in " << other.key;
            }
        }
        // Field to key.
        loaded.app.*s.field = 9;
        loaded.app.SaveSettings();
        plat::ProfileStore file(folder.UserFile());
        EXPECT_EQ(file.Get("Options", s.key), "9");
        // The other five keys were saved too, with their defaults of 0 or 1, so a 9 there would
        // come from a field written to the wrong key.
        for (const Swap& other : swaps) {
            if (other.field != s.field) {
                EXPECT_NE(file.Get("Options", other.key), "9") << other.key;
            }
        }
    }
}

TEST(Settings, RawRecordsOfAnotherLengthGiveTheDefaultRecords) {
    SettingsFolder folder;
    // A record must have exactly 16 bytes. The first one would give a width of 1024 and the second
    // a rectangle starting at 1, but neither is used even in part.
    SettingsFolder::WriteFile(folder.UserFile(),
                              "[Options]\nDisplayMode=hex:000400000003000055000000\n"  // 12 bytes
                              "FrameRect=hex:0100000002000000030000000400000005000000\n");  // 20 bytes
    LoadedApp loaded;
    EXPECT_EQ(loaded.app.m_displayMode.Width, 640u);
    EXPECT_EQ(loaded.app.m_displayMode.Height, 480u);
    EXPECT_EQ(loaded.app.m_displayMode.Format, 23u);
    EXPECT_EQ(loaded.app.m_frameRect.left, 0);
    EXPECT_EQ(loaded.app.m_frameRect.bottom, 0);
}

TEST(Settings, SoundEffectsAreOnWhenAnySwitchIs) {
    struct Case {
        // Any value other than 0 counts as on, and the result is 1 whatever the switch holds: a
        // lift value of 5 gives 1, not 5.
        int track, lift, people, brakes, any;
    } cases[] = {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 1}, {0, 5, 0, 0, 1}, {1, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        SettingsFolder folder;
        SettingsFolder::WriteFile(folder.UserFile(), "[Options]\nSfxTrack=" + std::to_string(c.track) +
                                                         "\nSfxLift=" + std::to_string(c.lift) + "\nSfxPeople=" +
                                                         std::to_string(c.people) + "\nSfxBrakes=" +
                                                         std::to_string(c.brakes) + "\n");
        LoadedApp loaded;
        EXPECT_EQ(loaded.app.m_anySfx, c.any) << c.track << c.lift << c.people << c.brakes;
    }
}

TEST(Settings, ADamagedFileNeverCrashesAndKeepsTheOtherSettings) {
    SettingsFolder folder;
    std::string damaged = "[Options]\nImperial=0\nMusicVolume=loud\nNoSound\n";
    // The length of 4 keeps the two leading zero bytes, which would otherwise make the text empty.
    // The number given for Windowed3D does not fit into 32 bits and is refused, not cut down.
    damaged += std::string("\0\0\xff[", 4) + "\nWindowed3D=99999999999\nFrameRect=hex:zz\nHideCars=1";
    damaged += "\n[Physics]\nBoostAcceleration=abc\nVehicleDrag=0.02\n[CVMineTrain]\nMass=\n";
    SettingsFolder::WriteFile(folder.UserFile(), damaged);
    {
        LoadedApp loaded;
        EXPECT_EQ(loaded.app.m_imperial, 0);
        // The file's HideCars=1 arrives in m_hideScenery, because these two keys are swapped.
        EXPECT_EQ(loaded.app.m_hideScenery, 1);
        EXPECT_EQ(loaded.app.m_musicVolume, -2000);  // unreadable: the default
        EXPECT_EQ(loaded.app.m_windowed3D, 1);
        EXPECT_EQ(loaded.app.m_frameRect.right, 0);
        // A null section means Physics. The stored abc is not a number, so the default is
        // returned, while VehicleDrag in the same section reads normally.
        EXPECT_FLOAT_EQ(loaded.app.GetProfileFloat("BoostAcceleration", 22.5f, nullptr), 22.5f);
        EXPECT_FLOAT_EQ(loaded.app.GetProfileFloat("VehicleDrag", 0.01f, nullptr), 0.02f);
        loaded.app.SaveSettings();
    }
    LoadedApp again;
    EXPECT_EQ(again.app.m_imperial, 0);
    EXPECT_EQ(again.app.m_hideScenery, 1);
    EXPECT_FLOAT_EQ(again.app.GetProfileFloat("VehicleDrag", 0.01f, "Physics"), 0.02f);
    plat::ProfileStore file(folder.UserFile());
    // A key without a value stays in the file as an empty string, which differs from an absent
    // key.
    EXPECT_EQ(file.Get("CVMineTrain", "Mass"), "");
    // SaveSettings does not touch the float settings, so even the unreadable text is still there.
    EXPECT_EQ(file.Get("Physics", "BoostAcceleration"), "abc");
}

TEST(Settings, FloatSettingsReadTheirDefaultUnlessANumberIsStored) {
    SettingsFolder folder;
    LoadedApp loaded;
    CMovakApp& app = loaded.app;
    struct Case {
        const char* stored;
        float expected;
    } cases[] = {{"22.500000", 22.5f}, {"", 1.25f}, {"abc", 1.25f}, {"1.5x", 1.5f}, {" -0.5", -0.5f}};
    for (const Case& c : cases) {
        // Stored as raw text, since WriteProfileFloat could not produce entries such as abc or an
        // empty string.
        app.WriteProfileString("CVInverted", "Drag", c.stored);
        EXPECT_FLOAT_EQ(app.GetProfileFloat("Drag", 1.25f, "CVInverted"), c.expected) << '"' << c.stored << '"';
    }
    EXPECT_FLOAT_EQ(app.GetProfileFloat("BoostAcceleration", 22.5f), 22.5f);  // absent
    app.WriteProfileFloat("BoostAcceleration", 30.25f);
    // Read from Physics, which shows the section used when none is given, and stored with six
    // decimals.
    EXPECT_EQ(app.GetProfileString("Physics", "BoostAcceleration"), "30.250000");
    EXPECT_FLOAT_EQ(app.GetProfileFloat("BoostAcceleration", 22.5f), 30.25f);
    app.ClearProfileValue("BoostAcceleration");
    // Clearing stores an empty string and does not delete the key, so the string read returns that
    // and not "absent". The float read finds no number in it and falls back to its default.
    EXPECT_EQ(app.GetProfileString("Physics", "BoostAcceleration", "absent"), "");
    EXPECT_FLOAT_EQ(app.GetProfileFloat("BoostAcceleration", 22.5f), 22.5f);
    app.WriteProfileFloat("Mass", 2.0f, "CVMineTrain");
    EXPECT_FLOAT_EQ(app.GetProfileFloat("Mass", 1.0f, "CVMineTrain"), 2.0f);
    EXPECT_FLOAT_EQ(app.GetProfileFloat("Mass", 1.0f), 1.0f);  // not in "Physics"
}

namespace {

// Switches the numeric locale to German (decimal comma) for the test's life, building that locale
// into the test's folder when the system does not have it; false when neither works.
class GermanNumbers {
public:
    explicit GermanNumbers(const fs::path& folder) {
        // The name is copied at once, because a later setlocale call may overwrite the text behind
        // the returned pointer.
        const char* saved = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = saved ? saved : "C";
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return;
        const fs::path locales = folder / "locales";
        fs::create_directories(locales);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        // localedef can report a failure although it has written the locale, so the build counts
        // as failed only if the LC_NUMERIC file is missing as well.
        if (std::system(command.c_str()) != 0 && !fs::exists(locales / "de_DE.UTF-8" / "LC_NUMERIC"))
            return;
        const char* old = std::getenv("LOCPATH");
        // Remembered separately from the text, because a variable that was not set differs from
        // one that is set to an empty string.
        hadLocPath_ = old != nullptr;
        oldLocPath_ = old ? old : "";
        // glibc looks for locales in this folder first, so the variable has to be set before
        // setlocale is tried again.
        setenv("LOCPATH", locales.c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~GermanNumbers() {
        // The locale belongs to the whole process. Left in place, it would make later tests print
        // numbers with a decimal comma.
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (hadLocPath_)
            setenv("LOCPATH", oldLocPath_.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    // Looks at the effect and not at what setlocale returned: 1.5 prints as "1,5" only when the
    // comma is really in force.
    bool Active() const {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        return std::string(buf) == "1,5";
    }

private:
    std::string saved_;
    std::string oldLocPath_;
    bool hadLocPath_ = false;
};

}  // namespace

TEST(Settings, AFloatWrittenUnderADecimalCommaLocaleReadsBack) {
    SettingsFolder folder;
    // Declared after the folder and therefore destroyed before it, so the old locale is back
    // before the folder with the built one is removed.
    GermanNumbers german(folder.Root());
    if (!german.Active())
        GTEST_SKIP() << "no German locale here and localedef could not build one";
    {
        LoadedApp loaded;
        loaded.app.WriteProfileFloat("BoostAcceleration", 2.5f);
        loaded.app.WriteProfileFloat("Drag", 0.125f, "CVInverted");
    }
    // The text must have a point whatever the locale. Written as 2,500000 it would be read as 2,
    // since scanning stops at the comma.
    EXPECT_EQ(plat::ProfileStore(folder.UserFile()).Get("Physics", "BoostAcceleration"), "2.500000");
    // The German locale is still active here, so this covers reading under it as well. Both
    // numbers are exact in binary and lose nothing to the six decimals.
    LoadedApp again;
    EXPECT_FLOAT_EQ(again.app.GetProfileFloat("BoostAcceleration", 22.5f), 2.5f);
    EXPECT_FLOAT_EQ(again.app.GetProfileFloat("Drag", 1.0f, "CVInverted"), 0.125f);
}
