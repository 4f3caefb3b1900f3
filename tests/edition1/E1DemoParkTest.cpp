// The first edition's demo park, as zyk3d opens it: both coasters listed and closed, the mine train
// running under its hill with the hill's edges opened for it, the hill in the terrain tables and the
// lake holding water.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/view/RideList.h"
#include "edition1/E1Doc.h"
#include "tests/park/TempFile.h"
#include "tests/support/DemoParks.h"
#include "tests/support/ScriptedMessageBox.h"

TEST(E1DemoPark, OpensWithBothCoastersAndTheMineTrainTunnelsThroughTheHill) {
    TempFile file("demo.sv4", fixture::FirstGameDemoPark());
    fixture::ScriptedMessageBoxes boxes;
    CE1Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.Path()));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(doc.m_parkFormat, 0);

    std::vector<std::string> texts;
    for (const RideListItem& item : BuildRideList(doc))
        texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Demo Inverted Coaster - Inverted Roller Coaster",
                                               "Demo Mine Train - Mine Train Roller Coaster"}));
    ASSERT_EQ(doc.m_circuits.size(), 2u);
    int underground[2] = {0, 0};
    for (int r = 0; r < 2; ++r) {
        const RideCircuit& c = *doc.m_circuits[static_cast<size_t>(r)];
        EXPECT_EQ(c.m_count, 16);
        EXPECT_EQ(c.m_open, 0);
        for (int i = 0; i < c.m_count; ++i)
            underground[r] += c.Segment(i)->IsUnderground() ? 1 : 0;
    }
    // Five pieces of the mine train's far straight and turn lie under the hill; the inverted coaster
    // runs on open ground.
    EXPECT_EQ(underground[0], 5);
    EXPECT_EQ(underground[1], 0);
    // Where the drop enters the hill and the turn leaves it, the tiles' edges are opened for the ride.
    bool opened = false;
    for (int x = 40; x <= 48; ++x)
        for (int edge = 0; edge < 4; ++edge)
            for (const OpeningNode* o = doc.GetTileOpenings(x, 45, edge); o; o = o->next)
                opened = opened || o->ride == 0;
    EXPECT_TRUE(opened);

    // The hill's top stands two steps above the land; the lake's bed two steps below, under water.
    const TerrainTile& top = doc.Terrain(44, 45);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(top.corners[k][1], 2.0f * (28 + 8)) << k;
    EXPECT_EQ(doc.Terrain(44, 45).flags, TerrainTile::kFlat);
    const MapElement* lake = doc.m_surfaceRows[46][66];
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(lake->GetBaseHeight(), 20);
    EXPECT_EQ(lake->GetWaterLevel(), 6);
}
