#pragma once
// The end-to-end test runner: inert unless QUORVANE_TEST_SCRIPT names a script file. One step per
// line, run one per pass of the event loop, each reporting "ok" or "FAIL <why>" on standard error.
// Steps: select <ride list text>, click <control id>, key <key name>, key-up <key name>,
// command <command id>, frames <n>, sleep-ms <n>, msgbox <ok|yes|no>, expect-file <name>,
// expect-visible <control id>, check <control id> on|off, choose <control id> <item text>,
// type <control id> <text>, slide <control id> <position>, expect-text <control id> <text>, quit.
// Control steps act on the dialog that is open, else on the main window's form. Blank lines and
// lines starting with '#' are skipped.
#include <ostream>
#include <string>
#include <vector>

// What the steps do in the program; each action returns "" when it worked, else why not.
class TestScriptHost {
public:
    virtual ~TestScriptHost() = default;
    virtual std::string SelectListItem(const std::string& text) = 0;
    virtual std::string Click(unsigned controlId) = 0;
    virtual std::string Key(const std::string& name, bool down) = 0;
    virtual std::string Command(unsigned id) = 0;
    virtual std::string RenderFrame() = 0;
    // Answers the message box shown now, or else the next one, with IDOK 1, IDYES 6 or IDNO 7.
    virtual std::string AnswerNextMessageBox(int answer) = 0;
    virtual bool ControlVisible(unsigned controlId) = 0;
    virtual std::string Check(unsigned controlId, bool on) = 0;
    // Chooses the combo box item of that text.
    virtual std::string Choose(unsigned controlId, const std::string& text) = 0;
    // Replaces the edit box's text.
    virtual std::string Type(unsigned controlId, const std::string& text) = 0;
    virtual std::string Slide(unsigned controlId, long position) = 0;
    // The text the control shows, into text.
    virtual std::string ControlText(unsigned controlId, std::string& text) = 0;
    // True while an action of the last step waits to run on the event loop (a click or command
    // that may open a modal loop); the next step waits for it.
    virtual bool Busy() { return false; }
    virtual std::string StartFolder() = 0;
    virtual void Quit(int status) = 0;
};

struct ScriptStep {
    std::string verb;
    std::string argument;
    int line = 0;
};

// The steps of a script's text.
std::vector<ScriptStep> ParseTestScript(const std::string& text);

class TestScriptRunner {
public:
    explicit TestScriptRunner(std::vector<ScriptStep> steps) : m_steps(std::move(steps)) {}
    // The runner for the script that QUORVANE_TEST_SCRIPT names, or none when it is not set. A
    // script that cannot be read becomes one failing step.
    static std::vector<ScriptStep> FromEnvironment(bool& active);

    // One pass: runs the next step, or one frame of a frames step. After the last step, or at quit,
    // the host is asked to quit with status 1 when any step failed, else 0. Returns false once done.
    bool Pass(TestScriptHost& host, std::ostream& log);
    bool Done() const { return m_done; }
    int ExitStatus() const { return m_failed ? 1 : 0; }

private:
    void Report(std::ostream& log, const std::string& why);
    std::vector<ScriptStep> m_steps;
    size_t m_next = 0;
    long m_framesLeft = -1;  // frames still to draw for the current frames step
    bool m_failed = false;
    bool m_done = false;
};
