// Feeds arbitrary bytes to the .x reader and, when a mesh comes out, to what the mesh object does
// next with it: optimise in place with the loader's adjacency, clone, bounds.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/D3DX8Math.h"
#include "platform/gfx/D3DXMesh.h"

// Loads the input as a .x mesh and stops when the loader rejects it; a mesh that loads is
// optimised in place, measured, cloned and released. A trap marks a broken promise: a successful
// load without its mesh or buffers, or an optimise that fails on the loader's own adjacency.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD count = 0;
  if (FAILED(D3DXLoadMeshFromXInMemory(data, static_cast<DWORD>(size), D3DXMESH_SYSTEMMEM, nullptr, &adjacency,
                                       &materials, &count, &mesh)))
    return 0;
  if (!mesh || !adjacency || (count && !materials)) __builtin_trap();
  const auto* table = count ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr;
  size_t names = 0;
  // strlen reads each name up to its terminator, so an unterminated name shows as a bad read under
  // a sanitizer.
  for (DWORD i = 0; i < count; ++i)
    if (table[i].pTextureFilename) names += __builtin_strlen(table[i].pTextureFilename);
  (void)names;
  if (FAILED(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                   static_cast<const DWORD*>(adjacency->GetBufferPointer()), nullptr, nullptr,
                                   nullptr)))
    __builtin_trap();
  BYTE* p = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &p);
  D3DXVECTOR3 centre;
  float radius;
  D3DXComputeBoundingSphere(p, mesh->GetNumVertices(), mesh->GetFVF(), &centre, &radius);
  mesh->UnlockVertexBuffer();
  ID3DXMesh* clone = nullptr;
  // The clone asks for another vertex layout, with a colour and two texture coordinate sets, and
  // may fail without a trap.
  if (SUCCEEDED(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, nullptr, &clone)))
    clone->Release();
  mesh->Release();
  adjacency->Release();
  if (materials) materials->Release();
  return 0;
}
