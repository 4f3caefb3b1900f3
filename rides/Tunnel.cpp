// The tunnels of a ride: each underground run of its track enclosed in the ride's tunnel profile
// (a square tube, four sides), swept along the unbanked path and walled with the cliff material
// of the ground above, with a portal square where the run meets the open air.

#include <cmath>
#include <cstring>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/MatrixHelpers.h"
#include "render/PrimitiveGroup.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "track/PathNode.h"
#include "track/Tel.h"

namespace {

constexpr int kSides = 4;
constexpr int kFirstCliffMaterial = 48;

// One underground run: pieces first..last in circuit order (last may be below first when the
// run wraps over the end of a closed circuit; it never does here, see BuildTunnels).
struct Run {
  int first = 0;
  int last = 0;
  int material = kFirstCliffMaterial;
  const MapElement* entrySurface = nullptr;  // set: a portal at the run's start
  const MapElement* exitSurface = nullptr;   // set: a portal at the run's end
};

// The surface element of the tile that holds `element`: the tile is found near the piece's entry
// point and searched within its own elements only.
const MapElement* SurfaceOf(const CMovakDoc& doc, const TrackSegment& s) {
  if (!s.element) return nullptr;
  const int column = s.x >> 4, row = s.y >> 4;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const int r = row + dr, c = column + dc;
      if (r < 0 || c < 0 || r >= static_cast<int>(doc.m_tileRows.size()) ||
          c >= static_cast<int>(doc.m_tileRows[static_cast<std::size_t>(r)].size()))
        continue;
      const MapElement* tile = doc.m_tileRows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (!tile) continue;
      const MapElement* surface = nullptr;
      bool holds = false;
      // A tile holds at most a few hundred elements; the bound keeps a damaged one finite.
      for (int i = 0; i < 4096; ++i) {
        const MapElement* e = tile + i;
        if (!surface && e->GetType() == MapElement::TYPE_SURFACE) surface = e;
        if (e == s.element) holds = true;
        if (e->IsLast()) break;
      }
      if (holds) return surface;
    }
  return nullptr;
}

bool IsVertical(const TrackSegment& s, std::uint32_t verticalFlags) {
  return s.tel && (s.tel->m_flags & verticalFlags) != 0;
}

// The portal's four corners in the world for a piece frame at (x, z) facing `direction`.
void PortalCorners(D3DXVECTOR3 out[4], float x, float z, int direction, bool vertical,
                   float groundY, int height) {
  D3DXVECTOR3 c[4];
  if (vertical) {
    c[0] = D3DXVECTOR3(-8.0f, groundY, -8.0f);
    c[1] = D3DXVECTOR3(-8.0f, groundY, 8.0f);
    c[2] = D3DXVECTOR3(8.0f, groundY, 8.0f);
    c[3] = D3DXVECTOR3(8.0f, groundY, -8.0f);
  } else {
    const float y = 2.0f * static_cast<float>(height & ~3);
    c[0] = D3DXVECTOR3(-8.0f, y, 0.0f);
    c[1] = D3DXVECTOR3(-8.0f, y + 16.0f, 0.0f);
    c[2] = D3DXVECTOR3(8.0f, y + 16.0f, 0.0f);
    c[3] = D3DXVECTOR3(8.0f, y, 0.0f);
  }
  // Turned by the piece's direction, then moved to its point.
  D3DXMATRIX translation, frame;
  const D3DXVECTOR3 at(x, 0.0f, z);
  MatrixTranslationVector(&translation, &at);
  MatrixMultiply(&frame, &translation, DirectionMatrix(direction));
  for (int i = 0; i < 4; ++i) TransformCoord(&out[i], &c[i], &frame);
}

const D3DXVECTOR3 kPortalNormals[kSides] = {
    D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, -1.0f, 0.0f),
    D3DXVECTOR3(-1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)};

// Writes one run: four strips of perSide vertex slots each from `out` (vertex index `start`).
class RunWriter {
 public:
  RunWriter(CrossSection& profile, SceneVertex* out, std::uint32_t perSide)
      : m_profile(profile), m_out(out), m_perSide(perSide) {
    for (float& a : m_accumulator) a = 0.0f;
    m_profile.m_previous.assign(24, 0.0f);
  }
  void Portal(const D3DXVECTOR3 corners[4], bool entry) {
    for (int k = 0; k < kSides; ++k)
      for (int j = 0; j < 2; ++j) {
        const int r = 2 * k + j;
        const D3DXVECTOR3& p = corners[(k + j) % 4];
        SceneVertex v;
        v.position = p;
        v.normal = kPortalNormals[k];
        v.u = m_profile.m_ring[static_cast<std::size_t>(r)].u;
        if (entry) {
          v.v = 0.0f;
        } else {
          const D3DXVECTOR3 d = p - Previous(r);
          v.v = m_accumulator[r] + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.0625f;
        }
        SetPrevious(r, p);
        m_hasPrevious = true;
        Append(k, v);
      }
  }
  void Ring(const PathNode& node) {
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &node.orientation);
    for (int k = 0; k < kSides; ++k) {
      SceneVertex pair[2];
      TransformVerticesWithOffset(2, pair, &m_profile.m_ring[static_cast<std::size_t>(2 * k)],
                                  &rotation, &node.position);
      for (int j = 0; j < 2; ++j) {
        const int r = 2 * k + j;
        if (!m_hasPrevious) SetPrevious(r, pair[j].position);
        const D3DXVECTOR3 d = pair[j].position - Previous(r);
        m_accumulator[r] += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.0625f;
        SetPrevious(r, pair[j].position);
        pair[j].v = m_accumulator[r];
        Append(k, pair[j]);
      }
    }
    m_hasPrevious = true;
  }
  std::uint32_t Count(int side) const { return m_count[side]; }

 private:
  D3DXVECTOR3 Previous(int r) const {
    const float* p = &m_profile.m_previous[static_cast<std::size_t>(3 * r)];
    return D3DXVECTOR3(p[0], p[1], p[2]);
  }
  void SetPrevious(int r, const D3DXVECTOR3& p) {
    float* q = &m_profile.m_previous[static_cast<std::size_t>(3 * r)];
    q[0] = p.x;
    q[1] = p.y;
    q[2] = p.z;
  }
  void Append(int side, const SceneVertex& v) {
    // The count pass sized each side; a path longer than counted is cut, never overrun.
    if (m_count[side] >= m_perSide) return;
    m_out[static_cast<std::size_t>(side) * m_perSide + m_count[side]++] = v;
  }

  CrossSection& m_profile;
  SceneVertex* m_out;
  std::uint32_t m_perSide;
  float m_accumulator[8];
  bool m_hasPrevious = false;
  std::uint32_t m_count[kSides] = {};
};

}  // namespace

void CRide::BuildTunnels() {
  if (!m_pTunnelBatch) return;
  m_pTunnelBatch->m_depthBias = 0;
  const TrackMeshScene* scene = m_pGeometryScene;
  CrossSection* profile = nullptr;
  for (CrossSection& section : m_sections)
    if (section.m_material == kTunnelProfile && section.m_ring.size() >= 8) {
      profile = &section;
      break;
    }
  const int n = m_pCircuit ? m_pCircuit->m_count : 0;
  if (!scene || !scene->document || !scene->environment || !profile || n <= 0) {
    m_pTunnelBatch->Commit("Tunnels", false);
    return;
  }
  const CMovakDoc& doc = *scene->document;
  const bool closed = m_pCircuit->m_open == 0;

  std::vector<const MapElement*> surface(static_cast<std::size_t>(n));
  std::vector<int> material(static_cast<std::size_t>(n));
  std::vector<bool> under(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const TrackSegment& s = *m_pCircuit->Segment(i);
    surface[static_cast<std::size_t>(i)] = SurfaceOf(doc, s);
    const MapElement* top = surface[static_cast<std::size_t>(i)];
    material[static_cast<std::size_t>(i)] = kFirstCliffMaterial + (top ? top->GetEdgeStyle() : 0);
    under[static_cast<std::size_t>(i)] = s.IsUnderground();
  }
  auto sameRun = [&](int a, int b) {
    return under[static_cast<std::size_t>(a)] && under[static_cast<std::size_t>(b)] &&
           material[static_cast<std::size_t>(a)] == material[static_cast<std::size_t>(b)];
  };

  // The runs, in circuit order. A portal opens where the neighbouring piece is above ground;
  // between two materials the tube goes on without one, and at the ends of an open circuit the
  // track ends in the ground. On a closed circuit a run at piece 0 continues the run at its end
  // (neither has a portal there; the end run closes on piece 0's first node); a whole-circuit
  // tunnel of one material is one closed tube.
  std::vector<Run> runs;
  for (int i = 0; i < n;) {
    if (!under[static_cast<std::size_t>(i)]) {
      ++i;
      continue;
    }
    Run run;
    run.first = i;
    run.material = material[static_cast<std::size_t>(i)];
    while (i + 1 < n && sameRun(i, i + 1)) ++i;
    run.last = i;
    ++i;
    const bool hasBefore = closed || run.first > 0;
    const bool hasAfter = closed || run.last < n - 1;
    const int before = (run.first + n - 1) % n, after = (run.last + 1) % n;
    if (hasBefore && !under[static_cast<std::size_t>(before)])
      run.entrySurface = surface[static_cast<std::size_t>(run.first)];
    if (hasAfter && !under[static_cast<std::size_t>(after)])
      run.exitSurface = surface[static_cast<std::size_t>(run.last)];
    runs.push_back(run);
  }
  if (runs.empty()) {
    m_pTunnelBatch->Commit("Tunnels", false);
    return;
  }

  auto perSide = [&](const Run& run) {
    std::uint32_t nodes = 0;
    for (int p = run.first; p <= run.last; ++p)
      nodes += static_cast<std::uint32_t>(std::max(0, m_pCircuit->Segment(p)->nodeCount));
    return 2 * nodes + 4;
  };
  std::uint32_t total = 0;
  for (const Run& run : runs) total += kSides * perSide(run);

  // A buffer the device refuses leaves the ride without tunnels.
  auto* base = static_cast<SceneVertex*>(m_pTunnelBatch->CreateVertexBuffer(total, sizeof(SceneVertex)));
  if (!base) {
    m_pTunnelBatch->Commit("Tunnels", false);
    return;
  }
  std::memset(static_cast<void*>(base), 0, static_cast<std::size_t>(total) * sizeof(SceneVertex));
  const float heightScale = doc.IsSecondGame() ? 2.0f : 1.0f;

  std::uint32_t at = 0;
  for (const Run& run : runs) {
    const std::uint32_t side = perSide(run);
    RunWriter writer(*profile, base + at, side);
    const TrackSegment& first = *m_pCircuit->Segment(run.first);
    const TrackSegment& last = *m_pCircuit->Segment(run.last);
    D3DXVECTOR3 corners[4];
    if (run.entrySurface) {
      const float groundY = 2.0f * heightScale * static_cast<float>(run.entrySurface->GetBaseHeight());
      PortalCorners(corners, first.x, first.y, first.GetDirection(), IsVertical(first, m_rules.verticalPieceFlags), groundY,
                    first.height);
      writer.Portal(corners, true);
    }
    for (int p = run.first; p <= run.last; ++p) {
      const TrackSegment& s = *m_pCircuit->Segment(p);
      int count = s.nodeCount;
      if (p == run.last && !run.exitSurface) ++count;  // close on the next piece's first node
      const PathNode* node = s.firstAltNode;
      if (p == run.first && run.entrySurface && node) {
        node = node->next;  // the portal takes the place of the first ring
        --count;
      }
      for (int k = 0; k < count && node; ++k, node = node->next) writer.Ring(*node);
    }
    if (run.exitSurface) {
      const float groundY = 2.0f * heightScale * static_cast<float>(run.exitSurface->GetBaseHeight());
      if (IsVertical(last, m_rules.verticalPieceFlags)) {
        PortalCorners(corners, last.x, last.y, last.GetDirection(), true, groundY, last.height);
      } else {
        // The frame of the piece that follows (the sentinel past the last piece is piece 0).
        const TrackSegment& next = *m_pCircuit->Segment(run.last + 1);
        const int height = last.height + (last.tel ? last.tel->m_heightChange : 0);
        PortalCorners(corners, next.x, next.y, next.GetDirection(), false, groundY, height);
      }
      writer.Portal(corners, false);
    }
    CRenderState* state = scene->environment->CreateRenderState(run.material, 0);
    for (int k = 0; k < kSides; ++k) {
      if (writer.Count(k) < 3) continue;
      CPrimitiveGroup group;
      group.m_state = state;
      group.m_type = D3DPT_TRIANGLESTRIP;
      group.m_start = at + static_cast<std::uint32_t>(k) * side;
      group.m_primitiveCount = writer.Count(k) - 2;
      m_pTunnelBatch->CloseGroup(group, nullptr);
    }
    at += kSides * side;
  }
  m_pTunnelBatch->Commit("Tunnels", false);
}
