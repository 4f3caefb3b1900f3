// The real program under the test run's display: started with a park on its command line, it shows
// its main window titled with the park's name, and leaves cleanly (here through its File Exit after
// a few seconds), with its settings file written.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ParkWriter.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs the command through the shell and returns its standard output. A command that cannot be
// started gives an empty string, and the exit status is dropped, so callers who need it must have
// the shell print it.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The shell prints the tool's path or name when it finds it and nothing otherwise, so finding the
// name in the output is enough.
bool OnPath(const char* tool) {
    return Capture(std::string("command -v ") + tool + " 2>/dev/null").find(tool) != std::string::npos;
}

// A file that cannot be opened reads as empty, which makes the settings checks below fail instead
// of throwing.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Program, StartsWithAParkShowsItsNameInTheTitleAndExitsWithItsSettingsWritten) {
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display: run the tests under xvfb-run";
    if (!OnPath("xwininfo"))
        GTEST_SKIP() << "needs xwininfo (package x11-utils) to read the window titles";

    // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "qv-program-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    fixture::Sv6Park park;
    fixture::TileMap map = fixture::Sv6Map(20);
    for (int y = 0; y < map.Rows(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            map.At(x, y) = {fixture::Surface(14)};
    park.SetMap(map);
    park.SetMapSize(20);
    const std::string parkPath = (root / "demo.sv6").string();
    ASSERT_TRUE(fixture::WriteFile(parkPath, fixture::WriteSv6(park)));

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind with position 0 tests for a prefix. Inherited values of these variables are
        // dropped so that the ones added below are the only ones the child sees.
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            entry.rfind("QUORVANE_", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
    // Forces the X11 backend, since xwininfo can list only windows known to the X server.
    env.push_back("QT_QPA_PLATFORM=xcb");
    // Makes the program leave through its File Exit after 4 seconds, so the title has to be seen
    // within that time.
    env.push_back("QUORVANE_TEST_EXIT_MS=4000");
    std::vector<char*> envp;
    // These pointers lead into the strings of env, so env must not change between here and the
    // spawn.
    for (auto& e : env)
        envp.push_back(e.data());
    // The spawn call finds the end of the list by this null pointer.
    envp.push_back(nullptr);
    std::string program = QV_PROGRAM;
    std::vector<char*> argv = {program.data(), const_cast<char*>(parkPath.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in the temporary folder, so files it writes by relative path are removed
    // with it. The program's own path should be absolute, as a relative one would be resolved from
    // there.
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The title, as the window system has it.
    bool titled = false;
    const auto start = std::chrono::steady_clock::now();
    // Polls because the window appears some time after the spawn. The quotes in the searched text
    // are those xwininfo prints around a title, so a longer title does not match.
    while (!titled && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
        titled = Capture("xwininfo -root -tree 2>/dev/null").find("\"demo.sv6 - Quorvane\"") != std::string::npos;
        if (!titled)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    int status = 0;
    pid_t done = 0;
    // With WNOHANG, 0 means the child is still running. The 30 seconds count from the spawn, not
    // from the end of the title search.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
        kill(pid, SIGKILL);
        // Waits again after the kill so that no zombie process is left. The failure recorded next
        // is not fatal, so the remaining checks and the clean-up still run.
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not exit";
    }
    EXPECT_TRUE(titled) << "no window titled \"demo.sv6 - Quorvane\"";
    // The exit code has meaning only after a normal exit, so a child ended by a signal fails at
    // the first half.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string settings = ReadFile(root / "config" / "Quorvane" / "Quorvane.conf");
    EXPECT_NE(settings.find("[Options]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Windowed3D=1"), std::string::npos) << settings;
    // The park given on the command line must also have become the first entry of the recent file
    // list.
    EXPECT_NE(settings.find("File1=" + parkPath), std::string::npos) << settings;
    std::error_code ec;
    // The error code overload does not throw, so a failed removal cannot fail the test.
    fs::remove_all(root, ec);
}

TEST(Program, WithoutADisplaySaysSoAndEndsWithoutCrashing) {
    std::string program = QV_PROGRAM;
    // Both display variables and the Qt platform choice are unset, so the program finds no display
    // even when the test run has one. Error output is merged in to catch the message, and the echo
    // adds the exit status that Capture would otherwise lose.
    const std::string out =
        Capture("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' 2>&1; echo \"exit=$?\"");
    EXPECT_NE(out.find("needs a graphical display"), std::string::npos) << out;
    EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
}

}  // namespace
