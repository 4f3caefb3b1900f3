#pragma once
// The application's message loop on Qt: start-up, the event loop with idle processing and the
// application-wide key filter, and shut-down. Qt-free header: the program's main calls AfxWinMain.
#include <functional>

class CWinApp;

// Runs the program's application object (AfxGetApp()): makes the Qt application, installs the
// window layer, then InitInstance, Run and ExitInstance. Returns the exit code (1 when start-up
// failed).
int AfxWinMain(int argc, char** argv);

namespace plat::mfc {

// Installs the window layer on the running Qt application: the message boxes, the browser, the idle
// scheduler and the key filter for app (the test programs call it after making their own Qt
// application; AfxWinMain calls it itself).
void InstallQtLayer(CWinApp& app);
// Removes the document template's windows and the filters again (before the Qt application goes).
void RemoveQtLayer();

// While one exists, a modal loop runs: no idle processing, no accelerators.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};
bool InModalLoop();

// Runs the event loop until no event is waiting and no idle processing asks for more, or until
// maxMilliseconds have passed. For tests that drive the program in their own process.
void PumpEvents(int maxMilliseconds = 200);


}  // namespace plat::mfc
