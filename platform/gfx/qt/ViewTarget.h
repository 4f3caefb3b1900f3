// The ride view's presentation target, made without the caller seeing any Qt type.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/PresentTarget.h"

class CWnd;

namespace plat::gfx::qt {

// A target that shows the device's frames in a child of the window of `view`, filling it; mouse
// events pass through it to the view. Null when the view has no window.
std::unique_ptr<PresentTarget> MakeViewTarget(CWnd* view);

// A frameless window covering the screen of `adapter` (the first screen when that one is gone),
// with a back buffer of width x height scaled into it, and the call that shows it, which device
// creation makes before it creates the device. No target when there is no screen.
struct FullScreenView {
  std::unique_ptr<PresentTarget> target;
  void (*show)(void* context) = nullptr;
  void* context = nullptr;
};
FullScreenView MakeFullScreenTarget(unsigned adapter, uint32_t width, uint32_t height);

// Button presses and releases, moves and the wheel on the window of a target that
// MakeFullScreenTarget made reach the mouse handlers of `view`, with positions in back-buffer
// pixels. The forwarding ends with the target's window; any other target is left alone.
void ForwardFullScreenMouse(PresentTarget* target, CWnd* view);

}  // namespace plat::gfx::qt
