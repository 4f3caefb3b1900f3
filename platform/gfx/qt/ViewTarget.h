// The ride view's presentation target, made without the caller seeing any Qt type.
#pragma once

#include <memory>

#include "platform/gfx/PresentTarget.h"

class CWnd;

namespace plat::gfx::qt {

// A target that shows the device's frames in a child of the window of `view`, filling it; mouse
// events pass through it to the view. Null when the view has no window.
std::unique_ptr<PresentTarget> MakeViewTarget(CWnd* view);

}  // namespace plat::gfx::qt
