#pragma once
// The program's start-up, idle time, keys and shut-down (the window-dependent half of CMovakApp).
#include <functional>

#include "app/core/MovakApp.h"

// Installs the program's window handling on theApp; the program's main calls it before AfxWinMain.
void InstallMovakAppWindowing();

namespace plat {

// Makes the process-wide Direct3D object; the default is the graphics layer's Direct3DCreate8.
// Installs factory (an empty one restores the default) and returns the one it replaces.
using Direct3DFactory = std::function<IDirect3D8*()>;
Direct3DFactory SetDirect3DFactory(Direct3DFactory factory);

}  // namespace plat
