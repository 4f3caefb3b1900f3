// The end-to-end script runner: one step per pass, its reports, its refusals of bad steps, and the
// exit status after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/view/TestScript.h"

namespace {

// Stands in for the program that a script drives. Steps that act on controls, keys or commands are
// written to calls as text, so a test can compare the whole sequence. An empty return means
// success, and any other text is the reason that the runner puts after its "FAIL line N: " prefix.
class FakeHost : public TestScriptHost {
public:
    std::string SelectListItem(const std::string& text) override {
        calls.push_back("select " + text);
        return text == "Danglefeet - Inverted Roller Coaster" ? "" : "no item " + text;
    }
    std::string Click(unsigned id) override {
        calls.push_back("click " + std::to_string(id));
        return "";
    }
    std::string Key(const std::string& name, bool down) override {
        calls.push_back((down ? "key " : "key-up ") + name);
        return name == "Bogus" ? "unknown key Bogus" : "";
    }
    std::string Command(unsigned id) override {
        calls.push_back("command " + std::to_string(id));
        return "";
    }
    std::string RenderFrame() override {
        // Frames are only counted, so a "frames 600" step does not add 600 entries to the calls
        // that the tests compare exactly.
        ++frames;
        return "";
    }
    std::string AnswerNextMessageBox(int answer) override {
        calls.push_back("msgbox " + std::to_string(answer));
        return "";
    }
    // Control 1001 alone counts as visible, which gives expect-visible one id that passes and lets
    // 1000 be refused.
    bool ControlVisible(unsigned id) override { return id == 1001; }
    std::string Check(unsigned id, bool on) override {
        calls.push_back("check " + std::to_string(id) + (on ? " on" : " off"));
        return id == 1015 ? "" : "control " + std::to_string(id) + " is missing";
    }
    std::string Choose(unsigned id, const std::string& text) override {
        calls.push_back("choose " + std::to_string(id) + " " + text);
        return "";
    }
    std::string Type(unsigned id, const std::string& text) override {
        calls.push_back("type " + std::to_string(id) + " [" + text + "]");
        return "";
    }
    std::string Slide(unsigned id, long position) override {
        calls.push_back("slide " + std::to_string(id) + " " + std::to_string(position));
        return "";
    }
    // The text comes back through the reference, since the return value is kept for an error. The
    // id is ignored, so the expected text alone decides whether expect-text passes.
    std::string ControlText(unsigned, std::string& text) override {
        text = "24bpp 800x600";
        return "";
    }
    // Counts down one per call. With busyPasses at 5 it answers true five times and then false,
    // and the test for zero comes first so that the counter never goes negative.
    bool Busy() override { return busyPasses > 0 && busyPasses--; }
    std::string StartFolder() override { return folder; }
    void Quit(int status) override { quit = status; }

    std::vector<std::string> calls;
    int frames = 0;
    // Stays -1 until Quit is called, so a runner that never quits cannot be mistaken for one that
    // ended with status 0 or 1.
    int quit = -1;
    int busyPasses = 0;
    std::string folder = "/nonexistent";
};

// Runs a script to its end and returns the log split into lines, one per report. passes counts
// only the calls of Pass that asked for another one, so the final call is left out. The limit of
// 10000 keeps a script that never ends from hanging the test.
std::vector<std::string> RunScript(const std::string& script, FakeHost& host, int& passes) {
    TestScriptRunner runner(ParseTestScript(script));
    std::ostringstream log;
    passes = 0;
    while (runner.Pass(host, log) && passes < 10000)
        ++passes;
    std::vector<std::string> lines;
    std::istringstream in(log.str());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

}  // namespace

TEST(TestScript, RidesAndQuits) {
    FakeHost host;
    int passes = 0;
    const auto lines = RunScript("# a ride\nselect Danglefeet - Inverted Roller Coaster\nclick 1000\n\nkey P\n"
                           "frames 600\nkey-up P\ncommand 32914\nmsgbox yes\nexpect-visible 1001\nquit\nclick 5\n",
                           host, passes);
    // Nine reports for eleven written lines of text: the comment and the blank line give none, and
    // "click 5" is never reached because quit comes before it.
    EXPECT_EQ(lines, std::vector<std::string>(9, "ok"));
    EXPECT_EQ(host.frames, 600);
    // Status 0 needs every step to have passed. In the calls below, "msgbox yes" arrives as 6, the
    // value of IDYES, and neither the frames nor the visibility check leaves an entry.
    EXPECT_EQ(host.quit, 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"select Danglefeet - Inverted Roller Coaster", "click 1000",
                                                    "key P", "key-up P", "command 32914", "msgbox 6"}));
    EXPECT_GE(passes, 600);  // one frame per pass
}

TEST(TestScript, BadStepsFailAndTheStatusSaysSo) {
    struct Case {
        const char* line;
        const char* report;
    } cases[] = {
        {"select Nothing", "FAIL line 1: no item Nothing"},
        {"select", "FAIL line 1: select needs the text of a ride list item"},
        {"click x", "FAIL line 1: click needs an id from 0 to 65535"},
        {"click 70000", "FAIL line 1: click needs an id from 0 to 65535"},
        {"command -1", "FAIL line 1: command needs an id from 0 to 65535"},
        {"frames many", "FAIL line 1: frames needs a count from 0 to 1000000"},
        {"sleep-ms 99999999", "FAIL line 1: sleep-ms needs milliseconds from 0 to 60000"},
        {"msgbox maybe", "FAIL line 1: msgbox needs ok, yes or no"},
        {"key Bogus", "FAIL line 1: unknown key Bogus"},
        {"expect-visible 1000", "FAIL line 1: control 1000 is not visible"},
        {"expect-file ../etc/passwd", "FAIL line 1: expect-file needs a file name without a folder"},
        {"expect-file QVMScreenShot1.bmp", "FAIL line 1: no file QVMScreenShot1.bmp in the start folder"},
        {"jump 3", "FAIL line 1: unknown step jump"},
        {"check 1015 maybe", "FAIL line 1: check needs on or off"},
        {"check 1099 on", "FAIL line 1: control 1099 is missing"},
        {"check on", "FAIL line 1: check needs a control id from 0 to 65535"},
        {"choose 1088", "FAIL line 1: choose needs the text of an item"},
        {"slide 1021 loud", "FAIL line 1: slide needs a whole number"},
        {"expect-text 1088 16bpp 640x480", "FAIL line 1: control 1088 shows \"24bpp 800x600\", not \"16bpp 640x480\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeHost host;
        int passes = 0;
        const auto lines = RunScript(std::string(c.line) + "\nclick 1\nquit\n", host, passes);
        // Stops this test if the count is wrong, because the lines are indexed next. The three
        // reports belong to the bad step, the click and the quit.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.report);
        EXPECT_EQ(lines[1], "ok");  // the script goes on
        // The later steps succeed, yet the status is still 1: one failure is remembered until the
        // script quits.
        EXPECT_EQ(host.quit, 1);
    }
}

TEST(TestScript, ExpectFileLooksInTheStartFolder) {
    const auto dir = std::filesystem::temp_directory_path() / "qv_script_start";
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the script looks for it.
    std::ofstream(dir / "QVMScreenShot1.bmp") << "BM";
    FakeHost host;
    host.folder = dir.string();
    int passes = 0;
    EXPECT_EQ(RunScript("expect-file QVMScreenShot1.bmp\n", host, passes), std::vector<std::string>{"ok"});
    EXPECT_EQ(host.quit, 0);  // the end of the script quits too
    std::filesystem::remove_all(dir);
}

TEST(TestScript, InertWithoutTheVariableAndAnUnreadableScriptFails) {
    ::unsetenv("QUORVANE_TEST_SCRIPT");
    // Starts as true so that the check below proves FromEnvironment cleared it. A variable that is
    // set makes it true even when its script cannot be read, and the failure is then reported by
    // the first passes of the runner, without a line number.
    bool active = true;
    EXPECT_TRUE(TestScriptRunner::FromEnvironment(active).empty());
    EXPECT_FALSE(active);

    ::setenv("QUORVANE_TEST_SCRIPT", "/nonexistent/script.txt", 1);
    TestScriptRunner runner(TestScriptRunner::FromEnvironment(active));
    EXPECT_TRUE(active);
    FakeHost host;
    std::ostringstream log;
    while (runner.Pass(host, log)) {
    }
    EXPECT_EQ(log.str(), "FAIL cannot read the script /nonexistent/script.txt\n");
    EXPECT_EQ(host.quit, 1);
    ::unsetenv("QUORVANE_TEST_SCRIPT");
}

// Everything after the id is one argument, spaces included, as in "24bpp 800x600". The brackets
// that the fake host puts around typed text make an empty text visible: "type 1032" alone is valid
// and gives "[]". A slide position may be negative, unlike an id.
TEST(TestScript, ControlStepsPassTheirIdAndTheRestOfTheLine) {
    FakeHost host;
    int passes = 0;
    const auto lines = RunScript("check 1015 on\ncheck 1015 off\nchoose 1088 24bpp 800x600\ntype 1032 2500.5\n"
                                 "type 1032\nslide 1021 -400\nexpect-text 1088 24bpp 800x600\nquit\n",
                                 host, passes);
    // Eight steps report but only six calls are recorded, since expect-text and quit add nothing
    // to calls.
    EXPECT_EQ(lines, std::vector<std::string>(8, "ok"));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"check 1015 on", "check 1015 off", "choose 1088 24bpp 800x600",
                                                    "type 1032 [2500.5]", "type 1032 []", "slide 1021 -400"}));
}

TEST(TestScript, TheNextStepWaitsWhileTheHostIsBusy) {
    FakeHost host;
    // The busy answers have to be used up before the script can finish, so at least five passes
    // ask for another one. Waiting produces no report of its own, which is why the log still holds
    // just two lines.
    host.busyPasses = 5;
    int passes = 0;
    const auto lines = RunScript("command 149\nquit\n", host, passes);
    EXPECT_EQ(lines, std::vector<std::string>(2, "ok"));
    EXPECT_EQ(host.calls, std::vector<std::string>{"command 149"});
    EXPECT_GE(passes, 5);
}
