// The program Quorvane: rides, in 3D, the coasters of saved parks. An optional argument names a
// park to open.
#include "app/MovakAppStartup.h"
#include "platform/mfc/qt/AppLoop.h"

int main(int argc, char** argv) {
    InstallMovakAppWindowing();
    return AfxWinMain(argc, argv);
}
