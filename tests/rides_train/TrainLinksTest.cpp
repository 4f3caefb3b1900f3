// What a train hands to others: the draw order of its cars, its sound source, and the release of
// trains waiting at other stations or on other rides.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/rides_train/TrainFixture.h"
#include "track/PathNode.h"

using namespace trainfix;

namespace {

void LayLine(Track& t) {
  t.Lay(D3DXVECTOR3(0, 0, 0),
        {{t.Station(2), {0, 0, 32}},
         {t.Station(3), {0, 0, 64}},
         {t.Station(1), {0, 0, 96}},
         {t.Plain(), {0, 0, 3000}, 30}},
        false);
}

void LayTwoStations(Track& t) {
  t.Lay(D3DXVECTOR3(0, 0, 0),
        {{t.Station(2), {0, 0, 32}},
         {t.Station(3), {0, 0, 64}},
         {t.Station(1), {0, 0, 96}},
         {t.Plain(), {0, 0, 200}, 4},
         {t.Plain(), {60, 0, 200}, 4},
         {t.Station(2), {60, 0, 168}},
         {t.Station(3), {60, 0, 136}},
         {t.Station(1), {60, 0, 104}},
         {t.Plain(), {60, 0, -40}, 6},
         {t.Plain(), {0, 0, -40}, 4},
         {t.Plain(), {0, 0, 0}, 2}},
        true);
}

void Step(TestRide& r, float dt) {
  float moved = 0.0f;
  r.ride.AdvanceTrains(dt, &r.camera, &r.cameraOrientation, &moved);
}

}  // namespace

TEST(TrainLinks, RiddenCarIsDrawnLast) {
  struct Case {
    int current, oneCar;
    std::vector<int> drawn;  // car indices
  };
  const Case cases[] = {{2, 0, {3, 2, 0, 1}}, {1, 0, {3, 2, 1, 0}}, {4, 0, {0, 1, 2, 3}}, {2, 1, {1}}};
  for (const Case& c : cases) {
    Track track;
    LayLine(track);
    TestRide r(track);
    r.record.cars = 4;
    r.host.oneCar = c.oneCar;
    r.Build();
    r.Train(0).m_currentCar = c.current;
    r.vehicle.drawn.clear();
    r.Train(0).Render(0.0f);
    EXPECT_EQ(r.vehicle.drawn, c.drawn) << "current car " << c.current;
  }
}

TEST(TrainLinks, SoundSourceFollowsTheCarBehindTheRiddenOneAlongItsDirection) {
  Track track;
  LayLine(track);
  TestRide r(track);
  r.record.cars = 3;
  r.host.sound = 1;
  r.Build();
  ASSERT_EQ(r.host.sounds.size(), 1u);
  r.Play();
  r.RunUntil(10.0, 0.01f, [&] { return !r.Train(0).m_inStation; });
  CTrain& t = r.Train(0);
  t.m_speed = 25.0f;
  Step(r, 0.01f);
  const RecordingSound& sound = *r.host.sounds[0];
  const D3DXVECTOR3 car = t.m_cars[2].Position();
  EXPECT_EQ(sound.position, car);
  // A direction times the speed: along +z here, however far the car is from the origin.
  EXPECT_NEAR(sound.velocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(sound.velocity.y, 0.0f, 1e-4f);
  EXPECT_NEAR(sound.velocity.z, t.m_speed, 1e-3f);
}

TEST(TrainLinks, DepartureLetsTheTrainAtTheNextStationGo) {
  Track track;
  LayTwoStations(track);
  TestRide r(track);
  r.record.stations = 2;
  r.record.trains = 2;
  r.record.departFlags = 0x20;
  r.Build();
  ASSERT_EQ(r.Train(1).m_station, 1);
  r.Play();
  // The train behind in the ring is stepped after the first in the same frame: released, it
  // departs at once although its station was never cleared, and clears its mark instead of
  // releasing another.
  Step(r, 0.01f);
  EXPECT_EQ(r.Train(0).m_departing, 1);
  EXPECT_EQ(r.Train(1).m_departing, 1);
  EXPECT_EQ(r.Train(1).m_syncReleased, 0);
  EXPECT_EQ(r.ride.m_stationHeld[1], 0);
}

TEST(TrainLinks, DepartureLetsTheTrainAtTheSameStationOfAnotherRideGo) {
  for (uint8_t flags : {uint8_t{0x20}, uint8_t{0x00}}) {
    Track a, b;
    LayLine(a);
    LayLine(b);
    TestRide first(a), second(b);
    first.record.departFlags = flags;
    first.Build(0);
    second.Build(1);
    first.ride.m_pNextRide = &second.ride;
    second.ride.m_pNextRide = &first.ride;
    first.Play();
    Step(first, 0.01f);
    ASSERT_EQ(first.Train(0).m_departing, 1);
    EXPECT_EQ(second.Train(0).m_syncReleased, flags ? 1 : 0);
    Step(second, 0.01f);
    EXPECT_EQ(second.Train(0).m_departing, flags ? 1 : 0);
  }
}
