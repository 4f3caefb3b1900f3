// The first edition zyk3d: rides, in 3D, the coasters of first-game parks (.sv4). An optional
// argument names a park to open.
#include "app/MovakAppStartup.h"
#include "app/core/MovakApp.h"
#include "edition1/app/E1Resources.h"
#include "edition1/app/E1Startup.h"
#include "platform/mfc/qt/AppLoop.h"

int main(int argc, char** argv) {
    InstallE1Resources();
    InstallMovakAppWindowing(E1StartupProfile());
    // The first edition always shows mph and never the physics line.
    theApp.m_imperial = 1;
    theApp.m_showPhysics = 0;
    plat::SetSoundEngineService({[](CWnd*) { return theApp.StartSoundEngine(nullptr) == 0 ? 0 : -1; },
                                 [] { theApp.StopSoundEngine(); }});
    return AfxWinMain(argc, argv);
}
