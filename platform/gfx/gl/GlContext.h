// The OpenGL context a device renders with, and where its finished frames go. The headless
// context (EglContext) shows nothing; a window's context blits the frame to the window and swaps.
#pragma once

#include <string>

namespace plat::gfx {

class GlContext {
 public:
  virtual ~GlContext() = default;
  // Makes the context current on this thread (a no-op when it already is).
  virtual bool MakeCurrent() = 0;
  virtual const std::string& Renderer() const = 0;
  virtual const std::string& Version() const = 0;
  // Shows a finished frame: the colour of framebuffer object `fbo` (width x height pixels, bottom
  // row first as GL keeps it). `interval` is the presentation interval (0 immediate, 1 vertical
  // sync). Called with the context current. False when the frame could not be shown.
  virtual bool ShowFrame(unsigned fbo, int width, int height, int interval) {
    (void)fbo, (void)width, (void)height, (void)interval;
    return true;
  }
};

}  // namespace plat::gfx
