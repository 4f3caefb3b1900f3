/*
 * Parses a script text into steps and runs them against a host, writing "ok" or "FAIL" with a
 * reason to a log. The caller keeps calling Pass, which handles at most one step or one frame of a
 * step and returns false once the script is over. A reason string, from the host or built here, is
 * empty on success. A failed step is remembered for the exit status but does not stop the steps
 * after it.
 */
#include "app/view/TestScript.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The carriage return counts as blank because the script is read in binary mode and split at line
// feeds only, so CRLF files parse like LF files.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A whole decimal number from 0 to max.
bool Number(const std::string& text, long max, long& out) {
    long v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character that does not fit, so the end check rejects "12x"; a
    // value too large for long sets ec. out keeps its old value on failure.
    if (text.empty() || r.ec != std::errc() || r.ptr != end || v < 0 || v > max)
        return false;
    out = v;
    return true;
}

// A whole decimal number with an optional sign.
bool SignedNumber(const std::string& text, long& out) {
    long v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end)
        return false;
    out = v;
    return true;
}

// "ID REST": a control id from 0 to 65535, then the rest of the line (which may be empty).
bool IdAndText(const std::string& arg, unsigned& id, std::string& rest) {
    const size_t space = arg.find_first_of(" \t");
    long n = 0;
    // Without a blank, space is npos and substr takes the whole argument, so "1005" alone is a
    // valid id with an empty rest.
    if (!Number(arg.substr(0, space), 65535, n))
        return false;
    id = static_cast<unsigned>(n);
    rest = space == std::string::npos ? "" : Trim(arg.substr(space));
    return true;
}

// A plain file name: no folder part, so the step only looks inside the start-up folder.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

std::vector<ScriptStep> ParseTestScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so a reported number matches the line in the
        // script file.
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        ScriptStep step;
        step.line = number;
        const size_t space = line.find_first_of(" \t");
        step.verb = line.substr(0, space);
        if (space != std::string::npos)
            step.argument = Trim(line.substr(space));
        steps.push_back(step);
    }
    return steps;
}

std::vector<ScriptStep> TestScriptRunner::FromEnvironment(bool& active) {
    const char* path = std::getenv("QUORVANE_TEST_SCRIPT");
    active = path && *path;
    if (!active)
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {ScriptStep{"unreadable-script", path, 0}};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseTestScript(text.str());
}

void TestScriptRunner::Report(std::ostream& log, const std::string& why) {
    if (why.empty()) {
        log << "ok\n";
    } else {
        log << "FAIL " << why << "\n";
        m_failed = true;
    }
    // Flushed after each result, so the log is complete up to here even if the next step ends the
    // process.
    log.flush();
}

bool TestScriptRunner::Pass(TestScriptHost& host, std::ostream& log) {
    if (m_done)
        return false;
    // A busy host leaves m_next alone; the same step is tried again on a later pass.
    if (host.Busy())
        return true;
    if (m_next >= m_steps.size()) {
        m_done = true;
        host.Quit(ExitStatus());
        return false;
    }
    const ScriptStep& step = m_steps[m_next];
    const std::string& verb = step.verb;
    const std::string& arg = step.argument;
    const std::string where = step.line > 0 ? "line " + std::to_string(step.line) + ": " : "";
    long n = 0;

    if (verb == "frames") {
        // A negative m_framesLeft means that no frames step is under way, so the count is parsed
        // only once. With "frames 2" the first pass renders and leaves 1, the second renders,
        // reaches 0 and logs ok. "frames 0" logs ok without rendering.
        if (m_framesLeft < 0) {
            if (!Number(arg, 1000000, n)) {
                ++m_next;
                Report(log, where + "frames needs a count from 0 to 1000000");
                return true;
            }
            m_framesLeft = n;
        }
        if (m_framesLeft > 0) {
            const std::string why = host.RenderFrame();
            --m_framesLeft;
            if (!why.empty()) {
                m_framesLeft = -1;
                ++m_next;
                Report(log, where + why);
                return true;
            }
        }
        if (m_framesLeft == 0) {
            m_framesLeft = -1;
            ++m_next;
            Report(log, "");
        }
        return true;
    }

    // Advanced before the step runs, so a failing step is not repeated, and a Pass entered again
    // from inside a host call takes the following step.
    ++m_next;
    std::string why;
    if (verb == "select") {
        why = arg.empty() ? "select needs the text of a ride list item" : host.SelectListItem(arg);
    } else if (verb == "click" || verb == "command" || verb == "expect-visible") {
        if (!Number(arg, 65535, n))
            why = verb + " needs an id from 0 to 65535";
        else if (verb == "click")
            why = host.Click(static_cast<unsigned>(n));
        else if (verb == "command")
            why = host.Command(static_cast<unsigned>(n));
        else if (!host.ControlVisible(static_cast<unsigned>(n)))
            why = "control " + arg + " is not visible";
    } else if (verb == "key" || verb == "key-up") {
        why = arg.empty() ? verb + " needs a key name" : host.Key(arg, verb == "key");
    } else if (verb == "sleep-ms") {
        if (!Number(arg, 60000, n))
            why = "sleep-ms needs milliseconds from 0 to 60000";
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(n));
    } else if (verb == "msgbox") {
        // 1, 6 and 7 are the Win32 results IDOK, IDYES and IDNO.
        if (arg == "ok")
            why = host.AnswerNextMessageBox(1);
        else if (arg == "yes")
            why = host.AnswerNextMessageBox(6);
        else if (arg == "no")
            why = host.AnswerNextMessageBox(7);
        else
            why = "msgbox needs ok, yes or no";
    } else if (verb == "expect-file") {
        // With an error code, is_regular_file returns false instead of throwing when the path
        // cannot be examined.
        std::error_code ec;
        if (!PlainName(arg))
            why = "expect-file needs a file name without a folder";
        else if (!std::filesystem::is_regular_file(std::filesystem::path(host.StartFolder()) / arg, ec))
            why = "no file " + arg + " in the start folder";
    } else if (verb == "check" || verb == "choose" || verb == "type" || verb == "slide" || verb == "expect-text") {
        unsigned id = 0;
        std::string rest;
        long position = 0;
        if (!IdAndText(arg, id, rest)) {
            why = verb + " needs a control id from 0 to 65535";
        } else if (verb == "check") {
            if (rest == "on" || rest == "off")
                why = host.Check(id, rest == "on");
            else
                why = "check needs on or off";
        } else if (verb == "choose") {
            why = rest.empty() ? "choose needs the text of an item" : host.Choose(id, rest);
        } else if (verb == "type") {
            // Unlike choose, an empty rest is passed on to the host.
            why = host.Type(id, rest);
        } else if (verb == "slide") {
            why = SignedNumber(rest, position) ? host.Slide(id, position) : "slide needs a whole number";
        } else {
            std::string shown;
            why = host.ControlText(id, shown);
            // The comparison is exact, but rest has been trimmed, so shown text with blanks at
            // either end does not match. An empty rest expects an empty control.
            if (why.empty() && shown != rest)
                why = "control " + std::to_string(id) + " shows \"" + shown + "\", not \"" + rest + "\"";
        }
    } else if (verb == "quit") {
        // Logged before Quit, and the steps after this one are dropped.
        Report(log, "");
        m_done = true;
        host.Quit(ExitStatus());
        return false;
    } else if (verb == "unreadable-script") {
        why = "cannot read the script " + arg;
    } else {
        why = "unknown step " + verb;
    }
    Report(log, why.empty() ? "" : where + why);
    return true;
}
