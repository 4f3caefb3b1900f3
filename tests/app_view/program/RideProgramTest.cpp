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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ProgramRun {
    int status = -1;
    std::string log;  // standard error
};

// Runs the program on park in folder (its start-up folder) with script; kills it after a minute.
ProgramRun RunProgram(const fs::path& folder, const std::string& park, const std::string& script) {
    const fs::path scriptFile = folder / "script.txt";
    std::ofstream(scriptFile) << script;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            entry.rfind("QUORVANE_", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("QUORVANE_TEST_SCRIPT=" + scriptFile.string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = QV_PROGRAM;
    std::string parkArg = park;
    std::vector<char*> argv = {program.data(), parkArg.data(), nullptr};
    const std::string logFile = (folder / "stderr.txt").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        return run;
    posix_spawn_file_actions_destroy(&actions);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.log = "killed after a minute\n";
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log += ReadFile(logFile);
    return run;
}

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
    void SetUp() override {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run the tests under xvfb-run";
        m_park = std::string(QV_PARKS_DIR) + "/bpb.sv6";
        if (!fs::exists(m_park))
            GTEST_SKIP() << "the real park " << m_park << " is absent; skipping";
        std::string pattern = (fs::temp_directory_path() / "qv-ride-XXXXXX").string();
        m_root = mkdtemp(pattern.data());
    }
    void TearDown() override {
        std::error_code ec;
        if (!m_root.empty())
            fs::remove_all(m_root, ec);
    }
    std::string m_park;
    fs::path m_root;
};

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
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(15, "ok")) << run.log;
    EXPECT_FALSE(fs::exists(m_root / "QVMScreenShot2.bmp"));  // one screenshot per press

    // A 24-bit bitmap of the view's size, not of one colour, with the yellow heads-up line on top.
    const std::string bmp = ReadFile(m_root / "QVMScreenShot1.bmp");
    ASSERT_GT(bmp.size(), 54u);
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    const uint32_t offset = U32(bmp, 10);
    const int width = static_cast<int>(U32(bmp, 18));
    const int height = static_cast<int>(U32(bmp, 22));
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 24);
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    ASSERT_GE(bmp.size(), offset + row * static_cast<size_t>(height));
    auto pixel = [&](int x, int yFromTop) {
        const size_t at = offset + row * static_cast<size_t>(height - 1 - yFromTop) + static_cast<size_t>(x) * 3;
        return std::array<int, 3>{static_cast<uint8_t>(bmp[at + 2]), static_cast<uint8_t>(bmp[at + 1]),
                                  static_cast<uint8_t>(bmp[at])};
    };
    bool yellow = false;
    for (int y = 0; y < 16 && !yellow; ++y)
        for (int x = 0; x < 120 && !yellow; ++x) {
            const auto p = pixel(x, y);
            yellow = p[0] > 200 && p[1] > 200 && p[2] < 100;
        }
    EXPECT_TRUE(yellow) << "no yellow heads-up text in the top rows";
    const auto first = pixel(0, height - 1);
    bool varied = false;
    for (int y = 0; y < height && !varied; y += 7)
        for (int x = 0; x < width && !varied; x += 7)
            varied = pixel(x, y) != first;
    EXPECT_TRUE(varied) << "the picture is one colour";

    const std::string settings = ReadFile(m_root / "config" / "Quorvane" / "Quorvane.conf");
    EXPECT_NE(settings.find("[Options]"), std::string::npos) << settings;
}

TEST_F(RideProgram, AFailingStepGivesAFailingStatus) {
    const ProgramRun run = RunProgram(m_root, m_park, "select No Such Ride\nexpect-visible 1001\nquit\n");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_EQ(Reports(run.log), (std::vector<std::string>{"FAIL line 1: no ride list item No Such Ride", "ok", "ok"}))
        << run.log;
}

TEST_F(RideProgram, ViewRideWithNothingSelectedKeepsTheForm) {
    const ProgramRun run = RunProgram(m_root, m_park, "click 1000\nexpect-visible 1001\nexpect-visible 1000\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(4, "ok")) << run.log;
}

TEST_F(RideProgram, OneScreenshotPerPressWhileTheTrainsStand) {
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "select Goldmine - Mine Train Coaster\nclick 1000\nkey PrintScreen\n"
                                      "key-up PrintScreen\nframes 2\nexpect-file QVMScreenShot1.bmp\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(7, "ok")) << run.log;
    EXPECT_FALSE(fs::exists(m_root / "QVMScreenShot2.bmp"));
}

TEST_F(RideProgram, DialogCommandsAreIgnoredWhileRidingAndARecentParkEndsRiding) {
    // The park is the first recent file once opened; opening it again while riding ends riding
    // first and shows the form with the park's rides.
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "select Danglefeet - Inverted Roller Coaster\nclick 1000\nkey P\nframes 20\n"
                                      "command 149\ncommand 57664\ncommand 57616\nexpect-visible 1001\n"
                                      "select Danglefeet - Inverted Roller Coaster\nquit\n");
    EXPECT_EQ(run.status, 1) << run.log;  // the two dialog commands found no enabled handler
    EXPECT_EQ(Reports(run.log),
              (std::vector<std::string>{"ok", "ok", "ok", "ok", "FAIL line 5: command 149 found no enabled handler",
                                        "FAIL line 6: command 57664 found no enabled handler", "ok", "ok", "ok", "ok"}))
        << run.log;
}

TEST_F(RideProgram, ViewRideAgainWhileRidingKeepsRiding) {
    const ProgramRun run = RunProgram(m_root, m_park,
                                      "select Danglefeet - Inverted Roller Coaster\nclick 1000\nkey P\nframes 10\n"
                                      "command 1000\nkey Return\nframes 10\nkey PrintScreen\nkey-up PrintScreen\n"
                                      "frames 2\nexpect-file QVMScreenShot1.bmp\nkey Escape\nexpect-visible 1001\nquit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Reports(run.log), std::vector<std::string>(14, "ok")) << run.log;
}

// The project's own demo park, which the README's run command opens: both of its coasters ride.
TEST(RideProgramDemo, RidesBothCoastersOfTheDemoPark) {
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display: run the tests under xvfb-run";
    std::string pattern = (fs::temp_directory_path() / "qv-demo-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    const fs::path park = root / "demo.sv6";
    const std::string make = std::string(QV_MKDEMOPARK) + " '" + park.string() + "' > /dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    for (const char* ride : {"Demo Mine Train - Mine Train Coaster", "Demo Inverted Coaster - Inverted Roller Coaster"}) {
        const ProgramRun run = RunProgram(root, park.string(),
                                          std::string("select ") + ride +
                                              "\nclick 1000\nkey P\nkey-up P\nframes 120\nkey PrintScreen\n"
                                              "key-up PrintScreen\nframes 2\nexpect-file QVMScreenShot1.bmp\n"
                                              "key Escape\nkey-up Escape\nexpect-visible 1001\nquit\n");
        EXPECT_EQ(run.status, 0) << ride << "\n" << run.log;
        EXPECT_EQ(Reports(run.log), std::vector<std::string>(13, "ok")) << ride << "\n" << run.log;
        std::error_code ec;
        fs::remove(root / "QVMScreenShot1.bmp", ec);
        fs::remove_all(root / "config", ec);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

// Riding Goldmine, the camera set free and moved over the ride's queue line beside its entrance:
// the red queue line with its rails fills the lower part of the picture; key 9 hides it.
TEST_F(RideProgram, GoldminesQueueLineIsDrawnAndKeyNineHidesIt) {
    std::string script = "select Goldmine - Mine Train Coaster\nclick 1000\nframes 3\ncommand 32846\n";
    for (int i = 0; i < 3; ++i)
        script += "command 32773\n";  // left, towards the queue
    for (int i = 0; i < 5; ++i)
        script += "command 32774\n";  // back
    script += "command 59650\ncommand 59650\n";  // up
    script += "frames 2\nkey PrintScreen\nkey-up PrintScreen\nframes 2\nexpect-file QVMScreenShot1.bmp\n";
    script += "key 9\nkey-up 9\nframes 2\nkey PrintScreen\nkey-up PrintScreen\nframes 2\n"
              "expect-file QVMScreenShot2.bmp\nquit\n";
    const ProgramRun run = RunProgram(m_root, m_park, script);
    EXPECT_EQ(run.status, 0) << run.log;

    // Pixels of the queue line's red in the lower third of a screenshot.
    auto queueRed = [&](const fs::path& file) {
        const std::string bmp = ReadFile(file);
        if (bmp.size() < 54 || bmp.substr(0, 2) != "BM")
            return -1;
        const uint32_t offset = U32(bmp, 10);
        const int width = static_cast<int>(U32(bmp, 18)), height = static_cast<int>(U32(bmp, 22));
        const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
        if (bmp.size() < offset + row * static_cast<size_t>(height))
            return -1;
        int red = 0;
        for (int y = 0; y < height / 3; ++y)  // bottom-up rows: the lower third
            for (int x = 0; x < width; ++x) {
                const size_t at = offset + row * static_cast<size_t>(y) + static_cast<size_t>(x) * 3;
                const int b = static_cast<uint8_t>(bmp[at]), g = static_cast<uint8_t>(bmp[at + 1]),
                          r = static_cast<uint8_t>(bmp[at + 2]);
                red += (r > 150 && g < 90 && b < 90) ? 1 : 0;
            }
        return red;
    };
    const int shown = queueRed(m_root / "QVMScreenShot1.bmp");
    const int hidden = queueRed(m_root / "QVMScreenShot2.bmp");
    EXPECT_GT(shown, 2000) << "no queue line in the picture";
    EXPECT_GE(hidden, 0);
    EXPECT_LT(hidden, shown / 20) << "key 9 left the queue line drawn";
    if (const char* keep = getenv("QV_PICTURE_DIR"))
        for (const char* name : {"QVMScreenShot1.bmp", "QVMScreenShot2.bmp"})
            fs::copy_file(m_root / name, fs::path(keep) / (std::string("goldmine-queue-") + name),
                          fs::copy_options::overwrite_existing);
}
