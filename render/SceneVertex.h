#pragma once

#include "platform/gfx/D3DX8Math.h"

// The one vertex of all scene geometry: position, unit normal, texture coordinates; 32 bytes,
// vertex format XYZ | NORMAL | TEX1.
struct SceneVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    float u;
    float v;
};
static_assert(sizeof(SceneVertex) == 32, "scene vertices are 32-byte records");

constexpr uint32_t kSceneVertexFvf = 0x112; // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1

// 1 when the positions of a and b are equal component by component (exact comparison) and, when
// asked, their texture coordinates too. Normals are not compared.
bool SameVertex(const SceneVertex& a, const SceneVertex& b, bool compareTexCoords);
