// Opening the web page without a shell, and the performance counter on a replaceable clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Shell.h"
#include "platform/win32/Timers.h"

namespace {

// Each test puts its own lambda behind a shared service, the URL opener or the clock, calls the
// Win32-style functions and checks what comes back. The lambdas refer to locals, so a test
// installs an empty function before those locals end. Doing so also shows how the functions behave
// with no replacement in place.
TEST(ShellExecute, OpensOnlyPlainWebAddresses) {
    std::vector<std::string> opened;
    plat::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* address;
        bool opens;
    };
    const Case cases[] = {
        {"https://quorvane.org/", true},
        {"HTTP://example.org/path?q=1#top", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///nohost", false},
        {"https://a.org/ x", false},
        {"https://a.org/\"; rm -rf ~", false},
        {"https://a.org/\n", false},
        {"-https://a.org/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        // Values above 32 mean success and lower ones are error codes, so the returned handle is
        // compared as a number.
        const auto result = reinterpret_cast<intptr_t>(ShellExecute(nullptr, nullptr, c.address, nullptr, nullptr, SW_SHOWNORMAL));
        EXPECT_EQ(result > 32, c.opens) << c.address;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
    }
    // The address is good and the opener still installed, so only the verb, and on the next line
    // the parameters, can cause the refusal.
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "runas", "https://a.org/", nullptr, nullptr, 1)), 32);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecute(nullptr, nullptr, "https://a.org/", "--flag", nullptr, 1)), 32);
    plat::SetUrlOpener({});
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, nullptr, "https://a.org/", nullptr, nullptr, 1)),
              SE_ERR_NOASSOC)
        << "no browser: a failure, never a success";
}

TEST(PerformanceCounter, FollowsTheInstalledClockAndTheMillisecondTimerWraps) {
    int64_t now = 5'000'000'000;
    plat::SetClockService([&] { return now; });
    LARGE_INTEGER f, c;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_TRUE(QueryPerformanceCounter(&c));
    EXPECT_EQ(f.QuadPart, 1'000'000'000);
    EXPECT_EQ(c.QuadPart, now);
    now += 250'000'000;
    ASSERT_TRUE(QueryPerformanceCounter(&c));
    EXPECT_EQ(c.QuadPart, 5'250'000'000);
    // 5,250,000,000 ns divided by 1,000,000 gives 5250 ms.
    EXPECT_EQ(timeGetTime(), 5250u);
    // This is 2^32 ms plus 7 ms, in nanoseconds: a 32-bit millisecond count wraps to zero and then
    // reads 7.
    now = (int64_t{1} << 32) * 1'000'000 + 7'000'000;
    EXPECT_EQ(timeGetTime(), 7u);
    plat::SetClockService({});
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    QueryPerformanceCounter(&b);
    EXPECT_LE(a.QuadPart, b.QuadPart);
}

}  // namespace
