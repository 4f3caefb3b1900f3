// An OpenGL 3.3 core context with no window and no display server (EGL on Mesa, surfaceless
// platform, falling back to an EGL device). Rendering goes into framebuffer objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/gl/GlContext.h"

namespace plat::gfx {

class EglContext final : public GlContext {
 public:
  // Makes a context, or returns null and says why in `error`.
  static std::unique_ptr<EglContext> Create(std::string* error);
  ~EglContext() override;
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // Makes the context current on this thread (a no-op when it already is).
  bool MakeCurrent() override;
  // The GL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)").
  const std::string& Renderer() const override { return renderer_; }
  const std::string& Version() const override { return version_; }

 private:
  EglContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  // Never 0 and never given to another context, so that a thread's record of its current context
  // cannot mistake a new context for one destroyed at the same address.
  uint64_t id_ = 0;
  std::string renderer_, version_;
};

}  // namespace plat::gfx
