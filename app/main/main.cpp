// The program Quorvane: rides, in 3D, the coasters of saved parks. An optional argument names a
// park to open.
#include "app/MovakAppStartup.h"
#include "app/core/MovakApp.h"
#include "platform/mfc/qt/AppLoop.h"

int main(int argc, char** argv) {
    InstallMovakAppWindowing();
    // The sound engine on OpenAL; without a sound device its start fails and the program is silent.
    plat::SetSoundEngineService({[](CWnd*) { return theApp.StartSoundEngine(nullptr) == 0 ? 0 : -1; },
                                 [] { theApp.StopSoundEngine(); }});
    return AfxWinMain(argc, argv);
}
