#pragma once
// PathNode: one point of a built track path. Element types build arrays of these in their own
// frame (origin at the entry, +z forward, +y up, x sideways); the ride path builder moves them into
// the world and links them into the chain the trains run along.

#include "platform/gfx/D3DX8Math.h"

struct TrackSegment;

struct PathNode {
  // The track's frame at this point, a unit quaternion (written by the element's path builder).
  D3DXQUATERNION orientation{0.0f, 0.0f, 0.0f, 0.0f};
  // Spline controls for a smooth orientation between this node and the next (ride path builder).
  D3DXQUATERNION controlA{0.0f, 0.0f, 0.0f, 0.0f};
  D3DXQUATERNION controlB{0.0f, 0.0f, 0.0f, 0.0f};
  D3DXQUATERNION controlC{0.0f, 0.0f, 0.0f, 0.0f};
  // The point, in world units (written by the element's path builder).
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  // Length of the straight step to the next node.
  float length = 0.0f;
  // The placed piece this node belongs to.
  TrackSegment* segment = nullptr;
  PathNode* prev = nullptr;
  PathNode* next = nullptr;
  // The track's slope here; 0 means not yet set (level pieces preset a tiny negative value).
  float slope = 0.0f;
  // Running distance from the start of the node's piece.
  float segmentDistance = 0.0f;

  // Moves `distance` (measured from this node's start) along the chain: returns the node in which
  // it ends and leaves the distance into that node in `distance`, or null when the walk runs off
  // either end of an open chain.
  PathNode* Advance(float& distance);
  // The track's frame at `distance` into this node, interpolated toward the next node: a spline
  // of the orientations where both neighbours exist, else a plain spherical blend.
  void Evaluate(float distance, D3DXQUATERNION* outOrientation, D3DXVECTOR3* outPosition,
                float* outSlope) const;
  // The point at `distance` into this node.
  D3DXVECTOR3* PositionAt(float distance, D3DXVECTOR3* outPosition) const;
};
