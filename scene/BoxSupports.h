#pragma once
// CBoxSupports: wooden box blocks on request, a block of four walls a tile square (or a triangular
// block of three walls cut along a diagonal) from the ground up to a given height, in 16-unit
// sections with horizontal boards, and with a foot when it stands on an object rather than on the
// plain ground. It places nothing by itself; the footpath and station supports ask it for blocks,
// and faces that two of its blocks share are drawn once.

#include "scene/SupportSet.h"

class CBoxSupports : public CSupportSet {
 public:
  CBoxSupports();

  // A block under base + offset turned by M, from base.y down to the ground there; nothing when
  // the ground is not below base.y. frame turns the block; triangular selects the three-walled
  // block and half which half of the square it keeps.
  void AddSupportBlock(const D3DXVECTOR3* base, const D3DXVECTOR3* offset, const D3DXMATRIX* M,
                       int triangular, int half, int material, const D3DXMATRIX* frame);
  // One block standing under P from the whole-number height ground up to P.y; hit set when it
  // stands on an object (it then gets a foot).
  void EmitSquareBlock(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground, int material, int hit);
  void EmitTriangleBlock(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground, int material, int hit,
                         int half);

 private:
  void EmitBlock(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground, int material, int hit,
                 bool triangular, int half);
};
