// The device on OpenGL 3.3 core: it renders into its own framebuffer object (colour and depth
// renderbuffers, multisampled when asked, resolved on present), reproduces the fixed-function
// states with one GLSL program and uploads resources when their contents change.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/BaseDevice.h"

namespace plat::gfx {

class GlContext;
struct GlObjects;
struct ShaderProgram;

// What selects a variant of the fixed-function program: every field a plain 32-bit word, so that
// keys compare and hash as a block; fields a variant does not use stay 0.
struct ShaderKey {
  uint32_t pretransformed = 0, lighting = 0, lightCount = 0;
  uint32_t lightType[8] = {};
  uint32_t specular = 0, normalize = 0, localViewer = 0;
  uint32_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
  uint32_t stageCount = 0;
  struct Stage {
    uint32_t colorOp = 0, colorArg1 = 0, colorArg2 = 0, alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    uint32_t sample = 0, transform = 0, components = 0, projected = 0;
  } stage[4];
  uint32_t specularAdd = 0, fogMode = 0, fogTableMode = 0, fogVertexMode = 0, rangeFog = 0;
  uint32_t hasPointSize = 0, alphaFunc = 0;

  bool operator==(const ShaderKey& other) const {
    return std::memcmp(this, &other, sizeof *this) == 0;
  }
};
struct ShaderKeyHash {
  size_t operator()(const ShaderKey& k) const {
    const auto* w = reinterpret_cast<const uint32_t*>(&k);
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < sizeof k / 4; ++i) h = (h ^ w[i]) * 0x100000001b3ull;
    return size_t(h);
  }
};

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
  // Draw calls given to GL so far: consecutive draws from the same buffers in the same state
  // go to GL as one multi-draw (for benchmarks and tests of that merging).
  uint64_t GlDrawCalls() const { return glDrawCalls_; }
  // Gives GL the draws held back for merging (before anything else touches the context).
  void FlushDraws();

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
  bool ReadFrontBufferInto(uint8_t* bgra) override;

  void ApplyState(bool pretransformed);
  void ApplyRenderStates();
  void ApplyTextures(uint32_t dirty);
  void ApplyUniforms(uint32_t dirty);
  ShaderKey BuildShaderKey(bool pretransformed) const;
  ShaderProgram* ProgramFor(const ShaderKey& key, std::string* error);
  void SetupVertexInput(const DrawRequest& r, unsigned buffer, size_t baseOffset);
  unsigned TextureName(Texture* texture);
  unsigned BufferName(VertexBuffer* vb);
  unsigned BufferName(IndexBuffer* ib);
  void ReadFramebuffer(unsigned fbo, std::vector<uint8_t>& bgra);
  void ReadFramebufferInto(unsigned fbo, uint8_t* bgra);
  bool CanJoinPending(const DrawRequest& request);

  std::unique_ptr<GlContext> context_;
  std::shared_ptr<bool> contextAlive_;
  std::unique_ptr<GlObjects> gl_;
  bool lastPretransformed_ = false;
  uint64_t glDrawCalls_ = 0;
};

}  // namespace plat::gfx
