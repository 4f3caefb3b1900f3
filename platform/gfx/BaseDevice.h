// The part of a device common to every back end: state setters and getters with Direct3D 8's
// checks and initial values, state blocks, resource creation, vertex-count rules and reference
// counting. A back end (GL, or the recording device) draws, clears, presents and reads back.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx/D3D8.h"
#include "platform/gfx/DeviceResources.h"
#include "platform/gfx/DeviceState.h"

namespace plat::gfx {

// Number of vertices (or indices) that `count` primitives of a type use; 0 for an unknown type.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT count);
// Bytes of one vertex of a flexible vertex format (0 when the position bits are invalid).
UINT FvfVertexSize(DWORD fvf);

// One draw call as the back end receives it. `vertices` is the vertex data (a vertex buffer's
// contents or the caller's memory for the UP calls), `indices` the index data, both already
// checked to hold every element the call reads.
struct DrawRequest {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT primitiveCount = 0;
  UINT elementCount = 0;  // vertices (non-indexed) or indices (indexed)
  bool indexed = false;
  UINT startVertex = 0;  // non-indexed: the first vertex
  UINT startIndex = 0;   // indexed: the first index
  INT baseVertex = 0;    // indexed: added to every index
  UINT minIndex = 0, numVertices = 0;
  VertexBuffer* vertexBuffer = nullptr;  // null for the UP calls
  IndexBuffer* indexBuffer = nullptr;    // null for the UP calls and non-indexed draws
  const uint8_t* vertices = nullptr;
  size_t verticesSize = 0;
  UINT stride = 0;
  const uint8_t* indices = nullptr;  // UP only
  UINT indexSize = 2;
};

// Bits of the state that changed since the back end last looked.
enum DirtyBits : uint32_t {
  kDirtyRender = 1u << 0,
  kDirtyStages = 1u << 1,
  kDirtyTextures = 1u << 2,
  kDirtyTransforms = 1u << 3,
  kDirtyMaterial = 1u << 4,
  kDirtyLights = 1u << 5,
  kDirtyViewport = 1u << 6,
  kDirtyVertexInput = 1u << 7,
  kDirtyClipPlanes = 1u << 8,
  kDirtyAll = 0xFFFFFFFFu,
};

class BaseDevice : public IDirect3DDevice8 {
 public:
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override { return 256u << 20; }
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT SetCursorProperties(UINT x, UINT y, IDirect3DSurface8* bitmap) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override;
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** out) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** out) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** out) override;
  HRESULT GetFrontBuffer(IDirect3DSurface8* dest) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** out) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** out) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** out) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                             IDirect3DSurface8** out) override;
  HRESULT CopyRects(IDirect3DSurface8* src, const RECT* rects, UINT count, IDirect3DSurface8* dst,
                    const POINT* points) override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override;
  HRESULT SetViewport(const D3DVIEWPORT8* vp) override;
  HRESULT GetViewport(D3DVIEWPORT8* vp) override;
  HRESULT SetMaterial(const D3DMATERIAL8* m) override;
  HRESULT GetMaterial(D3DMATERIAL8* m) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT ValidateDevice(DWORD* passes) override;

  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) override;

  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* vb, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** vb, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* ib, UINT baseVertex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** ib, UINT* baseVertex) override;

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                               UINT startIndex, UINT count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                 UINT count, const void* indices, D3DFORMAT indexFormat,
                                 const void* vertices, UINT stride) override;

  // ---- for back ends, tests and the layer
  const DeviceState& State() const { return state_; }
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return pp_; }
  UINT BackBufferWidth() const { return pp_.BackBufferWidth; }
  UINT BackBufferHeight() const { return pp_.BackBufferHeight; }
  bool InScene() const { return inScene_; }
  bool IsRecordingStateBlock() const { return recording_ != nullptr; }
  size_t StateBlockCount() const { return blocks_.size(); }
  // Live default-pool resources (Reset is refused while there are any).
  int DefaultPoolResources() const { return link_->defaultPoolResources; }
  // The cursor as last set (for tests and the presentation target).
  struct CursorState {
    UINT hotX = 0, hotY = 0;
    UINT width = 0, height = 0;
    std::vector<uint8_t> bgra;  // the cursor image, top row first
    int x = 0, y = 0;
    bool visible = false;
  };
  const CursorState& Cursor() const { return cursor_; }
  // Makes the device report itself lost (as a full-screen device that lost the focus).
  void InjectLoss() { lost_ = true; }
  // Sees every checked draw just before the back end makes it, with the state it is made in (for
  // benchmarks that draw a frame's triangles again elsewhere); none by default.
  using DrawObserver = std::function<void(const DrawRequest&, const DeviceState&)>;
  void SetDrawObserver(DrawObserver observer) { drawObserver_ = std::move(observer); }

  // The back buffer as packed BGRA8, top row first (what LockRect of the back buffer returns).
  virtual bool ReadBackBuffer(std::vector<uint8_t>& bgra) = 0;

 protected:
  BaseDevice(const D3DPRESENT_PARAMETERS& pp, const D3DCAPS8& caps, const D3DDISPLAYMODE& mode);
  ~BaseDevice() override;

  // Back-end operations. The arguments have been checked.
  virtual HRESULT DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
  virtual HRESULT DoDraw(const DrawRequest& request) = 0;
  virtual HRESULT DoPresent() = 0;
  // Rebuilds the back buffers for new parameters (state is reset by the caller).
  virtual HRESULT DoReset(const D3DPRESENT_PARAMETERS& pp) = 0;
  // The last presented frame as packed BGRA8 of the back buffer's size, top row first.
  virtual bool ReadFrontBuffer(std::vector<uint8_t>& bgra) = 0;
  // The same into memory of width × height × 4 bytes that the caller provides.
  virtual bool ReadFrontBufferInto(uint8_t* bgra);
  // Every call through the interface, with its arguments; a recording device logs them.
  virtual void Record(const char* /*op*/, std::initializer_list<uint64_t> /*args*/) {}
  // The state or the resources a draw uses changed.
  void MarkDirty(uint32_t bits) { dirty_ |= bits; }
  // The bits marked since the back end last took them, leaving them marked.
  uint32_t PeekDirty() const { return dirty_; }
  uint32_t TakeDirty() {
    const uint32_t bits = dirty_;
    dirty_ = 0;
    return bits;
  }
  // Resolves the parameters (a windowed size 0 takes the target's size) and records them.
  void SetPresentParameters(const D3DPRESENT_PARAMETERS& pp);

  std::shared_ptr<DeviceLink> link_;
  DeviceState state_;
  D3DCAPS8 caps_;
  D3DDISPLAYMODE mode_;
  bool lost_ = false;

 private:
  HRESULT ApplyBlock(const StateBlock& block);
  void CaptureInto(StateBlock& block);
  HRESULT CheckDrawState(bool indexed);
  void ResetState();

  HRESULT Draw(const DrawRequest& request) {
    if (drawObserver_) drawObserver_(request, state_);
    return DoDraw(request);
  }

  std::atomic<ULONG> refs_{1};
  DrawObserver drawObserver_;
  std::vector<uint8_t> presented_;  // the last frame handed to a target that takes no memory
  D3DPRESENT_PARAMETERS pp_{};
  uint32_t dirty_ = kDirtyAll;
  bool inScene_ = false;
  std::unique_ptr<StateBlock> recording_;
  std::map<DWORD, std::unique_ptr<StateBlock>> blocks_;
  DWORD nextToken_ = 1;
  CursorState cursor_;
  Surface* backBuffer_ = nullptr;
  Surface* depthBuffer_ = nullptr;
};

}  // namespace plat::gfx
