// The fixed-function state of a device, with Direct3D 8's initial values, and the state blocks
// that record and restore parts of it. Shared by the GL device and the recording device.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>

#include "platform/gfx/D3D8.h"

namespace plat::gfx {

constexpr uint32_t kMaxClipPlanes = 6;
constexpr uint32_t kTransformSlots = 26;  // VIEW, PROJECTION, TEXTURE0-7, WORLD 0-3 (compacted)

// Maps a transform state to its slot in DeviceState::transforms, or -1 when there is none.
int TransformSlot(D3DTRANSFORMSTATETYPE state);
D3DTRANSFORMSTATETYPE TransformOfSlot(int slot);

struct LightSlot {
  D3DLIGHT8 light{};
  bool enabled = false;
};

D3DMATRIX IdentityMatrix();
// a × b with row vectors (a applied first), as Direct3D composes transforms.
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);

struct DeviceState {
  std::array<DWORD, kRenderStateCount> renderStates{};
  std::array<std::array<DWORD, kStageStateCount>, kTextureStageCount> stageStates{};
  std::array<IDirect3DBaseTexture8*, kTextureStageCount> textures{};  // each holds a reference
  std::array<D3DMATRIX, kTransformSlots> transforms{};
  D3DMATERIAL8 material{};
  std::map<DWORD, LightSlot> lights;
  D3DVIEWPORT8 viewport{};
  std::array<std::array<float, 4>, kMaxClipPlanes> clipPlanes{};
  DWORD fvf = 0;
  IDirect3DVertexBuffer8* stream = nullptr;  // stream 0, holds a reference
  UINT stride = 0;
  IDirect3DIndexBuffer8* indices = nullptr;  // holds a reference
  UINT baseVertex = 0;

  // Direct3D 8's values at device creation; `zEnable` from EnableAutoDepthStencil.
  void SetDefaults(bool zEnable, UINT width, UINT height);
};

// Which items a state block holds.
struct StateMask {
  std::bitset<kRenderStateCount> renderStates;
  std::array<std::bitset<kStageStateCount>, kTextureStageCount> stageStates;
  std::bitset<kTextureStageCount> textures;
  std::bitset<kTransformSlots> transforms;
  bool material = false;
  std::map<DWORD, std::pair<bool, bool>> lights;  // index -> (light set, enable set)
  bool viewport = false;
  std::bitset<kMaxClipPlanes> clipPlanes;
  bool fvf = false;
  bool stream = false;
  bool indices = false;
};

// A recorded set of states: the mask of what it holds and the values. Texture, buffer and index
// references in `values` are owned by the block.
struct StateBlock {
  StateMask mask;
  DeviceState values;
  ~StateBlock();
  // Replaces the value of a held reference, managing the counts.
  template <class T>
  static void Assign(T*& slot, T* value) {
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
  }
};

// The masks of the predefined blocks of CreateStateBlock.
StateMask PredefinedMask(D3DSTATEBLOCKTYPE type, const DeviceState& state);

}  // namespace plat::gfx
