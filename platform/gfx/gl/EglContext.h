// An OpenGL 3.3 core context with no window and no display server (EGL on Mesa, surfaceless
// platform, falling back to an EGL device). Rendering goes into framebuffer objects.
#pragma once

#include <memory>
#include <string>

namespace plat::gfx {

class EglContext {
 public:
  // Makes a context, or returns null and says why in `error`.
  static std::unique_ptr<EglContext> Create(std::string* error);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // Makes the context current on this thread (a no-op when it already is).
  bool MakeCurrent();
  // The GL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)").
  const std::string& Renderer() const { return renderer_; }
  const std::string& Version() const { return version_; }

 private:
  EglContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::string renderer_, version_;
};

}  // namespace plat::gfx
