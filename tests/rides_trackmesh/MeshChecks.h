#pragma once
// Checks of a built track mesh that hold for every ride: one batch per piece drawing from one
// shared index buffer that holds the section patterns then the support pattern, every draw inside
// its buffers, no NaN, and every placed ring lying on its profile around the path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "track/PathNode.h"
#include "track/TelClasses.h"

namespace meshtest {

struct V3 {
  double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Unit(V3 a) { return a * (1.0 / Len(a)); }
inline V3 Of(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }

// v turned by the unit quaternion q (q v q*): the frame a path node's orientation stands for.
inline V3 Rotate(const D3DXQUATERNION& q, V3 v) {
  const V3 u{q.x, q.y, q.z};
  const V3 t = Cross(u, v) * 2.0;
  return v + t * q.w + Cross(u, t);
}

// Distance from p to the polyline through the path's nodes.
inline double DistanceToPath(const std::vector<const PathNode*>& nodes, V3 p) {
  double best = 1e30;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
    const V3 a = Of(nodes[i]->position), b = Of(nodes[i + 1]->position);
    const V3 ab = b - a;
    const double l2 = Dot(ab, ab);
    double t = l2 > 0 ? Dot(p - a, ab) / l2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    best = std::fmin(best, Len(p - (a + ab * t)));
  }
  return best;
}

// How far along the polyline through the path's nodes the point nearest to p lies.
inline double ArcPosition(const std::vector<const PathNode*>& nodes, V3 p) {
  double best = 1e30, at = 0.0, run = 0.0;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
    const V3 a = Of(nodes[i]->position), b = Of(nodes[i + 1]->position);
    const V3 ab = b - a;
    const double l2 = Dot(ab, ab);
    double t = l2 > 0 ? Dot(p - a, ab) / l2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    const double d = Len(p - (a + ab * t));
    if (d < best - 1e-9) {
      best = d;
      at = run + t * std::sqrt(l2);
    }
    run += std::sqrt(l2);
  }
  return at;
}

// The main path's nodes in running order (a closed path ends with its first node again).
inline std::vector<const PathNode*> PathNodes(const CRide& ride) {
  std::vector<const PathNode*> path;
  for (const PathNode* n = ride.m_pPath; n; n = n->next) {
    path.push_back(n);
    if (n->next == ride.m_pPath) {
      path.push_back(n->next);
      break;
    }
  }
  return path;
}

inline std::vector<std::uint16_t> ReadIndices(IDirect3DIndexBuffer8* buffer, std::uint32_t count) {
  std::vector<std::uint16_t> out(count);
  BYTE* data = nullptr;
  if (count && SUCCEEDED(buffer->Lock(0, 0, &data, 0)) && data) {
    std::memcpy(out.data(), data, count * 2);
    buffer->Unlock();
  }
  return out;
}

inline std::vector<SceneVertex> ReadVertices(const CRenderBatch& batch) {
  std::vector<SceneVertex> out(batch.m_vertexCount);
  BYTE* data = nullptr;
  if (batch.m_vertexBuffer && batch.m_vertexCount &&
      SUCCEEDED(batch.m_vertexBuffer->Lock(0, 0, &data, 0)) && data) {
    std::memcpy(out.data(), data, out.size() * sizeof(SceneVertex));
    batch.m_vertexBuffer->Unlock();
  }
  return out;
}

// The frame (rotation columns and origin) that carries three non-collinear profile points onto
// their placed images, if the placement is rigid.
struct Fit {
  V3 axes[3];  // world images of the profile's x, y and z axes
  V3 origin;
};
inline Fit FitFrame(const SceneVertex* ring, const SceneVertex* placed, int a, int b, int c) {
  auto basis = [](V3 p0, V3 p1, V3 p2, V3 out[3]) {
    out[0] = Unit(p1 - p0);
    out[2] = Unit(Cross(out[0], p2 - p0));
    out[1] = Cross(out[2], out[0]);
  };
  V3 local[3], world[3];
  basis(Of(ring[a].position), Of(ring[b].position), Of(ring[c].position), local);
  basis(Of(placed[a].position), Of(placed[b].position), Of(placed[c].position), world);
  Fit fit;
  // R = world * local^T, so that R * local[i] = world[i].
  for (int col = 0; col < 3; ++col) {
    V3 e{col == 0 ? 1.0 : 0.0, col == 1 ? 1.0 : 0.0, col == 2 ? 1.0 : 0.0};
    V3 r{0, 0, 0};
    for (int i = 0; i < 3; ++i) r = r + world[i] * Dot(local[i], e);
    fit.axes[col] = r;
  }
  const V3 p = Of(ring[a].position);
  fit.origin = Of(placed[a].position) - (fit.axes[0] * p.x + fit.axes[1] * p.y + fit.axes[2] * p.z);
  return fit;
}

// The ring vertex farthest from vertex a (b < 0) or from the line through vertices a and b: the
// best conditioned points to fit a frame to.
inline int Farthest(const std::vector<SceneVertex>& ring, int a, int b) {
  int best = a;
  double far = -1.0;
  for (int i = 0; i < static_cast<int>(ring.size()); ++i) {
    const V3 p = Of(ring[i].position) - Of(ring[a].position);
    double d = Len(p);
    if (b >= 0) d = Len(Cross(p, Unit(Of(ring[b].position) - Of(ring[a].position))));
    if (d > far) {
      far = d;
      best = i;
    }
  }
  return best;
}

// One placed ring found in a batch.
struct PlacedRing {
  int piece;
  std::size_t section;
  V3 origin;
};

struct MeshSummary {
  std::vector<PlacedRing> spaced;  // origins of the spaced rings (ties, braces)
  // Per piece and section: the number of draws.
  std::map<std::pair<int, std::size_t>, int> draws;
};

// Checks everything a built mesh must be and gathers what was placed into `summary`. `supportIndices` is what
// the ride's support structure gave.
inline void CheckMesh(const CRide& ride, const std::vector<std::uint16_t>& supportIndices,
                      MeshSummary& summary) {
  const RideCircuit& circuit = *ride.m_pCircuit;
  EXPECT_EQ(ride.m_pieceBatches.size(), static_cast<std::size_t>(circuit.m_count));
  if (ride.m_pieceBatches.empty()) return;
  std::set<const CGeometryBatch*> distinct(ride.m_pieceBatches.begin(), ride.m_pieceBatches.end());
  EXPECT_EQ(distinct.size(), ride.m_pieceBatches.size()) << "one batch of its own per piece";

  // The shared buffer: the track patterns in section order, then the support pattern.
  IDirect3DIndexBuffer8* shared = ride.m_pieceBatches[0]->m_indexBuffer;
  EXPECT_NE(shared, nullptr);
  if (!shared) return;
  std::vector<std::uint16_t> expected;
  std::map<std::uint32_t, std::size_t> sectionAt;
  for (std::size_t i = 1; i < ride.m_sections.size(); ++i) {
    sectionAt[static_cast<std::uint32_t>(expected.size())] = i;
    EXPECT_EQ(ride.m_sections[i].m_firstIndex, expected.size());
    expected.insert(expected.end(), ride.m_sections[i].m_indices.begin(), ride.m_sections[i].m_indices.end());
  }
  expected.insert(expected.end(), supportIndices.begin(), supportIndices.end());
  const std::uint32_t total = static_cast<std::uint32_t>(expected.size());
  EXPECT_EQ(ReadIndices(shared, total), expected);

  const std::vector<const PathNode*> path = PathNodes(ride);

  for (int p = 0; p < circuit.m_count; ++p) {
    SCOPED_TRACE("piece " + std::to_string(p));
    const CGeometryBatch& batch = *ride.m_pieceBatches[static_cast<std::size_t>(p)];
    const TrackSegment& s = *circuit.Segment(p);
    EXPECT_TRUE(batch.IsFinished());
    EXPECT_EQ(batch.m_indexBuffer, shared) << "every piece draws from the shared buffer";
    EXPECT_EQ(batch.m_indexCount, total);
    const std::vector<SceneVertex> vertices = ReadVertices(batch);
    for (const SceneVertex& v : vertices) {
      ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
      ASSERT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y) && std::isfinite(v.normal.z));
    }
    // The piece's nodes and the next piece's first, where its swept rings lie.
    std::vector<const PathNode*> nodes;
    const PathNode* node = s.firstNode;
    for (int i = 0; node && i <= s.nodeCount; ++i, node = node->next) nodes.push_back(node);

    std::map<std::size_t, int> draws;
    for (const auto& g : batch.m_groups) {
      const auto* group = dynamic_cast<const CIndexedPrimitiveGroup*>(g.get());
      ASSERT_NE(group, nullptr);
      if (!supportIndices.empty() && group->m_start >= total - supportIndices.size()) {
        // A support column drawn from the support pattern.
        EXPECT_LE(group->m_start + 3 * group->m_primitiveCount, total);
        continue;
      }
      ASSERT_TRUE(sectionAt.count(group->m_start)) << "a draw starts at a section's pattern";
      EXPECT_TRUE(group->IsList());
      EXPECT_EQ(group->m_rebase, 1u);
      const std::size_t index = sectionAt[group->m_start];
      const CrossSection& section = ride.m_sections[index];
      EXPECT_EQ(group->m_primitiveCount, section.m_triangleCount);
      const std::uint32_t n = section.m_vertexCount;
      EXPECT_EQ(group->m_vertexCount, section.m_oneRing ? n : 2 * n);
      ASSERT_LE(group->m_minIndex + group->m_vertexCount, vertices.size()) << "the draw's vertices exist";
      for (std::uint32_t k = 0; k < 3 * group->m_primitiveCount; ++k)
        ASSERT_LT(expected[group->m_start + k], group->m_vertexCount);
      ++summary.draws[{p, index}];
      ++draws[index];
      const SceneVertex* ring = &vertices[group->m_minIndex];
      if (section.m_spacing == 0.0f) {
        // A band from one node's ring to the next node's.
        bool found = false;
        for (std::size_t j = 0; j + 1 < nodes.size() && !found; ++j) {
          bool match = true;
          for (std::uint32_t r = 0; r < 2 * n && match; ++r) {
            const PathNode& at = *nodes[j + r / n];
            const V3 want = Of(at.position) + Rotate(at.orientation, Of(section.m_ring[r % n].position));
            match = Len(Of(ring[r].position) - want) < 2e-3;
          }
          found = match;
        }
        EXPECT_TRUE(found) << "section " << index << " band at vertex " << group->m_minIndex
                           << " does not join two consecutive nodes of its piece";
      } else {
        // A spaced ring: the profile moved rigidly onto a point of the path, its z along the path.
        const Fit fit = FitFrame(section.m_ring.data(), ring, 0, Farthest(section.m_ring, 0, -1),
                                 Farthest(section.m_ring, 0, Farthest(section.m_ring, 0, -1)));
        for (std::uint32_t r = 0; r < n; ++r) {
          const V3 p0 = Of(section.m_ring[r].position);
          const V3 want = fit.origin + fit.axes[0] * p0.x + fit.axes[1] * p0.y + fit.axes[2] * p0.z;
          // Placed positions are floats a few thousand units from the origin.
          EXPECT_LT(Len(Of(ring[r].position) - want), 5e-3) << "section " << index << " vertex " << r;
        }
        EXPECT_LT(DistanceToPath(path, fit.origin), 0.05) << "section " << index;
        summary.spaced.push_back({p, index, fit.origin});
      }
    }
    // No holes: every swept section bands every node step of the piece, the step into the next
    // piece included (a waterfall carries no coloured track, the tunnel profile is never track).
    const bool waterfall = IsTelKind<CTelWaterFall>(s.tel);
    for (std::size_t i = 1; i < ride.m_sections.size(); ++i) {
      const CrossSection& section = ride.m_sections[i];
      if (section.m_spacing != 0.0f || section.m_material == 1002) continue;
      const bool coloured = section.m_material == 1000 || section.m_material == 1001;
      const int want = waterfall && coloured ? 0 : static_cast<int>(nodes.size()) - 1;
      EXPECT_EQ(draws[i], std::max(want, 0)) << "section " << i;
    }
  }
}

// The same when the caller needs nothing of what was placed.
inline void CheckMesh(const CRide& ride, const std::vector<std::uint16_t>& supportIndices) {
  MeshSummary summary;
  CheckMesh(ride, supportIndices, summary);
}

}  // namespace meshtest
