#include "app/ScriptRun.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/D3DView.h"
#include "app/core/MovakApp.h"
#include "app/view/TestScript.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/mfc/qt/ScriptControls.h"
#include "platform/win32/WinUser.h"
#include "resources/FrameResources.h"

namespace {

// The steps of the script on the main window's view and frame, and on the dialog that is open.
// Keys take the path of a person's keys: the application's message filter, then the frame's
// accelerators. Clicks and commands run as the event loop's next event, as a person's would, so
// that a dialog or message box they open runs its own loop while the script goes on inside it.
class ScriptHost final : public TestScriptHost {
public:
    std::string SelectListItem(const std::string& text) override {
        CD3DView* v = View();
        if (!v)
            return "no ride view";
        for (int i = 0; i < v->m_rideList.GetCount(); ++i)
            if (v->m_rideList.GetText(i) == text) {
                // As a person's click with Ctrl held: the item joins the selection and gets the caret.
                v->m_rideList.SetSel(i, TRUE);
                v->m_rideList.SetCurSel(i);
                return "";
            }
        return "no ride list item " + text;
    }
    std::string Click(unsigned id) override {
        CWnd* control = Control(id);
        if (!control || !control->IsWindowVisible())
            return "control " + std::to_string(id) + " is not shown";
        if (!control->IsWindowEnabled())
            return "control " + std::to_string(id) + " is disabled";
        Post([control] { plat::mfc::ClickControl(control); });
        return "";
    }
    std::string Key(const std::string& name, bool down) override {
        int vk = 0;
        char typed = 0;
        if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
            vk = name[0];
        } else if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
            vk = name[0];
            typed = name[0];
        } else {
            for (const auto& k : kNamedKeys)
                if (name == k.name)
                    vk = k.vk;
        }
        if (vk == 0)
            return "unknown key " + name;
        MSG msg;
        msg.message = down ? WM_KEYDOWN : WM_KEYUP;
        msg.wParam = static_cast<uintptr_t>(vk);
        msg.lParam = down ? 1 : static_cast<intptr_t>(0xC0000001u);
        if (theApp.PreTranslateMessage(&msg) || !down || !typed)
            return "";
        MSG chr;
        chr.message = WM_CHAR;
        chr.wParam = static_cast<uintptr_t>(typed);
        chr.lParam = 1;
        theApp.PreTranslateMessage(&chr);
        return "";
    }
    std::string Command(unsigned id) override {
        CFrameWnd* frame = AfxGetMainFrame();
        if (!frame)
            return "no main window for command " + std::to_string(id);
        CCmdUI ui(id);
        if (!frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui))
            return "command " + std::to_string(id) + " has no handler";
        if (!ui.m_enabled)
            return "command " + std::to_string(id) + " is disabled";
        Post([id] {
            if (CFrameWnd* f = AfxGetMainFrame())
                f->SendCommand(id);
        });
        return "";
    }
    std::string RenderFrame() override {
        CD3DView* v = View();
        if (!v)
            return "no ride view";
        v->RenderFrame();
        return "";
    }
    std::string AnswerNextMessageBox(int answer) override {
        std::string text, why;
        if (plat::mfc::AnswerShownMessageBox(answer, text, why)) {
            std::cerr << "message box: " << text << "\n";
            return why;
        }
        auto previous = std::make_shared<plat::mfc::MessageBoxService>();
        *previous = plat::mfc::SetMessageBoxService([answer, previous](const std::string& shown, unsigned) {
            std::cerr << "message box: " << shown << "\n";
            plat::mfc::SetMessageBoxService(*previous);
            return answer;
        });
        return "";
    }
    bool ControlVisible(unsigned id) override {
        CWnd* control = Control(id);
        return control && control->IsWindowVisible();
    }
    std::string Check(unsigned id, bool on) override { return Name(id, plat::mfc::CheckControl(Control(id), on)); }
    std::string Choose(unsigned id, const std::string& text) override {
        return Name(id, plat::mfc::ChooseControlItem(Control(id), text));
    }
    std::string Type(unsigned id, const std::string& text) override {
        return Name(id, plat::mfc::TypeControlText(Control(id), text));
    }
    std::string Slide(unsigned id, long position) override {
        return Name(id, plat::mfc::SlideControl(Control(id), position));
    }
    std::string ControlText(unsigned id, std::string& text) override {
        return Name(id, plat::mfc::ControlText(Control(id), text));
    }
    bool Busy() override { return m_pending > 0; }
    std::string StartFolder() override { return theApp.m_startDir; }
    void Quit(int status) override {
        if (status != 0) {
            // The settings are written on the way out as ever; only the status tells the failure.
            std::atexit([] { std::_Exit(1); });
        }
        Exit();
    }

    struct NamedKey {
        const char* name;
        int vk;
    };
    static constexpr NamedKey kNamedKeys[] = {
        {"Escape", VK_ESCAPE},   {"PrintScreen", VK_SNAPSHOT}, {"Left", VK_LEFT},
        {"Right", VK_RIGHT},     {"Up", VK_UP},                {"Down", VK_DOWN},
        {"PageUp", VK_PRIOR},    {"PageDown", VK_NEXT},        {"KeypadPlus", VK_ADD},
        {"KeypadMinus", VK_SUBTRACT}, {"Space", VK_SPACE},     {"Return", VK_RETURN}};

private:
    static CD3DView* View() {
        CFrameWnd* frame = AfxGetMainFrame();
        return frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
    }
    // The control of that id in the dialog that is open, else in the view's form.
    static CWnd* Control(unsigned id) {
        if (CDialog* dialog = CDialog::TopModal())
            return dialog->GetDlgItem(static_cast<int>(id));
        CD3DView* v = View();
        return v ? v->GetDlgItem(static_cast<int>(id)) : nullptr;
    }
    static std::string Name(unsigned id, const std::string& why) {
        return why.empty() ? why : "control " + std::to_string(id) + " " + why;
    }
    void Post(std::function<void()> action) {
        ++m_pending;
        plat::mfc::PostToLoop([this, action = std::move(action)] {
            // From here on the action may run a modal loop, inside which the next steps go on.
            --m_pending;
            action();
        });
    }
    // An open dialog is cancelled first: the program leaves through its main window's File Exit.
    void Exit() {
        plat::mfc::PostToLoop([this] {
            if (CDialog* dialog = CDialog::TopModal()) {
                dialog->EndDialog(IDCANCEL);
                Exit();
                return;
            }
            if (CFrameWnd* frame = AfxGetMainFrame())
                frame->SendCommand(ID_APP_EXIT);
        });
    }

    int m_pending = 0;
};

struct ScriptRun {
    std::unique_ptr<TestScriptRunner> runner;
    ScriptHost host;
    bool inPass = false;
};

}  // namespace

void StartTestScriptRun() {
    static std::unique_ptr<ScriptRun> run;
    if (run)
        return;
    bool scripted = false;
    std::vector<ScriptStep> steps = TestScriptRunner::FromEnvironment(scripted);
    if (!scripted)
        return;
    run = std::make_unique<ScriptRun>();
    run->runner = std::make_unique<TestScriptRunner>(std::move(steps));
    ScriptRun* r = run.get();
    plat::mfc::StartLoopTimer(1, [r] {
        // A step that runs a modal loop of its own (a key that shows a message box) is not entered
        // again from inside that loop.
        if (r->inPass)
            return true;
        r->inPass = true;
        const bool more = r->runner->Pass(r->host, std::cerr);
        r->inPass = false;
        return more;
    });
}
