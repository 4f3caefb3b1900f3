#pragma once
// What the end-to-end test script does to the program's windows, each as a person's click, choice
// or typing would do it: through the control's own signals, so the dialog's handlers run as they
// do for a person. Every action returns "" when it worked, else why not.
#include <functional>
#include <string>

class CWnd;

namespace plat::mfc {

// A push button or check box is clicked.
std::string ClickControl(CWnd* control);
// A check box is clicked when its state is not yet `on`.
std::string CheckControl(CWnd* control, bool on);
// The combo box item of that text is chosen.
std::string ChooseControlItem(CWnd* control, const std::string& text);
// The edit box's text is replaced by text.
std::string TypeControlText(CWnd* control, const std::string& text);
// The slider is moved to position.
std::string SlideControl(CWnd* control, long position);
// The text the control shows: an edit box's text, a combo box's selected item, a label's or a
// button's caption.
std::string ControlText(CWnd* control, std::string& text);

// Presses the button of answer (IDOK, IDYES, IDNO) on the message box shown now; false when no box
// is shown. text receives the box's text.
bool AnswerShownMessageBox(int answer, std::string& text, std::string& why);

// Calls tick every `ms` milliseconds on the event loop, modal loops included, until it returns
// false.
void StartLoopTimer(int ms, std::function<bool()> tick);
// Runs action once on the event loop, after the events already waiting.
void PostToLoop(std::function<void()> action);

}  // namespace plat::mfc
