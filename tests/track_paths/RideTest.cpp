// The ride objects: the factory by ride type, what each class sets up, and the ride's two paths
// built once from its circuit and released with the ride.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "PathTestSupport.h"
#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"

using namespace pathtest;

namespace {

CD3DView* const kView = reinterpret_cast<CD3DView*>(0x1000);
CRideRecord* const kRecord = reinterpret_cast<CRideRecord*>(0x2000);

TEST(Ride, FactoryMakesTheClassOfTheRideType) {
  const CRide prototype(kView, nullptr);  // a prototype has no record; only its view is passed on
  struct Case {
    std::uint8_t type;
    const char* cls;
    float heightOffset;
    int classCode;
    int lit;
  };
  for (const Case& c : {Case{3, "CInvertedRide", 14.0f, 1, 1},
                        Case{17, "CMineTrainRide", 0.0f, 2, 0}, Case{5, "CRide", 2.0f, 0, 1}}) {
    std::unique_ptr<CRide> ride(prototype.CreateRide(c.type, kRecord));
    ASSERT_NE(ride, nullptr);
    EXPECT_STREQ(ride->GetClassName(), c.cls);
    EXPECT_EQ(ride->m_pView, kView);
    EXPECT_EQ(ride->m_pRecord, kRecord);
    EXPECT_EQ(ride->m_heightOffset, c.heightOffset);
    EXPECT_EQ(ride->m_classCode, c.classCode);
    EXPECT_EQ(ride->IsTrackLit(), c.lit);
    EXPECT_EQ(ride->m_railOffset, -1.0f);
    EXPECT_EQ(ride->m_poweredSpeed, 0.0f);
    EXPECT_EQ(ride->m_maxSpeed, 0.0f);
    EXPECT_EQ(ride->m_pPath, nullptr);
    EXPECT_EQ(ride->GetShakeAmount(), 0.0);
    EXPECT_EQ(ride->UseAltPath(), 0);
    for (int held : ride->m_stationHeld) EXPECT_EQ(held, 1);
    EXPECT_GT(ride->m_bounds.m_min.x, ride->m_bounds.m_max.x) << "the box starts empty";
  }
  std::unique_ptr<CRide> inverted(prototype.CreateRide(3, kRecord));
  EXPECT_TRUE(IsRideKind<CInvertedRide>(inverted.get()));
  EXPECT_FALSE(IsRideKind<CMineTrainRide>(inverted.get()));
  EXPECT_TRUE(IsRideKind<CRide>(inverted.get()));
}

TEST(Ride, FreeContentsTwiceIsHarmless) {
  CRide ride(kView, kRecord);
  ride.m_pVehicle = reinterpret_cast<CVehicle*>(0x3000);  // owned by the view, never deleted here
  ride.FreeContents();
  EXPECT_EQ(ride.m_pVehicle, nullptr);
  ride.FreeContents();
  EXPECT_EQ(ride.m_pVehicle, nullptr);
}

// Three level pieces in a row along +x, open at both ends.
void Straight(RideCircuit& circuit) {
  circuit.m_count = 3;
  circuit.m_open = 1;
  circuit.m_segments.assign(4, TrackSegment{});
  for (int i = 0; i < 3; ++i) {
    TrackSegment& s = circuit.m_segments[i];
    s.tel = Catalogue()[i == 0 ? 1 : 0];
    s.x = static_cast<std::int16_t>(112 + 16 * i);
    s.y = 72;
    s.height = 20;
    s.placement = 2;
    if (i > 0) s.prev = &circuit.m_segments[i - 1];
    if (i < 2) s.next = &circuit.m_segments[i + 1];
  }
  circuit.m_segments[3] = circuit.m_segments[0];
}

TEST(Ride, BuildsEachPathOnceAndReleasesThem) {
  RideCircuit circuit;
  Straight(circuit);
  {
    CMineTrainRide ride(kView, kRecord);
    ride.BuildPath(0);  // without a circuit: nothing
    EXPECT_EQ(ride.m_pPath, nullptr);
    ride.m_pCircuit = &circuit;
    ride.m_railOffset = 1.0f;
    ride.BuildPath(0);
    ride.BuildPath(1);
    ASSERT_NE(ride.m_pPath, nullptr);
    ASSERT_NE(ride.m_pAltPath, nullptr);
    PathNode* first = ride.m_pPath;
    ride.BuildPath(0);
    EXPECT_EQ(ride.m_pPath, first) << "a built path stays as it is";
    EXPECT_EQ(circuit.m_segments[0].firstNode, first);
    EXPECT_NEAR(first->position.y, 40.0f, 1e-5);  // the mine train runs at the stored height
    EXPECT_NEAR(circuit.m_segments[1].length, 10.0f, 1e-4);
    ride.ApplyAltPaths();  // no piece here has a second route
    EXPECT_EQ(ride.m_pPath, first);
  }
  // The circuit outlives the ride: it keeps no links into the freed nodes.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(circuit.m_segments[i].firstNode, nullptr);
    EXPECT_EQ(circuit.m_segments[i].firstAltNode, nullptr);
  }
  // Built again by the next ride, the pieces keep the lengths they were given.
  CInvertedRide again(kView, kRecord);
  again.m_pCircuit = &circuit;
  again.m_railOffset = 0.0f;
  again.BuildPath(0);
  EXPECT_NEAR(again.m_pPath->position.y, 54.0f, 1e-5);
  EXPECT_EQ(circuit.m_segments[0].firstNode, again.m_pPath);
}

TEST(Ride, ExtraAccelerationIsThePieceHook) {
  TrackSegment brake;
  brake.tel = Catalogue()[99];
  brake.length = 10.0f;
  brake.flags = 0;  // speed setting 0: a limit of 6.59997 ft/s
  CRide ride(kView, kRecord);
  float speed = 20.0f;
  EXPECT_NEAR(ride.ExtraAcceleration(speed, 0.01f, 5.0f, &brake), -0.5 * (20.0 - 6.59997), 1e-3);
  TrackSegment flat;
  flat.tel = Catalogue()[0];
  flat.length = 10.0f;
  EXPECT_EQ(ride.ExtraAcceleration(speed, 0.01f, 5.0f, &flat), 0.0);
}

}  // namespace
