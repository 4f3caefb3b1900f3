/*
 * Checks which type object a TelCatalogue holds for an id from 0 to 255 and what that object
 * contains when new. Each test but the last makes its own catalogue, fills it with BuildCatalogue,
 * whose argument is true for the second game, and reads entries by index. Hand-written id sets and
 * tables give the expected values, so a type added or moved has to be entered in several of them.
 * The last test reads the program-wide theTelCatalogue instead and so depends on other tests
 * leaving it empty.
 */
#include "track/TelCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "track/TelClasses.h"

namespace {

// Thirteen ids that have no type in either game. They account for the full count of the second
// game: 256 - 13 = 243.
const std::set<int> kUndefined = {66, 67, 101, 173, 201, 202, 203, 204, 205, 213, 214, 215, 255};

// The 14 ids listed and the 39 from 216 to 254 make 53, which gives the first game 243 - 53 = 190
// types. The loop stops at 254 because 255 is undefined in both games.
std::set<int> SecondGameOnly() {
  std::set<int> ids = {110, 111, 115, 116, 118, 119, 121, 122, 123, 206, 207, 208, 209, 210};
  for (int id = 216; id <= 254; ++id) ids.insert(id);
  return ids;
}

TEST(TelCatalogue, HoldsTheTypesOfEachGame) {
  TelCatalogue cat;
  EXPECT_EQ(cat.Count(), 0);
  cat.BuildCatalogue(true);
  EXPECT_EQ(cat.Count(), 243);
  // Building again on a filled catalogue replaces its contents: the count becomes 190 and does not
  // add to the 243 before it.
  cat.BuildCatalogue(false);
  EXPECT_EQ(cat.Count(), 190);
}

TEST(TelCatalogue, UndefinedIdsStayNullInBothGames) {
  TelCatalogue cat;
  for (bool second : {false, true}) {
    cat.BuildCatalogue(second);
    for (int id : kUndefined) EXPECT_EQ(cat[id], nullptr) << "id " << id << " second " << second;
  }
  // One past the last id: the lookup must answer null for it instead of reading beyond the table.
  EXPECT_EQ(cat[256], nullptr);
}

// The order of the two builds matters here. Building the smaller set over the larger one shows
// that entries without a first-game type are cleared, not left over from the build before.
TEST(TelCatalogue, FirstGameAfterSecondDropsTheSecondGameTypes) {
  TelCatalogue cat;
  cat.BuildCatalogue(true);
  cat.BuildCatalogue(false);
  const std::set<int> second = SecondGameOnly();
  ASSERT_EQ(second.size(), 53u);
  for (int id = 0; id < 256; ++id) {
    const bool expected = !kUndefined.count(id) && !second.count(id);
    EXPECT_EQ(cat[id] != nullptr, expected) << "id " << id;
  }
}

TEST(TelCatalogue, EveryTypeKnowsItsOwnIdAndStartsWithNoSequence) {
  TelCatalogue cat;
  cat.BuildCatalogue(true);
  for (int id = 0; id < 256; ++id) {
    // Undefined ids are null and have to be passed over before the fields are read.
    if (!cat[id]) continue;
    EXPECT_EQ(cat[id]->m_type, id);
    EXPECT_EQ(cat[id]->m_lastSequence, 0);
  }
}

TEST(TelCatalogue, RebuildMakesFreshObjects) {
  TelCatalogue cat;
  cat.BuildCatalogue(true);
  // Both fields are moved away from their starting values, 0 and true, so an object reused by the
  // second build would show up in the checks after it.
  cat[40]->m_lastSequence = 7;
  cat[0]->m_fractionsPending = false;
  cat.BuildCatalogue(true);  // under the sanitizer build, leaks or double frees show here
  EXPECT_EQ(cat[40]->m_lastSequence, 0);
  EXPECT_TRUE(cat[0]->m_fractionsPending);
  cat.DeleteAll();
  EXPECT_EQ(cat.Count(), 0);
}

// A few rows of each class, against the published table.
struct Row {
  int id;
  const char* cls;
  // Expected m_forward, m_lateral, m_heightChange, m_startPitch, m_endPitch and m_segmentCount, in
  // that order. Id 12, for example, goes 16 forward, sinks 2 and pitches from 0 to -25. The last
  // number is the stored field, which can differ from what SegmentCount() returns.
  int fwd, lat, dh, sp, ep, segs;
  unsigned flags;
  // True for a type that starts with one support fraction, at 0.5, and with m_fractionsPending
  // set; false for one that starts with no fractions and the flag clear.
  bool support;
};

const Row kRows[] = {
    {0, "CTelFlat", 16, 0, 0, 0, 0, 8, 0, true},
    {141, "CTelFlat", 16, 16, 0, 0, 0, 12, 0x1c00, true},
    {172, "CTelFlat", 16, 0, 0, 0, 0, 0, 0, true},
    {2, "CTelStation", 16, 0, 0, 0, 0, 8, 0x2, true},
    {114, "CTelPhoto", 16, 0, 0, 0, 0, 8, 0, true},
    {99, "CTelBrake", 16, 0, 0, 0, 0, 8, 0x4, true},
    {117, "CTelSplash", 80, 0, 0, 0, 0, 40, 0, true},
    {112, "CTelWaterFall", 16, 0, 0, 0, 0, 8, 0, true},
    {113, "CTelRapids", 16, 0, 0, 0, 0, 32, 0, true},
    {120, "CTelWhirlPool", 16, 0, 0, 0, 0, 8, 0, true},
    {5, "CTelSlope", 16, 0, 16, 60, 60, 14, 0, true},
    {127, "CTelSlope", 0, 0, -8, -90, -90, 8, 0xc0000, true},
    {232, "CTelSlope", 16, 0, -4, -25, -25, 8, 0x20, true},
    {182, "CTelBoost", 16, 0, 4, 25, 25, 8, 0x4, true},
    {12, "CTelFToS", 16, 0, -2, 0, -25, 8, 0, true},
    {157, "CTelFToS", 16, 16, -6, -60, 0, 12, 0x1c00, true},
    {132, "CTelDropBrake", 16, 0, -6, 0, -60, 10, 0, true},
    {121, "CTelFToSLong", 64, 0, -22, -60, 0, 32, 0, true},
    {123, "CTelCableLift", 64, 0, 4, 25, -60, 32, 0, true},
    {129, "CTelSToS", 8, 0, -14, -90, -60, 10, 0x80000, true},
    {23, "CTelCurve", 40, -40, 0, 0, 0, 32, 0x60, true},
    {50, "CTelCurve", 8, 8, 0, 0, 0, 8, 0, true},
    {94, "CTelCurveS", 0, -80, -4, 0, 0, 56, 0x6060, true},
    {36, "CTelCurveS", 40, 40, -16, -25, -25, 32, 0x4000, true},
    {39, "CTelSBend", 48, -16, 0, 0, 0, 26, 0x1000, true},
    {41, "CTelLoop", 32, -16, 0, 25, -25, 72, 0x1000, false},
    {57, "CTelHalfLoop", -16, 0, -30, 0, -25, 36, 0x2080, false},
    {184, "CTelLHalfLoop", 32, -16, 62, 25, 0, 56, 0x2100, false},
    {254, "CTelQuarterLoop", 40, 0, -24, 0, -90, 24, 0x42100, false},
    {207, "CTelQuarterLoop", -40, 0, 24, 90, 0, 24, 0x82100, false},
    {61, "CTelScrew", 24, -24, -12, 0, 0, 26, 0x1080, false},
    {53, "CTelTwist", 48, 0, -4, 0, 0, 24, 0x1100, true},
    {176, "CTelBarrel", 48, 0, 0, 0, 0, 24, 0x80, true},
    {98, "CTelSpiral", 8, -8, -16, -60, -60, 14, 0, false},
    {250, "CTelSpiral90", 0, 0, 24, 90, 90, 14, 0xc1000, false},
    {124, "CTelWhoaS", 96, 0, 60, 0, 90, 84, 0, false},
    {125, "CTelWhoaV", 0, 0, 20, 90, 90, 20, 0, false},
    {136, "CTelDiag", 16, 40, 0, 0, 0, 22, 0x400, true},
    {138, "CTelDiag", 40, -16, 0, 0, 0, 22, 0x1860, true},
    {180, "CTelFToSCurve", 24, 24, -6, -25, 0, 18, 0x10, true},
    {198, "CTelHTransfer", 0, 0, -8, 0, 0, 24, 0x3000, false},
    {200, "CTelHRoll", 96, 0, 0, 0, 0, 48, 0, false},
    {212, "CTelReverser", 48, 0, 0, 0, 0, 28, 0x1000, false},
};

// Uses the second game's catalogue because rows such as 232 and 254 do not exist in the first. The
// trace names the id of a failing row, since the checks inside the loop do not print it
// themselves.
TEST(TelCatalogue, RowsMatchThePublishedTable) {
  TelCatalogue cat;
  cat.BuildCatalogue(true);
  std::set<std::string> classes;
  for (const Row& r : kRows) {
    SCOPED_TRACE("id " + std::to_string(r.id));
    const CTel* t = cat[r.id];
    // An assertion, not an expectation, because the lines below read through the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetClassName(), r.cls);
    classes.insert(r.cls);
    EXPECT_EQ(t->m_forward, r.fwd);
    EXPECT_EQ(t->m_lateral, r.lat);
    EXPECT_EQ(t->m_heightChange, r.dh);
    EXPECT_EQ(t->m_startPitch, r.sp);
    EXPECT_EQ(t->m_endPitch, r.ep);
    EXPECT_EQ(t->m_segmentCount, r.segs);
    // Compares the whole flag word, so an extra bit fails the row as surely as a missing one.
    EXPECT_EQ(t->m_flags, r.flags);
    if (r.support) {
      EXPECT_EQ(t->m_fractionCount, 1u);
      ASSERT_EQ(t->m_fractions.size(), 1u);
      EXPECT_FLOAT_EQ(t->m_fractions[0].x, 0.5f);
      EXPECT_TRUE(t->m_fractionsPending);
    } else {
      EXPECT_EQ(t->m_fractionCount, 0u);
      EXPECT_TRUE(t->m_fractions.empty());
      EXPECT_FALSE(t->m_fractionsPending);
    }
  }
  // The set counts a class once however many rows it has, so removing the last row of a class
  // makes this fail.
  EXPECT_EQ(classes.size(), 34u) << "every class has a row above";
}

// Each class with the id ranges it is made for; together they cover every defined id once.
struct ClassIds {
  const char* cls;
  // Both ends are inclusive: {18, 21} stands for ids 18, 19, 20 and 21, and a single id is written
  // with equal ends.
  std::vector<std::pair<int, int>> ranges;
};

const ClassIds kClassIds[] = {
    {"CTelFlat", {{0, 0}, {18, 21}, {32, 32}, {33, 33}, {68, 68}, {141, 141}, {158, 161}, {170, 172}, {216, 216}}},
    {"CTelStation", {{1, 3}}},
    {"CTelPhoto", {{114, 114}}},
    {"CTelBrake", {{99, 99}}},
    {"CTelSplash", {{117, 117}}},
    {"CTelWaterFall", {{112, 112}}},
    {"CTelRapids", {{113, 113}}},
    {"CTelWhirlPool", {{120, 120}}},
    {"CTelSlope", {{4, 4}, {5, 5}, {10, 10}, {11, 11}, {69, 69}, {70, 70}, {75, 75}, {76, 76}, {110, 110}, {111, 111}, {115, 115}, {116, 116}, {126, 126}, {127, 127}, {142, 142}, {143, 143}, {148, 148}, {149, 149}, {225, 232}}},
    {"CTelBoost", {{100, 100}, {182, 182}}},
    {"CTelFToS", {{6, 6}, {9, 9}, {12, 12}, {15, 15}, {24, 31}, {62, 65}, {71, 71}, {74, 74}, {77, 77}, {80, 80}, {144, 144}, {147, 147}, {150, 150}, {153, 157}, {162, 169}, {233, 248}}},
    {"CTelDropBrake", {{132, 132}}},
    {"CTelFToSLong", {{118, 118}, {119, 119}, {121, 121}, {122, 122}}},
    {"CTelCableLift", {{123, 123}}},
    {"CTelSToS", {{7, 7}, {8, 8}, {13, 13}, {14, 14}, {72, 72}, {73, 73}, {78, 78}, {79, 79}, {128, 131}, {145, 145}, {146, 146}, {151, 151}, {152, 152}}},
    {"CTelCurve", {{16, 16}, {17, 17}, {22, 22}, {23, 23}, {42, 45}, {50, 50}, {51, 51}, {81, 81}, {82, 82}, {85, 85}, {86, 86}, {102, 109}}},
    {"CTelCurveS", {{34, 37}, {46, 49}, {87, 94}, {209, 209}, {210, 210}, {217, 224}}},
    {"CTelSBend", {{38, 38}, {39, 39}, {83, 83}, {84, 84}}},
    {"CTelLoop", {{40, 40}, {41, 41}}},
    {"CTelHalfLoop", {{56, 56}, {57, 57}, {191, 191}, {192, 192}}},
    {"CTelLHalfLoop", {{183, 186}}},
    {"CTelQuarterLoop", {{206, 208}, {253, 253}, {254, 254}}},
    {"CTelScrew", {{58, 61}, {193, 196}}},
    {"CTelTwist", {{52, 55}, {187, 190}}},
    {"CTelBarrel", {{174, 177}}},
    {"CTelSpiral", {{95, 98}}},
    {"CTelSpiral90", {{249, 252}}},
    {"CTelWhoaS", {{124, 124}}},
    {"CTelWhoaV", {{125, 125}}},
    {"CTelDiag", {{133, 140}}},
    {"CTelFToSCurve", {{178, 181}}},
    {"CTelHTransfer", {{197, 197}, {198, 198}}},
    {"CTelHRoll", {{199, 199}, {200, 200}}},
    {"CTelReverser", {{211, 211}, {212, 212}}},
};

TEST(TelCatalogue, EachIdIsMadeAsItsClass) {
  TelCatalogue cat;
  cat.BuildCatalogue(true);
  std::set<int> seen;
  for (const ClassIds& c : kClassIds) {
    for (auto [first, last] : c.ranges) {
      for (int id = first; id <= last; ++id) {
        ASSERT_NE(cat[id], nullptr) << id;
        EXPECT_STREQ(cat[id]->GetClassName(), c.cls) << "id " << id;
        // insert reports false for an id already in the set, which catches ranges that overlap
        // within a class or between two classes.
        EXPECT_TRUE(seen.insert(id).second) << "id " << id << " listed twice";
      }
    }
  }
  // With no id listed twice, 243 distinct ids means that the ranges leave out just the 13
  // undefined ones.
  EXPECT_EQ(seen.size(), 243u);
}

// The angles are the arctangents of 1/2 and 2 in degrees, not the nominal pitches of 25 and 60: id
// 129 stores pitches -90 and -60 but angles -90 and -63.4349. EXPECT_FLOAT_EQ allows only 4 units
// in the last place, so the fields must hold these four-decimal values; a fuller 26.56505 would
// fail against 26.5651.
TEST(TelCatalogue, PitchAnglesFollowTheGradients) {
  TelCatalogue cat;
  cat.BuildCatalogue(true);
  const struct { int id; float start, end; } cases[] = {
      {0, 0.0f, 0.0f},           {6, 0.0f, 26.5651f},     {7, 26.5651f, 63.4349f},
      {14, -63.4349f, -26.5651f}, {128, 63.4349f, 90.0f}, {129, -90.0f, -63.4349f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(cat[c.id]->m_startAngle, c.start) << c.id;
    EXPECT_FLOAT_EQ(cat[c.id]->m_endAngle, c.end) << c.id;
  }
}

// SegmentCount() can differ from the stored m_segmentCount. Ids 0 and 141 store 8 and 12 in the
// rows above yet return 1, and id 172 stores 0 and also returns 1, while id 113 returns its stored
// 32.
TEST(TelCatalogue, SegmentCountUsesTheBankedRuleOnStraightsAndSlopes) {
  TelCatalogue cat;
  cat.BuildCatalogue(true);
  const struct { int id, segments; } cases[] = {
      {0, 1},  {32, 8},  {18, 8},    {113, 32}, {112, 8}, {172, 1},  {117, 1},
      {141, 1}, {158, 12}, {4, 1},   {110, 8},  {100, 1}, {16, 32},  {40, 72},
  };
  for (const auto& c : cases) EXPECT_EQ(cat[c.id]->SegmentCount(), c.segments) << "id " << c.id;
}

// IsTelKind also accepts a base class: id 1 has the class name CTelStation and still counts as a
// CTelFlat, though id 0 is no station. A null pointer is of no kind, so callers may pass an empty
// catalogue entry.
TEST(TelCatalogue, KindTests) {
  TelCatalogue cat;
  cat.BuildCatalogue(true);
  for (int id : {1, 2, 3}) EXPECT_TRUE(IsTelKind<CTelStation>(cat[id])) << id;
  EXPECT_TRUE(IsTelKind<CTelFlat>(cat[1]));
  EXPECT_FALSE(IsTelKind<CTelStation>(cat[0]));
  EXPECT_TRUE(IsTelKind<CTelBrake>(cat[99]));
  EXPECT_FALSE(IsTelKind<CTelBrake>(cat[100]));
  EXPECT_TRUE(IsTelKind<CTelCableLift>(cat[123]));
  EXPECT_TRUE(IsTelKind<CTelWaterFall>(cat[112]));
  EXPECT_FALSE(IsTelKind<CTelWaterFall>(cat[113]));
  EXPECT_FALSE(IsTelKind<CTelStation>(nullptr));
}

TEST(TelCatalogue, SetFractionsGrowsTheSupportPoints) {
  TelCatalogue cat;
  cat.BuildCatalogue(false);
  CTel* t = cat[0];
  t->SetFractions({0.25f, 0.75f});
  EXPECT_EQ(t->m_fractionCount, 2u);
  // At least two, not exactly two: m_fractionCount says how many points are in use, and the vector
  // may be longer.
  ASSERT_GE(t->m_fractions.size(), 2u);
  EXPECT_FLOAT_EQ(t->m_fractions[0].x, 0.25f);
  EXPECT_FLOAT_EQ(t->m_fractions[1].x, 0.75f);
}

// The walk tests fill this same object and call DeleteAll when they finish. A test that leaves it
// filled makes this one fail if both run in one process.
TEST(TelCatalogue, TheProgramCatalogueStartsEmpty) {
  // The document fills it when the first park is opened.
  EXPECT_EQ(theTelCatalogue.Count(), 0);
}

}  // namespace
