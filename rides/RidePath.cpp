#include "rides/RidePath.h"

#include <algorithm>
#include <cmath>

#include "rides/RideCircuit.h"
#include "track/Tel.h"

namespace ridepath {

namespace {

constexpr float kFeetPerUnit = 0.625f;

bool IsUpsideDown(const TrackSegment& s) { return s.IsInverted(); }
int Direction(const TrackSegment& s) { return s.GetDirection(); }

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = b - a;
  return D3DXVec3Length(&d);
}

}  // namespace

D3DXQUATERNION DirectionQuaternion(int direction) {
  const float r = 0.70710677f;
  switch (direction & 3) {
    case 0:
      return D3DXQUATERNION(0.0f, -r, 0.0f, r);
    case 1:
      return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    case 2:
      return D3DXQUATERNION(0.0f, r, 0.0f, r);
    default:
      return D3DXQUATERNION(0.0f, 1.0f, 0.0f, 0.0f);
  }
}

D3DXVECTOR3 DirectionTransform(int direction, const D3DXVECTOR3& p) {
  switch (direction & 3) {
    case 0:
      return D3DXVECTOR3(-p.z, p.y, p.x);
    case 1:
      return p;
    case 2:
      return D3DXVECTOR3(p.z, p.y, -p.x);
    default:
      return D3DXVECTOR3(-p.x, p.y, -p.z);
  }
}

float StepSlope(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = b - a;
  if (d.y == 0.0f) return 0.0f;
  const float length = D3DXVec3Length(&d);
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  // cos of the angle between the step and its horizontal projection; a vertical step has none.
  const float c = (length > 0.0f && flat > 0.0f) ? flat / length : 0.0f;
  const float angle = std::acos(std::clamp(c, -1.0f, 1.0f));
  return d.y > 0.0f ? -angle : angle;
}

void SetupSpline(PathNode* node) {
  if (node->prev && node->next && node->next->next) {
    D3DXQuaternionSquadSetup(&node->controlA, &node->controlB, &node->controlC,
                             &node->prev->orientation, &node->orientation, &node->next->orientation,
                             &node->next->next->orientation);
  } else {
    node->controlA = node->controlB = node->controlC = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
  }
}

void MeasureChain(PathNode* head) {
  PathNode* node = head;
  while (node) {
    if (node->next) {
      SetupSpline(node);
      node->length = Distance(node->position, node->next->position);
      if (!node->prev || node->prev->segment != node->segment) {
        node->segmentDistance = 0.0f;
      } else {
        node->segmentDistance = node->prev->segmentDistance + node->prev->length;
      }
      if (node->slope == 0.0f) node->slope = StepSlope(node->position, node->next->position);
    } else {
      node->length = 0.0f;
    }
    node = node->next;
    if (node == head) break;
  }
}

namespace {

// Places one point of a piece's own path into the world: turned by the piece's direction, moved to
// its entry point at its height (plus the path's height offset).
void PlaceNode(PathNode& node, const PathNode& point, TrackSegment& s, float heightOffset) {
  const D3DXQUATERNION qd = DirectionQuaternion(Direction(s));
  const D3DXVECTOR3 origin(static_cast<float>(s.x),
                           2.0f * static_cast<float>(s.height) + heightOffset,
                           static_cast<float>(s.y));
  D3DXQuaternionMultiply(&node.orientation, &point.orientation, &qd);
  node.position = DirectionTransform(Direction(s), point.position) + origin;
  node.segment = &s;
}

}  // namespace

PathNode* BuildCircuitPath(RideCircuit& circuit, float railOffset, float heightOffset,
                           bool alternative, std::unique_ptr<PathNode[]>& block) {
  block.reset();
  if (circuit.m_count <= 0) return nullptr;
  // Every piece but the last of an open circuit hands its last point to the next piece's first.
  int total = 0;
  for (int i = 0; i < circuit.m_count; ++i) {
    TrackSegment& s = circuit.m_segments[i];
    int count = -1;
    s.tel->BuildPath(&count, railOffset, alternative, IsUpsideDown(s));
    total += std::max(0, s.next ? count - 1 : count);
  }
  if (total <= 0) return nullptr;
  block.reset(new PathNode[static_cast<std::size_t>(total)]());

  int used = 0;
  PathNode* last = nullptr;
  for (int i = 0; i < circuit.m_count; ++i) {
    TrackSegment& s = circuit.m_segments[i];
    int count = 0;
    std::unique_ptr<PathNode[]> points(
        s.tel->BuildPath(&count, railOffset, alternative, IsUpsideDown(s)));
    if (points && !alternative && s.tel->m_fractionsPending)
      s.tel->ComputeFractionPoints(points.get(), count);
    // Never more nodes than the count query reserved for the whole block; a type that builds no
    // path contributes none.
    int n = points ? (s.next ? count - 1 : count) : 0;
    n = std::clamp(n, 0, total - used);
    s.nodeCount = n;
    (alternative ? s.firstAltNode : s.firstNode) = n > 0 ? &block[used] : nullptr;
    for (int k = 0; k < n; ++k) {
      PathNode& node = block[used++];
      PlaceNode(node, points[k], s, alternative ? 0.0f : heightOffset);
      node.prev = last;
      if (last) last->next = &node;
      last = &node;
    }
  }
  PathNode* head = used > 0 ? &block[0] : nullptr;
  if (!head) return nullptr;
  if (!circuit.m_open) {
    last->next = head;
    head->prev = last;
  }
  MeasureChain(head);
  if (!alternative) {
    for (int i = 0; i < circuit.m_count; ++i) {
      TrackSegment& s = circuit.m_segments[i];
      if (s.length != 0.0f || !s.firstNode) continue;
      float sum = 0.0f;
      const PathNode* node = s.firstNode;
      for (int k = 0; k < s.nodeCount && node; ++k, node = node->next) sum += node->length;
      s.length = kFeetPerUnit * sum;
    }
  }
  return head;
}

void ApplyAltPaths(RideCircuit& circuit, float railOffset, float heightOffset, PathNode*& head,
                   std::vector<std::unique_ptr<PathNode[]>>& blocks) {
  for (int i = 0; i < circuit.m_count; ++i) {
    TrackSegment& s = circuit.m_segments[i];
    if (!s.firstNode) continue;
    int count = 0;
    std::unique_ptr<PathNode[]> points(
        s.tel->BuildAltPath(&count, railOffset, false, IsUpsideDown(s)));
    if (!points || count <= 0) continue;
    const int n = s.next ? count - 1 : count;
    if (n <= 0) continue;
    PathNode* before = s.firstNode->prev;
    PathNode* after = s.next ? s.next->firstNode : nullptr;

    std::unique_ptr<PathNode[]> fresh(new PathNode[static_cast<std::size_t>(n)]());
    PathNode* nodes = fresh.get();
    for (int k = 0; k < n; ++k) {
      PlaceNode(nodes[k], points[k], s, heightOffset);
      nodes[k].prev = k > 0 ? &nodes[k - 1] : before;
      nodes[k].next = k + 1 < n ? &nodes[k + 1] : after;
    }
    // Unlink the piece's former run by linking its neighbours to the new nodes.
    if (before) {
      before->next = &nodes[0];
      before->length = Distance(before->position, nodes[0].position);
    }
    // The head moves to the new run when the old run held it: at the start of an open path, and
    // also on a ring whose first piece is spliced, where the old head would lie off the ring.
    if (!before || head == s.firstNode) head = &nodes[0];
    if (after) after->prev = &nodes[n - 1];

    float run = 0.0f;
    float sum = 0.0f;
    for (int k = 0; k < n; ++k) {
      PathNode& node = nodes[k];
      node.length = node.next ? Distance(node.position, node.next->position) : 0.0f;
      node.segmentDistance = run;
      run += node.length;
      sum += node.length;
      if (node.prev && node.prev->position.y != node.position.y)
        node.slope = StepSlope(node.prev->position, node.position);
    }
    s.firstNode = &nodes[0];
    s.nodeCount = n;
    s.length = kFeetPerUnit * sum;

    // Splines of every node whose neighbours changed.
    if (before) {
      if (before->prev) SetupSpline(before->prev);
      SetupSpline(before);
    }
    for (int k = 0; k < n; ++k) SetupSpline(&nodes[k]);
    if (after) SetupSpline(after);
    blocks.push_back(std::move(fresh));
  }
}

}  // namespace ridepath
