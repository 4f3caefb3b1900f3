#pragma once
// The program's start-up, idle time, keys and shut-down (the window-dependent half of CMovakApp).
#include <functional>
#include <memory>

#include "app/RideViewEdition.h"
#include "app/core/MovakApp.h"

class CMovakDoc;

// What a program built from this tree starts differently; the defaults are the program's.
struct MovakStartupProfile {
    // The application's name, which also names its settings file; null keeps the program's.
    const char* appName = nullptr;
    // The park document the template makes; empty makes the program's CMovakDoc.
    std::function<std::unique_ptr<CMovakDoc>()> makeDocument;
    // A program that keeps no device capabilities: when the 3D object cannot be made, start-up ends
    // without a message, and the adapter's capabilities are never read.
    bool noDeviceCaps = false;
    // How its ride view rides.
    RideViewEdition viewEdition;
    // The instruments its sound engine builds; null for the program's.
    const SoundInstrumentRow* soundInstruments = nullptr;
};

// Installs the program's window handling on theApp; the program's main calls it before AfxWinMain.
void InstallMovakAppWindowing();
void InstallMovakAppWindowing(const MovakStartupProfile& profile);

namespace plat {

// Makes the process-wide Direct3D object; the default is the graphics layer's Direct3DCreate8.
// Installs factory (an empty one restores the default) and returns the one it replaces.
using Direct3DFactory = std::function<IDirect3D8*()>;
Direct3DFactory SetDirect3DFactory(Direct3DFactory factory);

}  // namespace plat
