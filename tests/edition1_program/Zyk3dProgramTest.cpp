// The real zyk3d as a user starts it: on the first-game demo park its window names the park, its
// ride list shows both coasters and View Ride rides them; on the first-game conversion of a real park it lists "Goldmine" and
// "Danglefeet"; a second-game park opened from its recent-file list is refused with the checksum
// question and "Cannot open", and the program goes on.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoParks.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// The names of the display's top-level windows, from xwininfo; empty when it cannot be run.
std::string WindowTree() {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("xwininfo -root -tree 2>/dev/null", "r"), pclose);
    if (!pipe)
        return {};
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.append(buffer, n);
    return out;
}

bool HaveXwininfo() {
    return std::system("command -v xwininfo > /dev/null 2>&1") == 0;
}

class Zyk3dProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run the tests under xvfb-run";
        std::string pattern = (fs::temp_directory_path() / "qv-zyk3d-XXXXXX").string();
        m_root = mkdtemp(pattern.data());
    }
    void TearDown() override {
        std::error_code ec;
        if (!m_root.empty())
            fs::remove_all(m_root, ec);
    }
    fs::path m_root;
};

}  // namespace

TEST_F(Zyk3dProgram, OpensTheFirstGameDemoParkNamedInItsTitleWithBothCoastersListed) {
    const fs::path park = m_root / "demo.sv4";
    ASSERT_TRUE(fixture::WriteFile(park.string(), fixture::FirstGameDemoPark()));
    const bool watchTitle = HaveXwininfo();
    bool titled = false;
    const fixture::ProgramRun run = fixture::RunProgram(
        QV_PROGRAM, m_root, {park.string()},
        "expect-visible 1001\n"
        "select Demo Mine Train - Mine Train Roller Coaster\n"
        "select Demo Inverted Coaster - Inverted Roller Coaster\n"
        "expect-visible 1000\n"
        "sleep-ms 1500\n"
        // Riding both coasters at once runs and ends cleanly.
        "click 1000\n"
        "key P\n"
        "key-up P\n"
        "frames 30\n"
        "key Escape\n"
        "key-up Escape\n"
        "expect-visible 1001\n"
        "quit\n",
        [&] {
            if (watchTitle && !titled)
                titled = WindowTree().find("\"demo.sv4 - Quorvane\"") != std::string::npos;
        });
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(fixture::StepReports(run.log), std::vector<std::string>(13, "ok")) << run.log;
    EXPECT_EQ(run.log.find("message box"), std::string::npos) << run.log;
    if (watchTitle)
        EXPECT_TRUE(titled) << "no window titled \"demo.sv4 - Quorvane\"";
    else
        std::printf("xwininfo is not installed: the window title was not checked\n");
    // Its settings are its own and hold none of the program's unit or physics options.
    const std::string settings = fixture::ReadWholeFile(m_root / "config" / "Quorvane" / "zyk3d.conf");
    EXPECT_NE(settings.find("HidePeople="), std::string::npos) << settings;
    EXPECT_EQ(settings.find("Imperial="), std::string::npos) << settings;
    EXPECT_EQ(settings.find("ShowPhysics="), std::string::npos) << settings;
    EXPECT_NE(settings.find("File1=" + park.string()), std::string::npos) << settings;
}

namespace {
uint32_t U32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
}  // namespace

TEST_F(Zyk3dProgram, RidesTheDemoMineTrainAndWritesAScreenshotWithTheMphLine) {
    const fs::path park = m_root / "demo.sv4";
    ASSERT_TRUE(fixture::WriteFile(park.string(), fixture::FirstGameDemoPark()));
    const fixture::ProgramRun run = fixture::RunProgram(QV_PROGRAM, m_root, {park.string()},
                                                        "select Demo Mine Train - Mine Train Roller Coaster\n"
                                                        "click 1000\n"
                                                        "key P\n"
                                                        "key-up P\n"
                                                        "frames 600\n"
                                                        "key PrintScreen\n"
                                                        "key-up PrintScreen\n"
                                                        "frames 2\n"
                                                        "expect-file QVMScreenShot1.bmp\n"
                                                        "key Escape\n"
                                                        "key-up Escape\n"
                                                        "expect-visible 1001\n"
                                                        "quit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(fixture::StepReports(run.log), std::vector<std::string>(13, "ok")) << run.log;
    EXPECT_EQ(run.log.find("message box"), std::string::npos) << run.log;

    // A 24-bit bitmap of the view with the yellow speed line at the top left, the sky above, and
    // the track and the first car (neither sky blue nor one colour) in the lower half.
    const std::string bmp = fixture::ReadWholeFile(m_root / "QVMScreenShot1.bmp");
    ASSERT_GT(bmp.size(), 54u);
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    const uint32_t offset = U32(bmp, 10);
    const int width = static_cast<int>(U32(bmp, 18));
    const int height = static_cast<int>(U32(bmp, 22));
    ASSERT_EQ(static_cast<uint8_t>(bmp[28]), 24);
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
    // Reddish pixels (more red than blue): the track's and the car's colours, which the sky has not.
    int warm = 0;
    for (int y = height / 2; y < height; y += 3)
        for (int x = 0; x < width; x += 3) {
            const auto p = pixel(x, y);
            warm += p[0] > p[2] + 40 ? 1 : 0;
        }
    EXPECT_GT(warm, 100) << "no track or car in the lower half of the picture";
}

TEST_F(Zyk3dProgram, RidesBothCoastersOfTheRealFirstGamePark) {
    const std::string park = std::string(QV_PARKS_DIR) + "/bpb-first-game.sv4";
    if (!fs::exists(park))
        GTEST_SKIP() << "the real park " << park << " is absent; skipping";
    const fixture::ProgramRun run = fixture::RunProgram(QV_PROGRAM, m_root, {park},
                                                        "select Goldmine - Mine Train Roller Coaster\n"
                                                        "select Danglefeet - Inverted Roller Coaster\n"
                                                        "click 1000\n"
                                                        "key P\n"
                                                        "key-up P\n"
                                                        "frames 600\n"
                                                        "key PrintScreen\n"
                                                        "key-up PrintScreen\n"
                                                        "frames 2\n"
                                                        "expect-file QVMScreenShot1.bmp\n"
                                                        "key Escape\n"
                                                        "key-up Escape\n"
                                                        "expect-visible 1001\n"
                                                        "quit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(fixture::StepReports(run.log), std::vector<std::string>(14, "ok")) << run.log;
    EXPECT_EQ(run.log.find("message box"), std::string::npos) << run.log;
}

TEST_F(Zyk3dProgram, ListsTheRealParksCoastersAndRefusesItsSecondGameOriginal) {
    const std::string first = std::string(QV_PARKS_DIR) + "/bpb-first-game.sv4";
    const std::string second = std::string(QV_PARKS_DIR) + "/bpb.sv6";
    if (!fs::exists(first) || !fs::exists(second))
        GTEST_SKIP() << "the real parks " << first << " and " << second << " are absent; skipping";
    // The first-game park was open at the last exit and opens again at start-up; the second-game
    // park waits in the recent-file list behind it (command 57617 opens its second entry).
    fs::create_directories(m_root / "config" / "Quorvane");
    std::ofstream(m_root / "config" / "Quorvane" / "zyk3d.conf")
        << "[Recent File List]\nFile1=" << first << "\nFile2=" << second << "\n";
    const fixture::ProgramRun run = fixture::RunProgram(
        QV_PROGRAM, m_root, {},
        "select Goldmine - Mine Train Roller Coaster\n"
        "select Danglefeet - Inverted Roller Coaster\n"
        // The question is answered No, then "Cannot open" OK (the later answer serves the first box).
        "msgbox ok\n"
        "msgbox no\n"
        "command 57617\n"
        "expect-visible 1001\n"
        "quit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(fixture::StepReports(run.log), std::vector<std::string>(7, "ok")) << run.log;
    const std::string question = "message box: Invalid checksum - continue?\n";
    const std::string refusal = "message box: Cannot open " + second + " - ";
    const size_t q = run.log.find(question);
    ASSERT_NE(q, std::string::npos) << run.log;
    EXPECT_NE(run.log.find(refusal, q + question.size()), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Bad save file"), std::string::npos) << run.log;
}
