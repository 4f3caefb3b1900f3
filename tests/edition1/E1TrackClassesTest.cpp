// The first edition's own drop brake and S-bends in its catalogue: the drop brake slows a train
// harder the deeper it is into the first half of the piece and does nothing on the second half;
// an S-bend of an inverted ride keeps the upright path.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "edition1/E1Catalogue.h"
#include "edition1/E1TrackClasses.h"
#include "track/PathNode.h"
#include "track/TelCatalogue.h"

namespace {

struct E1TrackClasses : ::testing::Test {
    void SetUp() override { BuildE1Catalogue(); }
    void TearDown() override { theTelCatalogue.DeleteAll(); }
};

}  // namespace

TEST_F(E1TrackClasses, TheCatalogueHoldsTheEditionsOwnDropBrakeAndSBends) {
    EXPECT_EQ(theTelCatalogue.Count(), 190);
    for (int id : {38, 39, 83, 84}) {
        ASSERT_NE(theTelCatalogue[id], nullptr) << id;
        EXPECT_NE(dynamic_cast<CE1TelSBend*>(theTelCatalogue[id]), nullptr) << id;
    }
    ASSERT_NE(theTelCatalogue[132], nullptr);
    EXPECT_NE(dynamic_cast<CE1TelDropBrake*>(theTelCatalogue[132]), nullptr);
    // Still a drop brake wherever the trains tell kinds apart.
    EXPECT_TRUE(IsTelKind<CTelDropBrake>(theTelCatalogue[132]));
}

TEST_F(E1TrackClasses, TheDropBrakeSlowsHarderDeeperIntoItsFirstHalf) {
    const CTel& brake = *theTelCatalogue[132];
    const float length = 20.0f;  // ft
    struct Case {
        float distance;  // ft into the piece
        float speed;
        double change;   // the speed change of one step
        float after;     // the speed the brake leaves
    };
    const Case cases[] = {
        {0.0f, 30.0f, 0.0, 30.0f},
        {2.5f, 30.0f, -30.0 * 0.029411765 * 0.25, 30.0f},
        {5.0f, 30.0f, -30.0 * 0.029411765 * 0.5, 30.0f},
        {9.0f, 30.0f, -30.0 * 0.029411765 * 0.9, 30.0f},
        {10.0f, 30.0f, 0.0, 30.0f},  // the second half does nothing
        {15.0f, 30.0f, 0.0, 30.0f},
        // At walking pace or slower a train is held at walking pace.
        {5.0f, 1.0f, 0.0, 1.46666f},
        {5.0f, 1.46666f, 0.0, 1.46666f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        float speed = c.speed;
        // The change does not depend on the step's length, and never turns the train back.
        for (float dt : {0.001f, 0.01f}) {
            speed = c.speed;
            const double change = brake.ExtraAcceleration(speed, dt, c.distance, 0, length);
            EXPECT_NEAR(change, c.change, 1e-6);
            EXPECT_FLOAT_EQ(speed, c.after);
            EXPECT_GE(speed + change, 0.0);
        }
    }
}

TEST_F(E1TrackClasses, AnInvertedRidesSBendKeepsTheUprightPath) {
    for (int id : {38, 39}) {
        SCOPED_TRACE(id);
        CTel& bend = *theTelCatalogue[id];
        int upright = 0, inverted = 0;
        std::unique_ptr<PathNode[]> a(bend.BuildPath(&upright, 0.0f, false, false));
        std::unique_ptr<PathNode[]> b(bend.BuildPath(&inverted, 0.0f, false, true));
        ASSERT_EQ(upright, inverted);
        ASSERT_GT(upright, 2);
        for (int i = 0; i < upright; ++i) {
            EXPECT_EQ(a[i].position, b[i].position) << i;
            EXPECT_EQ(a[i].orientation, b[i].orientation) << i;
        }
    }
}
