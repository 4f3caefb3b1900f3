#pragma once
// Building a ride's path from its circuit: every placed piece's path, turned by the piece's
// direction and moved to its place, linked into one chain of nodes in world coordinates (a ring on
// a closed circuit), with node lengths, running distances, slopes and spline controls filled in.

#include <memory>
#include <vector>

#include "track/PathNode.h"

class RideCircuit;
struct TrackSegment;

namespace ridepath {

// The rotation and the point transform of a piece's direction (0-3): the piece's +z runs along
// world -x, +z, +x and -z for directions 0 to 3.
D3DXQUATERNION DirectionQuaternion(int direction);
D3DXVECTOR3 DirectionTransform(int direction, const D3DXVECTOR3& p);

// Builds the main path (alternative false: banked, raised by heightOffset, the trains' path) or the
// alternative path (true: unbanked, at the stored height) of the circuit into one block of nodes,
// which `block` receives; returns the head node (null for an empty circuit). Sets each segment's
// first node (firstNode or firstAltNode) and node count; for the main path also the pieces'
// lengths in feet where still 0 and the element types' pending support points.
PathNode* BuildCircuitPath(RideCircuit& circuit, float railOffset, float heightOffset,
                           bool alternative, std::unique_ptr<PathNode[]>& block);

// Replaces, in the main path that starts at `head`, the nodes of every piece that has a second
// route (the reverser) by that route, placed like the main path. The new nodes are allocated into
// `blocks` (the unlinked ones stay where they are, owned by their block); `head` moves when the
// first piece is spliced.
void ApplyAltPaths(RideCircuit& circuit, float railOffset, float heightOffset, PathNode*& head,
                   std::vector<std::unique_ptr<PathNode[]>>& blocks);

// Fills a node's length, running distance within its piece and slope from its neighbours.
// Called for every node of a chain, from its head, once the chain is linked.
void MeasureChain(PathNode* head);

// Sets up a node's spline controls from its neighbours (zero where a neighbour is missing).
void SetupSpline(PathNode* node);

// The slope of the step from a to b (radians, positive descending), or 0 when level.
float StepSlope(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

}  // namespace ridepath
