// A device with the full state logic of the GL device and no GL: it logs every call with its
// arguments, keeps buffers and textures in memory and can be told to fail chosen calls. Tests
// check drawing code by the calls it makes, also under the sanitizers.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/BaseDevice.h"

namespace plat::gfx {

class RecordingDevice final : public BaseDevice {
 public:
  struct Call {
    std::string op;              // the method's name, "SetRenderState"
    std::vector<uint64_t> args;  // integer arguments as passed; floats as their bits;
                                 // pointers as addresses
  };

  // A windowed device with a back buffer of the given size and a D16 depth buffer, with the
  // capabilities the GL device reports on llvmpipe. The caller owns the one reference.
  static RecordingDevice* Create(UINT width = 640, UINT height = 480);
  static RecordingDevice* Create(const D3DPRESENT_PARAMETERS& pp, const D3DCAPS8& caps,
                                 const D3DDISPLAYMODE& mode);

  const std::vector<Call>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The calls' names in order, optionally only those named in `only`.
  std::vector<std::string> CallNames(std::initializer_list<std::string_view> only = {}) const;
  // How many logged calls have this name.
  size_t CountCalls(std::string_view op) const;
  // "SetRenderState(27, 1)": the log as text, one call a line, for readable test failures.
  std::string Transcript() const;

  // Makes the next `times` calls of `op` (one of "DrawPrimitive", "DrawIndexedPrimitive",
  // "DrawPrimitiveUP", "DrawIndexedPrimitiveUP", "CreateVertexBuffer", "CreateIndexBuffer",
  // "CreateTexture", "CreateImageSurface", "SetViewport", "Clear", "Present") fail with `hr`,
  // after letting `skip` calls succeed first.
  void FailCalls(std::string op, HRESULT hr, int times = 1, int skip = 0);

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                               UINT startIndex, UINT count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                 UINT count, const void* indices, D3DFORMAT indexFormat,
                                 const void* vertices, UINT stride) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** out) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** out) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** out) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                             IDirect3DSurface8** out) override;
  HRESULT SetViewport(const D3DVIEWPORT8* vp) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT Present(const RECT* src, const RECT* dst, HWND wnd, const void* dirty) override;

  // Each draw that reached the back end, with the state in force when it was made.
  struct Draw {
    DrawRequest request;
    DeviceState state;  // references in it are not held: compare values and pointers only
  };
  const std::vector<Draw>& Draws() const { return draws_; }

  bool ReadBackBuffer(std::vector<uint8_t>& bgra) override;

  // Standard capabilities and display mode the recording device and tests use.
  static D3DCAPS8 DefaultCaps();

 private:
  RecordingDevice(const D3DPRESENT_PARAMETERS& pp, const D3DCAPS8& caps,
                  const D3DDISPLAYMODE& mode);
  HRESULT DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
  HRESULT DoDraw(const DrawRequest& request) override;
  HRESULT DoPresent() override;
  HRESULT DoReset(const D3DPRESENT_PARAMETERS& pp) override;
  bool ReadFrontBuffer(std::vector<uint8_t>& bgra) override;
  void Record(const char* op, std::initializer_list<uint64_t> args) override;
  bool Injected(const char* op, HRESULT* hr);

  struct Failure {
    HRESULT hr;
    int times;
    int skip;
  };
  std::vector<Call> calls_;
  std::vector<Draw> draws_;
  std::map<std::string, Failure, std::less<>> failures_;
  std::vector<uint8_t> back_, front_;
};

}  // namespace plat::gfx
