// Our file object, file mapping and message-box service.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/mfc/File.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win32/FileMapping.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

// The process id in the name keeps test runs at the same time from writing to each other's files.
// The caller removes the file.
std::string WriteTemp(const std::string& name, const std::string& content) {
    const std::string path = ::testing::TempDir() + "qvmfc_" + std::to_string(::getpid()) + "_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace

TEST(File, OpenReadAndClose) {
    const std::string path = WriteTemp("read.bin", "hello park");
    CFile file;
    CFileException error;
    ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::shareExclusive, &error));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.GetFilePath(), path);  // already absolute
    // Zeroed, so that the five bytes of the first read end in a null and can be compared as a
    // string.
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer), "hello");
    // Asks for more than is left: five of the ten bytes are already read, so the count is 5, and
    // the next read returns 0 for the end of the file.
    EXPECT_EQ(file.Read(buffer, 16), 5u);
    EXPECT_EQ(file.Read(buffer, 16), 0u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // Reading a closed file gives 0 bytes, and closing it a second time does nothing.
    EXPECT_EQ(file.Read(buffer, 16), 0u);
    file.Close();
    std::remove(path.c_str());
}

TEST(File, FailedOpensCarryTheSystemError) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        std::string path;
        int err;
        int cause;
    };
    // Each case pairs the system's error number with the portable cause. A directory and a device
    // both count as invalidFile but keep different numbers, EISDIR and EINVAL.
    const Case cases[] = {
        {dir + "qv-no-such-file.sv6", ENOENT, CFileException::fileNotFound},
        {dir, EISDIR, CFileException::invalidFile},
        {"", ENOENT, CFileException::fileNotFound},
        {"/dev/null", EINVAL, CFileException::invalidFile},
    };
    for (const Case& c : cases) {
        CFile file;
        CFileException error;
        // A new exception object holds -1, so the number checked after the open must have been
        // written by the open.
        EXPECT_EQ(error.m_lOsError, -1);
        EXPECT_FALSE(file.Open(c.path, CFile::modeRead, &error)) << c.path;
        EXPECT_EQ(error.m_lOsError, c.err) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_FALSE(file.IsOpen()) << c.path;
    }
    // A FIFO opens without blocking and is refused: it is no plain file.
    const std::string fifo = dir + "qv-fifo-" + std::to_string(::getpid());
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would wait
    // forever and hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(fifo, CFile::modeRead, &error));
    EXPECT_EQ(error.m_lOsError, EINVAL);
    std::remove(fifo.c_str());
}

TEST(FileMapping, MapsTheWholeFileReadOnly) {
    const std::string path = WriteTemp("map.bin", "mapped bytes");
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    plat::FileMapping mapping;
    ASSERT_TRUE(mapping.Create(file.m_hFile, file.GetLength()));
    // Closed before the view is mapped, which shows that neither the view nor a later read of it
    // depends on the file object.
    file.Close();  // the mapping keeps its own handle, as a file-mapping object does
    const uint8_t* view = mapping.MapView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, "mapped bytes", 12), 0);
    mapping.Close();
    // Closing also drops the view, so the pointer taken above must not be used any more.
    EXPECT_EQ(mapping.GetView(), nullptr);
    EXPECT_FALSE(mapping.IsCreated());
    std::remove(path.c_str());

    plat::FileMapping empty;
    EXPECT_FALSE(empty.Create(0, 0));
    EXPECT_EQ(empty.MapView(), nullptr);
}

// A box with only an OK button has nothing to decline and returns IDOK. With three buttons the
// answer is No, not Cancel, and icon bits in the type do not change the choice.
TEST(MessageBox, DefaultAnswersAsAUserWhoDeclines) {
    EXPECT_EQ(plat::mfc::DefaultMessageBox("note", MB_OK), IDOK);
    EXPECT_EQ(plat::mfc::DefaultMessageBox("question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(plat::mfc::DefaultMessageBox("question", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(plat::mfc::DefaultMessageBox("ok?", MB_OKCANCEL), IDCANCEL);
}

TEST(MessageBox, ServiceReceivesStringTableTexts) {
    {
        // Only one answer is scripted, and the first box uses it up. Later boxes get the default
        // for their buttons.
        fixture::ScriptedMessageBoxes boxes({IDYES});
        EXPECT_EQ(AfxMessageBox(134, MB_YESNO), IDYES);
        EXPECT_EQ(AfxMessageBox(130), IDOK);
        // A number without an entry in the string table still shows a box, with the number as its
        // text.
        EXPECT_EQ(AfxMessageBox(99999), IDOK);
        EXPECT_EQ(AfxMessageBox("plain text", MB_OK | MB_ICONWARNING), IDOK);
        ASSERT_EQ(boxes.Boxes().size(), 4u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Invalid checksum - continue?");
        EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO);
        EXPECT_EQ(boxes.Boxes()[1].text, "Bad save file");
        EXPECT_EQ(boxes.Boxes()[2].text, "String 99999");
        EXPECT_EQ(boxes.Boxes()[3].type, MB_OK | MB_ICONWARNING);
        {
            // Responders nest: the inner one answers while it lives, then the outer one again.
            fixture::ScriptedMessageBoxes inner({IDYES});
            EXPECT_EQ(AfxMessageBox(134, MB_YESNO), IDYES);
        }
        // The outer script has run out, so the answer is No. Its list grows from four to five: the
        // box answered by the inner responder was not recorded here.
        EXPECT_EQ(AfxMessageBox(134, MB_YESNO), IDNO);
        EXPECT_EQ(boxes.Boxes().size(), 5u);
    }
    // With no responder left the default answers again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox(134, MB_YESNO), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid checksum - continue?\n");
}
