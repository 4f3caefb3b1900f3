#pragma once
// Runs one of the real programs as a user starts it, with a test script, its own settings folder and
// the display of the test run (xvfb-run); collects its exit status and its standard error.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fixture {

struct ProgramRun {
    int status = -1;
    std::string log;  // standard error
};

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs program with args in folder (its start-up folder, which also holds its settings under
// "config") on script; kills it after a minute. While it runs, watch (when given) is called every
// 50 ms.
inline ProgramRun RunProgram(const std::string& program, const std::filesystem::path& folder,
                             const std::vector<std::string>& args, const std::string& script,
                             const std::function<void()>& watch = {}) {
    const std::filesystem::path scriptFile = folder / "script.txt";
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
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string logFile = (folder / "stderr.txt").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Standard output goes nowhere: a program left running by a failed test must not hold the test
    // runner's output stream open.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        if (watch)
            watch();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.log = "killed after a minute\n";
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log += ReadWholeFile(logFile);
    return run;
}

// The script's step reports in the log: "ok" or "FAIL ...".
inline std::vector<std::string> StepReports(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        if (l == "ok" || l.rfind("FAIL", 0) == 0)
            lines.push_back(l);
    return lines;
}

}  // namespace fixture
