// The support-set base: a face emitted twice is drawn once whatever its corner order, faces apart
// by more than the tolerance or with another texture are both drawn, the faces' normals and
// texture coordinates, and the ground a post stands on, on composed parks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "SupportFixtures.h"
#include "park/MapElement.h"
#include "render/PrimitiveGroup.h"
#include "tests/support/ParkWriter.h"

using namespace supporttest;

namespace {

SceneVertex V(float x, float y, float z, float u = 0.0f, float v = 0.0f) {
  SceneVertex vertex{};
  vertex.position = D3DXVECTOR3(x, y, z);
  vertex.u = u;
  vertex.v = v;
  return vertex;
}

// A wall 16 wide and 16 high in the plane z = 100, in strip order, moved by (dx, dy, dz).
std::vector<SceneVertex> Wall(float dx = 0.0f, float dy = 0.0f, float dz = 0.0f) {
  // Strip order: both bottom corners, then both top ones, so corners 0, 1, 2 and 1, 2, 3 are the
  // two triangles. Going round the edge instead would fold the face over itself.
  return {V(100 + dx, 0 + dy, 100 + dz), V(116 + dx, 0 + dy, 100 + dz), V(100 + dx, 16 + dy, 100 + dz),
          V(116 + dx, 16 + dy, 100 + dz)};
}

class SupportSetTest : public SupportTest {};

TEST_F(SupportSetTest, AFaceIsDrawnOnceWhateverItsCornerOrder) {
  struct Second {
    const char* what;
    std::vector<SceneVertex> corners;
    int material, texture;
    bool drawn;
  };
  const std::vector<SceneVertex> reversed = {V(116, 16, 100), V(100, 16, 100), V(116, 0, 100), V(100, 0, 100)};
  const std::vector<Second> cases = {
      {"the same wall", Wall(), 1, 19, false},
      {"its corners reversed (facing the other way)", reversed, 1, 19, false},
      {"another texture slot", Wall(), 1, 22, true},
      {"another material only", Wall(), 2, 19, false},
      {"0.005 along x", Wall(0.005f), 1, 19, false},
      {"0.005 down", Wall(0.0f, -0.005f), 1, 19, false},
      {"0.005 along z", Wall(0.0f, 0.0f, 0.005f), 1, 19, false},
      {"0.02 along x", Wall(0.02f), 1, 19, true},
      {"0.02 up", Wall(0.0f, 0.02f), 1, 19, true},
      {"0.02 along z", Wall(0.0f, 0.0f, -0.02f), 1, 19, true},
  };
  for (const Second& c : cases) {
    SCOPED_TRACE(c.what);
    CSupportSet set;
    set.Build(context, nullptr);
    // The batch belongs to the fixture and outlives each case's set, so it is emptied here for the
    // group count to start from zero.
    alpha->m_groups.clear();
    std::vector<SceneVertex> first = Wall();
    set.AddQuad(first.data(), 1, 19);
    // AddQuad takes a writable array and stores normals in it, so the constant case data has to be
    // copied first.
    std::vector<SceneVertex> second = c.corners;
    set.AddQuad(second.data(), c.material, c.texture);
    // Batch, refusal count and kept list must agree: a refused face raises only the count of
    // refusals and never reaches the batch.
    EXPECT_EQ(alpha->m_groups.size(), c.drawn ? 2u : 1u);
    EXPECT_EQ(set.m_rejected, c.drawn ? 0u : 1u);
    EXPECT_EQ(set.QuadCount(), c.drawn ? 2u : 1u);
  }
}

// The same triangle is added three times and drawn three times. The check for repeats applies to
// quads alone, so a caller adding triangles must avoid repeats itself.
TEST_F(SupportSetTest, TrianglesAreNeverRefused) {
  CSupportSet set;
  set.Build(context, nullptr);
  for (int i = 0; i < 3; ++i) {
    SceneVertex t[3] = {V(0, 5, 0), V(8, 5, 0), V(0, 5, 8)};
    set.AddTriangle(t, 1, 28);
  }
  EXPECT_EQ(alpha->m_groups.size(), 3u);
  EXPECT_EQ(set.m_rejected, 0u);
  for (const auto& g : alpha->m_groups) EXPECT_EQ(g->m_primitiveCount, 1u);
}

// The faster search gives the answers of comparing each new face with every kept one: faces
// jittered around cell edges in steps finer than the tolerance.
TEST_F(SupportSetTest, RefusesExactlyWhatAComparisonWithEveryKeptFaceRefuses) {
  CSupportSet set;
  set.Build(context, nullptr);
  // Holds the sorted corners of accepted faces only. This matters because closeness does not carry
  // over: with faces at 0, 0.008 and 0.016, the second is refused, but the third is 0.016 from the
  // first and is kept. Recording the refused one would wrongly refuse the third.
  std::vector<std::vector<SceneVertex>> kept;
  std::uint32_t expectedRefusals = 0;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 3000 faces on
  // each run, so a failing index can be reproduced.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Sorting by exact x, then y, then z removes the starting corner from the comparison. Tiny x
  // differences still decide the order: if the bottom left corner is at 100.000 and the top left
  // at 100.004, the bottom one comes first, and swapping those two values puts the top one first.
  // Such faces do not match, and the set has to agree.
  auto sorted = [](std::vector<SceneVertex> v) {
    std::sort(v.begin(), v.end(), [](const SceneVertex& a, const SceneVertex& b) {
      if (a.position.x != b.position.x) return a.position.x < b.position.x;
      if (a.position.y != b.position.y) return a.position.y < b.position.y;
      return a.position.z < b.position.z;
    });
    return v;
  };
  for (int i = 0; i < 3000; ++i) {
    // Corners near a few base walls, each coordinate moved by a multiple of 0.004 (up to 0.016).
    const float base = 0.02f * static_cast<float>(next() % 3);
    std::vector<SceneVertex> quad = Wall();
    for (SceneVertex& v : quad) {
      // Each offset lies between -0.008 and 0.008, so corners from one base differ by up to 0.016,
      // on both sides of the tolerance. Bases are 0.02 apart, so corners from neighbouring bases
      // can come within 0.004 and also match.
      v.position.x += base + 0.004f * static_cast<float>(static_cast<int>(next() % 5) - 2);
      v.position.y += 0.004f * static_cast<float>(static_cast<int>(next() % 5) - 2);
    }
    // Starting at any of the four corners makes the set find repeats without relying on the order
    // it is given.
    std::rotate(quad.begin(), quad.begin() + (next() % 4), quad.end());
    const std::vector<SceneVertex> key = sorted(quad);
    bool duplicate = false;
    // The plain reference search: a face is a repeat if all four sorted corners of one kept face
    // lie within 0.01 on every axis, the limit included. Material and texture are the same
    // throughout, so positions alone decide.
    for (const auto& other : kept) {
      bool same = true;
      for (int c = 0; c < 4 && same; ++c)
        same = std::fabs(key[c].position.x - other[c].position.x) <= 0.01f &&
               std::fabs(key[c].position.y - other[c].position.y) <= 0.01f &&
               std::fabs(key[c].position.z - other[c].position.z) <= 0.01f;
      if (same) {
        duplicate = true;
        break;
      }
    }
    if (duplicate)
      ++expectedRefusals;
    else
      kept.push_back(key);
    // The return value is 1 for a kept face and 0 for a refused one. Checking it at every step
    // shows the first face where the two searches part, which the totals below could not.
    EXPECT_EQ(set.AddUniqueQuad(4, quad.data(), 1, 19), duplicate ? 0 : 1) << i;
  }
  EXPECT_EQ(set.m_rejected, expectedRefusals);
  // Both outcomes must be frequent, or the comparison could pass while hardly testing one of them.
  EXPECT_GT(expectedRefusals, 100u);
  EXPECT_GT(kept.size(), 100u);
}

TEST_F(SupportSetTest, AQuadTakesItsFaceNormalAndGoesIntoTheTransparentBatchAsAStrip) {
  CSupportSet set;
  set.Build(context, nullptr);
  std::vector<SceneVertex> wall = Wall();
  set.AddQuad(wall.data(), 71, 19);
  // (p1 - p0) x (p2 - p0) = (16, 0, 0) x (0, 16, 0): +z.
  for (const SceneVertex& v : wall) {
    // The normal is written back into the caller's corners, and the copies in the batch's pool
    // carry it too.
    EXPECT_FLOAT_EQ(v.normal.z, 1.0f);
    EXPECT_FLOAT_EQ(v.normal.x, 0.0f);
  }
  ASSERT_EQ(alpha->m_groups.size(), 1u);
  const CPrimitiveGroup& g = *alpha->m_groups[0];
  EXPECT_TRUE(g.IsStrip());
  EXPECT_EQ(g.m_primitiveCount, 2u);
  EXPECT_EQ(g.m_state, env.CreateRenderState(71, 19));
  ASSERT_NE(g.m_bounds, nullptr) << "the transparent batch sorts by the face's sphere";
  ASSERT_EQ(alpha->VertexPoolCount(), 4u);
  EXPECT_FLOAT_EQ(alpha->VertexPool()[3].position.y, 16.0f);
  EXPECT_FLOAT_EQ(alpha->VertexPool()[3].normal.z, 1.0f);

  // A panel whose near end has no height still gets the direction of its far end.
  SceneVertex sloped[4] = {V(0, 10, 0), V(0, 10, 16), V(0, 10, 0), V(0, 18, 16)};
  // Corners 0 and 2 coincide, so the cross product used above is zero. The far edge still gives a
  // direction: (0, 0, 16) x (0, 8, 0) = (-128, 0, 0), which has length 1 along x once normalised.
  // The sign is left open.
  set.AddQuad(sloped, 71, 29);
  EXPECT_FLOAT_EQ(std::fabs(sloped[0].normal.x), 1.0f);
}

TEST_F(SupportSetTest, PanelsTakeTheirCornersAndTextureCoordinates) {
  struct Corner {
    float x, y, z, u, v;
  };
  struct Case {
    const char* what;
    void (*emit)(CSupportSet&);
    std::vector<Corner> corners;  // in the order handed to the quad
  };
  // These are static so that the lambdas can use them without a capture, which their conversion to
  // plain function pointers requires. Offsets are added to P: A gives x = 10 - 4 = 6 and z = 20 -
  // 8 = 12, with the top at P's height of 40.
  static const D3DXVECTOR3 P(10, 40, 20), A(-4, 0, -8), B(4, 0, -8);
  // Offsets to the four corners of a square around P. Half 0 of panel F uses C2, C1 and C4, and
  // half 1 uses C2, C1 and C3.
  static const D3DXVECTOR3 C1(1, 0, 1), C2(1, 0, -1), C3(-1, 0, 1), C4(-1, 0, -1);
  const std::vector<Case> cases = {
      {"A", [](CSupportSet& s) { s.AddPanelA(&P, &A, &B, 24, 1, 29, 0.5f); },
       {{6, 24, 12, 0, 0.5f}, {14, 24, 12, 1, 0.5f}, {6, 40, 12, 0, 1}, {14, 40, 12, 1, 1}}},
      {"B: v rises 1 every 16 from vBottom", [](CSupportSet& s) { s.AddPanelB(&P, &A, &B, 24, 1, 29, 0.5f, 0, 0.25f); },
       {{6, 24, 12, 0, 0.5f}, {14, 24, 12, 0.25f, 0.5f}, {6, 40, 12, 0, 1.5f}, {14, 40, 12, 0.25f, 1.5f}}},
      {"C: the far top at topB, its top v without vBottom", [](CSupportSet& s) { s.AddPanelC(&P, &A, &B, 24, 1, 29, 0.5f, 48); },
       {{6, 24, 12, 0, 0.5f}, {14, 24, 12, 1, 0.5f}, {6, 40, 12, 0, 1}, {14, 48, 12, 1, 1.5f}}},
      {"D", [](CSupportSet& s) { s.AddPanelD(&P, &C1, &C2, &C3, &C4, 7.9f, 1, 30); },
       {{11, 7.9f, 21, 0, 0}, {11, 7.9f, 19, 1, 0}, {9, 7.9f, 21, 0, 1}, {9, 7.9f, 19, 1, 1}}},
      {"E", [](CSupportSet& s) { s.AddPanelE(&P, &C1, &C2, &C3, &C4, 7.9f, 1, 30); },
       {{11, 7.9f, 21, 0, 0}, {11, 7.9f, 19, 0, 1}, {9, 7.9f, 21, 0.25f, 0}, {9, 7.9f, 19, 0.25f, 1}}},
      {"F half 0", [](CSupportSet& s) { s.AddPanelF(&P, &C1, &C2, &C3, &C4, 3, 0, 1, 32); },
       {{11, 3, 19, 0, 0}, {11, 3, 21, 1, 0}, {9, 3, 19, 0, 1}}},
      {"F half 1", [](CSupportSet& s) { s.AddPanelF(&P, &C1, &C2, &C3, &C4, 3, 1, 1, 32); },
       {{11, 3, 19, 0, 0}, {11, 3, 21, 0, 1}, {9, 3, 21, 1, 0}}},
      {"wall quad: v every vScale", [](CSupportSet& s) { s.AddWallQuad(&P, &A, &B, 30, 0, 5, 1, 18); },
       {{6, 30, 12, 0, 0}, {14, 30, 12, 1, 0}, {6, 40, 12, 0, 2}, {14, 40, 12, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the pool shared by the cases, so that index 0 is the first corner of this case's
    // panel.
    alpha->FreePools();
    CSupportSet set;
    set.Build(context, nullptr);
    c.emit(set);
    // This must stop the case on a mismatch, since the loop below indexes the pool by the expected
    // corners: four for a quad, three for panel F.
    ASSERT_EQ(alpha->VertexPoolCount(), c.corners.size());
    for (std::size_t i = 0; i < c.corners.size(); ++i) {
      const SceneVertex& v = alpha->VertexPool()[i];
      const Corner& e = c.corners[i];
      EXPECT_FLOAT_EQ(v.position.x, e.x) << i;
      EXPECT_FLOAT_EQ(v.position.y, e.y) << i;
      EXPECT_FLOAT_EQ(v.position.z, e.z) << i;
      EXPECT_FLOAT_EQ(v.u, e.u) << i;
      EXPECT_FLOAT_EQ(v.v, e.v) << i;
    }
  }
}

TEST_F(SupportSetTest, ASquarePostHasFourChairSupportSides) {
  CSupportSet set;
  set.Build(context, nullptr);
  // The second argument is the top and the fourth the bottom, so every side runs from 10 to 30.
  set.AddSquarePost(50, 30, 60, 10, 70);
  const std::vector<Face> faces = Faces(set);
  ASSERT_EQ(faces.size(), 4u);
  for (const Face& f : faces) {
    EXPECT_EQ(f.texture, 18);
    EXPECT_FLOAT_EQ(f.minY, 10);
    EXPECT_FLOAT_EQ(f.maxY, 30);
  }
  // v repeats every 5 units: 20 high is 4 repeats.
  EXPECT_FLOAT_EQ(alpha->VertexPool()[2].v, 4.0f);
}

class GroundHeightTest : public SupportTest {};

TEST_F(GroundHeightTest, APostStandsOnTheFirstElementBelowIt) {
  using fixture::Path;
  using fixture::Surface;
  using fixture::Track;
  // Second-game heights: world height = 4 x stored height; an element's clearance is 2 above it.
  map.At(3, 3) = {Surface(4)};
  // Elements are listed from the lowest up. Surface(4) has its base at 4 x 4 = 16 and its
  // clearance at 6 x 4 = 24; Track(20, 1) has its base at 80, the height most cases ask from.
  map.At(4, 3) = {Surface(4), Track(20, 1)};
  map.At(5, 3) = {Surface(4), Path(10, 0), Track(20, 1)};
  map.At(6, 3) = {Surface(4), Track(20, 1), Path(30, 0)};
  map.At(7, 3) = {Track(2, 1), Surface(4), Track(20, 1)};
  map.At(8, 3) = {Track(2, 1), Track(20, 1)};
  map.At(9, 3) = {Surface(4, 0, 10)};
  Load();
  CSupportSet set;
  set.Build(context, nullptr);
  struct Case {
    const char* what;
    float x, y, z;
    float ground;
    int hit;
  };
  // Tiles are 16 wide, so x = 72 is column 4 and z = 56 is row 3. A hit returns the clearance
  // height of the element below; otherwise the answer is a base or the queried height. At x = -3,
  // rounding towards zero would give column 0, which is on the map, so the column has to be
  // rounded down.
  const std::vector<Case> cases = {
      {"a tile of only its surface: the surface, no hit", 56, 80, 56, 16, 0},
      {"track over the surface: the surface's top, a hit", 72, 80, 56, 24, 1},
      {"a path under the track: the path's top, a hit", 88, 80, 56, 48, 1},
      {"a path above the track is passed over", 104, 80, 56, 24, 1},
      {"underground track below the surface does not count", 120, 80, 56, 24, 1},
      {"a tile without a surface: the top of its lower element", 136, 80, 56, 16, 1},
      {"the same tile below its lower element: that element's base", 136, 8, 56, 8, 0},
      {"water: the post stands on the lake bed", 152, 80, 56, 16, 0},
      {"off the map towards -x: the queried height", -3, 80, 56, 80, 0},
      {"off the map towards +z: the queried height", 56, 80, 32 * 16 + 4, 80, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from -1, which is neither answer, proves that the call sets the flag even off the
    // map.
    int hit = -1;
    EXPECT_FLOAT_EQ(set.GetGroundHeight(c.x, c.y, c.z, &hit), c.ground);
    EXPECT_EQ(hit, c.hit);
  }
}

// An empty context has no document, and the answer is the same as off the map: the queried height
// and no hit.
TEST_F(GroundHeightTest, WithoutAParkNothingStands) {
  CSupportSet set;
  set.Build(SupportContext{}, nullptr);
  int hit = -1;
  EXPECT_FLOAT_EQ(set.GetGroundHeight(56, 80, 56, &hit), 80.0f);
  EXPECT_EQ(hit, 0);
}

}  // namespace
