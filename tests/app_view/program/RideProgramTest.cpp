// The real program rides the inverted coaster of a real park from its test script: it lists the
// park's coasters, starts riding, runs its trains, writes a screenshot with the heads-up display,
// closes the view with Escape and exits with its settings written. A failing step fails the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fcntl.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef QV_HAVE_X11
#include <X11/Xlib.h>
#endif

// POSIX leaves this declaration to the program. RunProgram and both private servers below build
// their children's environments from it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty string, so callers see an absent
// log, picture or settings file as empty content, not as an error. Binary mode keeps bitmap bytes
// unchanged.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A status of -1 stands for a program that did not start or was ended by a signal, the timeout's
// kill included. Tests that expect 0 or 1 therefore fail in those cases too.
struct ProgramRun {
    int status = -1;
    std::string log;  // standard error
};

// Runs the program on park in folder (its start-up folder) with script; kills it after a minute.
// whileRunning, when given, is called every 50 ms until the program has ended.
// overrides ("NAME=value") replace the test run's variables of the same names.
ProgramRun RunProgram(const fs::path& folder, const std::string& park, const std::string& script,
                      const std::function<void()>& whileRunning = {}, const std::vector<std::string>& overrides = {}) {
    const fs::path scriptFile = folder / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts. A second run in the same folder overwrites it.
    std::ofstream(scriptFile) << script;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        // The comparison keeps the equals sign: "DISPLAY=:5" gives the prefix "DISPLAY=", which
        // drops DISPLAY but leaves a longer name such as DISPLAY_MODE alone.
        for (const std::string& o : overrides)
            overridden = overridden || entry.rfind(o.substr(0, o.find('=') + 1), 0) == 0;
        // These names are set again below. Inherited entries are dropped first so that no name
        // occurs twice and the settings of whoever runs the tests do not reach the program.
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            entry.rfind("QUORVANE_", 0) != 0 && !overridden)
            env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    env.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("QUORVANE_TEST_SCRIPT=" + scriptFile.string());
    // The pointers lead into the strings held by env, so env must not grow or change from here
    // until the program has been spawned.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    // posix_spawn finds the end of the list by this null pointer.
    envp.push_back(nullptr);
    // argv takes pointers to writable characters, hence local copies of the program path and the
    // park name.
    std::string program = QV_PROGRAM;
    std::string parkArg = park;
    std::vector<char*> argv = {program.data(), parkArg.data(), nullptr};
    const std::string logFile = (folder / "stderr.txt").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files the program writes by a relative name, such as its screenshots, land in the test's
    // folder. The change of folder happens before the program is loaded, so a relative QV_PROGRAM
    // would be looked up there as well.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Standard error goes to a file and not a pipe: nothing has to drain it while the program
    // runs, so a long log cannot block the program.
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = 0;
    // posix_spawn returns an error number, not -1, so anything but 0 is a failure. The caller then
    // gets the initial status of -1 and an empty log.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        return run;
    posix_spawn_file_actions_destroy(&actions);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid gives 0 while the program runs, its pid once it has ended and -1 on an
    // error; the last two both leave the loop. The steady clock keeps the limit independent of
    // changes to the system time.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        // The callback runs on the test's own thread, between two polls, so it can change the
        // test's local variables without locking. The time it takes counts towards the minute.
        if (whileRunning)
            whileRunning();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // done is still 0 only when the time ran out. The second waitpid blocks until the killed
    // program is reaped and fills status with the signal, which becomes -1 below.
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.log = "killed after a minute\n";
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Appending keeps the timeout note in front of whatever the program had logged up to then.
    run.log += ReadFile(logFile);
    return run;
}

// Keeps the script's step reports, one for each script line, and drops other log lines such as the
// message box texts. Tests compare the result with as many "ok" entries as their script has lines,
// so a step that was not reached shows up as a shorter list.
std::vector<std::string> Reports(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        if (l == "ok" || l.rfind("FAIL", 0) == 0)
            lines.push_back(l);
    return lines;
}

class RideProgram : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown is still called, with m_root
    // empty.
    void SetUp() override {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run the tests under xvfb-run";
        m_park = std::string(QV_PARKS_DIR) + "/bpb.sv6";
        if (!fs::exists(m_park))
            GTEST_SKIP() << "the real park " << m_park << " is absent; skipping";
        // mkdtemp replaces the six X characters in place, so it needs a writable string. It
        // returns a pointer into that same string, which m_root copies.
        std::string pattern = (fs::temp_directory_path() / "qv-ride-XXXXXX").string();
        m_root = mkdtemp(pattern.data());
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown. An empty
        // m_root means SetUp skipped before making a folder.
        std::error_code ec;
        if (!m_root.empty())
            fs::remove_all(m_root, ec);
    }
    std::string m_park;
    // Start-up folder of the program for one test. It holds the script, the log, the screenshots
    // and, under config, the settings, so tests do not see each other's files.
    fs::path m_root;
};

// Reads a little-endian number: bytes 20 03 00 00 (hex) give 32 + 3 * 256 = 800. Each char goes
// through uint8_t first, since a signed char of 0x80 or more would spread its sign into the higher
// bits. There is no range check: the caller makes sure that at + 3 lies within the string.
uint32_t U32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

}  // namespace

TEST_F(RideProgram, RidesTheInvertedCoasterWritesAScreenshotAndExits) {
    const ProgramRun run = RunProgram(m_root, m_park,
                               "expect-visible 1001\n"
                               "select Danglefeet - Inverted Roller Coaster\n"
                               "click 1000\n"
                               "key P\n"
                               "key-up P\n"
                               "frames 300\n"
                               "key PrintScreen\n"
                               "key-up PrintScreen\n"
                               "frames 2\n"
                               "expect-file QVMScreenShot1.bmp\n"
                               "key Escape\n"
                               "key-up Escape\n"
                               "expect-visible 1001\n"
                               "expect-visible 1000\n"
                               "quit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    // One "ok" for each of the script's 15 lines.
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(15, "ok")) << run.log;
    EXPECT_FALSE(fs::exists(m_root / "QVMScreenShot2.bmp"));  // one screenshot per press

    // A 24-bit bitmap of the view's size, not of one colour, with the yellow heads-up line on top.
    const std::string bmp = ReadFile(m_root / "QVMScreenShot1.bmp");
    // The two bitmap headers take 54 bytes together. This must be an ASSERT, because the header
    // fields below are read without a range check.
    ASSERT_GT(bmp.size(), 54u);
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    const uint32_t offset = U32(bmp, 10);
    const int width = static_cast<int>(U32(bmp, 18));
    // The height is taken as positive, which in a bitmap means that the bottom row is stored
    // first; pixel() relies on that order.
    const int height = static_cast<int>(U32(bmp, 22));
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 24);
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes
    // (303 + 3) & ~3 = 304.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    // Covers the last stored row, so that pixel() stays inside the file for coordinates within the
    // picture.
    ASSERT_GE(bmp.size(), offset + row * static_cast<size_t>(height));
    // Turns a row counted from the top into a stored row: in a picture 600 high, y = 0 is stored
    // row 599. The file holds blue, green, red, and the result is red, green, blue.
    auto pixel = [&](int x, int yFromTop) {
        const size_t at = offset + row * static_cast<size_t>(height - 1 - yFromTop) + static_cast<size_t>(x) * 3;
        return std::array<int, 3>{static_cast<uint8_t>(bmp[at + 2]), static_cast<uint8_t>(bmp[at + 1]),
                                  static_cast<uint8_t>(bmp[at])};
    };
    // Looks for one yellow pixel in the top left corner, 120 wide and 16 high. The limits leave
    // room for shades: strong red and green with little blue counts, while white fails on its
    // blue.
    bool yellow = false;
    for (int y = 0; y < 16 && !yellow; ++y)
        for (int x = 0; x < 120 && !yellow; ++x) {
            const auto p = pixel(x, y);
            yellow = p[0] > 200 && p[1] > 200 && p[2] < 100;
        }
    EXPECT_TRUE(yellow) << "no yellow heads-up text in the top rows";
    // Compares every seventh pixel in both directions with the bottom left one and stops at the
    // first that differs. This is enough to tell a drawn scene from a blank picture without
    // reading all of it.
    const auto first = pixel(0, height - 1);
    bool varied = false;
    for (int y = 0; y < height && !varied; y += 7)
        for (int x = 0; x < width && !varied; x += 7)
            varied = pixel(x, y) != first;
    EXPECT_TRUE(varied) << "the picture is one colour";

    // This path lies under the XDG_CONFIG_HOME that RunProgram sets, so finding the section also
    // shows that the program kept its settings inside the test's folder.
    const std::string settings = ReadFile(m_root / "config" / "Quorvane" / "Quorvane.conf");
    EXPECT_NE(settings.find("[Options]"), std::string::npos) << settings;
}

TEST_F(RideProgram, AFailingStepGivesAFailingStatus) {
    const ProgramRun run = RunProgram(m_root, m_park, "select No Such Ride\nexpect-visible 1001\nquit\n");
    EXPECT_EQ(run.status, 1) << run.log;
    // The script goes on after a failed step: both later lines still report "ok", and the one
    // failure is what turns the exit status into 1.
    EXPECT_EQ(Reports(run.log), (std::vector<std::string>{"FAIL line 1: no ride list item No Such Ride", "ok", "ok"}))
        << run.log;
}

TEST_F(RideProgram, ViewRideWithNothingSelectedKeepsTheForm) {
    // The click itself succeeds and the run stays clean. What shows that riding did not start is
    // that both controls are still visible afterwards.
    const ProgramRun run = RunProgram(m_root, m_park, "click 1000\nexpect-visible 1001\nexpect-visible 1000\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(4, "ok")) << run.log;
}

TEST_F(RideProgram, OneScreenshotPerPressWhileTheTrainsStand) {
    // The script sends no key P before the screenshot, unlike the first test, so the picture is
    // asked for before any train has been started.
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "select Goldmine - Mine Train Coaster\nclick 1000\nkey PrintScreen\n"
                                      "key-up PrintScreen\nframes 2\nexpect-file QVMScreenShot1.bmp\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(7, "ok")) << run.log;
    EXPECT_FALSE(fs::exists(m_root / "QVMScreenShot2.bmp"));
}

TEST_F(RideProgram, DialogCommandsAreIgnoredWhileRidingAndARecentParkEndsRiding) {
    // The park is the first recent file once opened; opening it again while riding ends riding
    // first and shows the form with the park's rides. The Display Options command that was refused
    // while riding then opens its dialog.
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "select Danglefeet - Inverted Roller Coaster\nclick 1000\nkey P\nframes 20\n"
                                      "command 149\ncommand 57664\ncommand 57616\nexpect-visible 1001\n"
                                      "select Danglefeet - Inverted Roller Coaster\ncommand 149\nexpect-visible 1087\n"
                                      "click 2\nexpect-visible 1001\nquit\n");
    EXPECT_EQ(run.status, 1) << run.log;  // the two dialog commands were disabled while riding
    EXPECT_EQ(Reports(run.log),
              (std::vector<std::string>{"ok", "ok", "ok", "ok", "FAIL line 5: command 149 is disabled",
                                        "FAIL line 6: command 57664 is disabled", "ok", "ok", "ok", "ok", "ok", "ok",
                                        "ok", "ok"}))
        << run.log;
}

TEST_F(RideProgram, ViewRideAgainWhileRidingKeepsRiding) {
    // The second start is tried in two ways, by command 1000 and by Return. The screenshot after
    // them shows that the view still draws, and one Escape must be enough to bring the form back.
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "select Danglefeet - Inverted Roller Coaster\nclick 1000\nkey P\nframes 10\n"
                                      "command 1000\nkey Return\nframes 10\nkey PrintScreen\nkey-up PrintScreen\n"
                                      "frames 2\nexpect-file QVMScreenShot1.bmp\nkey Escape\nexpect-visible 1001\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(14, "ok")) << run.log;
}

// The project's own demo park, which the README's run command opens: both of its coasters ride.
TEST(RideProgramDemo, RidesBothCoastersOfTheDemoPark) {
    // This test needs no real park and so does not use the fixture; it checks the display and
    // makes and removes its own folder itself.
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display: run the tests under xvfb-run";
    std::string pattern = (fs::temp_directory_path() / "qv-demo-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    const fs::path park = root / "demo.sv6";
    // The command goes through the shell, so the path is quoted in case the temporary folder's
    // name contains spaces.
    const std::string make = std::string(QV_MKDEMOPARK) + " '" + park.string() + "' > /dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // Both rides share one folder and one park file, with a fresh start of the program for each.
    for (const char* ride : {"Demo Mine Train - Mine Train Coaster", "Demo Inverted Coaster - Inverted Roller Coaster"}) {
        const ProgramRun run = RunProgram(root, park.string(),
                                          std::string("select ") + ride +
                                              "\nclick 1000\nkey P\nkey-up P\nframes 120\nkey PrintScreen\n"
                                              "key-up PrintScreen\nframes 2\nexpect-file QVMScreenShot1.bmp\n"
                                              "key Escape\nkey-up Escape\nexpect-visible 1001\nquit\n");
        EXPECT_EQ(run.status, 0) << ride << "\n" << run.log;
        EXPECT_EQ(Reports(run.log), std::vector<std::string>(13, "ok")) << ride << "\n" << run.log;
        std::error_code ec;
        // Without this the second ride's expect-file step would be met by the first ride's
        // picture. Removing config lets the second ride start without the settings the first one
        // left.
        fs::remove(root / "QVMScreenShot1.bmp", ec);
        fs::remove_all(root / "config", ec);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

namespace {

// Gives the whole file as text, empty when no settings were written; the tests also print it when
// a value is wrong.
std::string Settings(const fs::path& root) { return ReadFile(root / "config" / "Quorvane" / "Quorvane.conf"); }

// The value of key in section of the settings file, or "<absent>".
std::string Setting(const fs::path& root, const std::string& section, const std::string& key) {
    std::istringstream in(Settings(root));
    std::string line, current;
    while (std::getline(in, line)) {
        // A section line sets the section for the lines after it: for "[Options]" the bracket is
        // found at 8, and substr(1, 7) gives "Options".
        if (!line.empty() && line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
        } else if (current == section && line.rfind(key + "=", 0) == 0) {
            // The first match wins. Matching the key with its equals sign keeps "Mass" from
            // matching a longer key that starts the same way, and "Mass=" with nothing after it
            // gives an empty string.
            return line.substr(key.size() + 1);
        }
    }
    // Tells a key that is not in the file from one with an empty value. Tests also use this text
    // as an expected value.
    return "<absent>";
}

}  // namespace

// Each dialog by its menu command, as a person changes one value of each kind and presses OK.
TEST_F(RideProgram, EachOptionsDialogWritesWhatItsOkConfirms) {
    struct Case {
        const char* name;
        const char* script;
        // Values are compared as the exact text in the file, so "750.000000" does not match "750".
        std::vector<std::array<const char*, 3>> expected;  // section, key, value
    };
    const Case cases[] = {
        {"display",
         "command 149\nexpect-visible 1087\ncheck 1015 on\ncheck 1017 on\nchoose 1088 24bpp 800x600\n"
         "expect-text 1088 24bpp 800x600\nclick 1\nexpect-visible 1001\nquit\n",
         {{"Options", "OneCarVisible", "1"},
          {"Options", "HideCars", "1"},
          {"Options", "DisplayMode", "hex:20030000580200003c00000016000000"}}},
        {"sound",
         "command 150\nslide 1021 -400\ncheck 1022 on\ncheck 1026 off\nclick 1\nquit\n",
         {{"Options", "MusicVolume", "-400"}, {"Options", "MuteMusic", "1"}, {"Options", "SfxPeople", "0"}}},
        {"physics",
         "command 156\nchoose 1028 Mine Train\ntype 1032 750\ncheck 1031 off\nclick 1\nquit\n",
         {{"CVMineTrain", "Mass", "750.000000"}, {"CVMineTrain", "BBOn", "0"}, {"CVInverted", "Mass", "<absent>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Each case starts without settings, so the values checked below cannot be left over from
        // the case before.
        fs::remove_all(m_root / "config", ec);
        const ProgramRun run = RunProgram(m_root, m_park, c.script);
        EXPECT_EQ(run.status, 0) << run.log;
        const auto reports = Reports(run.log);
        // The scripts differ in length, so this asks that no report is a FAIL and does not fix
        // their number.
        EXPECT_EQ(reports, std::vector<std::string>(reports.size(), "ok")) << run.log;
        for (const auto& [section, key, value] : c.expected)
            EXPECT_EQ(Setting(m_root, section, key), value) << section << " " << key << "\n" << Settings(m_root);
    }
}

TEST_F(RideProgram, ShowFrameTimeTickedInDisplayOptionsIsStoredUnderItsKey) {
    const ProgramRun run = RunProgram(m_root, m_park, "command 149\ncheck 1015 on\nclick 1\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(4, "ok")) << run.log;
    EXPECT_EQ(Setting(m_root, "Options", "OneCarVisible"), "1") << Settings(m_root);
}

TEST_F(RideProgram, EachMenuItemOpensItsDialog) {
    // Each dialog is closed by a click before the next command opens another. The checks name
    // controls inside the dialogs, so a wrong dialog would fail the step.
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "command 149\nexpect-visible 1088\nexpect-visible 1016\nclick 2\n"
                                      "command 150\nexpect-visible 1021\nexpect-visible 1023\nclick 2\n"
                                      "command 156\nexpect-visible 1028\nexpect-text 1032 300\nclick 2\n"
                                      "command 153\nexpect-visible 1025\nclick 1\nexpect-visible 1001\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(17, "ok")) << run.log;
}

TEST_F(RideProgram, CancelWritesNothingAndAnOutOfRangeMassKeepsThePhysicsDialogOpen) {
    // "msgbox ok" stands before the click that raises the box, because the answer has to be ready
    // when the box appears. The mass 2500 is above the limit of 2000, so the dialog stays open
    // with the typed text; 1500 is in range and is applied by click 4 before click 2 closes the
    // dialog.
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "command 149\ncheck 1015 on\ncheck 1086 on\nclick 2\n"
                                      "command 150\nslide 1023 0\nclick 2\n"
                                      "command 156\ntype 1032 2500\nmsgbox ok\nclick 1\nexpect-visible 1032\n"
                                      "expect-text 1032 2500\ntype 1032 1500\nclick 4\nclick 2\n"
                                      "expect-visible 1001\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(18, "ok")) << run.log;
    EXPECT_NE(run.log.find("message box: Enter a number between 0 and 2000."), std::string::npos) << run.log;
    // The expected value is "0" and not "<absent>": the settings are in the file even though the
    // dialog was cancelled, and they hold the values from before the ticks and the slide.
    EXPECT_EQ(Setting(m_root, "Options", "OneCarVisible"), "0");
    EXPECT_EQ(Setting(m_root, "Options", "Windowed3D"), "1");
    EXPECT_EQ(Setting(m_root, "Options", "SfxVolume"), "-2000");
    // Apply wrote the value in range; Cancel afterwards keeps it.
    EXPECT_EQ(Setting(m_root, "CVInvertedCoaster", "Mass"), "1500.000000");
}

TEST_F(RideProgram, QuitWithADialogOpenCancelsItAndExits) {
    // No button is clicked between the tick and quit, so the tick is unconfirmed and must not
    // reach the settings file.
    const ProgramRun run = RunProgram(m_root, m_park, "command 149\ncheck 1015 on\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(3, "ok")) << run.log;
    EXPECT_EQ(Setting(m_root, "Options", "OneCarVisible"), "0");
}

TEST_F(RideProgram, ReleaseNotesOpenAndPhysicsStartsOnTheSelectedRidesVehicle) {
    // Written before the run because the program starts in this folder.
    std::ofstream(m_root / "readme.txt") << "Quorvane\nFirst release\n";
    // The ride is selected before command 156, as the physics dialog takes its first vehicle from
    // the selection when it opens.
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "command 153\nexpect-visible 1025\nclick 1\n"
                                      "select Goldmine - Mine Train Coaster\ncommand 156\nexpect-text 1028 Mine Train\n"
                                      "click 2\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(8, "ok")) << run.log;
}

// A damaged park named on the command line: the script answers the boxes of the failed open.
TEST_F(RideProgram, TheScriptAnswersTheBoxesOfAFailedOpenAtStartUp) {
    const fs::path bad = m_root / "damaged.sv6";
    // 300 equal bytes give the open something to read that is not a valid park.
    std::ofstream(bad, std::ios::binary) << std::string(300, '\x07');
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram(m_root, bad.string(), "msgbox no\nmsgbox ok\nquit\n");
    // Half of RunProgram's limit of a minute. A box left waiting for an answer would run into that
    // limit and fail here and in the check for "killed", the word RunProgram puts in the log.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << run.log;
    EXPECT_EQ(run.log.find("killed"), std::string::npos) << run.log;
    // The checksum question, answered No, then the failed open's own box; start-up then ends.
    EXPECT_NE(run.log.find("message box: Invalid checksum - continue?\nok\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("message box: Cannot open"), std::string::npos) << run.log;
    EXPECT_EQ(run.status, 1) << run.log;
}

#ifdef QV_HAVE_X11
namespace {

// A display server of the test's own, so that no other test's windows take the activation from
// the full-screen window (which, riding full screen, would be a lost device and end riding).
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // The server gets the write end by its number. A pipe made by pipe() stays open in the
        // child, so the number is valid there too.
        const std::string fd = std::to_string(fds[1]);
        std::string program = "Xvfb";
        // With -displayfd the server picks a free display number itself and reports it, so test
        // runs side by side do not compete for a fixed one.
        std::vector<std::string> args = {program, "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool started = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end. Otherwise, if the server died without writing,
        // the read below would wait forever in place of seeing the end of the pipe.
        close(fds[1]);
        if (!started) {
            // After a failed spawn the pid has no defined value; 0 tells the destructor that there
            // is nothing to stop.
            m_pid = 0;
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        // Reads up to the newline or the end of the pipe: "5" and a newline become the name ":5".
        // If the server ends without a number the name stays empty, which the test takes as a
        // reason to skip.
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    ~PrivateDisplay() {
        // The check matters because kill with pid 0 would signal the test's own process group.
        // Waiting afterwards leaves no zombie behind.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

// Asks the full-screen window on the display to close, as a window manager does for Alt+F4 (a
// WM_DELETE_WINDOW message), and tells whether it is still shown.
class WindowManagerStandIn {
public:
    explicit WindowManagerStandIn(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~WindowManagerStandIn() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    // XOpenDisplay gives null when it cannot connect. Callers check this first, since the methods
    // below use the connection without testing it.
    bool Open() const { return m_display != nullptr; }
    // The shown top-level window that covers the whole screen, or 0.
    Window FullScreenWindow() {
        // Looks only at direct children of the root window. The private display runs no window
        // manager that could put a frame window in between, so the program's top-level windows are
        // found there.
        const Window root = DefaultRootWindow(m_display);
        XWindowAttributes rootAttributes{};
        XGetWindowAttributes(m_display, root, &rootAttributes);
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(m_display, root, &rootOut, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes a{};
                // A hidden window can have the screen's size too, so it must also be viewable to
                // count.
                if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable &&
                    a.width == rootAttributes.width && a.height == rootAttributes.height)
                    found = children[i];
            }
            // For a root without children Xlib leaves the list null, and there is nothing to free.
            if (children)
                XFree(children);
        }
        return found;
    }
    void RequestClose(Window window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        // Format 32 data is passed as an array of long, also where long has 64 bits, hence the
        // cast of the atom.
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the event goes to the client that created the window, which is
        // how a close request has to arrive.
        XSendEvent(m_display, window, False, NoEventMask, &e);
        // Xlib buffers requests; without the flush the message could wait until the next call on
        // this connection.
        XFlush(m_display);
    }

private:
    Display* m_display;
};

}  // namespace

TEST_F(RideProgram, ACloseRequestOnTheFullScreenWindowLeavesRidingAsItWas) {
    // No run has made this folder yet, and ofstream does not create folders. Windowed3D=0 makes
    // the program ride full screen.
    fs::create_directories(m_root / "config" / "Quorvane");
    std::ofstream(m_root / "config" / "Quorvane" / "Quorvane.conf") << "[Options]\nWindowed3D=0\n";
    PrivateDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "needs Xvfb for a display of the test's own";
    // Declared after the display, so its connection is closed before the server is stopped.
    WindowManagerStandIn wm(display.Name());
    ASSERT_TRUE(wm.Open());
    int requests = 0;
    bool shownAtScreenshot = false, screenshotSeen = false;
    // The pauses in the script give the 50 ms polling time to act: 300 ms allow about six polls to
    // find the window and ask it to close. The 200 ms after expect-file let a poll see the
    // screenshot while the window should still be up, before Escape takes it away.
    const ProgramRun run = RunProgram(
        m_root, m_park,
        "select Danglefeet - Inverted Roller Coaster\nclick 1000\nkey P\nkey-up P\nframes 100\nsleep-ms 300\n"
        "frames 100\nsleep-ms 300\nframes 100\nkey PrintScreen\nkey-up PrintScreen\nframes 2\n"
        "expect-file QVMScreenShot1.bmp\nsleep-ms 200\nkey Escape\nkey-up Escape\nexpect-visible 1001\nquit\n",
        [&] {
            const Window window = wm.FullScreenWindow();
            // Runs on the first poll that finds the screenshot and records whether the window was
            // shown in that same poll.
            if (!screenshotSeen && fs::exists(m_root / "QVMScreenShot1.bmp")) {
                screenshotSeen = true;
                shownAtScreenshot = window != 0;
            }
            // Requests stop once the screenshot exists, so that they cannot mix with the Escape
            // that ends riding, and are capped at 50.
            if (window && !screenshotSeen && requests < 50) {
                wm.RequestClose(window);
                ++requests;
            }
        },
        {"DISPLAY=" + display.Name()});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(18, "ok")) << run.log;
    // Without a single request sent, the checks on the picture would prove nothing.
    EXPECT_GT(requests, 0) << "the full-screen window never showed";
    EXPECT_TRUE(shownAtScreenshot) << "the close request removed the picture";
    EXPECT_EQ(Setting(m_root, "Options", "Windowed3D"), "0");
}
#endif

#ifdef QV_FAKESAVER
namespace {

// A session bus of the test's own (dbus-daemon), with the stand-in screen saver service on it.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const fs::path& log) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // --nofork keeps the daemon as the direct child, so its pid can be signalled and waited
        // for. It prints its address to the pipe's write end.
        std::vector<std::string> args = {"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(fds[1])};
        if (!Spawn(args, {}, fds[0], m_bus)) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        // As with the display server, this lets the read below end if the daemon dies before it
        // has written an address.
        close(fds[1]);
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            m_address += c;
        close(fds[0]);
        // The service is started only once the bus address is known, because it gets the address
        // through its environment. The -1 means that it has no descriptor to close.
        if (m_address.empty() || !Spawn({QV_FAKESAVER, log.string()}, {"DBUS_SESSION_BUS_ADDRESS=" + m_address}, -1, m_saver))
            return;
        // Waits up to 200 * 50 ms = 10 seconds for the service to write "ready" to its log. The
        // file is read again afterwards, since the loop also ends when the time is up.
        for (int i = 0; i < 200 && ReadFile(log).find("ready") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_ready = ReadFile(log).find("ready") != std::string::npos;
    }
    ~PrivateSessionBus() {
        // The service is stopped before the bus it is connected to. A pid of 0 marks a process
        // that was not started.
        for (pid_t pid : {m_saver, m_bus})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }
    bool Ready() const { return m_ready; }
    const std::string& Address() const { return m_address; }

private:
    // Takes args by value because the argument list needs writable strings. On failure pid is set
    // to 0, which the destructor relies on.
    static bool Spawn(std::vector<std::string> args, const std::vector<std::string>& extra, int closeFd, pid_t& pid) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env(extra);
        // An inherited bus address is left out, so that the one in extra is the only one and the
        // child cannot reach the user's own session bus.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)
                env.push_back(*e);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (closeFd >= 0)
            posix_spawn_file_actions_addclose(&actions, closeFd);
        const bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ok)
            pid = 0;
        return ok;
    }

    pid_t m_bus = 0, m_saver = 0;
    std::string m_address;
    bool m_ready = false;
};

}  // namespace

TEST_F(RideProgram, RidingFullScreenKeepsTheDisplayAwakeThroughTheScreenSaverService) {
    const fs::path log = m_root / "screensaver.txt";
    PrivateSessionBus bus(log);
    if (!bus.Ready())
        GTEST_SKIP() << "needs dbus-daemon for a session bus of the test's own";
    // Both runs use the same script; only the Windowed3D setting differs between them.
    const std::string ride = "select Goldmine - Mine Train Coaster\nclick 1000\nkey P\nframes 30\nkey Escape\n"
                             "key-up Escape\nexpect-visible 1001\nquit\n";
    // In a window nothing is held.
    ProgramRun run = RunProgram(m_root, m_park, ride, {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
    EXPECT_EQ(run.status, 0) << run.log;
    // The exact comparison proves that riding in a window made no call that the service logs.
    EXPECT_EQ(ReadFile(log), "ready\n");
    // Full screen: held while riding, let go when riding ends.
    std::ofstream(m_root / "config" / "Quorvane" / "Quorvane.conf") << "[Options]\nWindowed3D=0\n";
    run = RunProgram(m_root, m_park, ride, {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()});
    EXPECT_EQ(run.status, 0) << run.log;
    // The service is a separate process and may write its line after the program has exited, so
    // this allows up to 2 seconds.
    for (int i = 0; i < 40 && ReadFile(log).find("UnInhibit") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The log goes on from the first run, so "ready" stands in it once. Comparing the whole text
    // also rejects a second hold or one that is not let go.
    EXPECT_EQ(ReadFile(log), "ready\nInhibit Quorvane\nUnInhibit 42\n");
}
#endif
// Riding Goldmine, the camera set free and moved over the ride's queue line beside its entrance:
// the red queue line with its rails fills the lower part of the picture; key 9 hides it.
TEST_F(RideProgram, GoldminesQueueLineIsDrawnAndKeyNineHidesIt) {
    // The camera's place follows from the number of moves below, so changing a count changes what
    // the screenshots show and with it the red pixels counted.
    std::string script = "select Goldmine - Mine Train Coaster\nclick 1000\nframes 3\ncommand 32846\n";
    for (int i = 0; i < 3; ++i)
        script += "command 32773\n";  // left, towards the queue
    for (int i = 0; i < 5; ++i)
        script += "command 32774\n";  // back
    script += "command 59650\ncommand 59650\n";  // up
    script += "frames 2\nkey PrintScreen\nkey-up PrintScreen\nframes 2\nexpect-file QVMScreenShot1.bmp\n";
    // The camera does not move between the two pictures, so key 9 is the only step that should
    // change the queue line.
    script += "key 9\nkey-up 9\nframes 2\nkey PrintScreen\nkey-up PrintScreen\nframes 2\n"
              "expect-file QVMScreenShot2.bmp\nquit\n";
    const ProgramRun run = RunProgram(m_root, m_park, script);
    EXPECT_EQ(run.status, 0) << run.log;

    // Pixels of the queue line's red in the lower third of a screenshot.
    auto queueRed = [&](const fs::path& file) {
        const std::string bmp = ReadFile(file);
        // -1 means that there is no usable picture, as opposed to 0 for a picture without any red.
        if (bmp.size() < 54 || bmp.substr(0, 2) != "BM")
            return -1;
        const uint32_t offset = U32(bmp, 10);
        const int width = static_cast<int>(U32(bmp, 18)), height = static_cast<int>(U32(bmp, 22));
        const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
        if (bmp.size() < offset + row * static_cast<size_t>(height))
            return -1;
        int red = 0;
        // y counts stored rows, so unlike pixel() in the first test it needs no turning: for a
        // height of 600, rows 0 to 199 are the bottom third.
        for (int y = 0; y < height / 3; ++y)  // bottom-up rows: the lower third
            for (int x = 0; x < width; ++x) {
                const size_t at = offset + row * static_cast<size_t>(y) + static_cast<size_t>(x) * 3;
                const int b = static_cast<uint8_t>(bmp[at]), g = static_cast<uint8_t>(bmp[at + 1]),
                          r = static_cast<uint8_t>(bmp[at + 2]);
                // A pixel of (180, 40, 40) counts, while an orange (180, 120, 40) fails on its
                // green.
                red += (r > 150 && g < 90 && b < 90) ? 1 : 0;
            }
        return red;
    };
    const int shown = queueRed(m_root / "QVMScreenShot1.bmp");
    const int hidden = queueRed(m_root / "QVMScreenShot2.bmp");
    EXPECT_GT(shown, 2000) << "no queue line in the picture";
    // Needed beside the next check, because the -1 of an unreadable second picture would pass as
    // less than shown / 20.
    EXPECT_GE(hidden, 0);
    // Allows a few red pixels from other things in view: with 4000 shown, fewer than 200 may
    // remain.
    EXPECT_LT(hidden, shown / 20) << "key 9 left the queue line drawn";
    // Setting this variable keeps both pictures for looking at after the test's folder is removed,
    // replacing those of an earlier run. The folder it names must exist, as copy_file throws on
    // failure.
    if (const char* keep = getenv("QV_PICTURE_DIR"))
        for (const char* name : {"QVMScreenShot1.bmp", "QVMScreenShot2.bmp"})
            fs::copy_file(m_root / name, fs::path(keep) / (std::string("goldmine-queue-") + name),
                          fs::copy_options::overwrite_existing);
}
