/*
 * Checks how a track type places a train in height and heading, through HeightOffset and
 * TurnDirection. The fixture builds its own second-game catalogue anew for each test, so
 * theTelCatalogue is not touched. One test pins offsets by hand, the next ties the offsets of the
 * whole catalogue to m_heightChange, and the last follows the heading from all four starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "track/TelCatalogue.h"
#include "track/TelClasses.h"

namespace {

class TelHeightTurn : public ::testing::Test {
 protected:
  void SetUp() override { cat.BuildCatalogue(true); }
  TelCatalogue cat;
};

TEST_F(TelHeightTurn, HeightOffsetsOfEachImplementation) {
  // A negative entry offset means that the train enters that far above the stored height; a
  // positive one, as for id 4, still means entry at the stored height.
  const struct { int id, entry, exit; const char* what; } cases[] = {
      {0, 0, 0, "level"},
      {4, 4, 4, "25-degree up slope enters at its stored height"},
      {10, -4, 0, "25-degree down slope enters 4 above"},
      {12, -2, 0, "level to 25 down"},
      {48, -4, -4, "descending curve dh -8"},
      {89, -2, -2, "descending helix dh -4"},
      {36, -4, -12, "descending 5-tile curve dh -16"},
      {219, -4, -4, "banked descending curve dh -8"},
      {118, 22, 22, "long transition up"},
      {119, 22, 22, "long transition down from 60"},
      {121, -12, -10, "long transition 121"},
      {122, -2, -20, "long transition 122"},
      {123, 0, -24, "cable lift"},
      {52, 4, -4, "twist down"},
      {54, 0, 4, "twist up"},
      {176, 0, 0, "barrel roll"},
      {178, 6, 6, "curved transition up"},
      {180, -2, -4, "curved transition down"},
      {58, 12, 12, "screw up"},
      {60, 0, -12, "screw down"},
      {198, 0, -8, "heartline transfer down"},
      {56, 30, 30, "half loop up"},
      {57, 0, -30, "half loop down"},
      {185, 0, -62, "large half loop down"},
      {207, 24, 24, "quarter loop up"},
      {206, 0, -24, "quarter loop down"},
      {208, 0, -24, "quarter loop down, second form"},
      {254, -8, -24, "quarter loop 254 enters 8 above"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.what);
    EXPECT_EQ(cat[c.id]->HeightOffset(nullptr, true), c.entry);
    EXPECT_EQ(cat[c.id]->HeightOffset(nullptr, false), c.exit);
  }
}

// Over a piece the train climbs the exit offset less the height its entry lies above the stored
// height; that is the piece's height change for every type but two whose stored values differ.
TEST_F(TelHeightTurn, OffsetsAgreeWithHeightChange) {
  for (int id = 0; id < 256; ++id) {
    const CTel* t = cat[id];
    // For id 123 the offsets give -24 while the stored change is 4; for id 254 they give -24 - 8 =
    // -32 against a stored -24.
    if (!t || id == 123 || id == 254) continue;
    const int entry = t->HeightOffset(nullptr, true);
    const int exit = t->HeightOffset(nullptr, false);
    // Id 121 has entry -12 and exit -10, so the change is -10 - 12 = -22.
    const int entryAbove = entry < 0 ? -entry : 0;
    EXPECT_EQ(exit - entryAbove, t->m_heightChange) << "id " << id;
  }
}

TEST_F(TelHeightTurn, TurnDirection) {
  // turn is the number of quarter steps added to the heading, modulo 4: 2 reverses it, and 3 from
  // heading 3 gives 2.
  const struct { int id; bool turns; int turn; } cases[] = {
      {0, false, 0},  {1, false, 0},  {38, false, 0}, {40, false, 0},  {52, false, 0},
      {16, true, 3},  {17, true, 1},  {42, true, 3},  {50, true, 3},   {35, true, 1},
      {87, true, 2},  {88, true, 2},  {56, true, 2},  {183, true, 2},  {206, true, 2},
      {58, true, 3},  {59, true, 1},  {95, true, 3},  {98, true, 1},   {178, true, 3},
      {179, true, 1}, {197, true, 2}, {133, true, 3}, {137, true, 3},  {134, false, 0},
      {138, false, 0}, {135, false, 0}, {139, false, 0}, {136, true, 1}, {140, true, 1},
      {249, true, 3}, {251, true, 3}, {250, true, 1}, {252, true, 1},  {141, false, 0},
  };
  for (const auto& c : cases) {
    for (int start = 0; start < 4; ++start) {
      // TurnDirection writes the new heading through the pointer, so each start needs a fresh
      // copy. Types that return false have turn 0, which checks that they leave the heading alone.
      std::uint8_t d = static_cast<std::uint8_t>(start);
      EXPECT_EQ(cat[c.id]->TurnDirection(&d), c.turns) << "id " << c.id;
      EXPECT_EQ(d, (start + c.turn) % 4) << "id " << c.id << " from " << start;
    }
  }
}

}  // namespace
