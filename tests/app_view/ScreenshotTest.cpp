// Screenshot files: the first free name from 1 to 63, never overwriting a picture, and the status
// texts of every outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/view/Screenshot.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own, named after the test, so that pictures from one test can't
// change the free numbers another one sees.
class ScreenshotFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("qv_screenshots_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Pictures left by a run that was cut short would shift the first free number, so the
        // folder is emptied before use as well as afterwards.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // The default content differs from the "new" that WriteMark writes, so reading a file back
    // shows whether it was overwritten.
    void Touch(const std::string& name, const std::string& content = "old") {
        std::ofstream(m_dir / name) << content;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(m_dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path m_dir;
};

// Really creates the file at the path it is given, replacing old content, so a wrongly chosen name
// would show up as "new" in an old picture.
ScreenshotSave WriteMark(const std::string& path) {
    std::ofstream(path) << "new";
    return ScreenshotSave::Written;
}

}  // namespace

TEST(ScreenshotName, Format) {
    EXPECT_EQ(ScreenshotFileName(1), "QVMScreenShot1.bmp");
    EXPECT_EQ(ScreenshotFileName(63), "QVMScreenShot63.bmp");
    EXPECT_EQ(ScreenshotPath("/start", "a.bmp"), "/start/a.bmp");
    EXPECT_EQ(ScreenshotPath("/start/", "a.bmp"), "/start/a.bmp");
}

TEST_F(ScreenshotFolder, FirstFreeNumberIsUsedAndOldPicturesStay) {
    Touch("QVMScreenShot1.bmp");
    Touch("QVMScreenShot3.bmp");
    EXPECT_EQ(TakeScreenshot(m_dir.string(), WriteMark), "Screenshot written to QVMScreenShot2.bmp");
    EXPECT_EQ(Read("QVMScreenShot1.bmp"), "old");
    EXPECT_EQ(Read("QVMScreenShot2.bmp"), "new");
    // Number 2 was taken by the call above and 3 was there from the start, so the next free number
    // is 4.
    EXPECT_EQ(TakeScreenshot(m_dir.string(), WriteMark), "Screenshot written to QVMScreenShot4.bmp");
    EXPECT_EQ(Read("QVMScreenShot3.bmp"), "old");
}

TEST_F(ScreenshotFolder, AllSixtyThreeTakenWritesNothing) {
    for (int n = 1; n <= 63; ++n)
        Touch(ScreenshotFileName(n));
    // Records whether the saver ran at all: with no free name it must not be called.
    bool saved = false;
    EXPECT_EQ(TakeScreenshot(m_dir.string(),
                             [&](const std::string&) {
                                 saved = true;
                                 return ScreenshotSave::Written;
                             }),
              "Too many screenshots!");
    EXPECT_FALSE(saved);
    EXPECT_FALSE(fs::exists(m_dir / "QVMScreenShot64.bmp"));
}

TEST_F(ScreenshotFolder, FailuresNameTheFile) {
    EXPECT_EQ(TakeScreenshot(m_dir.string(), [](const std::string&) { return ScreenshotSave::NoSurface; }),
              "Failed to access screen");
    // Number 2 is expected because the call above counts as having used number 1, although its
    // saver wrote nothing.
    EXPECT_EQ(TakeScreenshot(m_dir.string(), [](const std::string&) { return ScreenshotSave::WriteFailed; }),
              "Failed to write QVMScreenShot2.bmp");
}

TEST(ScreenshotFolderMissing, NoFolderIsTooManyNotACrash) {
    // Without the folder no name can be had, which ends in the same text as 63 taken names.
    EXPECT_EQ(TakeScreenshot("/nonexistent/qv/folder", WriteMark), "Too many screenshots!");
}
