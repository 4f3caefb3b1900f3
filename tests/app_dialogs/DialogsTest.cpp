// The option dialogs and the release notes: their lists, what OK writes into the settings, and
// when Sound Options restarts the sound engine.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "app/PhysicsDlg.h"
#include "app/ReleaseNotesDlg.h"
#include "app/SoundOptDlg.h"
#include "app/VideoOptDlg.h"
#include "app/core/MovakApp.h"
#include "platform/gfx/ScriptedDirect3D.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/ScriptControls.h"
#include "rides/Vehicle.h"
#include "tests/app_core/SettingsFolder.h"
#include "tests/support/QtTestApp.h"

using plat::gfx::ScriptedDirect3D;

namespace {

// Holds the reference that Create hands over and releases it at the end of the scope. Tests
// declare it before the dialog, so the dialog, which is given the bare pointer, is destroyed
// first. Do not copy it: both copies would release the same reference.
struct D3DRef {
    D3DRef() : d3d(ScriptedDirect3D::Create()) {}
    ~D3DRef() { d3d->Release(); }
    ScriptedDirect3D* d3d;
};

// An application object on its own settings file.
class DialogTest : public ::testing::Test {
protected:
    // The Qt application has to exist before a dialog makes widgets. The key name matches the
    // folder in SettingsFolder::UserFile, so what a dialog saves ends up in the file the tests
    // read. That file does not exist yet here, so LoadSettings leaves the defaults in app.
    void SetUp() override {
        fixture::QtTestApp();
        app.SetRegistryKey("Quorvane");
        app.LoadSettings();
    }
    // The settings as a fresh start reads them.
    void Reload(CMovakApp& other) {
        // A second application object loads the files again, so the checks that follow see what
        // was written to disk and not the fields still in memory in app.
        other.SetRegistryKey("Quorvane");
        other.LoadSettings();
    }
    // Declared before app, so it is built first and destroyed last: the registry locations point
    // into the temporary folder for the whole life of app.
    SettingsFolder folder;
    CMovakApp app;
};

std::vector<std::string> Texts(const DialogListItems& list) { return list.texts; }

std::string Selected(const DialogListItems& list) {
    return list.selected >= 0 && list.selected < list.Count() ? list.texts[size_t(list.selected)] : "<none>";
}

}  // namespace

TEST_F(DialogTest, DisplayModesAreFilteredMergedAndSorted) {
    D3DRef ref;
    // Ten modes go in and six remain: 320x240 and 640x350 are dropped, and the 60, 75 and 85 Hz
    // entries of 640x480 X8R8G8B8 become one.
    ref.d3d->adapters[0].modes = {
        {800, 600, 60, D3DFMT_R5G6B5},    {640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 75, D3DFMT_X8R8G8B8},
        {640, 480, 85, D3DFMT_X8R8G8B8},  {320, 240, 60, D3DFMT_R5G6B5},   {640, 350, 60, D3DFMT_R5G6B5},
        {1024, 768, 60, D3DFMT_X1R5G5B5}, {640, 400, 60, D3DFMT_R5G6B5},   {640, 480, 60, D3DFMT_R5G6B5},
        {800, 600, 60, D3DFMT_A8R8G8B8},
    };
    CVideoOpt dlg(nullptr, &app, ref.d3d);
    dlg.LoadLists();
    EXPECT_EQ(Texts(dlg.m_adapterList), (std::vector<std::string>{"(0) scripted - Scripted adapter 0"}));
    // A8R8G8B8 (21) is kept in the sorted array but not listed; each size and format once.
    ASSERT_EQ(dlg.m_modes.size(), 6u);
    // The array runs from the highest format number to the lowest (24, 23, 22, 21) and by rising
    // size within a format. The unlisted A8R8G8B8 entry therefore comes last, and here each list
    // row has the same index as its array entry.
    EXPECT_EQ(dlg.m_modes[0].Format, D3DFMT_X1R5G5B5);
    EXPECT_EQ(dlg.m_modes.back().Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(Texts(dlg.m_modeList), (std::vector<std::string>{"15bpp 1024x768", "16bpp 640x400", "16bpp 640x480",
                                                                "16bpp 800x600", "24bpp 640x480"}));
}

TEST_F(DialogTest, ModeSelectionFollowsTheStoredMode) {
    struct Case {
        DisplayModeRecord stored;
        const char* selected;
    };
    // Formats 23 and 22 are R5G6B5 and X8R8G8B8, listed as 16bpp and 24bpp. Only a stored format
    // of 0 falls back to 640x480; a real mode that the adapter lacks selects nothing.
    const Case cases[] = {
        {{640, 480, 0, 23}, "16bpp 640x480"},   // the first run's default
        {{800, 600, 85, 22}, "24bpp 800x600"},  // the refresh rate plays no part
        {{0, 0, 0, 0}, "16bpp 640x480"},        // no format: the first 640 x 480 16-bit mode
        {{1280, 1024, 60, 22}, "<none>"},       // not offered
    };
    D3DRef ref;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        app.m_displayMode = c.stored;
        CVideoOpt dlg(nullptr, &app, ref.d3d);
        dlg.LoadLists();
        EXPECT_EQ(Selected(dlg.m_modeList), c.selected);
    }
}

TEST_F(DialogTest, AntiAliasListOffersTheAdapterTypes) {
    D3DRef ref;
    // The list is "None" followed by the counts the adapter accepts. A stored 8 is not among them
    // and selects "None"; it is not moved to the neighbouring 4 or 16.
    ref.d3d->adapters[0].sampleCounts = {2, 4, 16};
    struct Case {
        int stored;
        const char* selected;
    };
    for (const Case c : {Case{0, "None"}, Case{4, "4 X"}, Case{8, "None"}}) {
        app.m_multiSampleType = c.stored;
        CVideoOpt dlg(nullptr, &app, ref.d3d);
        dlg.LoadLists();
        EXPECT_EQ(Texts(dlg.m_antiAliasList), (std::vector<std::string>{"None", "2 X", "4 X", "16 X"}));
        EXPECT_EQ(Selected(dlg.m_antiAliasList), c.selected) << c.stored;
    }
}

TEST_F(DialogTest, DisplayOptionsOkWritesTheSettings) {
    D3DRef ref;
    CVideoOpt dlg(nullptr, &app, ref.d3d);
    dlg.LoadLists();
    dlg.m_hideCars = 1;
    dlg.m_hideScenery = 1;
    dlg.m_imperial = 0;
    // The handler toggles, and the settings start windowed, so one call means full screen.
    dlg.OnFullScreen();
    // Setting the index alone tells the dialog nothing, so each choice is followed by the handler
    // that a user's click would reach. The mode goes first because in full screen the anti-alias
    // list depends on the mode's format.
    dlg.m_modeList.selected = 3;  // 24bpp 800x600
    dlg.OnSelChangeDisplayMode();
    dlg.m_antiAliasList.selected = 2;  // 4 X
    dlg.OnSelChangeAntiAlias();
    dlg.ApplyToApp();

    // The raw text is searched as well, because a reload alone would still pass if writing and
    // reading both used a different key name.
    const std::string file = SettingsFolder::ReadFile(folder.UserFile());
    EXPECT_NE(file.find("HideScenery=1"), std::string::npos) << file;
    EXPECT_NE(file.find("HideCars=1"), std::string::npos) << file;
    CMovakApp next;
    Reload(next);
    EXPECT_EQ(next.m_windowed3D, 0);
    EXPECT_EQ(next.m_hideCars, 1);
    EXPECT_EQ(next.m_hideScenery, 1);
    EXPECT_EQ(next.m_imperial, 0);
    EXPECT_EQ(next.m_multiSampleType, 4);
    EXPECT_EQ(next.m_displayMode.Width, 800u);
    EXPECT_EQ(next.m_displayMode.Height, 600u);
    EXPECT_EQ(next.m_displayMode.Format, uint32_t(D3DFMT_X8R8G8B8));
}

TEST_F(DialogTest, DisplayOptionsWithoutAModeKeepsTheStoredMode) {
    D3DRef ref;
    // The only mode is one that the size filter drops, so the mode list stays empty and has no row
    // to save.
    ref.d3d->adapters[0].modes = {{320, 240, 60, D3DFMT_R5G6B5}};
    app.m_displayMode = {1024, 768, 75, 22};
    CVideoOpt dlg(nullptr, &app, ref.d3d);
    dlg.LoadLists();
    ASSERT_EQ(dlg.m_modeList.Count(), 0);
    // TRUE is the saving direction, from controls to members, as when OK is pressed. With no row
    // selected it must leave the stored mode alone, down to the refresh rate of 75.
    CDataExchange save(&dlg, TRUE);
    dlg.DoDataExchange(&save);
    dlg.ApplyToApp();
    CMovakApp next;
    Reload(next);
    EXPECT_EQ(next.m_displayMode.Width, 1024u);
    EXPECT_EQ(next.m_displayMode.Height, 768u);
    EXPECT_EQ(next.m_displayMode.RefreshRate, 75u);
    EXPECT_EQ(next.m_displayMode.Format, 22u);
}

TEST_F(DialogTest, AStoredAdapterThatIsGoneGivesWayToTheFirst) {
    D3DRef ref;
    // The scripted interface has a single adapter, so index 3 is out of range. LoadLists selects
    // row 0 and fills the four modes of that adapter, and ApplyToApp then stores the 0.
    app.m_defaultAdapter = 3;
    CVideoOpt dlg(nullptr, &app, ref.d3d);
    dlg.LoadLists();
    EXPECT_EQ(dlg.m_adapterList.selected, 0);
    EXPECT_EQ(dlg.m_modeList.Count(), 4);
    dlg.ApplyToApp();
    EXPECT_EQ(app.m_defaultAdapter, 0);
}

TEST_F(DialogTest, ClosingWithoutOkWritesNothing) {
    D3DRef ref;
    {
        // The inner scope destroys both dialogs before the checks, so a write made by a destructor
        // would be noticed too.
        CVideoOpt video(nullptr, &app, ref.d3d);
        video.LoadLists();
        video.m_hideCars = 1;
        video.OnFullScreen();
        CSoundOpt sound(nullptr, &app);
        sound.m_musicVolume = -400;
        sound.m_noSound = 1;
    }
    // The file must not exist at all, which also shows that loading the settings in SetUp does not
    // create it. The values below are the defaults.
    EXPECT_FALSE(std::filesystem::exists(folder.UserFile()));
    EXPECT_EQ(app.m_hideCars, 0);
    EXPECT_EQ(app.m_windowed3D, 1);
    EXPECT_EQ(app.m_musicVolume, -2000);
}

// The sound engine as the application reaches it, counting starts and stops.
class SoundOptionsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The first callback stands for starting the engine and returns startResult, the second
        // for stopping it. Both capture this fixture, so TearDown has to replace them before the
        // fixture is destroyed.
        plat::SetSoundEngineService({[this](CWnd*) {
                                         ++starts;
                                         return startResult;
                                     },
                                     [this] { ++stops; }});
    }
    void TearDown() override { plat::SetSoundEngineService({}); }
    int starts = 0, stops = 0, startResult = 0;
};

TEST_F(SoundOptionsTest, EngineRestartsOnlyWhenItsOptionsChange) {
    struct Case {
        int noSound, no3D;        // before
        int newNoSound, newNo3D;  // ticked in the dialog
        int starts, stops, ready;
    };
    // The sound switch is handled before the 3D switch. In the sixth case, enabling sound gives
    // the first start, then the 3D change gives one stop and a second start: 2 starts, 1 stop. A
    // 3D change while sound ends up disabled starts nothing.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 1},  // nothing changed
        {0, 0, 1, 0, 0, 1, 0},  // sound disabled
        {0, 0, 1, 1, 0, 1, 0},  // both ticked: shut down, not restarted
        {0, 0, 0, 1, 1, 1, 1},  // 3D effects off: restart
        {1, 0, 0, 0, 1, 0, 1},  // sound enabled
        {1, 0, 0, 1, 2, 1, 1},  // enabled, then restarted without 3D
        {1, 0, 1, 1, 0, 0, 0},  // still disabled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.noSound << c.no3D << " -> " << c.newNoSound << c.newNo3D);
        // The cases share the counters and app, so both are put back to the state before the
        // dialog. m_soundReady is set by hand because no engine was started for that state.
        starts = stops = 0;
        app.m_noSound = c.noSound;
        app.m_no3D = c.no3D;
        app.m_soundReady = !c.noSound;
        CSoundOpt dlg(nullptr, &app);
        dlg.m_noSound = c.newNoSound;
        dlg.m_no3D = c.newNo3D;
        dlg.ApplyToApp();
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(app.m_soundReady, c.ready);
        EXPECT_EQ(app.m_noSound, c.newNoSound);
        EXPECT_EQ(app.m_no3D, c.newNo3D);
    }
}

TEST_F(SoundOptionsTest, AnEngineThatFailsLeavesSoundOff) {
    // A negative result means the start failed. The option and the engine's state are separate:
    // m_noSound keeps the user's choice of 0 while m_soundReady reports that nothing runs.
    startResult = -1;
    app.m_noSound = 1;
    CSoundOpt dlg(nullptr, &app);
    dlg.m_noSound = 0;
    dlg.ApplyToApp();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(app.m_soundReady, 0);
    EXPECT_EQ(app.m_noSound, 0);
}

TEST_F(SoundOptionsTest, OkStoresVolumesAndSwitches) {
    CSoundOpt dlg(nullptr, &app);
    dlg.m_musicVolume = -400;
    dlg.m_sfxVolume = -3600;
    dlg.m_mute = 1;
    // m_anySfx is derived from these four switches and becomes 0 only because all of them are off.
    dlg.m_track = dlg.m_lift = dlg.m_people = dlg.m_brakes = 0;
    dlg.ApplyToApp();
    EXPECT_EQ(app.m_anySfx, 0);
    CMovakApp next;
    Reload(next);
    EXPECT_EQ(next.m_musicVolume, -400);
    EXPECT_EQ(next.m_sfxVolume, -3600);
    EXPECT_EQ(next.m_muteMusic, 1);
    EXPECT_EQ(next.m_sfxTrack + next.m_sfxLift + next.m_sfxPeople + next.m_sfxBrakes, 0);
    // Volumes, mute and effect switches are plain settings: storing them must neither stop nor
    // start the engine.
    EXPECT_EQ(starts + stops, 0);
}

TEST_F(DialogTest, ReleaseNotesReadEachLineInOrder) {
    const auto file = folder.Root() / "readme.txt";
    // The text mixes both line endings, an empty line and a last line without an end. Neither "\r"
    // nor "\n" may remain in a result, the empty line keeps its place, and a missing file gives an
    // empty list.
    SettingsFolder::WriteFile(file, "Quorvane\r\n\r\nFirst release\nlast line without an end");
    EXPECT_EQ(ReadReleaseNotes(file.string()),
              (std::vector<std::string>{"Quorvane", "", "First release", "last line without an end"}));
    EXPECT_TRUE(ReadReleaseNotes((folder.Root() / "missing.txt").string()).empty());
}

TEST_F(DialogTest, ReleaseNotesDialogListsTheStartFolderReadme) {
    // The lines are deliberately out of alphabetical order, so a list box that sorted its rows
    // would fail the comparison at the end.
    SettingsFolder::WriteFile(folder.Root() / "readme.txt", "b line\na line\n");
    // theApp is shared by the whole program, so its start folder is saved here and put back right
    // after the dialog closes.
    const std::string savedStart = theApp.m_startDir;
    theApp.m_startDir = folder.Root().string();
    std::vector<std::string> shown;
    // Set up before DoModal, which does not return until the dialog is closed. The callback
    // returns false while the modal has no list, and copies the rows before it clicks OK, since
    // that click ends the dialog.
    auto answer = fixture::WhenModal([&](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>();
        if (!list)
            return false;
        for (int i = 0; i < list->count(); ++i)
            shown.push_back(list->item(i)->text().toStdString());
        for (auto* button : modal->findChildren<QPushButton*>())
            if (button->text() == "OK")
                button->click();
        return true;
    });
    CReleaseNotes dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    theApp.m_startDir = savedStart;
    EXPECT_EQ(shown, (std::vector<std::string>{"b line", "a line"}));
}

// Physics Options works on the program's application object, whose settings the vehicles read.
class PhysicsOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::QtTestApp();
        theApp.SetRegistryKey("Quorvane");
        // A real message box would wait for a user. This one records the text and answers IDOK at
        // once, so tests can count refusals. It captures the fixture, hence the restore in
        // TearDown.
        previous = plat::mfc::SetMessageBoxService([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override { plat::mfc::SetMessageBoxService(previous); }
    // The default "<absent>" tells a key that was never written from one stored as an empty
    // string, which is what Use Default leaves behind.
    std::string Stored(const char* section, const char* key) { return theApp.GetProfileString(section, key, "<absent>"); }

    SettingsFolder folder;
    plat::mfc::MessageBoxService previous;
    std::vector<std::string> messages;
};

TEST_F(PhysicsOptionsTest, ListsTheThreeVehicleKindsSorted) {
    struct Case {
        int preset;
        const char* selected;
        const char* sampleClass;
    };
    // A preset of -1 selects the first row after sorting. Each row carries its vehicle kind as
    // data (80, 3, 29), which must move with its text when the list is sorted, since the sample is
    // created from it.
    for (const Case c : {Case{-1, "4-across inverted coaster train", "CVInvertedCoaster"},
                         Case{29, "Mine Train", "CVMineTrain"}, Case{3, "Inverted Coaster Train", "CVInverted"}}) {
        CPhysics dlg;
        dlg.m_presetKind = c.preset;
        dlg.LoadLists();
        EXPECT_EQ(dlg.m_typeList.texts, (std::vector<std::string>{"4-across inverted coaster train",
                                                                   "Inverted Coaster Train", "Mine Train"}));
        EXPECT_EQ(dlg.m_typeList.data, (std::vector<uintptr_t>{80, 3, 29}));
        EXPECT_EQ(Selected(dlg.m_typeList), c.selected);
        ASSERT_TRUE(dlg.m_sample);
        EXPECT_STREQ(dlg.m_sample->GetClassName(), c.sampleClass);
        EXPECT_FLOAT_EQ(dlg.m_gravity, 32.147f);
        EXPECT_FLOAT_EQ(dlg.m_drag, 0.01f);
    }
}

TEST_F(PhysicsOptionsTest, ApplyWritesTheClassSectionThatNewVehiclesRead) {
    CPhysics dlg;
    dlg.m_presetKind = 29;
    dlg.LoadLists();
    dlg.m_mass = 750.0f;
    dlg.m_gravity = 20.0f;
    dlg.m_drag = 0.5f;
    dlg.m_bbOn = 0;
    dlg.OnApply();
    EXPECT_TRUE(messages.empty());
    // Numbers are stored as text with six decimals, in a section named after the sample's class.
    // Another vehicle class therefore keeps its own values, as the untouched CVInverted section
    // shows.
    EXPECT_EQ(Stored("CVMineTrain", "Mass"), "750.000000");
    EXPECT_EQ(Stored("CVMineTrain", "BBOn"), "0");
    EXPECT_EQ(Stored("CVInverted", "Mass"), "<absent>");
    // The dialog reloads from a new sample, which reads what was written.
    EXPECT_FLOAT_EQ(dlg.m_mass, 750.0f);
    // This vehicle is created after the write and reads the section itself. The gravity and drag
    // chosen above differ from the defaults 32.147 and 0.01, so a vehicle that ignored the section
    // would fail.
    auto vehicle = CVehicle::CreateVehicle(29);
    EXPECT_FLOAT_EQ(vehicle->Gravity, 20.0f);
    EXPECT_FLOAT_EQ(vehicle->GetDrag(2.0f), 1.0f);
    EXPECT_EQ(vehicle->BBOn, 0);
}

TEST_F(PhysicsOptionsTest, OutOfRangeValuesAreRefusedAndNothingIsWritten) {
    struct Case {
        // A pointer to member lets one table name a different field in each row; the loop applies
        // it with dlg.*c.field.
        float CPhysics::*field;
        float value;
    };
    // Each number lies just outside its field's range. NaN needs its own row because every ordered
    // comparison with it is false, so a test for "below the minimum or above the maximum" alone
    // would let it through.
    const Case cases[] = {{&CPhysics::m_drag, 100.5f},          {&CPhysics::m_mass, 2001.0f},
                          {&CPhysics::m_staticFriction, -0.1f}, {&CPhysics::m_dynamicFriction, 101.0f},
                          {&CPhysics::m_gravity, 50.5f},        {&CPhysics::m_liftSpeed, 31.0f},
                          {&CPhysics::m_mass, std::nanf("")}};
    for (const Case& c : cases) {
        messages.clear();
        CPhysics dlg;
        dlg.LoadLists();
        dlg.*c.field = c.value;
        dlg.OnApply();
        EXPECT_EQ(messages.size(), 1u) << c.value;
        // Mass is looked up even when another field is the bad one: one value out of range must
        // stop the whole write, so no section is left half updated.
        EXPECT_EQ(Stored("CVInvertedCoaster", "Mass"), "<absent>");
    }
    // The limits themselves are allowed: a mass of exactly 2000 and a lift speed of 0 are written.
    CPhysics edge;
    edge.LoadLists();
    edge.m_mass = 2000.0f;
    edge.m_liftSpeed = 0.0f;
    edge.OnApply();
    EXPECT_EQ(Stored("CVInvertedCoaster", "Mass"), "2000.000000");
}

TEST_F(PhysicsOptionsTest, UseDefaultClearsTheValuesAndApplyWritesTheDefaults) {
    CPhysics dlg;
    dlg.m_presetKind = 3;
    dlg.LoadLists();
    dlg.m_mass = 900.0f;
    dlg.m_bbOn = 0;
    dlg.OnApply();
    // Use Default stores empty strings for the numbers but "1" for BBOn. The dialog then reloads,
    // and the empty Mass gives the built-in 300 instead of the 900 applied before. Only the next
    // Apply writes the defaults out as numbers.
    dlg.OnUseDefault();
    EXPECT_EQ(Stored("CVInverted", "Mass"), "");
    EXPECT_EQ(Stored("CVInverted", "Drag"), "");
    EXPECT_EQ(Stored("CVInverted", "BBOn"), "1");
    EXPECT_FLOAT_EQ(dlg.m_mass, 300.0f);
    EXPECT_EQ(dlg.m_bbOn, 1);
    dlg.OnApply();
    EXPECT_EQ(Stored("CVInverted", "Mass"), "300.000000");
    EXPECT_EQ(Stored("CVInverted", "Drag"), "0.010000");
}

namespace {

// A scripted adapter whose multisample answers depend on the surface format and windowing: 2 X
// for the 16-bit full-screen format only, 4 X for the desktop format in a window only.
class FormatAwareDirect3D final : public IDirect3D8 {
public:
    // Keeps a plain reference to the scripted interface and passes on every query except the
    // multisample one. The wrapped object must live longer, so tests declare D3DRef first.
    explicit FormatAwareDirect3D(ScriptedDirect3D& inner) : inner_(inner) {}
    // The object lives on the stack of a test, so the counts are constant and Release never
    // deletes it. The wrapped interface's own count is not touched either; D3DRef looks after
    // that.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    UINT GetAdapterCount() override { return inner_.GetAdapterCount(); }
    HRESULT GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER8* id) override {
        return inner_.GetAdapterIdentifier(a, f, id);
    }
    UINT GetAdapterModeCount(UINT a) override { return inner_.GetAdapterModeCount(a); }
    HRESULT EnumAdapterModes(UINT a, UINT m, D3DDISPLAYMODE* out) override { return inner_.EnumAdapterModes(a, m, out); }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* out) override { return inner_.GetAdapterDisplayMode(a, out); }
    HRESULT CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT d, D3DFORMAT b, BOOL w) override {
        return inner_.CheckDeviceType(a, t, d, b, w);
    }
    HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT af, DWORD u, D3DRESOURCETYPE r, D3DFORMAT f) override {
        return inner_.CheckDeviceFormat(a, t, af, u, r, f);
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT format, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE samples) override {
        // The enum value equals the number of samples. The adapter and device type are ignored, so
        // the answers hold for every adapter. X8R8G8B8 in full screen matches neither test and
        // therefore offers no anti-aliasing.
        if (samples == 2 && format == D3DFMT_R5G6B5 && !windowed)
            return D3D_OK;
        if (samples == 4 && format == D3DFMT_X8R8G8B8 && windowed)
            return D3D_OK;
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(UINT a, D3DDEVTYPE t, D3DFORMAT af, D3DFORMAT r, D3DFORMAT d) override {
        return inner_.CheckDepthStencilMatch(a, t, af, r, d);
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS8* caps) override { return inner_.GetDeviceCaps(a, t, caps); }
    HMONITOR GetAdapterMonitor(UINT a) override { return inner_.GetAdapterMonitor(a); }
    HRESULT GetAdapterMonitorRect(UINT a, RECT* r) override { return inner_.GetAdapterMonitorRect(a, r); }
    HRESULT CreateDevice(UINT a, D3DDEVTYPE t, HWND h, DWORD b, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice8** out) override {
        return inner_.CreateDevice(a, t, h, b, pp, out);
    }

private:
    ScriptedDirect3D& inner_;
};

}  // namespace

TEST_F(DialogTest, FullScreenRefillsTheAntiAliasListForItsFormat) {
    D3DRef ref;
    FormatAwareDirect3D d3d(*ref.d3d);
    app.m_multiSampleType = 4;
    CVideoOpt dlg(nullptr, &app, &d3d);  // windowed, 16bpp 640x480 chosen, desktop 24-bit
    dlg.LoadLists();
    // In a window the desktop's format counts, not that of the chosen 16bpp mode, so the list
    // offers 4 X and the stored 4 is selected.
    EXPECT_EQ(Texts(dlg.m_antiAliasList), (std::vector<std::string>{"None", "4 X"}));
    EXPECT_EQ(Selected(dlg.m_antiAliasList), "4 X");
    // Now the chosen mode's R5G6B5 counts. Only 2 X is offered, the stored 4 has no row, and the
    // selection falls back to "None".
    dlg.OnFullScreen();
    EXPECT_EQ(Texts(dlg.m_antiAliasList), (std::vector<std::string>{"None", "2 X"}));
    EXPECT_EQ(Selected(dlg.m_antiAliasList), "None");
    // Back in a window 4 X is offered again, and the 4 must still be what ApplyToApp stores: the
    // fallback to "None" during a refill is not taken as the user's choice.
    dlg.OnFullScreen();
    EXPECT_EQ(Texts(dlg.m_antiAliasList), (std::vector<std::string>{"None", "4 X"}));
    dlg.ApplyToApp();
    EXPECT_EQ(app.m_windowed3D, 1);
    EXPECT_EQ(app.m_multiSampleType, 4);
}

namespace {

// The controls of the modal dialog's template, laid out from dialog units: each inside the dialog,
// its text not cut, none on top of another (group boxes frame others and are left out of that).
std::vector<std::string> LayoutFaults(QWidget* dialog) {
    std::vector<std::string> faults;
    std::vector<QWidget*> controls;
    // Only direct children with an object name count as controls of the template; unnamed helper
    // widgets and the inner parts of lists and combo boxes are passed over.
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->objectName().isEmpty())
            controls.push_back(w);
    // The object name is the control's number, such as "1088", so the visible text is added to
    // make a fault readable.
    auto name = [](QWidget* w) {
        QString text = w->objectName();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text += " " + b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text += " " + l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text += " " + g->title();
        return text.toStdString();
    };
    for (QWidget* w : controls) {
        // A direct child's geometry is in the dialog's own coordinates, so it can be compared with
        // rect() without mapping.
        if (!dialog->rect().contains(w->geometry()))
            faults.push_back(name(w) + " leaves the dialog");
        const bool textual = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w);
        // One pixel of excess is tolerated. A label that wraps its words is exempt, because its
        // preferred width may exceed its box while the text still fits on several lines.
        if (textual && w->sizeHint().width() > w->width() + 1 && !(qobject_cast<QLabel*>(w) && static_cast<QLabel*>(w)->wordWrap()))
            faults.push_back(name(w) + " cuts its text");
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (qobject_cast<QGroupBox*>(a) || qobject_cast<QGroupBox*>(b))
                continue;
            if (a->geometry().intersects(b->geometry()))
                faults.push_back(name(a) + " overlaps " + name(b));
        }
    // A control that starts inside a group box lies wholly inside it.
    for (QWidget* g : controls)
        if (qobject_cast<QGroupBox*>(g))
            for (QWidget* w : controls)
                if (w != g && g->geometry().contains(w->geometry().topLeft()) && !g->geometry().contains(w->geometry()))
                    faults.push_back(name(w) + " leaves its group " + name(g));
    return faults;
}

// Shows dialog modally and hands its window to look; then cancels it. With QV_PICTURE_DIR set, the
// dialog is also saved there as a picture.
void WhileShown(CDialog& dialog, const std::function<void(QWidget*)>& look, const char* picture) {
    // Without this flag a dialog that closed before the callback ran would pass with none of its
    // checks made.
    bool looked = false;
    auto timer = fixture::WhenModal([&](QWidget* modal) {
        // Waits until the window is shown, so that look and the picture see the finished layout.
        // The dialog is ended only after both.
        if (!modal->isVisible())
            return false;
        look(modal);
        if (const char* dir = std::getenv("QV_PICTURE_DIR"))
            modal->grab().save(QString::fromUtf8(dir) + "/" + picture + ".png");
        looked = true;
        if (CDialog* top = CDialog::TopModal())
            top->EndDialog(IDCANCEL);
        return true;
    });
    dialog.DoModal();
    EXPECT_TRUE(looked);
}

}  // namespace

TEST_F(DialogTest, TemplatesLayOutTheirControlsFromDialogUnits) {
    D3DRef ref;
    CVideoOpt video(nullptr, &app, ref.d3d);
    CSoundOpt sound(nullptr, &app);
    CPhysics physics;
    CReleaseNotes notes;
    struct Case {
        CDialog* dialog;
        const char* picture;
        int controls;
    };
    for (const Case& c : {Case{&video, "display-options", 22}, Case{&sound, "sound-options", 15},
                          Case{&physics, "physics-options", 20}, Case{&notes, "release-notes", 2}}) {
        SCOPED_TRACE(c.picture);
        WhileShown(*c.dialog, [&](QWidget* modal) {
            // Counts by the same rule as LayoutFaults. The number is needed as well, since a
            // control that was never created causes no layout fault.
            int made = 0;
            for (QWidget* w : modal->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                made += w->objectName().isEmpty() ? 0 : 1;
            EXPECT_EQ(made, c.controls);
            EXPECT_EQ(LayoutFaults(modal), std::vector<std::string>{});
        }, c.picture);
    }
}

TEST_F(DialogTest, DisplayOptionsRefillsItsListsWhenTheUserChangesThem) {
    D3DRef ref;
    ref.d3d->adapters.push_back(ScriptedDirect3D::Adapter{});
    // The larger mode comes first on purpose: the list must show 800x600 before 1024x768 for the
    // second adapter too.
    ref.d3d->adapters[1].modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}};
    FormatAwareDirect3D d3d(*ref.d3d);
    CVideoOpt dlg(nullptr, &app, &d3d);
    // Reads a combo box by its control number. If there is no such box the result is empty and the
    // comparison fails, instead of a null pointer being used.
    auto items = [](QWidget* modal, const char* id) {
        std::vector<std::string> texts;
        if (auto* combo = modal->findChild<QComboBox*>(id))
            for (int i = 0; i < combo->count(); ++i)
                texts.push_back(combo->itemText(i).toStdString());
        return texts;
    };
    auto answer = fixture::WhenModal([&](QWidget* modal) {
        if (!modal->isVisible())
            return false;
        EXPECT_EQ(items(modal, "1088"), (std::vector<std::string>{"16bpp 640x480", "16bpp 800x600", "24bpp 640x480",
                                                                  "24bpp 800x600"}));
        EXPECT_EQ(items(modal, "1016"), (std::vector<std::string>{"None", "4 X"}));
        // Full Screen: the anti-alias modes of the chosen full-screen format.
        EXPECT_EQ(plat::mfc::CheckControl(dlg.GetDlgItem(1086), true), "");
        EXPECT_EQ(items(modal, "1016"), (std::vector<std::string>{"None", "2 X"}));
        // In full screen a new mode refills the anti-alias list as well. For X8R8G8B8 the scripted
        // answers offer nothing there, so only "None" is left.
        EXPECT_EQ(plat::mfc::ChooseControlItem(dlg.GetDlgItem(1088), "24bpp 800x600"), "");
        EXPECT_EQ(items(modal, "1016"), (std::vector<std::string>{"None"}));
        // Another adapter: its own modes, and the anti-alias modes again.
        EXPECT_EQ(plat::mfc::ChooseControlItem(dlg.GetDlgItem(1087), "(1) scripted - Scripted adapter 1"), "");
        EXPECT_EQ(items(modal, "1088"), (std::vector<std::string>{"24bpp 800x600", "24bpp 1024x768"}));
        std::string shown;
        EXPECT_EQ(plat::mfc::ControlText(dlg.GetDlgItem(1088), shown), "");
        EXPECT_EQ(shown, "24bpp 800x600");
        // OK comes last because it saves the choices and ends DoModal; the checks after it read
        // the result back from the file.
        EXPECT_EQ(plat::mfc::ClickControl(dlg.GetDlgItem(IDOK)), "");
        return true;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CMovakApp next;
    Reload(next);
    EXPECT_EQ(next.m_defaultAdapter, 1);
    EXPECT_EQ(next.m_windowed3D, 0);
    EXPECT_EQ(next.m_displayMode.Width, 800u);
    EXPECT_EQ(next.m_displayMode.Format, uint32_t(D3DFMT_X8R8G8B8));
}

TEST_F(PhysicsOptionsTest, TheEditBoxesShowTheSampleAndRefuseWhatIsNoNumber) {
    CPhysics dlg;
    dlg.m_presetKind = 29;
    std::vector<std::string> shown;
    auto answer = fixture::WhenModal([&](QWidget* modal) {
        if (!modal->isVisible() || !CDialog::TopModal())
            return false;
        // These boxes hold drag, mass and gravity in that order. They show the short form, such as
        // "300", while the settings store six decimals.
        for (int id : {1029, 1032, 1035}) {
            std::string text;
            EXPECT_EQ(plat::mfc::ControlText(dlg.GetDlgItem(id), text), "");
            shown.push_back(text);
        }
        // The text cannot be converted, so the first OnOK gives one message and leaves the dialog
        // open. After 9.5 is typed the second OnOK succeeds, and it is this one that makes DoModal
        // return IDOK.
        EXPECT_EQ(plat::mfc::TypeControlText(dlg.GetDlgItem(1035), "heavy"), "");
        dlg.OnOK();  // refused: the dialog stays open
        EXPECT_EQ(plat::mfc::TypeControlText(dlg.GetDlgItem(1035), "9.5"), "");
        dlg.OnOK();
        return true;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"0.01", "300", "32.147"}));
    EXPECT_EQ(messages, std::vector<std::string>{"Enter a number."});
    EXPECT_EQ(Stored("CVMineTrain", "Gravity"), "9.500000");
}
