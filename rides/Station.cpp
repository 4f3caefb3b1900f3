// The station platforms of a ride: deck, walkways and fences, the signal lamps at the exit end and,
// for track that runs high above its stored height, a gantry over every station tile. All of it
// goes into the ride's station batch.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/MeshObject.h"
#include "render/MatrixHelpers.h"
#include "render/PointList.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderTables.h"
#include "rides/InvertedRide.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/StationTables.h"
#include "rides/TrackMesh.h"
#include "rides/TrainHost.h"
#include "scene/StationSupports.h"

namespace {

using namespace StationTables;

// The gantry: six rings of four vertices, and the pattern that joins each ring to the next.
constexpr int kGantryRings = 6;
constexpr int kGantryVertices = kGantryRings * 4;
constexpr int kGantryIndices = (kGantryRings - 1) * 24;
constexpr std::uint16_t kRingJoin[24] = {0, 1, 4, 1, 5, 4, 1, 2, 5, 2, 6, 5,
                                         2, 3, 6, 3, 7, 6, 3, 0, 7, 0, 4, 7};
// The map element type of ride entrances and exits (and the park's entrance).
constexpr int kEntranceElementType = 4;
// Track higher above the stored height than this gets gantries.
constexpr float kGantryHeightOffset = 8.0f;

float Eval(const Term& t, float width, float length16) { return t.a + t.w * width + t.l * length16; }

D3DXVECTOR3 Eval(const Vec& v, float width, float length16) {
  return {Eval(v.x, width, length16), Eval(v.y, width, length16), Eval(v.z, width, length16)};
}

// What one station's platform needs: the frame and the looks of its groups.
struct StationFrame {
  const D3DXMATRIX* matrix;
  D3DXVECTOR3 offset;
  int length;  // tiles
  int scheme;
};

// The frame of a station whose start tile is (sx, sy), `length` tiles long at world height y,
// facing map direction d: the origin lies on the entry edge of the platform's far tile, so that
// z = 16 L is the outer edge of the start tile.
D3DXVECTOR3 FrameOffset(int d, int sx, int sy, int length, float y) {
  switch (d & 3) {
    case 0:
      return {16.0f * static_cast<float>(sx + length), y, 16.0f * static_cast<float>(sy) + 8.0f};
    case 1:
      return {16.0f * static_cast<float>(sx) + 8.0f, y, 16.0f * static_cast<float>(sy + 1 - length)};
    case 2:
      return {16.0f * static_cast<float>(sx + 1 - length), y, 16.0f * static_cast<float>(sy) + 8.0f};
    default:
      return {16.0f * static_cast<float>(sx) + 8.0f, y, 16.0f * static_cast<float>(sy + length)};
  }
}

}  // namespace

void CRide::AddStationQuad(const D3DXMATRIX& matrix, const D3DXVECTOR3& offset, SceneVertex*& write,
                           const D3DXVECTOR3& normal, const D3DXVECTOR3& origin,
                           const D3DXVECTOR3& edgeA, const D3DXVECTOR3& edgeB, CPointList& points) {
  const float a = D3DXVec3Length(&edgeA) / 16.0f;
  const float b = D3DXVec3Length(&edgeB) / 16.0f;
  const D3DXVECTOR3 corners[6] = {origin,         origin + edgeA, origin + edgeB,
                                  origin + edgeB, origin + edgeA, origin + edgeA + edgeB};
  const float uv[6][2] = {{0, 0}, {0, a}, {b, 0}, {b, 0}, {0, a}, {b, a}};
  D3DXVECTOR3 n;
  D3DXVec3TransformNormal(&n, &normal, &matrix);
  for (int k = 0; k < 6; ++k) {
    SceneVertex& v = write[k];
    D3DXVec3TransformCoord(&v.position, &corners[k], &matrix);
    v.position += offset;
    v.normal = n;
    v.u = uv[k][0];
    v.v = uv[k][1];
  }
  points.AddVertexPositions(write, 6);
  write += 6;
}

void CRide::AddStationStrip(SceneVertex*& write, const D3DXMATRIX& matrix, const D3DXVECTOR3& axis,
                            const D3DXVECTOR3& point, const D3DXVECTOR3& offset, CPointList& points) {
  static constexpr float kCorners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
  const D3DXVECTOR3 along(0.0f, 0.0f, 1.0f);
  for (int k = 0; k < 4; ++k) {
    const D3DXVECTOR3 out = axis * kCorners[k][0] + along * kCorners[k][1];
    const D3DXVECTOR3 local = point + out;
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &out);
    SceneVertex& v = write[k];
    D3DXVec3TransformCoord(&v.position, &local, &matrix);
    v.position += offset;
    D3DXVec3TransformNormal(&v.normal, &unit, &matrix);
    v.u = 0.0f;
    v.v = 0.0f;
  }
  points.AddVertexPositions(write, 4);
  write += 4;
}

MeshPlacement::MeshPlacement() { D3DXMatrixIdentity(&world); }
MeshPlacement::MeshPlacement(MeshPlacement&&) noexcept = default;
MeshPlacement& MeshPlacement::operator=(MeshPlacement&&) noexcept = default;
MeshPlacement::~MeshPlacement() {
  // A model drawn with the view's colours holds table textures it does not own.
  if (mesh) mesh->DestroyWithRoles();
}

void CRide::PlaceStationBuildings(std::vector<MeshPlacement>& buildings, int x, int y) {
  const CMovakDoc* document = m_pGeometryScene ? m_pGeometryScene->document : nullptr;
  CD3DEnvironment* environment = Host().Environment();
  if (!document || !environment) return;
  // An absent entrance or exit is stored as 255.
  if (x < 0 || y < 0 || x > document->m_maxX || y > document->m_maxY) return;
  const MapElement* e = document->FindElement(TilePos{x, y}, kEntranceElementType);
  if (!e) return;
  const char* model = nullptr;
  switch (e->b[4]) {
    case 0: model = "stationentry.x"; break;
    case 1: model = "stationexit.x"; break;
    default: return;  // the park's own entrance
  }

  // The blocks under the buildings: one structure for all of the ride's entrances and exits, so
  // that a face both would emit at one place is drawn once.
  if (!m_pStationSupports && m_pGeometryScene) {
    m_pStationSupports = std::make_unique<CStationSupports>();
    m_pStationSupports->Build(SupportContextOf(*m_pGeometryScene), nullptr);
  }

  auto mesh = std::make_unique<CSceneryMesh>();
  if (FAILED(mesh->Create(environment, model))) return;
  if (environment->m_device) mesh->RestoreDeviceObjects(environment->m_device);
  MeshPlacement placement;
  placement.world = *DirectionMatrix(e->b[0] & 3);
  placement.world._41 = 16.0f * static_cast<float>(x) + 8.0f;
  placement.world._42 = 2.0f * static_cast<float>(document->GetElementHeight(e));
  placement.world._43 = 16.0f * static_cast<float>(y) + 8.0f;
  placement.mesh = std::move(mesh);
  buildings.push_back(std::move(placement));
  if (m_pStationSupports) m_pStationSupports->AddEntranceSupport(&x, &y, e);
}

void CRide::ReleaseStationBuildings() {
  m_entranceBuildings.clear();
  m_exitBuildings.clear();
}

void CInvertedRide::BuildStations(float) { CRide::BuildStations(8.0f); }

void CRide::BuildStations(float walkwayWidth) {
  CD3DEnvironment* environment = Host().Environment();
  if (!environment || !m_pRecord) return;
  CRideRecord& record = *m_pRecord;

  // The stations that get a platform: those whose first piece is on the circuit and whose start
  // tile and length are stored.
  std::vector<int> stations;
  std::vector<StationFrame> frames;
  const int count = std::min(static_cast<int>(record.GetStationCount()), kStations);
  const int k = record.IsSecondGame() ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    const TrackSegment* segment =
        m_pCircuit && static_cast<std::size_t>(i) < m_pCircuit->m_stations.size()
            ? m_pCircuit->m_stations[static_cast<std::size_t>(i)]
            : nullptr;
    std::uint16_t start = 0xFFFF;
    record.GetStationStart(&start, i);
    const int length = static_cast<int>(record.GetStationLength(i));
    const int sx = start & 0xFF;
    const int sy = start >> 8;
    // The station's entrance and exit buildings, whatever its platform.
    std::uint16_t entrance = 0xFFFF, exit = 0xFFFF;
    record.GetStationEntrance(&entrance, i);
    record.GetStationExit(&exit, i);
    PlaceStationBuildings(m_entranceBuildings, entrance & 0xFF, entrance >> 8);
    PlaceStationBuildings(m_exitBuildings, exit & 0xFF, exit >> 8);
    if (!segment || !segment->element || sx == 0xFF || sy == 0xFF || length <= 0) continue;
    const int d = segment->element->b[0] & 3;
    const float y = 2.0f * static_cast<float>(k) * static_cast<float>(record.GetStationHeight(i));
    stations.push_back(i);
    frames.push_back({DirectionMatrix(d), FrameOffset(d, sx, sy, length, y), length,
                      segment->element->b[6] & 3});
  }

  if (!m_pStationBatch) m_pStationBatch = environment->NewSceneBatch();
  CGeometryBatch& batch = *m_pStationBatch;

  // Gantries stand over the track's highest point; a ride without a track profile has none.
  const bool gantries = m_heightOffset > kGantryHeightOffset && std::isfinite(m_bounds.m_max.y);
  std::size_t gantryTiles = 0;
  if (gantries)
    for (const StationFrame& f : frames) gantryTiles += static_cast<std::size_t>(f.length);

  // One block of platforms, then the gantries' vertices: the pool is sized for all of it first, so
  // that no pointer into it moves while it is written (the allocator keeps one element spare).
  const std::size_t platformVertices = frames.size() * kVerticesPerStation;
  batch.GrowVertexPool(platformVertices + gantryTiles * kGantryVertices + 1);
  std::uint32_t blockStart = 0;
  SceneVertex* block = frames.empty() ? nullptr : batch.AllocVertices(platformVertices, blockStart);

  std::uint32_t patternStart = 0;
  bool patternMade = false;
  const float gantryTop = gantries ? m_bounds.m_max.y - 2.0f + m_heightOffset : 0.0f;
  auto& textures = environment->m_textures;

  CPointList points;
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const int i = stations[n];
    const StationFrame& f = frames[n];
    const D3DXMATRIX& matrix = *f.matrix;
    const float length16 = 16.0f * static_cast<float>(f.length);

    // The station's signal slot starts red; a station past the last slot draws the red lamp itself.
    int lampSlot = RenderTables::kRedSignalSlot;
    const int slot = CD3DEnvironment::SignalSlot(m_stationBase + i);
    if (slot != 0 && static_cast<std::size_t>(slot) < textures.size() &&
        static_cast<std::size_t>(RenderTables::kRedSignalSlot) < textures.size()) {
      textures[static_cast<std::size_t>(slot)] =
          textures[static_cast<std::size_t>(RenderTables::kRedSignalSlot)];
      lampSlot = slot;
    }

    const int trackColour =
        static_cast<int>(record.GetTrackColourSupports(f.scheme)) + record.GetColourBase();
    CRenderState* looks[kGroupCount] = {
        environment->CreateRenderState(kDeckMaterial, kDeckTexture),
        environment->CreateRenderState(trackColour, kWalkwayTexture),
        environment->CreateRenderState(kFenceMaterial, 0),
        environment->CreateRenderState(kLampMaterial, lampSlot),
        environment->CreateRenderState(kBoxMaterial, 0),
    };

    const std::uint32_t stationStart = blockStart + static_cast<std::uint32_t>(n * kVerticesPerStation);
    SceneVertex* write = block + n * kVerticesPerStation;
    const auto& rectangles = PlatformRectangles();
    for (int g = 0; g < kGroupCount; ++g) {
      const GroupRange range = PlatformGroups()[static_cast<std::size_t>(g)];
      const std::uint32_t groupStart =
          stationStart + static_cast<std::uint32_t>(range.first * 6);
      points.RemoveAll();
      for (int r = range.first; r < range.first + range.count; ++r) {
        const Rectangle& q = rectangles[static_cast<std::size_t>(r)];
        AddStationQuad(matrix, f.offset, write, Eval(q.normal, walkwayWidth, length16),
                       Eval(q.origin, walkwayWidth, length16), Eval(q.edgeA, walkwayWidth, length16),
                       Eval(q.edgeB, walkwayWidth, length16), points);
      }
      CPrimitiveGroup group;
      group.m_type = D3DPT_TRIANGLELIST;
      group.m_start = groupStart;
      group.m_primitiveCount = static_cast<std::uint32_t>(range.count * 2);
      group.m_state = looks[g];
      batch.CloseGroup(group, &points);
    }

    if (!gantries) continue;
    if (!patternMade) {
      std::uint16_t* indices = batch.AllocIndices(kGantryIndices, patternStart);
      for (int c = 0; c < kGantryRings - 1; ++c)
        for (int j = 0; j < 24; ++j)
          indices[c * 24 + j] = static_cast<std::uint16_t>(kRingJoin[j] + 4 * c);
      patternMade = true;
    }
    const D3DXVECTOR3 across(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    const D3DXVECTOR3 back(-1.0f, 0.0f, 0.0f);
    for (int t = 0; t < f.length; ++t) {
      const float z = 8.0f + 16.0f * static_cast<float>(t);
      std::uint32_t first = 0;
      SceneVertex* ring = batch.AllocVertices(kGantryVertices, first);
      points.RemoveAll();
      AddStationStrip(ring, matrix, across, D3DXVECTOR3(-7.0f, 0.0f, z), f.offset, points);
      AddStationStrip(ring, matrix, across, D3DXVECTOR3(-7.0f, gantryTop, z), f.offset, points);
      AddStationStrip(ring, matrix, down, D3DXVECTOR3(-5.0f, gantryTop + 2.5f, z), f.offset, points);
      AddStationStrip(ring, matrix, down, D3DXVECTOR3(5.0f, gantryTop + 2.5f, z), f.offset, points);
      AddStationStrip(ring, matrix, back, D3DXVECTOR3(7.0f, gantryTop, z), f.offset, points);
      AddStationStrip(ring, matrix, back, D3DXVECTOR3(7.0f, 0.0f, z), f.offset, points);
      CIndexedPrimitiveGroup group;
      group.m_type = D3DPT_TRIANGLELIST;
      group.m_primitiveCount = kGantryIndices / 3;
      group.m_start = patternStart;
      group.m_vertexCount = kGantryVertices;
      group.m_minIndex = first;
      group.m_rebase = 1;
      group.m_state = environment->CreateRenderState(trackColour, 0);
      batch.CloseGroup(group, &points);
    }
  }

  if (m_pStationSupports) m_pStationSupports->Finish();
  batch.Commit("Stations", false);
}
