// Trains placed in their stations: queues, dropped trains, the middle train of a two-station ride,
// car spacing, seats and the ring.
#include <gtest/gtest.h>

#include "tests/rides_train/TrainFixture.h"
#include "track/PathNode.h"

using namespace trainfix;

namespace {

// A closed loop with one station of three 32-unit pieces along +z from the origin.
void LayLoop(Track& t) {
  t.Lay(D3DXVECTOR3(0, 0, 0),
        {{t.Station(2), {0, 0, 32}},
         {t.Station(3), {0, 0, 64}},
         {t.Station(1), {0, 0, 96}},
         {t.Plain(), {0, 0, 160}, 4},
         {t.Plain(), {0, 40, 260}, 8, TS_CHAIN_LIFT},
         {t.Plain(), {60, 40, 260}, 4},
         {t.Plain(), {60, 0, 160}, 8},
         {t.Plain(), {60, 0, -40}, 10},
         {t.Plain(), {0, 0, -40}, 4},
         {t.Plain(), {0, 0, 0}, 2}},
        true);
}

// Two stations on opposite sides of a loop.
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

bool OnStation(const TrainCar& e) {
  return e.node && e.node->segment && (e.node->segment->tel->m_flags & TF_STATION);
}

}  // namespace

TEST(TrainPlacement, TrainsQueueInTheStationAndTheRestAreDropped) {
  struct Case {
    unsigned trains, cars;
    int oneTrain;
    bool model;
    std::size_t expected;
  };
  const Case cases[] = {
      {3, 2, 0, true, 3},   // three short trains fit in the station
      {3, 5, 0, true, 2},   // the third five-car train finds no free station
      {3, 2, 1, true, 1},   // only one train visible
      {3, 2, 0, false, 1},  // no model for the first car
      {1, 1, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.trains << " trains of " << c.cars << " cars");
    Track track;
    LayLoop(track);
    TestRide r(track, c.model);
    r.record.trains = c.trains;
    r.record.cars = c.cars;
    r.host.oneTrain = c.oneTrain;
    r.Build();
    ASSERT_EQ(r.ride.m_trains.size(), c.expected);
    for (std::size_t i = 0; i < r.ride.m_trains.size(); ++i) {
      CTrain& t = r.Train(static_cast<int>(i));
      EXPECT_EQ(t.m_index, static_cast<int>(i));
      EXPECT_EQ(t.m_inStation, 1);
      EXPECT_TRUE(OnStation(t.Front()));
      EXPECT_EQ(t.EntryCount(), static_cast<int>(c.cars) + 2);
      EXPECT_EQ(t.m_pAhead, &r.Train(static_cast<int>((i + c.expected - 1) % c.expected)));
      EXPECT_EQ(t.m_pBehind, &r.Train(static_cast<int>((i + 1) % c.expected)));
      EXPECT_EQ(t.m_currentCar, 1);
    }
    // The first train has arrived, its front end point 3.2 before the end of the end station.
    const TrainCar& front = r.Train(0).Front();
    EXPECT_EQ(r.Train(0).m_arrived, 1);
    EXPECT_EQ(front.node->segment->tel->m_type, 1);
    EXPECT_NEAR(front.Position().z, 96.0f - 3.2f, 1e-4);
    if (c.expected > 1) {
      // The second is queued 1.6 units behind the first one's back end point.
      EXPECT_EQ(r.Train(1).m_arrived, 0);
      EXPECT_NEAR(r.Train(1).Front().Position().z, r.Train(0).Back().Position().z - 1.6f, 1e-4);
    }
  }
}

TEST(TrainPlacement, CarsStandTheVehicleSpacingApartWithHalfACarAtEachEnd) {
  Track track;
  LayLoop(track);
  TestRide r(track);
  r.record.cars = 4;
  r.Build();
  const CTrain& t = r.Train(0);
  ASSERT_EQ(t.EntryCount(), 6);
  // Spacing s = first-car offset f = 6.5 ft: 0.8 f, 0.8 (s + f), then 1.6 s, and the back end point
  // at 1.6 ((c - 1) s + f) behind the front.
  const float expected[] = {92.8f, 92.8f - 5.2f, 92.8f - 15.6f, 92.8f - 26.0f, 92.8f - 36.4f,
                            92.8f - 41.6f};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(t.m_cars[static_cast<std::size_t>(k)].Position().z, expected[k], 1e-3) << k;
    EXPECT_EQ(t.m_cars[static_cast<std::size_t>(k)].seat, k >= 1 && k <= 4 ? 1 : 0) << k;
  }
  // The placement call set every pose: world rows from the orientation, translation the position.
  for (const TrainCar& e : t.m_cars) {
    D3DXVECTOR3 p;
    e.node->PositionAt(e.distance, &p);
    EXPECT_NEAR(e.world._43, p.z, 1e-4);
    EXPECT_NEAR(e.world._11 * e.world._11 + e.world._12 * e.world._12 + e.world._13 * e.world._13,
                1.0f, 1e-4);
  }
}

TEST(TrainPlacement, MiddleTrainOfATwoStationRideStartsAtTheSecondStation) {
  for (uint8_t flags : {uint8_t{0x00}, uint8_t{0x20}}) {
    Track track;
    LayTwoStations(track);
    TestRide r(track);
    r.record.stations = 2;
    r.record.trains = 2;
    r.record.departFlags = flags;
    r.Build();
    ASSERT_EQ(r.ride.m_trains.size(), 2u);
    const CTrain& second = r.Train(1);
    if (flags & 0x20) {
      EXPECT_EQ(second.m_station, 1);
      EXPECT_EQ(second.m_arrived, 1);
      EXPECT_NEAR(second.Front().Position().x, 60.0f, 1e-4);
      EXPECT_NEAR(second.Front().Position().z, 104.0f + 3.2f, 1e-3);
    } else {
      EXPECT_EQ(second.m_station, 0);
      EXPECT_EQ(second.m_arrived, 0);
      EXPECT_NEAR(second.Front().Position().x, 0.0f, 1e-4);
    }
  }
}

TEST(TrainPlacement, RideWithoutAnEndStationGetsNoTrain) {
  Track track;
  track.Lay(D3DXVECTOR3(0, 0, 0),
            {{track.Station(2), {0, 0, 32}}, {track.Plain(), {0, 0, 64}}, {track.Plain(), {0, 0, 0}}},
            true);
  TestRide r(track);
  r.Build();
  EXPECT_TRUE(r.ride.m_trains.empty());
  float moved = 1.0f;
  EXPECT_EQ(r.ride.AdvanceTrains(0.05f, &r.camera, &r.cameraOrientation, &moved), 1);
  EXPECT_EQ(moved, 0.0f);
}

TEST(TrainPlacement, TrainWhoseBackFallsOffAnOpenTrackIsDropped) {
  // The station is the first piece of an open track and shorter than the train.
  Track track;
  track.Lay(D3DXVECTOR3(0, 0, 0), {{track.Station(1), {0, 0, 16}}, {track.Plain(), {0, 0, 200}, 4}},
            false);
  TestRide r(track);
  r.record.cars = 3;
  r.Build();
  EXPECT_TRUE(r.ride.m_trains.empty());
}

TEST(TrainPlacement, NextSeatCyclesThroughTheCars) {
  struct Case {
    unsigned cars;
    int oneCar;
    std::vector<int> seats;
  };
  const Case cases[] = {{1, 0, {1, 1}}, {3, 0, {2, 3, 1, 2}}, {3, 1, {1, 1}}};
  for (const Case& c : cases) {
    Track track;
    LayLoop(track);
    TestRide r(track);
    r.record.cars = c.cars;
    r.host.oneCar = c.oneCar;
    r.Build();
    for (int seat : c.seats) {
      r.Train(0).NextSeat();
      EXPECT_EQ(r.Train(0).m_currentCar, seat) << c.cars << " cars";
    }
  }
}

TEST(TrainPlacement, StationCounterGivesEachRideItsSignalSlots) {
  Track a, b;
  LayLoop(a);
  LayTwoStations(b);
  TestRide first(a), second(b);
  second.record.stations = 2;
  int counter = 0;
  first.vehicle.m_carsPerTrain = 2;
  first.ride.BuildTrains(&first.record, &first.vehicle, &a.circuit, counter);
  second.ride.BuildTrains(&second.record, &second.vehicle, &b.circuit, counter);
  EXPECT_EQ(first.ride.m_stationBase, 0);
  EXPECT_EQ(second.ride.m_stationBase, 1);
  EXPECT_EQ(counter, 3);
}

TEST(TrainPlacement, TrainQueuedAtTheSecondStationHeadsForThatStation) {
  Track track;
  LayTwoStations(track);
  TestRide r(track);
  r.record.stations = 2;
  r.record.trains = 3;
  r.record.departFlags = 0x20;
  r.Build();
  ASSERT_EQ(r.ride.m_trains.size(), 3u);
  // Train 1 (3 / 2) starts at the second station; train 2 queues behind it there and takes its
  // station, so that its departure works the second station's signal.
  EXPECT_EQ(r.Train(1).m_station, 1);
  EXPECT_EQ(r.Train(2).m_station, 1);
  EXPECT_EQ(r.Train(2).m_arrived, 0);
  EXPECT_NEAR(r.Train(2).Front().Position().x, 60.0f, 1e-4f);
}

TEST(TrainPlacement, FreeingTheRideDeletesItsTrainsAndMayBeRepeated) {
  Track track;
  LayLoop(track);
  TestRide r(track);
  r.Build();
  const std::size_t count = r.ride.m_trains.size();
  ASSERT_GT(count, 0u);
  r.ride.FreeContents();
  // The array keeps its size; every entry is gone, and the vehicle is let go without deleting it.
  EXPECT_EQ(r.ride.m_trains.size(), count);
  for (const auto& train : r.ride.m_trains) EXPECT_EQ(train, nullptr);
  EXPECT_EQ(r.ride.m_pVehicle, nullptr);
  r.ride.FreeContents();
  EXPECT_EQ(r.ride.m_trains.size(), count);
}
