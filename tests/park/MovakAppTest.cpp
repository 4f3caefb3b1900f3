// The application object's operations for the park loader: buffers and the report of a failed open.
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "app/core/MovakApp.h"
#include "tests/support/ScriptedMessageBox.h"

// A refused allocation must come back as null, also under AddressSanitizer.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

TEST(MovakApp, BuffersAreZeroFilledAndFailuresReported) {
    fixture::ScriptedMessageBoxes boxes;
    uint8_t* p = CMovakApp::AllocBuffer(4096);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(p[i], 0) << i;
    CMovakApp::FreeBuffer(p);
    CMovakApp::FreeBuffer(nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());

    EXPECT_EQ(CMovakApp::AllocBuffer(size_t{1} << 62), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Out of memory!");
    EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_OK);
}

TEST(MovakApp, OpenErrorNamesThePathAndTheSystemsReason) {
    fixture::ScriptedMessageBoxes boxes;
    const long notFound = ENOENT;
    CMovakApp::ReportOpenError(136, "/parks/100%1 fun %2.sv6", &notFound);
    const long unknown = -1;
    CMovakApp::ReportOpenError(136, "p.sv4", &unknown);
    errno = EACCES;
    CMovakApp::ReportOpenError(136, "q.sv4", nullptr);
    // A '%' in the path stays as it is: the texts are put in, not expanded again.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                                 std::string("Cannot open /parks/100%1 fun %2.sv6 - ") + std::strerror(ENOENT),
                                 std::string("Cannot open p.sv4 - ") + std::strerror(-1),
                                 std::string("Cannot open q.sv4 - ") + std::strerror(EACCES),
                             }));
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.type & MB_TYPEMASK, MB_OK);
}
