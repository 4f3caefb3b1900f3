// Box blocks and the station supports built from them: the foot, boards, top and full sections of
// a block by its height and ground, blocks that stand on nothing, and the blocks under a ride's
// entrance and exit buildings on composed parks.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "SupportFixtures.h"
#include "park/MapElement.h"
#include "render/MatrixHelpers.h"
#include "scene/BoxSupports.h"
#include "scene/StationSupports.h"
#include "tests/support/ParkWriter.h"

using namespace supporttest;

namespace {

// Wall textures of each section: x sides (two) and z sides (two).
const std::multiset<int> kFull = {19, 19, 22, 22};
const std::multiset<int> kTop = {23, 23, 22, 22};
const std::multiset<int> kShortFoot = {25, 25, 24, 24};
const std::multiset<int> kFullFoot = {27, 27, 26, 26};

using SectionMap = std::map<std::pair<float, float>, std::multiset<int>>;

class BoxSupportsTest : public SupportTest {};

TEST_F(BoxSupportsTest, ABlockIsBuiltInSectionsFromItsGroundToItsTop) {
  struct Case {
    const char* what;
    float top;
    int ground;
    int hit;
    std::multiset<float> boards;  // boards and caps, all "HWoodSupport"
    SectionMap sections;
  };
  const std::vector<Case> cases = {
      {"ground 3, top 37.5", 37.5f, 3, 0, {16, 32}, {{{32, 37.5f}, kTop}, {{3, 16}, kFull}, {{16, 32}, kFull}}},
      {"ground 17, top 40", 40, 17, 0, {32, 40}, {{{32, 40}, kTop}, {{17, 32}, kFull}}},
      {"on an object at 17, top 40: a full foot from 24 and nothing else", 40, 17, 1, {24, 40}, {{{24, 40}, kFullFoot}}},
      {"on an object at 17, top 30: less than 8 above the foot's base", 30, 17, 1, {}, {}},
      {"on an object at 17, top 35: a short foot (its top cap is the first board), then a top section", 35, 17, 1, {24, 32},
       {{{24, 32}, kShortFoot}, {{32, 35}, kTop}}},
      {"ground 0, top 64", 64, 0, 0, {16, 32, 48, 64},
       {{{0, 16}, kFull}, {{16, 32}, kFull}, {{32, 48}, kFull}, {{48, 64}, kFull}}},
      {"ground 10, top 12: a board at 8 and a top section from 0", 12, 10, 0, {8}, {{{0, 12}, kTop}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBoxSupports blocks;
    blocks.Build(context, nullptr);
    D3DXVECTOR3 P(88, c.top, 88);
    blocks.EmitSquareBlock(DirectionMatrix(1), &P, c.ground, 71, c.hit);
    EXPECT_FLOAT_EQ(P.y, c.top);
    const std::vector<Face> faces = Faces(blocks);
    EXPECT_EQ(Boards(faces), c.boards);
    EXPECT_EQ(Sections(faces), c.sections);
    for (const Face& f : faces) {
      EXPECT_EQ(f.material, 71);
      if (f.maxY - f.minY < 1e-4f) {
        EXPECT_EQ(f.texture, 20);
      }
      EXPECT_NEAR(f.centre.x, 88.0f, 8.0f);
      EXPECT_NEAR(f.centre.z, 88.0f, 8.0f);
    }
  }
}

TEST_F(BoxSupportsTest, ATriangularBlockKeepsHalfTheSquare) {
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    CBoxSupports blocks;
    blocks.Build(context, nullptr);
    D3DXVECTOR3 P(88, 32, 88);
    blocks.EmitTriangleBlock(DirectionMatrix(1), &P, 0, 71, 0, half);
    const std::vector<Face> faces = Faces(blocks);
    EXPECT_EQ(Boards(faces), (std::multiset<float>{16, 32}));
    const std::multiset<int> walls = {19, 22, 22};  // the diagonal takes the x-side texture
    EXPECT_EQ(Sections(faces), (SectionMap{{{0, 16}, walls}, {{16, 32}, walls}}));
    for (const Face& f : faces)
      if (f.maxY - f.minY < 1e-4f) {
        EXPECT_EQ(f.corners, 3u);
        EXPECT_EQ(f.texture, 28);
        // Half 0 keeps the +x half of the square (towards C1 and C2), half 1 the -z half.
        if (half == 0) {
          EXPECT_GT(f.centre.x, 88.0f);
        } else {
          EXPECT_LT(f.centre.z, 88.0f);
        }
      }
  }
}

TEST_F(BoxSupportsTest, NoBlockWhereTheGroundIsNotBelowTheTop) {
  map.At(5, 5) = {fixture::Surface(10)};  // ground 40
  Load();
  CBoxSupports blocks;
  blocks.Build(context, nullptr);
  const D3DXVECTOR3 none(0, 0, 0);
  for (float top : {40.0f, 36.0f}) {
    const D3DXVECTOR3 base(88, top, 88);
    blocks.AddSupportBlock(&base, &none, DirectionMatrix(1), 0, 0, 71, DirectionMatrix(1));
  }
  EXPECT_EQ(blocks.QuadCount(), 0u);
  // Off the map nothing stands either.
  const D3DXVECTOR3 off(-40, 40, 88);
  blocks.AddSupportBlock(&off, &none, DirectionMatrix(1), 0, 0, 71, DirectionMatrix(1));
  EXPECT_EQ(blocks.QuadCount(), 0u);
  EXPECT_EQ(alpha->m_groups.size(), 0u);
}

class StationSupportsTest : public SupportTest {};

TEST_F(StationSupportsTest, AnExitAboveTheSurfaceStandsOnAFoot) {
  // An exit floor at 40 (stored 10) on a tile that holds only its surface at 0 and the exit.
  map.At(5, 5) = {fixture::Surface(0), fixture::Entrance(10, 1)};
  map.At(6, 5) = {fixture::Surface(10), fixture::Entrance(10, 0)};  // an entrance on its ground
  map.At(5, 5)[0].b[3] = 0;  // a flat surface whose top is its base
  Load();
  CStationSupports supports;
  supports.Build(context, nullptr);
  const int row = 5;
  for (int column : {5, 6}) supports.AddEntranceSupport(&column, &row, doc.m_tileRows[5][column] + 1);
  ASSERT_NE(supports.m_blocks, nullptr);
  const std::vector<Face> faces = Faces(*supports.m_blocks);
  EXPECT_EQ(Boards(faces), (std::multiset<float>{0, 16, 32, 40}));
  EXPECT_EQ(Sections(faces), (SectionMap{{{0, 16}, kFullFoot}, {{16, 32}, kFull}, {{32, 40}, kTop}}));
  for (const Face& f : faces) EXPECT_NEAR(f.centre.x, 88.0f, 8.0f) << "nothing under the entrance on its ground";
  EXPECT_EQ(alpha->m_groups.size(), faces.size());
}

TEST_F(StationSupportsTest, AnEntranceAndAnExitSideBySideShareTheirWall) {
  // Neighbours along z: the entrance's +z side and the exit's -z side lie in one plane.
  map.At(5, 5) = {fixture::Surface(0), fixture::Entrance(8, 0)};
  map.At(5, 6) = {fixture::Surface(0), fixture::Entrance(8, 1)};
  map.At(5, 5)[1].b[0] |= 1;  // direction 1: no turn
  map.At(5, 6)[1].b[0] |= 1;
  map.At(5, 5)[0].b[3] = 0;
  map.At(5, 6)[0].b[3] = 0;
  Load();
  CStationSupports supports;
  supports.Build(context, nullptr);
  const int column = 5;
  for (int row : {5, 6}) supports.AddEntranceSupport(&column, &row, doc.m_tileRows[row][5] + 1);
  // Each block: a 16-high foot from 0 and a full section 16 -> 32: 8 walls; the walls at z = 96
  // of both blocks are one wall per section.
  EXPECT_EQ(supports.m_blocks->m_rejected, 2u);
  const SectionMap sections = Sections(Faces(*supports.m_blocks));
  EXPECT_EQ(sections.at({0, 16}).size(), 7u);
  EXPECT_EQ(sections.at({16, 32}).size(), 7u);
}

TEST_F(StationSupportsTest, ReleaseLetsGoOfTheBlocks) {
  Load();
  CStationSupports supports;
  supports.Build(context, nullptr);
  supports.Release();
  EXPECT_EQ(supports.m_blocks, nullptr);
  const int c = 5, r = 5;
  supports.AddEntranceSupport(&c, &r, doc.m_tileRows[5][5]);  // harmless once released
  supports.Build(context, nullptr);
  EXPECT_NE(supports.m_blocks, nullptr);
}

}  // namespace
