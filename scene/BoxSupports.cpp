/*
 * Draws one support block per call out of wall panels and horizontal boards. AddSupportBlock finds
 * the ground under the turned offset, and both public Emit functions end in EmitBlock, which adds
 * the foot, the boards and then the walls. The wall panels take their top from P->y, so EmitBlock
 * changes the caller's P as it goes and puts the first height back before it returns.
 */
#include "scene/BoxSupports.h"

#include <cmath>

namespace {

// Indices into m_woodTextures.
enum : int {
  kTopX = 0,       // "BWoodSupport"
  kFullX = 1,      // "VWoodSupport"
  kBoard = 3,      // "HWoodSupport"
  kSideZ = 4,      // "SWoodSupport"
  kShortFootZ = 5, // "BSWoodSupport"
  kShortFootX = 6, // "BBWoodSupport"
  kFullFootX = 7,  // "FBWoodSupport"
  kFullFootZ = 8,  // "FSWoodSupport"
  kTriangle = 9,   // "TFWoodSupport"
};

}  // namespace

CBoxSupports::CBoxSupports() { SetBoxDefaults(); }

void CBoxSupports::AddSupportBlock(const D3DXVECTOR3* base, const D3DXVECTOR3* offset,
                                   const D3DXMATRIX* M, int triangular, int half, int material,
                                   const D3DXMATRIX* frame) {
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, offset, M);
  D3DXVECTOR3 p = *base + turned;
  int hit = 0;
  const float g = GetGroundHeight(p.x, p.y, p.z, &hit);
  if (!(g < base->y)) return;
  // Truncating drops the fraction, so 19.7 gives 19 and the block starts just under the ground
  // instead of leaving a gap.
  const int ground = static_cast<int>(std::trunc(g));
  if (triangular)
    EmitTriangleBlock(frame, &p, ground, material, hit, half);
  else
    EmitSquareBlock(frame, &p, ground, material, hit);
}

void CBoxSupports::EmitSquareBlock(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground, int material,
                                   int hit) {
  EmitBlock(frame, P, ground, material, hit, false, 0);
}

void CBoxSupports::EmitTriangleBlock(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground,
                                     int material, int hit, int half) {
  EmitBlock(frame, P, ground, material, hit, true, half);
}

void CBoxSupports::EmitBlock(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground, int material,
                             int hit, bool triangular, int half) {
  // Keeps the requested top, because P->y serves as the working top of each section below.
  const float R = P->y;
  const float w = m_halfWidth;
  const float d = m_halfDepth;
  const D3DXVECTOR3 local[4] = {D3DXVECTOR3(w, 0, d), D3DXVECTOR3(w, 0, -d), D3DXVECTOR3(-w, 0, d),
                                D3DXVECTOR3(-w, 0, -d)};
  D3DXVECTOR3 C[4];
  for (int i = 0; i < 4; ++i) D3DXVec3TransformCoord(&C[i], &local[i], frame);
  const D3DXVECTOR3 &C1 = C[0], &C2 = C[1], &C3 = C[2], &C4 = C[3];
  m_points.RemoveAll();

  // The walls of one section from `bottom` up to P.y, x sides (and the diagonal) with xTexture.
  auto walls = [&](float bottom, int xTexture, int zTexture) {
    if (!triangular) {
      AddPanelA(P, &C2, &C1, bottom, material, xTexture, 0.0f);
      AddPanelA(P, &C3, &C4, bottom, material, xTexture, 0.0f);
      AddPanelA(P, &C4, &C2, bottom, material, zTexture, 0.0f);
      AddPanelA(P, &C1, &C3, bottom, material, zTexture, 0.0f);
    } else if (half == 0) {
      // Half 0 keeps corners C1, C2 and C4, with the diagonal from C4 to C1; the other half keeps
      // C2, C3 and C4, with the diagonal from C2 to C3.
      AddPanelA(P, &C4, &C2, bottom, material, zTexture, 0.0f);
      AddPanelA(P, &C2, &C1, bottom, material, zTexture, 0.0f);
      AddPanelA(P, &C4, &C1, bottom, material, xTexture, 0.0f);
    } else {
      AddPanelA(P, &C4, &C2, bottom, material, zTexture, 0.0f);
      AddPanelA(P, &C3, &C4, bottom, material, zTexture, 0.0f);
      AddPanelA(P, &C2, &C3, bottom, material, xTexture, 0.0f);
    }
  };
  auto board = [&](float y) {
    if (triangular)
      AddPanelF(P, &C4, &C2, &C3, &C1, y, half, material, m_woodTextures[kTriangle]);
    else
      AddPanelD(P, &C1, &C2, &C3, &C4, y, material, m_woodTextures[kBoard]);
  };

  // A foot where the block stands on an object, aligned to the next multiple of 8 above it.
  if (hit) {
    // Ground 19 and top 50 give g8 = 24. The 26 units above it allow a foot of 16, from 24 to 40,
    // and the sections then go on from 40. With less than 8 units of room nothing at all is drawn.
    const int g8 = (ground + 7) & ~7;
    if (static_cast<int>(std::trunc(R)) - g8 < 8) return;
    const int foot = R - static_cast<float>(g8) < 16.0f ? 8 : 16;
    const int xTexture = m_woodTextures[foot == 8 ? kShortFootX : kFullFootX];
    const int zTexture = m_woodTextures[foot == 8 ? kShortFootZ : kFullFootZ];
    P->y = static_cast<float>(g8 + foot);
    walls(static_cast<float>(g8), xTexture, zTexture);
    const float low = static_cast<float>(g8);
    const float high = static_cast<float>(g8 + foot);
    if (triangular) {
      AddPanelF(P, &C2, &C4, &C3, &C1, low, half, material, m_woodTextures[kTriangle]);
      AddPanelF(P, &C2, &C4, &C3, &C1, high, half, material, m_woodTextures[kTriangle]);
    } else {
      AddPanelD(P, &C2, &C1, &C4, &C3, low, material, m_woodTextures[kBoard]);  // facing down
      AddPanelD(P, &C1, &C2, &C3, &C4, high, material, m_woodTextures[kBoard]);
    }
    P->y = R;
    ground = g8 + foot;
    if (R <= static_cast<float>(ground)) return;
  }

  // Boards at every multiple of 16 above the ground, and one more 8 below the next one when that
  // still lies under the top.
  int y = (ground + 16) / 16 * 16;
  // y starts at the first multiple of 16 above the ground: 48 for a ground of 40. With a top of 60
  // the loop puts a board at 48 and stops at 64, and 64 - 8 = 56 still fits, so one more follows.
  for (; static_cast<float>(y) <= R; y += 16) board(static_cast<float>(y));
  if (static_cast<float>(y - 8) <= R) board(static_cast<float>(y - 8));

  // The part of a section at the top, then whole sections from the ground up to it.
  const int t = static_cast<int>(std::trunc(R));
  if (t % 16 != 0) {
    const int bottom = t & ~15;
    // These walls need P->y still at the top, so it is lowered to the section's bottom afterwards.
    // A top of 50 gives a strip from 48 to 50.
    walls(static_cast<float>(bottom), m_woodTextures[kTopX], m_woodTextures[kSideZ]);
    P->y = static_cast<float>(bottom);
    if (bottom <= ground) {
      P->y = R;
      return;
    }
  }
  const float limit = P->y;
  float cur = static_cast<float>(ground);
  while (cur < limit) {
    // The next multiple of 16 above cur, so the first section may be short: from 40 it ends at 48,
    // and one that starts at 48 ends at 64.
    const int top = (static_cast<int>(std::trunc(cur)) + 16) & ~15;
    P->y = static_cast<float>(top);
    walls(cur, m_woodTextures[kFullX], m_woodTextures[kSideZ]);
    cur = static_cast<float>(top);
  }
  P->y = R;
}
