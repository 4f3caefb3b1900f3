// The track profiles of the ride classes and the rail half-width that follows from them.

#include <cmath>
#include <cstddef>

#include "render/MatrixHelpers.h"
#include "render/MatrixStack.h"
#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "rides/Ride.h"
#include "rides/RideProfileTables.h"

using namespace rideprofiles;

// Each caller here fills the returned section before adding the next, and none keeps the pointer
// afterwards.
CrossSection* CRide::AddCrossSection() { return &m_sections.emplace_back(); }

// Adds only the tunnel's tube. PrepareCrossSections calls this version by its qualified name
// before the ride class's own, which is what puts the tunnel at index 0.
void CRide::BuildCrossSections() {
  CrossSection* section = AddCrossSection();
  section->SetRing(kTunnelRing, 8, kTunnelProfile, 1.0f);
  section->SetIndices(24, kFlatQuads);
}

// Sections are built once and reused until ReleaseGeometry empties the list. BuildTrains calls
// this before BuildPath, because the paths need the rail offset settled here.
void CRide::PrepareCrossSections() {
  if (m_sections.empty()) {
    CRide::BuildCrossSections();
    BuildCrossSections();
    // The box of the track profile (the tunnel profile, section 0, never counts): the station
    // build stands its gantries over its highest point.
    m_bounds = CBounds();
    for (std::size_t i = 1; i < m_sections.size(); ++i)
      for (const SceneVertex& v : m_sections[i].m_ring) m_bounds.Extend(v.position);
  }
  // A negative offset means it is still to be worked out; zero or more is kept as it stands.
  if (m_railOffset >= 0.0f) return;
  if (m_heightOffset > 8.0f) {
    m_railOffset = 0.0f;
    return;
  }
  // The widest point of the track itself; the tunnel profile never counts.
  bool found = false;
  float widest = 0.0f;
  for (const CrossSection& section : m_sections) {
    // Skipped by material rather than by index. Every other section counts, rail or not: a box
    // centred at x = 3 with half width 0.25 gives 3.25.
    if (section.m_material == kTunnelProfile) continue;
    for (const SceneVertex& v : section.m_ring) {
      const float x = std::fabs(v.position.x);
      if (!found || x > widest) widest = x;
      found = true;
    }
  }
  // With no vertex outside the tunnel profile the offset stays negative, so the next call tries
  // again.
  if (found) m_railOffset = widest;
}

// The half height comes before the half width. Each corner appears twice, once per adjoining side
// with that side's normal, and the vertices must stay in pairs by side because kFlatQuads joins
// them pair by pair.
void CRide::AddBoxSection(float cx, float cy, float hh, float hw, std::uint32_t material) {
  const D3DXVECTOR3 left(-1.0f, 0.0f, 0.0f), down(0.0f, -1.0f, 0.0f), right(1.0f, 0.0f, 0.0f),
      up(0.0f, 1.0f, 0.0f);
  const struct {
    float x, y;
    D3DXVECTOR3 normal;
  } corners[8] = {{cx - hw, cy + hh, left},  {cx - hw, cy - hh, left}, {cx - hw, cy - hh, down},
                  {cx + hw, cy - hh, down},  {cx + hw, cy - hh, right}, {cx + hw, cy + hh, right},
                  {cx + hw, cy + hh, up},    {cx - hw, cy + hh, up}};
  SceneVertex ring[8];
  for (int i = 0; i < 8; ++i)
    ring[i] = SceneVertex{D3DXVECTOR3(corners[i].x, corners[i].y, 0.0f), corners[i].normal, 0.0f, 0.0f};
  CrossSection* section = AddCrossSection();
  section->SetRing(ring, 8, material, 0.0f);
  section->SetIndices(24, kFlatQuads);
}

// Four corners with diagonal unit normals, shared by the sides that meet there, so shading blends
// across the edges. The 24 indices make two triangles for each of four sides.
void CRide::AddSmoothBoxSection(float cx, float cy, float hh, float hw, std::uint32_t material) {
  constexpr float d = 0.70710677f;
  const SceneVertex ring[4] = {
      {D3DXVECTOR3(cx - hw, cy - hh, 0.0f), D3DXVECTOR3(-d, -d, 0.0f), 0.0f, 0.0f},
      {D3DXVECTOR3(cx - hw, cy + hh, 0.0f), D3DXVECTOR3(-d, d, 0.0f), 0.0f, 0.0f},
      {D3DXVECTOR3(cx + hw, cy + hh, 0.0f), D3DXVECTOR3(d, d, 0.0f), 0.0f, 0.0f},
      {D3DXVECTOR3(cx + hw, cy - hh, 0.0f), D3DXVECTOR3(d, -d, 0.0f), 0.0f, 0.0f},
  };
  CrossSection* section = AddCrossSection();
  section->SetRing(ring, 4, material, 0.0f);
  section->SetIndices(24, kSmoothQuads);
}

// Width and height are full sizes, halved below, while the length runs along the beam's own y
// before the turn.
void CRide::AddTubeSection(float length, float width, float height, const float* start, float angle,
                           float spacing, std::uint32_t material) {
  const float w = width * 0.5f;
  const float h = height * 0.5f;
  SceneVertex beam[8];
  for (int i = 0; i < 8; ++i) {
    const BeamCorner& c = kBeamCorners[i];
    const D3DXVECTOR3 position(c.wx * w, c.lengthY * length, c.hz * h);
    const D3DXVECTOR3 normal(c.nx, c.ny, c.nz);
    MakeVertex(&beam[i], &position, &normal, 0.0f, 0.0f);
  }
  // The beam is turned about z in the profile plane, then moved to its start.
  D3DXMATRIX* top = theMatrixStack.top;
  // The top matrix of the shared stack is overwritten in place, with no push or pop, so its former
  // content is gone afterwards.
  MatrixIdentity(top);
  const D3DXVECTOR3 origin(start);
  D3DXMATRIX translation;
  MatrixMultiply(top, top, MatrixTranslationVector(&translation, &origin));
  if (angle != 0.0f) theMatrixStack.RotateZ(angle);
  TransformVertices(8, beam, beam, top);
  CrossSection* section = AddCrossSection();
  section->SetRing(beam, 8, material, spacing);
  // One strip of 10 indices yields 8 triangles, two for each long face; the beam's ends stay open.
  section->StripsToList(1, 10, kBeamStrip);
}

void CRide::AddInvertedSections(float spineHalf, float railHalf, float railX, float railY,
                                float braceX, float braceY, float joinX, float joinY) {
  AddBoxSection(0.0f, 0.0f, spineHalf, spineHalf, kTrackColourMain);
  AddSmoothBoxSection(-railX, railY, railHalf, railHalf, kTrackColourAdditional);
  AddSmoothBoxSection(railX, railY, railHalf, railHalf, kTrackColourAdditional);
  const float dx = joinX - braceX;
  const float dy = joinY - braceY;
  // For the inverted ride dx = -2.5 and dy = 1, so the length is about 2.69 and the angle about
  // 1.19 radians. The arc cosine ignores the sign of dx, hence the opposite angles passed for the
  // two sides.
  const float length = std::sqrt(dx * dx + dy * dy);
  // A brace whose ends coincide has no direction: it stays unturned rather than NaN.
  const float angle = length > 0.0f ? std::acos(dy / length) : 0.0f;
  const float left[3] = {-braceX, braceY, 0.0f};
  const float right[3] = {braceX, braceY, 0.0f};
  AddTubeSection(length, 2.0f * railHalf, 2.0f * railHalf, left, angle, 4.0f, kTrackColourMain);
  AddTubeSection(length, 2.0f * railHalf, 2.0f * railHalf, right, -angle, 4.0f, kTrackColourMain);
}

// The braces start at the rail centres (3, -2) and end at y = -1, the underside of the spine box.
void CInvertedRide::BuildCrossSections() {
  AddInvertedSections(1.0f, 0.25f, 3.0f, -2.0f, 3.0f, -2.0f, 0.5f, -1.0f);
}

void CMineTrainRide::BuildCrossSections() {
  SceneVertex tie[8];
  for (int i = 0; i < 8; ++i)
    tie[i] = SceneVertex{kTiePositions[i], D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f};
  CrossSection* section = AddCrossSection();
  section->SetRing(tie, 8, kTrackColourMain, kTieSpacing);
  // Two strips of 8 indices give 6 triangles each, 12 in all for the six faces.
  section->StripsToList(2, 8, kTieStrips);
  AddBoxSection(-3.0f, 0.75f, 0.25f, 0.25f, kTrackColourAdditional);
  AddBoxSection(3.0f, 0.75f, 0.25f, 0.25f, kTrackColourAdditional);
}
