#include "track/PathNode.h"

PathNode* PathNode::Advance(float& distance) {
  PathNode* node = this;
  if (distance < 0.0f) {
    while (distance < 0.0f) {
      node = node->prev;
      if (!node) return nullptr;
      distance += node->length;
    }
    return node;
  }
  while (distance >= node->length) {
    if (!node->next) return nullptr;
    distance -= node->length;
    node = node->next;
  }
  return node;
}

namespace {

// Fraction of the node covered at `distance`. The last node of an open chain has no next node and
// no length, and a node may coincide with its next: both hold their own values.
float Fraction(const PathNode& node, float distance) {
  if (!node.next || node.length <= 0.0f) return 0.0f;
  return distance / node.length;
}

}  // namespace

void PathNode::Evaluate(float distance, D3DXQUATERNION* outOrientation, D3DXVECTOR3* outPosition,
                        float* outSlope) const {
  const float t = Fraction(*this, distance);
  if (!next) {
    *outOrientation = orientation;
    *outPosition = position;
    *outSlope = slope;
    return;
  }
  if (prev && next->next) {
    D3DXQuaternionSquad(outOrientation, &orientation, &controlA, &controlB, &controlC, t);
  } else {
    D3DXQuaternionSlerp(outOrientation, &orientation, &next->orientation, t);
  }
  *outPosition = position + (next->position - position) * t;
  *outSlope = slope + (next->slope - slope) * t;
}

D3DXVECTOR3* PathNode::PositionAt(float distance, D3DXVECTOR3* outPosition) const {
  if (!next) {
    *outPosition = position;
    return outPosition;
  }
  const float t = Fraction(*this, distance);
  *outPosition = position + (next->position - position) * t;
  return outPosition;
}
