#pragma once
// The machinery shared by the track path builders: the node-count contract, the bank roll ramp,
// the bank lift, the straight and arc builders and the diagonal fix-up. Every BuildPath override of
// the CTel classes is a use of these or a formula of its own (TelPathBasic.cpp,
// TelPathSpecial.cpp).
//
// Conventions: the element frame has +z along the entry heading, +y up and x sideways, the origin
// at the entry point, distances in world units. Rotations compose as D3DX's do: "A followed by B"
// is D3DXQuaternionMultiply(A, B), and a positive pitch lowers the nose.

#include "platform/gfx/D3DX8Math.h"
#include "track/PathNode.h"

class CTel;

namespace telpath {

inline constexpr float kPi = 3.14159265358979f;

// q(yaw, pitch, roll) of D3DXQuaternionRotationYawPitchRoll.
D3DXQUATERNION Ypr(float yaw, float pitch, float roll);
// Rotation a followed by rotation b.
D3DXQUATERNION Then(const D3DXQUATERNION& a, const D3DXQUATERNION& b);
// The point v turned by the rotation q (its rotation matrix applied to v as a row vector).
D3DXVECTOR3 Turn(const D3DXVECTOR3& v, const D3DXQUATERNION& q);

// Applies the count contract of BuildPath: *count = -1 reports SegmentCount() + 1 and returns 0
// (build nothing); 0 uses that default; a positive count is used as it is. A path needs two nodes
// at least (every builder divides by n - 1), so a smaller positive count is raised to 2. Returns
// the number of nodes to build, also left in *count.
int ResolveCount(const CTel& tel, int* count);

// Same contract for the builders whose node count is fixed by their formulas: reports and builds
// exactly `fixed` nodes whatever count the caller asked for.
int ResolveFixedCount(int* count, int fixed);

// A zero-filled node array of n nodes (the caller owns it, delete[]).
PathNode* NewNodes(int n);

// Start bank of a piece in half turns (-0.25, 0 or +0.25 from its roll bits), 0 with noBank.
float StartBank(const CTel& tel, bool noBank);

// The bank roll of each node, in radians: the start roll for nodes 0 and 1, then a linear ramp so
// that nodes n - 2 and n - 1 carry the end roll; a constant start roll when both ends agree or the
// path is too short for a ramp. An upside-down placed piece adds a half turn to both ends.
class RollRamp {
 public:
  RollRamp(const CTel& tel, int n, bool noBank, bool inverted);
  // Roll of the next node, in node order (call once per node).
  float Next();

 private:
  int m_n;
  int m_index = 0;
  float m_start;
  float m_end;
  float m_step;
  float m_running;
};

// Raise of the centre line that keeps the lower rail of a track banked by `roll` radians at the
// unbanked height: (0, railOffset * sin|roll|, 0); zero for no roll or no rail offset.
D3DXVECTOR3 BankLift(float roll, float railOffset);

// A straight run of displacement d at pitchDegrees (scaled for diagonal pieces), banked by the roll
// ramp and turned onto the diagonal for diagonal pieces.
PathNode* BuildStraight(const CTel& tel, int* count, float railOffset, bool noBank, bool inverted,
                        const D3DXVECTOR3& d, float pitchDegrees);

// A turn about the pivot -c by the step rotation s per node, rising linearly by d over the piece
// (d is the whole rise, negated: (0, -2 dh, 0) climbs 2 dh).
PathNode* BuildArc(const CTel& tel, int* count, float railOffset, bool noBank, bool inverted,
                   const D3DXQUATERNION& s, const D3DXVECTOR3& c, const D3DXVECTOR3& d,
                   float pitchDegrees);

// Turns a path built along +z onto the diagonal x = z: each position's x becomes its z and each
// orientation is followed by a turn of 45 degrees about +y.
void DiagonalFixup(int n, PathNode* nodes);

}  // namespace telpath
