// The track mesh of a ride: its cross sections placed along the main path, piece by piece, each
// piece one geometry batch drawn from the ride's one shared index buffer.

#include "rides/TrackMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/MatrixHelpers.h"
#include "render/PrimitiveGroup.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "scene/Support.h"
#include "track/Tel.h"
#include "track/TelClasses.h"

void TransformVerticesWithOffset(int count, SceneVertex* out, const SceneVertex* in,
                                 const D3DXMATRIX* matrix, const D3DXVECTOR3* offset) {
  for (int i = 0; i < count; ++i) {
    const SceneVertex source = in[i];
    D3DXVec3TransformCoord(&out[i].position, &source.position, matrix);
    out[i].position += *offset;
    D3DXVec3TransformNormal(&out[i].normal, &source.normal, matrix);
    out[i].u = source.u;
    out[i].v = source.v;
  }
}

namespace {

// Where one ring is placed: the path's rotation there and its point.
struct Frame {
  D3DXMATRIX rotation;
  D3DXVECTOR3 position;
};

Frame MakeFrame(const D3DXQUATERNION& orientation, const D3DXVECTOR3& position) {
  Frame frame;
  D3DXMatrixRotationQuaternion(&frame.rotation, &orientation);
  frame.position = position;
  return frame;
}

// The material index of a section's code on a piece: the ride's track colours of the piece's
// colour scheme, or the code itself.
int SectionMaterial(const CrossSection& section, const TrackSegment& segment,
                    const CRideRecord* record) {
  if (section.m_material != kTrackColourMain && section.m_material != kTrackColourAdditional)
    return static_cast<int>(section.m_material);
  if (!record) return -1;  // no colours to take: the environment gives its default state
  const int scheme = segment.element ? segment.element->GetColourScheme() : 0;
  const unsigned colour = section.m_material == kTrackColourMain
                              ? record->GetTrackColourMain(scheme)
                              : record->GetTrackColourAdditional(scheme);
  return static_cast<int>(colour) + record->GetColourBase();
}

// Places rings of `section` at frames [0, count) into `batch`: a one-ring section at every frame
// but the last, a joining section as count - 1 bands between consecutive rings (the last ring
// only gives the last band its far end).
void PlaceRings(CGeometryBatch& batch, CIndexedPrimitiveGroup& group, const CrossSection& section,
                CRenderState* state, const Frame* frames, std::size_t count) {
  if (section.m_ring.empty() || section.m_triangleCount == 0) return;
  const std::size_t rings = section.m_oneRing ? (count > 0 ? count - 1 : 0) : count;
  // A joining section with a single ring would draw a band into vertices that do not exist.
  if (!section.m_oneRing && rings < 2) return;
  const auto n = section.m_vertexCount;
  for (std::size_t j = 0; j < rings; ++j) {
    std::uint32_t first = 0;
    SceneVertex* v = batch.AllocVertices(n, first);
    TransformVerticesWithOffset(static_cast<int>(n), v, section.m_ring.data(), &frames[j].rotation,
                                &frames[j].position);
    if (!section.m_oneRing && j + 1 == rings) break;  // the far ring of the last band
    group.m_type = D3DPT_TRIANGLELIST;
    group.m_primitiveCount = section.m_triangleCount;
    group.m_start = section.m_firstIndex;
    group.m_vertexCount = section.m_vertexSpan;
    group.m_minIndex = first;
    group.m_rebase = 1;
    group.m_state = state;
    batch.CloseGroup(group, nullptr);
  }
}

// The ground height under world point (x, z) and whether a column may stand there for `segment`:
// false when the point lies off the map or over a tile without a surface, or when the tile's
// first track element of a selected ride is of another type or at another height than the piece.
bool ColumnGround(const TrackMeshScene& scene, const TrackSegment& segment, float x, float z,
                  float& ground) {
  const CMovakDoc* doc = scene.document;
  if (!doc || !segment.tel || x < 0.0f || z < 0.0f) return false;
  const int column = static_cast<int>(x) / 16;
  const int row = static_cast<int>(z) / 16;
  if (row > doc->m_maxY || column > doc->m_maxX ||
      static_cast<std::size_t>(row) >= doc->m_surfaceRows.size() ||
      static_cast<std::size_t>(column) >= doc->m_surfaceRows[row].size())
    return false;
  const MapElement* e = doc->m_surfaceRows[row][column];
  if (!e) return false;
  const int k = doc->m_parkFormat == 3 ? 2 : 1;
  ground = static_cast<float>(2 * k * e->b[2]);
  const int rise = std::abs(static_cast<int>(segment.tel->m_heightChange));
  // The tile grids were built only when every tile ends with its last element.
  for (;; ++e) {
    if (e->GetType() == MapElement::TYPE_TRACK && scene.selectedRides.test(e->GetRideIndex())) {
      const int base = k * e->b[2];
      if (e->GetTrackType() != segment.tel->m_type || segment.height < base ||
          segment.height > base + rise)
        return false;
      return true;
    }
    if (e->IsLast()) return true;
  }
}

}  // namespace

void CRide::BuildTrackMesh(const TrackMeshScene& scene) {
  m_pieceBatches.clear();
  CD3DEnvironment* env = scene.environment;
  const int pieces = m_pCircuit ? m_pCircuit->m_count : 0;
  if (!env || !env->m_device || pieces <= 0 || m_sections.size() < 2) {
    BuildTunnels();
    return;
  }

  // The patterns of the track sections, then the support structure's, in one index buffer.
  std::uint32_t total = 0;
  float spacing = 0.0f;
  for (std::size_t i = 1; i < m_sections.size(); ++i) {
    total += m_sections[i].m_triangleCount * 3;
    if (spacing == 0.0f && m_sections[i].m_spacing != 0.0f) spacing = m_sections[i].m_spacing;
  }
  std::uint32_t supportCount = 0;
  const std::uint16_t* supportIndices = nullptr;
  if (m_pSupports) {
    supportIndices = m_pSupports->GetIndices();
    supportCount = supportIndices ? m_pSupports->GetIndexCount() : 0;
  }
  const std::uint32_t supportBase = total;
  total += supportCount;

  for (int p = 0; p < pieces; ++p) m_pieceBatches.push_back(env->NewSceneBatch());

  // A buffer that cannot be made or filled leaves the pieces without track.
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  BYTE* locked = nullptr;
  if (total == 0 ||
      FAILED(env->m_device->CreateIndexBuffer(total * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                              D3DPOOL_DEFAULT, &indexBuffer)) ||
      !indexBuffer) {
    indexBuffer = nullptr;
  } else if (FAILED(indexBuffer->Lock(0, 0, &locked, 0)) || !locked) {
    indexBuffer->Release();
    indexBuffer = nullptr;
  }
  if (!indexBuffer) {
    for (CGeometryBatch* batch : m_pieceBatches) batch->Commit(nullptr, false);
    BuildTunnels();
    return;
  }
  auto* out = reinterpret_cast<std::uint16_t*>(locked);
  std::uint32_t written = 0;
  for (std::size_t i = 1; i < m_sections.size(); ++i) {
    CrossSection& section = m_sections[i];
    section.m_firstIndex = written;
    section.m_vertexSpan = section.m_oneRing ? section.m_vertexCount : 2 * section.m_vertexCount;
    const std::size_t count = static_cast<std::size_t>(section.m_triangleCount) * 3;
    std::memcpy(out + written, section.m_indices.data(), count * sizeof(std::uint16_t));
    written += static_cast<std::uint32_t>(count);
  }
  if (supportCount) std::memcpy(out + supportBase, supportIndices, supportCount * sizeof(std::uint16_t));
  indexBuffer->Unlock();

  // Frames for the longest piece, counted in path segments or in spaced samples.
  std::size_t longest = 0;
  for (int p = 0; p < pieces; ++p) {
    const TrackSegment& s = *m_pCircuit->Segment(p);
    std::size_t frames = s.tel ? static_cast<std::size_t>(std::max(0, s.tel->SegmentCount())) : 0;
    if (spacing > 0.0f && s.length > 0.0f)
      frames = std::max(frames, static_cast<std::size_t>(std::ceil(s.length / (spacing * 0.625f))));
    longest = std::max(longest, frames);
  }
  std::vector<Frame> frames;
  frames.reserve(longest + 2);

  const bool columns = m_pSupports && !m_pSupports->BuildsOwnSupports();
  PathNode* sampleNode = m_pPath;
  float sampleDistance = 0.0f;
  CIndexedPrimitiveGroup group;
  for (int p = 0; p < pieces; ++p) {
    TrackSegment& s = *m_pCircuit->Segment(p);
    CGeometryBatch& batch = *m_pieceBatches[static_cast<std::size_t>(p)];
    indexBuffer->AddRef();
    batch.m_indexBuffer = indexBuffer;
    batch.m_indexCount = total;
    if (s.tel) s.tel->AddSegmentExtras(m_pView, &batch, &s, this);

    // Support columns under the piece's support points.
    // (A piece whose support points were never measured on its path has none to offer.)
    if (s.tel && !s.IsUnderground() && !s.tel->PlaceOwnSupports(m_pView, &batch, &s, this) &&
        columns && !s.tel->m_fractionsPending) {
      const D3DXVECTOR3 offset(s.x, 2.0f * s.height + m_heightOffset, s.y);
      const std::size_t count = std::min<std::size_t>(s.tel->m_fractionCount, s.tel->m_fractions.size());
      for (std::size_t q = 0; q < count; ++q) {
        const TelFraction& f = s.tel->m_fractions[q];
        const D3DXVECTOR3 local(f.x, f.y, f.z);
        D3DXVECTOR3 point;
        TransformCoord(&point, &local, DirectionMatrix(s.GetDirection()));
        point += offset;
        float ground = 0.0f;
        if (ColumnGround(scene, s, point.x, point.z, ground) && point.y - ground > 0.0f)
          m_pSupports->AddTrackColumn(&batch, supportBase, point.x, point.z, ground, point.y, &s, 0);
      }
    }

    // Spaced sections, sampled at one spacing that carries over from piece to piece.
    if (spacing > 0.0f && sampleNode) {
      frames.clear();
      // A chain that never leaves the piece (a closed circuit of one piece) ends its sampling
      // after the piece's own length.
      float pieceLength = 0.0f;
      PathNode* walk = s.firstNode;
      for (int i = 0; walk && i < s.nodeCount; ++i, walk = walk->next) pieceLength += walk->length;
      const std::size_t limit = static_cast<std::size_t>(pieceLength / spacing) + 2;
      for (;;) {
        D3DXQUATERNION orientation;
        D3DXVECTOR3 position;
        float slope = 0.0f;
        sampleNode->Evaluate(sampleDistance, &orientation, &position, &slope);
        frames.push_back(MakeFrame(orientation, position));
        sampleDistance += spacing;
        PathNode* next = sampleNode->Advance(sampleDistance);
        if (!next) {
          sampleNode = nullptr;
          break;
        }
        sampleNode = next;
        if (sampleNode->segment != &s || frames.size() > limit) {
          // The first sample of the next piece closes this piece's last gap.
          sampleNode->Evaluate(sampleDistance, &orientation, &position, &slope);
          frames.push_back(MakeFrame(orientation, position));
          break;
        }
      }
      for (std::size_t i = 1; i < m_sections.size(); ++i) {
        const CrossSection& section = m_sections[i];
        if (section.m_spacing == 0.0f) continue;
        CRenderState* state = env->CreateRenderState(SectionMaterial(section, s, m_pRecord), 0);
        PlaceRings(batch, group, section, state, frames.data(), frames.size());
      }
    }

    // Swept sections: a ring at every node of the piece and at the next piece's first node.
    frames.clear();
    PathNode* node = s.firstNode;
    for (int i = 0; node && i <= s.nodeCount; ++i, node = node->next)
      frames.push_back(MakeFrame(node->orientation, node->position));
    const bool waterfall = IsTelKind<CTelWaterFall>(s.tel);
    for (std::size_t i = 1; i < m_sections.size(); ++i) {
      const CrossSection& section = m_sections[i];
      // The tunnel profile is never track, and a waterfall carries no coloured track.
      if (section.m_spacing != 0.0f || section.m_material == kTunnelProfile) continue;
      if (waterfall && (section.m_material == kTrackColourMain ||
                        section.m_material == kTrackColourAdditional))
        continue;
      CRenderState* state = env->CreateRenderState(SectionMaterial(section, s, m_pRecord), 0);
      PlaceRings(batch, group, section, state, frames.data(), frames.size());
    }

    batch.Commit(nullptr, true);
  }

  indexBuffer->Release();
  BuildTunnels();
}
