// The track profiles of each ride class: what each section holds, the index patterns and the
// rail half-width that follows from them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "rides/CrossSection.h"
#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "rides/Ride.h"

namespace {

// Checks the cross-sections that rides sweep or place along their track, without a device or a
// circuit. The first tests drive one CrossSection by hand: the ring is set before the pattern,
// because the pattern is judged against the ring's vertex count. The ride tests construct a ride
// from null pointers, let PrepareCrossSections or AddTubeSection fill m_sections, and read the
// sections by position. PrepareCrossSections puts the tunnel at 0 and also settles the rail
// half-width, so a height offset or a preset half-width has to be in place before it.
std::vector<std::uint16_t> Indices(const CrossSection& s) { return s.m_indices; }

TEST(CrossSection, StripKeepsTheFirstTriangleAndFlipsTheSecond) {
  CrossSection s;
  const SceneVertex ring[8] = {};
  s.SetRing(ring, 8, 5, 0.0f);
  const std::uint16_t strip[] = {3, 0, 2, 1};
  s.StripsToList(1, 4, strip);
  EXPECT_EQ(s.m_triangleCount, 2u);
  // The strip yields 3 0 2 and then 0 2 1; the second has its last two indices swapped to 0 1 2,
  // so both triangles wind the same way.
  EXPECT_EQ(Indices(s), (std::vector<std::uint16_t>{3, 0, 2, 0, 1, 2}));
  EXPECT_EQ(s.m_oneRing, 1);
  EXPECT_EQ(s.m_previous.size(), 24u);
  // A strip too short for a triangle adds none.
  s.StripsToList(2, 2, strip);
  // Each call replaces the previous pattern, so the two triangles from before are gone; two
  // indices give 2 - 2 = 0 triangles per strip.
  EXPECT_EQ(s.m_triangleCount, 0u);
  EXPECT_TRUE(s.m_indices.empty());
}

TEST(CrossSection, IndicesIntoTheNextRingJoinRings) {
  CrossSection s;
  const SceneVertex ring[4] = {};
  s.SetRing(ring, 4, 5, 0.0f);
  const std::uint16_t within[] = {0, 1, 2, 2, 3, 0};
  s.SetIndices(6, within);
  EXPECT_EQ(s.m_oneRing, 1);
  const std::uint16_t joined[] = {0, 1, 4, 1, 5, 4};
  s.SetIndices(6, joined);
  // The ring has four vertices, so 4 and 5 stand for vertices 0 and 1 of the next ring, and the
  // pattern needs two rings.
  EXPECT_EQ(s.m_oneRing, 0);
  EXPECT_EQ(s.m_triangleCount, 2u);
  s.Release();
  EXPECT_TRUE(s.m_ring.empty());
  EXPECT_TRUE(s.m_indices.empty());
}

struct Expected {
  std::uint32_t vertices, triangles;
  int oneRing;
  std::uint32_t material;
  float spacing;
};

void ExpectSections(const CRide& ride, const std::vector<Expected>& expected) {
  ASSERT_EQ(ride.m_sections.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CrossSection& s = ride.m_sections[i];
    const Expected& e = expected[i];
    EXPECT_EQ(s.m_vertexCount, e.vertices) << i;
    EXPECT_EQ(s.m_ring.size(), e.vertices) << i;
    EXPECT_EQ(s.m_triangleCount, e.triangles) << i;
    EXPECT_EQ(s.m_indices.size(), 3u * e.triangles) << i;
    EXPECT_EQ(s.m_oneRing, e.oneRing) << i;
    EXPECT_EQ(s.m_material, e.material) << i;
    EXPECT_FLOAT_EQ(s.m_spacing, e.spacing) << i;
    // An index may reach into the next ring but no further: below 16 for eight vertices.
    for (std::uint16_t index : s.m_indices) EXPECT_LT(index, 2 * s.m_vertexCount) << i;
  }
}

TEST(RideProfiles, EachClassHasTheTunnelThenItsTrack) {
  CInvertedRide inverted(nullptr, nullptr);
  inverted.PrepareCrossSections();
  // The row order matters, since later tests take the spine at 1, the right rail at 3 and the
  // braces at 4 and 5 by position. A square swept between two rings has 4 x 2 = 8 triangles,
  // whether its corners are shared (4 vertices) or doubled (8).
  ExpectSections(inverted, {{8, 8, 0, 1002, 1.0f},
                            {8, 8, 0, 1000, 0.0f},
                            {4, 8, 0, 1001, 0.0f},
                            {4, 8, 0, 1001, 0.0f},
                            {8, 8, 1, 1000, 4.0f},
                            {8, 8, 1, 1000, 4.0f}});
  CMineTrainRide mine(nullptr, nullptr);
  mine.PrepareCrossSections();
  ExpectSections(mine, {{8, 8, 0, 1002, 1.0f},
                        {8, 12, 1, 1000, 8.0f / 3.0f},
                        {8, 8, 0, 1001, 0.0f},
                        {8, 8, 0, 1001, 0.0f}});
  // Built once: preparing again adds nothing.
  mine.PrepareCrossSections();
  EXPECT_EQ(mine.m_sections.size(), 4u);
}

TEST(RideProfiles, TunnelIsAnOpenSquareTubeLookingInwards) {
  CMineTrainRide ride(nullptr, nullptr);
  ride.PrepareCrossSections();
  const CrossSection& tunnel = ride.m_sections[0];
  std::uint32_t bits = 0;
  std::memcpy(&bits, &tunnel.m_ring[0].position.y, 4);
  // Compared bit for bit because the value is 13 float steps below 0.1f, a difference that a loose
  // tolerance would hide.
  EXPECT_EQ(bits, 0x3DCCCCC0u) << "the floor lies just below 0.1";
  for (const SceneVertex& v : tunnel.m_ring) {
    EXPECT_FLOAT_EQ(std::fabs(v.position.x), 7.9f);
    // Every normal points to the inside of the tube.
    const float toCentreX = -v.position.x, toCentreY = 8.0f - v.position.y;
    // At the corner x 7.9 on the floor a normal of (0, 1) gives about 7.9, while an outward one
    // would be negative.
    EXPECT_GT(v.normal.x * toCentreX + v.normal.y * toCentreY, 0.0f);
    EXPECT_EQ(v.position.z, 0.0f);
  }
}

TEST(RideProfiles, BoxNormalsFaceOutwardsAndSmoothCornersAreDiagonal) {
  CInvertedRide ride(nullptr, nullptr);
  ride.PrepareCrossSections();
  const CrossSection& spine = ride.m_sections[1];
  for (const SceneVertex& v : spine.m_ring) {
    EXPECT_FLOAT_EQ(std::fabs(v.position.x), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(v.position.y), 1.0f);
    EXPECT_GT(v.normal.x * v.position.x + v.normal.y * v.position.y, 0.0f);
  }
  const CrossSection& rail = ride.m_sections[3];  // the right rail, centred at (3, -2)
  for (const SceneVertex& v : rail.m_ring) {
    EXPECT_FLOAT_EQ(std::fabs(v.position.x - 3.0f), 0.25f);
    EXPECT_FLOAT_EQ(std::fabs(v.position.y + 2.0f), 0.25f);
    EXPECT_NEAR(std::hypot(v.normal.x, v.normal.y), 1.0f, 1e-6);
    // Each axis is checked on its own, so a normal along one axis fails here, though the summed
    // test on the spine accepts it.
    EXPECT_GT(v.normal.x * (v.position.x - 3.0f), 0.0f);
    EXPECT_GT(v.normal.y * (v.position.y + 2.0f), 0.0f);
  }
}

TEST(RideProfiles, BracesRunFromEachRailToTheSpine) {
  CInvertedRide ride(nullptr, nullptr);
  ride.PrepareCrossSections();
  struct Case {
    int section;
    float startX, endX;
  };
  for (const Case& c : {Case{4, -3.0f, -0.5f}, Case{5, 3.0f, 0.5f}}) {
    const std::vector<SceneVertex>& v = ride.m_sections[c.section].m_ring;
    // The beam's axis runs from the midpoint of edges 0 and 2 to that of edges 1 and 3.
    const float x0 = (v[0].position.x + v[2].position.x) / 2, y0 = (v[0].position.y + v[2].position.y) / 2;
    const float x1 = (v[1].position.x + v[3].position.x) / 2, y1 = (v[1].position.y + v[3].position.y) / 2;
    EXPECT_NEAR(x0, c.startX, 1e-5) << c.section;
    EXPECT_NEAR(y0, -2.0f, 1e-5) << c.section;
    EXPECT_NEAR(x1, c.endX, 1e-5) << c.section;
    EXPECT_NEAR(y1, -1.0f, 1e-5) << c.section;
    // From (3, -2) to (0.5, -1) is 2.5 across and 1 up: the square root of 7.25.
    EXPECT_NEAR(std::hypot(x1 - x0, y1 - y0), 2.6925824f, 1e-5);
    for (int i = 0; i < 8; ++i) {
      EXPECT_NEAR(std::fabs(v[i].position.z), 0.25f, 1e-6);
      EXPECT_NEAR(std::sqrt(v[i].normal.x * v[i].normal.x + v[i].normal.y * v[i].normal.y +
                            v[i].normal.z * v[i].normal.z),
                  1.0f, 1e-5);
    }
  }
}

TEST(RideProfiles, UnturnedTubeLiesAlongTheProfileUp) {
  CMineTrainRide ride(nullptr, nullptr);
  const float start[3] = {2.0f, 1.0f, 0.0f};
  ride.AddTubeSection(5.0f, 1.0f, 2.0f, start, 0.0f, 3.0f, 42);
  const CrossSection& tube = ride.m_sections.back();
  EXPECT_EQ(tube.m_oneRing, 1);
  EXPECT_EQ(tube.m_triangleCount, 8u);
  // Start (2, 1, 0) moves by half the width, 1 / 2, to x 1.5, by the length 5 to y 6 and by half
  // the depth, 2 / 2, to z -1.
  EXPECT_FLOAT_EQ(tube.m_ring[1].position.x, 1.5f);
  EXPECT_FLOAT_EQ(tube.m_ring[1].position.y, 6.0f);
  EXPECT_FLOAT_EQ(tube.m_ring[1].position.z, -1.0f);
  EXPECT_NEAR(tube.m_ring[1].normal.x, -0.70710677f, 1e-6);
  EXPECT_NEAR(tube.m_ring[1].normal.z, -0.70710677f, 1e-6);
}

TEST(RideProfiles, RailHalfWidthFollowsTheTrackProfiles) {
  CInvertedRide inverted(nullptr, nullptr);  // runs 14 above: no lift of banked track
  inverted.PrepareCrossSections();
  EXPECT_EQ(inverted.m_railOffset, 0.0f);
  CMineTrainRide mine(nullptr, nullptr);  // the tie is the widest part, wider than the rails
  mine.PrepareCrossSections();
  EXPECT_FLOAT_EQ(mine.m_railOffset, 4.5f);
  CInvertedRide low(nullptr, nullptr);  // a height offset of 8 still measures the profiles
  low.m_heightOffset = 8.0f;
  low.PrepareCrossSections();
  // The right rail is centred at 3 and reaches 0.25 further, which makes 3.25 the widest point.
  EXPECT_FLOAT_EQ(low.m_railOffset, 3.25f);
  CRide plain(nullptr, nullptr);  // only tunnel profiles: nothing to measure
  plain.m_heightOffset = 2.0f;
  plain.PrepareCrossSections();
  // -1 records that nothing was found to measure, unlike the 0 left when the ride runs too high
  // for measuring.
  EXPECT_EQ(plain.m_railOffset, -1.0f);
  CMineTrainRide given(nullptr, nullptr);  // a half-width already set is kept
  given.m_railOffset = 1.5f;
  given.PrepareCrossSections();
  EXPECT_EQ(given.m_railOffset, 1.5f);
}

}  // namespace
