// The device on OpenGL 3.3 core: it renders into its own framebuffer object (colour and depth
// renderbuffers, multisampled when asked, resolved on present), reproduces the fixed-function
// states with one GLSL program and uploads resources when their contents change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/BaseDevice.h"

namespace plat::gfx {

class GlContext;
struct GlObjects;
struct ShaderProgram;

class GlDevice final : public BaseDevice {
 public:
  // Makes a device on `context` (taken over), which also shows its presented frames. Null with the reason in `error` when the program
  // or the framebuffer cannot be made.
  static GlDevice* Create(std::unique_ptr<GlContext> context, const D3DPRESENT_PARAMETERS& pp,
                          const D3DCAPS8& caps, const D3DDISPLAYMODE& mode, std::string* error);

  bool ReadBackBuffer(std::vector<uint8_t>& bgra) override;
  // Waits until the GPU has finished every command given so far (for timing).
  void Finish();
  // The depth of the back buffer at a pixel (0 to 1), for tests of the depth mapping.
  float ReadDepth(UINT x, UINT y);

 private:
  GlDevice(std::unique_ptr<GlContext> context, const D3DPRESENT_PARAMETERS& pp,
           const D3DCAPS8& caps, const D3DDISPLAYMODE& mode);
  ~GlDevice() override;
  bool Init(std::string* error);
  bool MakeFramebuffers(std::string* error);
  void DeleteFramebuffers();

  HRESULT DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
  HRESULT DoDraw(const DrawRequest& request) override;
  HRESULT DoPresent() override;
  HRESULT DoReset(const D3DPRESENT_PARAMETERS& pp) override;
  bool ReadFrontBuffer(std::vector<uint8_t>& bgra) override;

  void ApplyState(bool pretransformed);
  void ApplyRenderStates();
  void ApplyTextures(uint32_t dirty);
  void ApplyUniforms(uint32_t dirty);
  std::string BuildShaderKey(bool pretransformed) const;
  ShaderProgram* ProgramFor(const std::string& key, std::string* error);
  void SetupVertexInput(const DrawRequest& r, unsigned buffer, size_t baseOffset);
  unsigned TextureName(Texture* texture);
  unsigned BufferName(VertexBuffer* vb);
  unsigned BufferName(IndexBuffer* ib);
  void ReadFramebuffer(unsigned fbo, std::vector<uint8_t>& bgra);

  std::unique_ptr<GlContext> context_;
  std::shared_ptr<bool> contextAlive_;
  std::unique_ptr<GlObjects> gl_;
  bool lastPretransformed_ = false;
};

}  // namespace plat::gfx
