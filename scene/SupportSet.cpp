#include "scene/SupportSet.h"

#include <algorithm>
#include <cmath>

#include "render/AlphaBatch.h"
#include "render/D3DEnvironment.h"
#include "render/PrimitiveGroup.h"

namespace {

// Cells twice as wide as the tolerance: two corners within the tolerance lie in the same cell or
// in neighbouring ones, whatever float rounding does at a cell's edge.
constexpr double kCellSize = 2.0 * CSupportSet::kDuplicateTolerance;

bool PositionLess(const SceneVertex& a, const SceneVertex& b) {
  if (a.position.x != b.position.x) return a.position.x < b.position.x;
  if (a.position.y != b.position.y) return a.position.y < b.position.y;
  return a.position.z < b.position.z;
}

bool Near(float a, float b) { return std::fabs(a - b) <= CSupportSet::kDuplicateTolerance; }

bool SameCorners(const SupportQuad& a, const SupportQuad& b) {
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3& p = a.vertices[i].position;
    const D3DXVECTOR3& q = b.vertices[i].position;
    if (!Near(p.x, q.x) || !Near(p.y, q.y) || !Near(p.z, q.z)) return false;
  }
  return true;
}

D3DXVECTOR3 FaceNormal(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2) {
  const D3DXVECTOR3 a = p1 - p0;
  const D3DXVECTOR3 b = p2 - p0;
  D3DXVECTOR3 cross;
  D3DXVec3Cross(&cross, &a, &b);
  const float length = std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z);
  // A degenerate corner gives no direction rather than a division by zero.
  if (!(length > 0.0f)) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return D3DXVECTOR3(cross.x / length, cross.y / length, cross.z / length);
}

SceneVertex Corner(const D3DXVECTOR3& position, float u, float v) {
  SceneVertex vertex{};
  vertex.position = position;
  vertex.u = u;
  vertex.v = v;
  return vertex;
}

D3DXVECTOR3 At(const D3DXVECTOR3& point, float y) { return D3DXVECTOR3(point.x, y, point.z); }

D3DXVECTOR3 Turned(const D3DXMATRIX* frame, float x, float y, float z) {
  const D3DXVECTOR3 local(x, y, z);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &local, frame);
  return out;
}

// Whole-number heights of the trestle and block sections.
int FirstMultipleAbove(int value, int step) { return (value + step) / step * step; }
float SectionV(int bottom) { return static_cast<float>(bottom % 16) / 16.0f; }

}  // namespace

CSupportSet::~CSupportSet() = default;

std::size_t CSupportSet::HashOf(const CellKey& k) {
  // Neighbouring cells differ in the low bits of one coordinate: mix every bit into the result.
  auto mix = [](std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  const std::uint64_t a = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.x)) << 32) |
                          static_cast<std::uint32_t>(k.y);
  const std::uint64_t b = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.z)) << 32) |
                          static_cast<std::uint32_t>(k.texture);
  return static_cast<std::size_t>(mix(a ^ mix(b)));
}

CSupportSet::CellKey CSupportSet::KeyOf(const D3DXVECTOR3& p, int texture) {
  auto cell = [](float v) {
    const double c = std::floor(static_cast<double>(v) / kCellSize);
    // Coordinates far outside any park share the end cells; the exact comparison still decides.
    return static_cast<std::int32_t>(std::clamp(c, -1e9, 1e9));
  };
  return CellKey{cell(p.x), cell(p.y), cell(p.z), texture};
}

CSupportSet::CellSlot& CSupportSet::SlotOf(const CellKey& key) {
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
    CellSlot& slot = m_slots[i];
    if (slot.head == kNoFace || slot.key == key) return slot;
  }
}

void CSupportSet::Remember(const CellKey& key, std::uint32_t face) {
  // At most half full, so that a search always ends at an empty slot soon.
  if ((m_slotsUsed + 1) * 2 > m_slots.size()) {
    std::vector<CellSlot> old = std::move(m_slots);
    m_slots.assign(std::max<std::size_t>(1024, old.size() * 2), CellSlot{CellKey{0, 0, 0, 0}, kNoFace});
    for (const CellSlot& slot : old)
      if (slot.head != kNoFace) SlotOf(slot.key) = slot;
  }
  if (m_nextInCell.size() <= face) m_nextInCell.resize(face + 1, kNoFace);
  CellSlot& slot = SlotOf(key);
  if (slot.head == kNoFace) {
    slot.key = key;
    ++m_slotsUsed;
  }
  m_nextInCell[face] = slot.head;
  slot.head = face;
}

void CSupportSet::Build(const SupportContext& owner, const SupportedRide* ride) {
  Release();
  // The faces of an earlier build went into that scene's transparent batch; remembering them
  // would refuse every face of the new scene's supports.
  m_quads.clear();
  m_slots.clear();
  m_slotsUsed = 0;
  m_nextInCell.clear();
  m_rejected = 0;
  m_points.RemoveAll();
  CSupport::Build(owner, ride);
}

void CSupportSet::SetBoxDefaults() {
  m_halfWidth = 7.99f;
  m_halfDepth = 8.0f;
  static constexpr int kWood[10] = {23, 19, 21, 20, 22, 24, 25, 27, 26, 28};
  std::copy(std::begin(kWood), std::end(kWood), std::begin(m_woodTextures));
}

int CSupportSet::AddUniqueQuad(int n, const SceneVertex* vertices, int material, int texture) {
  if (n != 3 && n != 4) return 0;
  auto record = std::make_unique<SupportQuad>();
  std::copy(vertices, vertices + n, record->vertices);
  std::sort(record->vertices, record->vertices + n, PositionLess);

  if (n == 4) {
    // An equal face's first corner lies within the tolerance of this one's, which is half a
    // cell: in this cell or in the neighbour on the side the corner is nearer to (both
    // neighbours when it lies near the cell's middle, so that rounding cannot hide one).
    const D3DXVECTOR3& first = record->vertices[0].position;
    const CellKey key = KeyOf(first, texture);
    auto sides = [](float v, std::int32_t cell, std::int32_t& low, std::int32_t& high) {
      const double frac = static_cast<double>(v) / kCellSize - static_cast<double>(cell);
      low = frac < 0.6 ? -1 : 0;
      high = frac > 0.4 ? 1 : 0;
    };
    std::int32_t x0, x1, y0, y1, z0, z1;
    sides(first.x, key.x, x0, x1);
    sides(first.y, key.y, y0, y1);
    sides(first.z, key.z, z0, z1);
    if (!m_slots.empty())
      for (std::int32_t dx = x0; dx <= x1; ++dx)
        for (std::int32_t dy = y0; dy <= y1; ++dy)
          for (std::int32_t dz = z0; dz <= z1; ++dz) {
            const CellSlot& slot = SlotOf(CellKey{key.x + dx, key.y + dy, key.z + dz, texture});
            for (std::uint32_t index = slot.head; index != kNoFace; index = m_nextInCell[index])
              if (SameCorners(*m_quads[index], *record)) {
                ++m_rejected;
                return 0;
              }
          }
  }

  float radius = 0.0f;
  D3DXComputeBoundingSphere(&record->vertices[0].position, static_cast<std::uint32_t>(n),
                            kSceneVertexFvf, &record->centre, &radius);
  record->material = material;
  record->texture = texture;
  record->vertexCount = static_cast<std::uint32_t>(n);
  if (n == 4) Remember(KeyOf(record->vertices[0].position, texture), static_cast<std::uint32_t>(m_quads.size()));
  m_quads.push_back(std::move(record));
  return 1;
}

void CSupportSet::EmitFace(SceneVertex* vertices, int n, int material, int texture) {
  D3DXVECTOR3 normal = FaceNormal(vertices[0].position, vertices[1].position, vertices[2].position);
  // A quad whose first three corners lie on one line still has area: its second triangle gives
  // the face's direction (same winding in strip order).
  if (n == 4 && normal == D3DXVECTOR3(0.0f, 0.0f, 0.0f))
    normal = FaceNormal(vertices[1].position, vertices[3].position, vertices[2].position);
  for (int i = 0; i < n; ++i) vertices[i].normal = normal;

  CAlphaBatch* alpha = m_owner.alphaMesh;
  if (!alpha) return;
  std::uint32_t first = 0;
  SceneVertex* out = alpha->AllocVertices(static_cast<std::size_t>(n), first);
  std::copy(vertices, vertices + n, out);
  m_points.AddVertexPositions(vertices, static_cast<std::size_t>(n));
  CPrimitiveGroup group;
  group.m_type = D3DPT_TRIANGLESTRIP;
  group.m_start = first;
  group.m_primitiveCount = static_cast<std::uint32_t>(n - 2);
  group.m_state = m_owner.environment ? m_owner.environment->CreateRenderState(material, texture) : nullptr;
  alpha->CloseGroup(group, &m_points);
  m_points.RemoveAll();
}

void CSupportSet::AddQuad(SceneVertex* vertices, int material, int texture) {
  if (!AddUniqueQuad(4, vertices, material, texture)) return;
  EmitFace(vertices, 4, material, texture);
}

void CSupportSet::AddTriangle(SceneVertex* vertices, int material, int texture) {
  if (!AddUniqueQuad(3, vertices, material, texture)) return;
  EmitFace(vertices, 3, material, texture);
}

void CSupportSet::AddQuadFromCorners(const SceneVertex& a, const SceneVertex& b, const SceneVertex& c,
                                     const SceneVertex& d, int material, int texture) {
  SceneVertex corners[4] = {a, b, c, d};
  AddQuad(corners, material, texture);
}

// Panel builders ----------------------------------------------------------------------------------

void CSupportSet::AddPanelA(const D3DXVECTOR3* P, const D3DXVECTOR3* A, const D3DXVECTOR3* B,
                            float bottomY, int material, int texture, float vBottom) {
  const D3DXVECTOR3 a = *P + *A;
  const D3DXVECTOR3 b = *P + *B;
  SceneVertex v[4] = {Corner(At(a, bottomY), 0.0f, vBottom), Corner(At(b, bottomY), 1.0f, vBottom),
                      Corner(a, 0.0f, 1.0f), Corner(b, 1.0f, 1.0f)};
  AddQuad(v, material, texture);
}

void CSupportSet::AddPanelB(const D3DXVECTOR3* P, const D3DXVECTOR3* A, const D3DXVECTOR3* B,
                            float bottomY, int material, int texture, float vBottom, float uA,
                            float uB) {
  const D3DXVECTOR3 a = *P + *A;
  const D3DXVECTOR3 b = *P + *B;
  const float vTop = (P->y - bottomY) / 16.0f + vBottom;
  SceneVertex v[4] = {Corner(At(a, bottomY), uA, vBottom), Corner(At(b, bottomY), uB, vBottom),
                      Corner(a, uA, vTop), Corner(b, uB, vTop)};
  AddQuad(v, material, texture);
}

void CSupportSet::AddPanelC(const D3DXVECTOR3* P, const D3DXVECTOR3* A, const D3DXVECTOR3* B,
                            float bottomY, int material, int texture, float vBottom, float topB) {
  const D3DXVECTOR3 a = *P + *A;
  const D3DXVECTOR3 b = *P + *B;
  SceneVertex v[4] = {Corner(At(a, bottomY), 0.0f, vBottom), Corner(At(b, bottomY), 1.0f, vBottom),
                      Corner(a, 0.0f, (P->y - bottomY) / 16.0f),
                      Corner(At(b, topB), 1.0f, (topB - bottomY) / 16.0f)};
  AddQuad(v, material, texture);
}

void CSupportSet::AddPanelD(const D3DXVECTOR3* P, const D3DXVECTOR3* C1, const D3DXVECTOR3* C2,
                            const D3DXVECTOR3* C3, const D3DXVECTOR3* C4, float y, int material,
                            int texture) {
  SceneVertex v[4] = {Corner(At(*P + *C1, y), 0.0f, 0.0f), Corner(At(*P + *C2, y), 1.0f, 0.0f),
                      Corner(At(*P + *C3, y), 0.0f, 1.0f), Corner(At(*P + *C4, y), 1.0f, 1.0f)};
  AddQuad(v, material, texture);
}

void CSupportSet::AddPanelE(const D3DXVECTOR3* P, const D3DXVECTOR3* C1, const D3DXVECTOR3* C2,
                            const D3DXVECTOR3* C3, const D3DXVECTOR3* C4, float y, int material,
                            int texture) {
  SceneVertex v[4] = {Corner(At(*P + *C1, y), 0.0f, 0.0f), Corner(At(*P + *C2, y), 0.0f, 1.0f),
                      Corner(At(*P + *C3, y), 0.25f, 0.0f), Corner(At(*P + *C4, y), 0.25f, 1.0f)};
  AddQuad(v, material, texture);
}

void CSupportSet::AddPanelF(const D3DXVECTOR3* P, const D3DXVECTOR3* C1, const D3DXVECTOR3* C2,
                            const D3DXVECTOR3* C3, const D3DXVECTOR3* C4, float y, int half,
                            int material, int texture) {
  SceneVertex v[3];
  if (half == 0) {
    v[0] = Corner(At(*P + *C2, y), 0.0f, 0.0f);
    v[1] = Corner(At(*P + *C1, y), 1.0f, 0.0f);
    v[2] = Corner(At(*P + *C4, y), 0.0f, 1.0f);
  } else {
    v[0] = Corner(At(*P + *C2, y), 0.0f, 0.0f);
    v[1] = Corner(At(*P + *C1, y), 0.0f, 1.0f);
    v[2] = Corner(At(*P + *C3, y), 1.0f, 0.0f);
  }
  AddTriangle(v, material, texture);
}

void CSupportSet::AddWallQuad(const D3DXVECTOR3* P, const D3DXVECTOR3* A, const D3DXVECTOR3* B,
                              float bottomY, float vBottom, float vScale, int material, int texture) {
  const D3DXVECTOR3 a = *P + *A;
  const D3DXVECTOR3 b = *P + *B;
  const float vTop = (P->y - bottomY) / vScale + vBottom;
  SceneVertex v[4] = {Corner(At(a, bottomY), 0.0f, vBottom), Corner(At(b, bottomY), 1.0f, vBottom),
                      Corner(a, 0.0f, vTop), Corner(b, 1.0f, vTop)};
  AddQuad(v, material, texture);
}

void CSupportSet::AddSquarePost(float x, float y, float z, float bottomY, int material) {
  static constexpr int kChairSupport = 18;
  const D3DXVECTOR3 P(x, y, z);
  const D3DXVECTOR3 corners[4] = {D3DXVECTOR3(-2.5f, 0.0f, -2.5f), D3DXVECTOR3(2.5f, 0.0f, -2.5f),
                                  D3DXVECTOR3(2.5f, 0.0f, 2.5f), D3DXVECTOR3(-2.5f, 0.0f, 2.5f)};
  for (int i = 0; i < 4; ++i)
    AddWallQuad(&P, &corners[i], &corners[(i + 1) % 4], bottomY, 0.0f, 5.0f, material, kChairSupport);
}

// Trestle segments ----------------------------------------------------------------------------

namespace {
enum : int { kMineSide = 29, kMineFlat = 30, kMineMiddle = 31, kMineFlatTri = 32 };
}

void CSupportSet::AddTrackSupport(const D3DXVECTOR3* base, const D3DXVECTOR3* offset, float topB,
                                  const D3DXMATRIX* M, int large, int corner, int material,
                                  const D3DXMATRIX* frame) {
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, offset, M);
  D3DXVECTOR3 p = *base + turned;
  int hit = 0;
  const float ground = GetGroundHeight(p.x, p.y, p.z, &hit);
  if (!(ground < base->y)) return;
  const int g = static_cast<int>(std::trunc(ground));
  if (large)
    AddColumnSegmentLarge(frame, &p, g, material, hit, corner);
  else
    AddColumnSegmentSmall(frame, &p, g, material, hit, topB);
}

void CSupportSet::AddColumnSegmentSmall(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground,
                                        int material, int /*hit*/, float topB) {
  const float R = P->y;
  m_points.RemoveAll();

  const D3DXVECTOR3 c1 = Turned(frame, 4, 0, 8), c2 = Turned(frame, 4, 0, -8);
  const D3DXVECTOR3 c3 = Turned(frame, -4, 0, 8), c4 = Turned(frame, -4, 0, -8);
  for (int h = FirstMultipleAbove(ground, 8); h <= R && h <= topB; h += 8)
    AddPanelD(P, &c1, &c2, &c3, &c4, static_cast<float>(h) - 0.1f, material, kMineFlat);

  const D3DXVECTOR3 middleA0 = Turned(frame, -4, 0, -4), middleB0 = Turned(frame, 4, 0, -4);
  const D3DXVECTOR3 middleA1 = Turned(frame, -4, 0, 4), middleB1 = Turned(frame, 4, 0, 4);
  const D3DXVECTOR3 sideA0 = Turned(frame, 4, 0, -8), sideB0 = Turned(frame, 4, 0, 8);
  const D3DXVECTOR3 sideA1 = Turned(frame, -4, 0, -8), sideB1 = Turned(frame, -4, 0, 8);
  int bottom = ground;
  int top = (ground + 16) & ~15;
  while (top <= R && top <= topB) {
    P->y = static_cast<float>(top);
    const float vBottom = SectionV(bottom);
    const float b = static_cast<float>(bottom);
    AddPanelA(P, &middleA0, &middleB0, b, material, kMineMiddle, vBottom);
    AddPanelA(P, &middleA1, &middleB1, b, material, kMineMiddle, vBottom);
    AddPanelA(P, &sideA0, &sideB0, b, material, kMineSide, vBottom);
    AddPanelA(P, &sideA1, &sideB1, b, material, kMineSide, vBottom);
    bottom = top;
    top += 16;
  }

  P->y = R;
  if (R == topB && static_cast<float>(bottom) >= R) return;
  const float vBottom = SectionV(bottom);
  AddPanelC(P, &sideA0, &sideB0, static_cast<float>(bottom), material, kMineSide, vBottom, topB);
  AddPanelC(P, &sideA1, &sideB1, static_cast<float>(bottom), material, kMineSide, vBottom, topB);
}

void CSupportSet::AddColumnSegmentLarge(const D3DXMATRIX* frame, D3DXVECTOR3* P, int ground,
                                        int material, int /*hit*/, int corner) {
  const float R = P->y;
  m_points.RemoveAll();
  const bool c1 = corner != 0;
  auto T = [frame](float x, float z) { return Turned(frame, x, 0, z); };

  // Boards: the two arms and the corner triangle.
  const D3DXVECTOR3 armA[4] = {T(-4, -8), T(4, -8), T(-4, -4), T(4, -4)};
  const D3DXVECTOR3 armB[4] = {c1 ? T(-8, -4) : T(8, 4), c1 ? T(-8, 4) : T(8, -4),
                               c1 ? T(-4, -4) : T(4, 4), c1 ? T(-4, 4) : T(4, -4)};
  const D3DXVECTOR3 tri[4] = {c1 ? T(4, -4) : T(-4, -4), c1 ? T(-4, -4) : T(4, -4),
                              c1 ? T(-4, 4) : T(4, 4), c1 ? T(-4, 4) : T(4, 4)};
  for (int h = FirstMultipleAbove(ground, 8); h <= R; h += 8) {
    const float y = static_cast<float>(h) - 0.1f;
    AddPanelE(P, &armA[0], &armA[1], &armA[2], &armA[3], y, material, kMineFlat);
    AddPanelE(P, &armB[0], &armB[1], &armB[2], &armB[3], y, material, kMineFlat);
    AddPanelF(P, &tri[0], &tri[1], &tri[2], &tri[3], y, 1, material, kMineFlatTri);
  }

  struct Wall {
    D3DXVECTOR3 a, b;
    int texture;
    float uA, uB;
  };
  const Wall walls[7] = {
      {T(-4, -4), T(4, -4), kMineMiddle, 0.0f, 1.0f},
      {c1 ? T(-4, -4) : T(4, 4), c1 ? T(-4, 4) : T(4, -4), kMineMiddle, 0.0f, 1.0f},
      {T(-4, -8), T(-4, -4), kMineSide, 0.0f, 0.25f},
      {T(4, -8), T(4, -4), kMineSide, 0.0f, 0.25f},
      {c1 ? T(-8, -4) : T(8, 4), c1 ? T(-4, -4) : T(4, 4), kMineSide, 0.0f, 0.25f},
      {c1 ? T(-8, 4) : T(8, -4), c1 ? T(-4, 4) : T(4, -4), kMineSide, 0.0f, 0.25f},
      {c1 ? T(4, -4) : T(-4, -4), c1 ? T(-4, 4) : T(4, 4), kMineSide, 0.25f, 0.75f},
  };
  auto section = [&](int bottom) {
    const float vBottom = SectionV(bottom);
    for (const Wall& w : walls)
      AddPanelB(P, &w.a, &w.b, static_cast<float>(bottom), material, w.texture, vBottom, w.uA, w.uB);
  };
  int bottom = ground;
  int top = (ground + 16) & ~15;
  while (top <= R) {
    P->y = static_cast<float>(top);
    section(bottom);
    bottom = top;
    top += 16;
  }
  P->y = R;
  if (static_cast<float>(bottom) < R) section(bottom);
}
