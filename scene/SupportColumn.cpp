#include "scene/SupportColumn.h"

#include <algorithm>

#include "park/MapElement.h"
#include "park/RideRecord.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/MatrixHelpers.h"
#include "render/PrimitiveGroup.h"
#include "track/TelClasses.h"
#include "track/TrackSegment.h"

namespace {

SceneVertex RingVertex(float x, float z, float nx, float nz) {
  SceneVertex v{};
  v.position = D3DXVECTOR3(x, 0.0f, z);
  v.normal = D3DXVECTOR3(nx, 0.0f, nz);
  return v;
}

SceneVertex ArmVertex(float x, float y, float z, const D3DXVECTOR3& normal) {
  SceneVertex v{};
  v.position = D3DXVECTOR3(x, y, z);
  v.normal = normal;
  return v;
}

// Bit 6 of a piece's flags: ridden upside down.
bool UpsideDown(const TrackSegment* segment) { return segment && (segment->flags & TS_INVERTED); }

}  // namespace

void CSupportColumn::StripsToList(int count, int length, const std::uint16_t* indices) {
  if (!indices || length < 3) return;
  for (int s = 0; s < count; ++s) {
    const std::uint16_t* strip = indices + static_cast<std::ptrdiff_t>(s) * length;
    for (int k = 0; k + 2 < length; ++k) {
      m_pattern.push_back(strip[k]);
      if (k % 2 == 0) {
        m_pattern.push_back(strip[k + 1]);
        m_pattern.push_back(strip[k + 2]);
      } else {
        m_pattern.push_back(strip[k + 2]);
        m_pattern.push_back(strip[k + 1]);
      }
    }
  }
}

void CSupportColumn::DrawColumn(CGeometryBatch* batch, float upper, float lower, float x, float z,
                                std::uint32_t start, std::uint32_t triangles, int material) {
  if (!batch) return;
  ++m_columnCount;
  const std::size_t n = m_ring.size();
  std::uint32_t first = 0;
  SceneVertex* out = batch->AllocVertices(2 * n, first);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = m_ring[i];
    out[i].position = D3DXVECTOR3(m_ring[i].position.x + x, upper, m_ring[i].position.z + z);
    out[n + i] = m_ring[i];
    out[n + i].position = D3DXVECTOR3(m_ring[i].position.x + x, lower, m_ring[i].position.z + z);
  }
  CIndexedPrimitiveGroup group;
  group.m_type = D3DPT_TRIANGLELIST;
  group.m_state = batch->m_environment ? batch->m_environment->CreateRenderState(material, 0) : nullptr;
  group.m_primitiveCount = triangles;
  group.m_start = start;
  group.m_vertexCount = static_cast<std::uint32_t>(2 * n);
  group.m_minIndex = first;
  group.m_rebase = 1;
  batch->CloseGroup(group, nullptr);
}

int CSupportColumn::SupportMaterial(const TrackSegment* segment) const {
  const CRideRecord* record = m_ride ? m_ride->SupportRecord() : nullptr;
  if (!record) return -1;  // no colours to take: the environment's default state
  const int scheme = segment && segment->element ? segment->element->GetColourScheme() : 0;
  return static_cast<int>(record->GetTrackColourSupports(scheme)) + record->GetColourBase();
}

void CSupportColumn::AddColumn(CGeometryBatch* batch, float x, float z, float bottomY, float topY,
                               int material) {
  DrawColumn(batch, topY, bottomY, x, z, 0, static_cast<std::uint32_t>(m_pattern.size() / 3), material);
}

void CSupportColumn::AddTrackColumn(CGeometryBatch* batch, std::uint32_t baseIndex, float x, float z,
                                    float groundY, float trackY, TrackSegment* segment,
                                    std::uint32_t primitiveCount) {
  if (UpsideDown(segment)) return;
  const std::uint32_t triangles =
      primitiveCount ? primitiveCount : static_cast<std::uint32_t>(m_pattern.size() / 3);
  DrawColumn(batch, trackY, groundY, x, z, baseIndex, triangles, SupportMaterial(segment));
}

CSquareTubeColumn::CSquareTubeColumn(float h) {
  constexpr float d = 0.7071068f;
  m_ring = {RingVertex(-h, -h, -d, -d), RingVertex(-h, h, -d, d), RingVertex(h, h, d, d),
            RingVertex(h, -h, d, -d)};
  static constexpr std::uint16_t kPattern[24] = {1, 0, 5, 5, 0, 4, 2, 1, 6, 6, 1, 5,
                                                 3, 2, 7, 7, 2, 6, 0, 3, 4, 4, 3, 7};
  m_pattern.insert(m_pattern.end(), std::begin(kPattern), std::end(kPattern));
}

CBoxColumn::CBoxColumn(float h) {
  m_ring = {RingVertex(-h, h, -1, 0),  RingVertex(-h, -h, -1, 0), RingVertex(-h, -h, 0, -1),
            RingVertex(h, -h, 0, -1),  RingVertex(h, -h, 1, 0),   RingVertex(h, h, 1, 0),
            RingVertex(h, h, 0, 1),    RingVertex(-h, h, 0, 1)};
  static constexpr std::uint16_t kPattern[24] = {0, 1, 8,  1, 9,  8,  2, 3, 10, 3, 11, 10,
                                                 4, 5, 12, 5, 13, 12, 6, 7, 14, 7, 15, 14};
  m_pattern.insert(m_pattern.end(), std::begin(kPattern), std::end(kPattern));
}

CArmColumn::CArmColumn(float t, float c) : m_armClearance(c), m_armHalfThickness(t) {
  const D3DXVECTOR3 up(0, 1, 0), down(0, -1, 0), nearZ(0, 0, -1), farZ(0, 0, 1), inner(-1, 0, 0),
      outer(1, 0, 0);
  m_armVertices = {
      ArmVertex(0, t, -t, up),     ArmVertex(0, t, t, up),      ArmVertex(8, t, -t, up),     ArmVertex(8, t, t, up),
      ArmVertex(8, -t, -t, down),  ArmVertex(8, -t, t, down),   ArmVertex(0, -t, -t, down),  ArmVertex(0, -t, t, down),
      ArmVertex(0, -t, -t, nearZ), ArmVertex(0, t, -t, nearZ),  ArmVertex(8, -t, -t, nearZ), ArmVertex(8, t, -t, nearZ),
      ArmVertex(8, -t, t, farZ),   ArmVertex(8, t, t, farZ),    ArmVertex(0, -t, t, farZ),   ArmVertex(0, t, t, farZ),
      ArmVertex(0, -t, t, inner),  ArmVertex(0, t, t, inner),   ArmVertex(0, -t, -t, inner), ArmVertex(0, t, -t, inner),
      ArmVertex(8, -t, -t, outer), ArmVertex(8, t, -t, outer),  ArmVertex(8, -t, t, outer),  ArmVertex(8, t, t, outer),
  };
  std::uint16_t strips[24];
  for (std::uint16_t i = 0; i < 24; ++i) strips[i] = i;
  StripsToList(6, 4, strips);
}

void CArmColumn::AddTrackColumn(CGeometryBatch* batch, std::uint32_t baseIndex, float x, float z,
                                float groundY, float trackY, TrackSegment* segment,
                                std::uint32_t /*primitiveCount*/) {
  if (!batch || (segment && IsTelKind<CTelStation>(segment->tel))) return;
  const D3DXMATRIX* M = DirectionMatrix(segment ? segment->GetDirection() : 1);
  const D3DXVECTOR3 side(7.0f, 0.0f, 0.0f);
  D3DXVECTOR3 off;
  D3DXVec3TransformCoord(&off, &side, M);
  // The box column beside the track, up to the arm's underside: the box part of the pattern.
  CSupportColumn::AddTrackColumn(batch, baseIndex, x + off.x, z + off.z, groundY,
                                 trackY + m_armClearance, segment, 8);
  if (UpsideDown(segment)) return;

  std::uint32_t first = 0;
  SceneVertex* out = batch->AllocVertices(m_armVertices.size(), first);
  for (std::size_t i = 0; i < m_armVertices.size(); ++i) {
    const SceneVertex& source = m_armVertices[i];
    D3DXVec3TransformCoord(&out[i].position, &source.position, M);
    D3DXVec3TransformCoord(&out[i].normal, &source.normal, M);
    out[i].position.x += x;
    out[i].position.z += z;
    out[i].position.y += m_armClearance + m_armHalfThickness + trackY;
    out[i].u = source.u;
    out[i].v = source.v;
  }
  CIndexedPrimitiveGroup group;
  group.m_type = D3DPT_TRIANGLELIST;
  group.m_state = batch->m_environment ? batch->m_environment->CreateRenderState(SupportMaterial(segment), 0)
                                       : nullptr;
  group.m_primitiveCount = 12;
  group.m_start = baseIndex + 24;
  group.m_vertexCount = static_cast<std::uint32_t>(m_armVertices.size());
  group.m_minIndex = first;
  group.m_rebase = 1;
  batch->CloseGroup(group, nullptr);
}

CInvertedSupportColumn::CInvertedSupportColumn(float a, float t, float c)
    : CSupportColumn(), CBoxColumn(a), CArmColumn(t, c) {}
