// The train step: drag, gravity, chain lifts, station stops and dwell, launches, brakes, sub-steps,
// signals, the Stop step and crashes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "tests/rides_train/TrainFixture.h"
#include "track/PathNode.h"
#include "track/TelClasses.h"

using namespace trainfix;

namespace {

constexpr float kCreep = 7.3333f;
constexpr float kGravity = 32.147f;

// The station of three 32-unit pieces along +z from the origin, then the given pieces.
std::vector<Piece> AfterStation(Track& t, std::vector<Piece> rest) {
  // These three take segments 0 to 2, so the first piece in rest is segment 3 and the Segment(4)
  // that several tests ask for is the second one handed in.
  std::vector<Piece> pieces = {
      {t.Station(2), {0, 0, 32}}, {t.Station(3), {0, 0, 64}}, {t.Station(1), {0, 0, 96}}};
  pieces.insert(pieces.end(), rest.begin(), rest.end());
  return pieces;
}

// A closed circuit with a chain lift up to 40 units as segment 4, a level turn and a drop back
// down. The last piece must end at the origin, where the station begins, because closing the track
// only links the ends and does not move them.
void LayLoop(Track& t) {
  t.Lay(D3DXVECTOR3(0, 0, 0),
        AfterStation(t, {{t.Plain(), {0, 0, 160}, 4},
                         {t.Plain(), {0, 40, 260}, 8, TS_CHAIN_LIFT},
                         {t.Plain(), {60, 40, 260}, 4},
                         {t.Plain(), {60, 0, 160}, 8},
                         {t.Plain(), {60, 0, -40}, 10},
                         {t.Plain(), {0, 0, -40}, 4},
                         {t.Plain(), {0, 0, 0}, 2}}),
        true);
}

// A long level straight after the station, open at its end.
void LayLine(Track& t, float length = 3000.0f) {
  // With the default length the straight is cut into 30 nodes of 100 units and ends at z 3096.
  t.Lay(D3DXVECTOR3(0, 0, 0), AfterStation(t, {{t.Plain(), {0, 0, 96 + length}, 30}}), false);
}

// Being out of the station is not enough: while launch time remains the push still acts on the
// speed, and a value set by a test would not hold.
bool OutOfStation(CTrain& t) { return !t.m_inStation && t.m_launchTime <= 0.0f; }

// Runs the ride until its first train has left the station and its push is over.
void Leave(TestRide& r) {
  // RunUntil returns the same way on success and on running out of time, so the condition is
  // checked again afterwards.
  r.RunUntil(30.0, 0.01f, [&] { return OutOfStation(r.Train(0)); });
  ASSERT_TRUE(OutOfStation(r.Train(0)));
}

// One call of the ride's step, returning the distance it reports. Negative times are commands and
// not durations: -200 is the placement call and -1 the Stop step.
float Step(TestRide& r, float dt) {
  float moved = 0.0f;
  r.ride.AdvanceTrains(dt, &r.camera, &r.cameraOrientation, &moved);
  return moved;
}

}  // namespace

TEST(TrainMotion, DragDecaysTheSpeedOnTheLevelInBothDirections) {
  Track track;
  LayLine(track);
  TestRide r(track);
  r.vehicle.Drag = 0.01f;
  r.Build();
  r.Play();
  Leave(r);
  CTrain& t = r.Train(0);
  // v (1 - 0.01 D) per 0.01 s step: 50 ft/s for 10 s at D = 0.01 gives 50 e^-0.1 = 45.24.
  for (float v0 : {50.0f, -50.0f}) {
    t.m_speed = v0;
    // Going forward the train covers about 476 ft, or 761 units, and the second pass brings it
    // back over about the same stretch, so it stays clear of both open ends.
    for (int i = 0; i < 1000; ++i) Step(r, 0.01f);
    EXPECT_NEAR(t.m_speed, v0 * std::pow(0.9999f, 1000.0f), 1e-3f * 50.0f);
    EXPECT_NEAR(std::fabs(t.m_speed), 45.24f, 0.01f);
    EXPECT_EQ(r.ride.m_crashed, 0);
  }
}

TEST(TrainMotion, FrictionlessDropGainsTheSpeedOfItsHeight) {
  Track track;
  // A straight drop of 1 in 5 after a short level run.
  track.Lay(D3DXVECTOR3(0, 0, 0),
            AfterStation(track, {{track.Plain(), {0, 0, 160}, 4},
                                 {track.Plain(), {0, -400, 2160}, 40}}),
            false);
  TestRide r(track);
  r.Build();
  r.Play();
  CTrain& t = r.Train(0);
  const TrackSegment* drop = track.circuit.Segment(4);
  // Waits for the last car and for the end of the push, so that the whole train is on the slope
  // and gravity alone changes the speed during the measurement.
  r.RunUntil(60.0, 0.01f, [&] { return t.Back().node->segment == drop && t.m_launchTime <= 0.0f; });
  ASSERT_EQ(t.Back().node->segment, drop);
  const float v1 = t.m_speed, y1 = t.Front().Position().y;
  for (int i = 0; i < 200; ++i) Step(r, 0.01f);
  const float v2 = t.m_speed, y2 = t.Front().Position().y;
  ASSERT_EQ(t.Front().node->segment, drop);
  // The drop falls 400 units over 2000, so the sine is 0.2 / sqrt(1 + 0.04) = 0.196 and the
  // acceleration about 6.30 ft/s^2.
  const float sinTheta = 0.2f / std::sqrt(1.04f);
  const float a = kGravity * sinTheta;
  EXPECT_NEAR(t.m_acceleration, a, 1e-3f);
  // v2^2 - v1^2 = 2 g dh; explicit Euler adds a^2 dt per unit of time at most.
  const float gained = v2 * v2 - v1 * v1;
  // The height difference is in units; dividing by 1.6 gives feet, to match gravity and the
  // speeds.
  const float energy = 2.0f * kGravity * (y1 - y2) / 1.6f;
  EXPECT_NEAR(gained, energy, a * a * 0.01f * 2.0f * 1.05f + 0.05f);
  // 200 steps of 0.01 s make 2 s, a gain of about 12.6 ft/s.
  EXPECT_NEAR(v2 - v1, a * 2.0f, 1e-2f);
}

TEST(TrainMotion, ChainLiftCarriesASlowTrainAtTheLiftSpeedAndLetsAFastOneRun) {
  for (float entry : {0.0f, 30.0f}) {
    SCOPED_TRACE(entry);
    Track track;
    track.Lay(D3DXVECTOR3(0, 0, 0),
              AfterStation(track, {{track.Plain(), {0, 0, 160}, 4},
                                   {track.Plain(), {0, 100, 660}, 10, TS_CHAIN_LIFT},
                                   {track.Plain(), {0, 100, 2000}, 10}}),
              false);
    TestRide r(track);
    r.record.liftSpeed = 10.0f;
    r.Build();
    r.Play();
    Leave(r);
    CTrain& t = r.Train(0);
    // With entry 0 the train keeps the speed of its push, which is below the lift's 10. With 30 it
    // slows at about 6.3 ft/s^2 and is down to 10 after some 63 ft, or 101 units, well within the
    // lift's 510.
    if (entry > 0.0f) t.m_speed = entry;
    const TrackSegment* lift = track.circuit.Segment(4);
    int onLift = 0;
    float last = t.m_speed;
    for (int i = 0; i < 6000 && t.Front().node->segment != track.circuit.Segment(5); ++i) {
      Step(r, 0.01f);
      // The loop ends when the front reaches the next piece, so a step that gets past this line
      // has the whole train on the lift.
      if (t.Back().node->segment != lift) continue;
      ++onLift;
      // Never slower than the lift; a faster train only slows under gravity down to it.
      EXPECT_GE(t.m_speed, 10.0f);
      // The first step on the lift has no earlier lift speed to compare with: last still holds the
      // entry speed, and the chain may just have raised it to 10.
      if (onLift > 1) {
        EXPECT_LE(t.m_speed, last + 1e-4f);
      }
      if (entry == 0.0f) {
        EXPECT_EQ(t.m_speed, 10.0f);
      }
      last = t.m_speed;
    }
    // Shows that the checks inside the loop really ran.
    EXPECT_GT(onLift, 100);
    EXPECT_EQ(t.m_speed, 10.0f);
    EXPECT_EQ(r.ride.m_crashed, 0);
  }
}

TEST(TrainMotion, ArrivingTrainStopsBeforeTheStationEndWaitsAndLeaves) {
  struct Case {
    uint8_t flags;
    unsigned minWait;
    double wait;
  };
  // Without flag 0x40 the wait is 10 s and the record's minimum of 4 is ignored; with it the
  // record's value counts, whether below or above 10.
  for (const Case& c : {Case{0x00, 4, 10.0}, Case{0x40, 4, 4.0}, Case{0x40, 25, 25.0}}) {
    SCOPED_TRACE(c.wait);
    Track track;
    LayLoop(track);
    TestRide r(track);
    r.record.departFlags = c.flags;
    r.record.minWait = c.minWait;
    r.Build();
    r.Play();
    CTrain& t = r.Train(0);
    // At the first Play the standing train departs at once.
    Step(r, 0.01f);
    EXPECT_EQ(t.m_departing, 1);
    // No dwell is running yet, so the wait for a positive dwell below ends at the arrival after a
    // full lap and not at this departure.
    EXPECT_LE(t.m_dwell, 0.0f);
    double time = r.RunUntil(200.0, 0.01f, [&] { return t.m_dwell > 0.0f; });
    ASSERT_GT(t.m_dwell, 0.0f);
    // Stopped 3.2 units before the end of the end-station piece, within one creeping step.
    const TrainCar& front = t.Front();
    ASSERT_EQ(front.node->segment->tel->m_type, 1);
    // The end station is one node of 32 units, so the front has to stand between 28.8 and about
    // 28.92 units into it.
    EXPECT_GE(front.distance, front.node->length - 3.2f - 1e-4f);
    EXPECT_LT(front.distance, front.node->length - 3.2f + 1.6f * kCreep * 0.01f + 1e-4f);
    EXPECT_EQ(t.m_speed, 0.0f);
    const double stopped = time;
    time += r.RunUntil(200.0, 0.01f, [&] { return t.m_departing != 0; });
    ASSERT_EQ(t.m_departing, 1);
    // Both times are seen only at whole steps, so the tolerance is one and a half steps of 0.01 s.
    EXPECT_NEAR(time - stopped, c.wait, 0.015);
  }
}

TEST(TrainMotion, SignalsFollowTheTrainOutOfItsStation) {
  Track track;
  LayLoop(track);
  TestRide r(track);
  r.Build();
  CD3DEnvironment& env = *r.host.environment;
  // Slot 75 is the lamp of station 0 when the station counter is 0; a higher counter shifts it by
  // as many slots.
  EXPECT_EQ(env.m_textures[75].texture, r.host.Red());
  EXPECT_EQ(r.ride.IsDepartureCleared(0), 0);
  r.Play();
  EXPECT_EQ(env.m_textures[75].texture, r.host.Green());
  EXPECT_EQ(r.ride.IsDepartureCleared(0), 1);
  CTrain& t = r.Train(0);
  Step(r, 0.01f);
  // Departed: the station is released (not held) with the green lamp, and no longer cleared.
  EXPECT_EQ(r.ride.m_stationHeld[0], 0);
  EXPECT_EQ(env.m_textures[75].texture, r.host.Green());
  EXPECT_EQ(r.ride.IsDepartureCleared(0), 0);
  r.RunUntil(10.0, 0.01f, [&] { return t.m_leaving == 0; });
  // The front has left the end-station piece: held again, red, heading for the next station.
  EXPECT_EQ(r.ride.m_stationHeld[0], 1);
  EXPECT_EQ(env.m_textures[75].texture, r.host.Red());
  // The record has a single station, so the next one to head for is station 0 again.
  EXPECT_EQ(t.m_station, 0);
  EXPECT_EQ(t.m_arrived, 0);
}

TEST(TrainMotion, StationsPastTheLastSignalSlotKeepTheirSignalAsData) {
  Track track;
  LayLoop(track);
  TestRide r(track);
  r.record.stations = 2;
  r.Build(9);  // stations 0 and 1 of this ride would take slots 84 and 85
  CD3DEnvironment& env = *r.host.environment;
  r.ride.m_stationHeld[1] = 1;
  r.ride.SetStationSignal(1, 1);
  EXPECT_EQ(r.ride.IsDepartureCleared(1), 1);
  // The environment has 100 slots, so slot 85 exists, and its null texture shows that no lamp was
  // written although the signal itself was kept.
  EXPECT_EQ(env.m_textures[85].texture, nullptr);
  r.ride.SetStationSignal(0, 1);
  EXPECT_EQ(env.m_textures[84].texture, r.host.Green());
}

TEST(TrainMotion, LaunchAndPushReachTheirSpeedWhateverTheSlope) {
  struct Case {
    unsigned mode, option;
    float speed;
  };
  // In mode 3 the option sets the launch speed, 20 * 3.299985 = 66.0 ft/s; with option 0 the train
  // gets the same push as in mode 0.
  for (const Case& c : {Case{3, 20, 20 * 3.299985f}, Case{0, 0, kCreep}, Case{3, 0, kCreep}}) {
    SCOPED_TRACE(c.speed);
    Track track;
    LayLine(track);
    TestRide r(track);
    r.record.mode = c.mode;
    r.record.option = c.option;
    r.Build();
    r.Play();
    CTrain& t = r.Train(0);
    Step(r, 0.01f);
    ASSERT_EQ(t.m_departing, 1);
    r.RunUntil(5.0, 0.01f, [&] { return t.m_launchTime <= 0.0f; });
    // The launch time runs out after 100 steps of 0.01 s, or one more where they add up short.
    EXPECT_GE(t.m_speed, c.speed - 1e-3f);
    // One extra step in a launch of 100 adds one per cent, hence the factor: up to 66.66 ft/s for
    // the launch at 66.
    EXPECT_LE(t.m_speed, c.speed * 1.01f + 1e-3f);
  }
}

TEST(TrainMotion, BrakesBringAFastTrainDownToTheirLimit) {
  for (int bbOn : {1, 0}) {
    SCOPED_TRACE(bbOn);
    Track track;
    // This piece needs the real brake class, since FakeTel is only a plain CTel; the track owns it
    // like the other piece types.
    CTel* brake = track.Owned(std::make_unique<CTelBrake>(0, 1, 0, 0, 0, 0, 1, 0, 0));
    track.Lay(D3DXVECTOR3(0, 0, 0),
              AfterStation(track, {{track.Plain(), {0, 0, 160}, 4},
                                   {brake, {0, 0, 224}, 4, 2},
                                   {track.Plain(), {0, 0, 3000}, 10}}),
              false);
    TestRide r(track);
    r.vehicle.BBOn = bbOn;
    r.Build();
    r.Play();
    Leave(r);
    CTrain& t = r.Train(0);
    // About twice the brake's limit of 19.8 ft/s, so the brake has to act.
    t.m_speed = 40.0f;
    int braked = 0;
    for (int i = 0; i < 1000 && t.Front().node->segment != track.circuit.Segment(5); ++i) {
      Step(r, 0.01f);
      braked += t.m_braking;
    }
    for (int i = 0; i < 20; ++i) Step(r, 0.01f);
    const float limit = 6.0f * 3.299985f;  // speed setting 2
    if (bbOn) {
      EXPECT_GE(t.m_speed, limit - 1e-3f);
      EXPECT_LE(t.m_speed, limit + 0.05f);
      EXPECT_GT(braked, 0);
      EXPECT_EQ(t.m_braking, 0);
      EXPECT_EQ(t.m_brakingChanged, 1);
    } else {
      // With the hooks off, a level track and no drag leave nothing that could change the speed,
      // so the comparison is exact.
      EXPECT_EQ(t.m_speed, 40.0f);
    }
  }
}

TEST(TrainMotion, FramesAreCutIntoStepsOfAtMostAHundredthOfASecond) {
  struct Case {
    float dt, factor, time;
  };
  // The last column is dt times factor, but at least 0.001 s: a zero frame counts as 0.001, and so
  // does 0.05 * 0.01 = 0.0005.
  const Case cases[] = {{0.05f, 1.0f, 0.05f}, {0.013f, 1.0f, 0.013f}, {0.0f, 1.0f, 0.001f},
                        {0.05f, 0.01f, 0.001f}, {0.05f, 2.0f, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dt << " x " << c.factor);
    Track track;
    LayLine(track);
    TestRide r(track);
    r.record.trains = 2;
    r.Build();
    r.Play();
    Leave(r);
    CTrain& t = r.Train(0);
    t.m_speed = 20.0f;
    r.host.speedFactor = c.factor;
    // Only the viewed train reports the distance it moved.
    EXPECT_NEAR(Step(r, c.dt), 1.6f * 20.0f * c.time, 1e-4f);
    r.ride.m_currentTrain = 1;
    EXPECT_EQ(Step(r, c.dt), 0.0f);
    r.ride.m_currentTrain = 0;
    r.ride.m_isCurrentRide = 0;
    EXPECT_EQ(Step(r, c.dt), 0.0f);
  }
}

TEST(TrainMotion, PlacementCallSetsTheCameraWithoutMovingAnything) {
  Track track;
  LayLoop(track);
  TestRide r(track);
  r.vehicle.m_eyeOffset = D3DXVECTOR3(-2.0f, 7.0f, -3.0f);
  r.Build();
  CTrain& t = r.Train(0);
  const float z = t.Front().Position().z;
  EXPECT_EQ(Step(r, -200.0f), 0.0f);
  EXPECT_EQ(t.Front().Position().z, z);
  // The camera is the eye offset in the ridden car, which faces +z here.
  const D3DXVECTOR3 car = t.m_cars[1].Position();
  EXPECT_NEAR(r.camera.x, car.x - 2.0f, 1e-4f);
  EXPECT_NEAR(r.camera.y, car.y + 7.0f, 1e-4f);
  EXPECT_NEAR(r.camera.z, car.z - 3.0f, 1e-4f);
}

TEST(TrainMotion, StopStepMovesOnlyTheFirstTrainOnThroughItsPiece) {
  Track track;
  LayLoop(track);
  TestRide r(track);
  r.record.trains = 2;
  r.Build();
  CTrain& first = r.Train(0);
  CTrain& second = r.Train(1);
  const float z0 = first.Front().Position().z;
  const float z1 = second.Front().Position().z;
  // The step is the front's distance into its node plus the rest of its piece's nodes: standing
  // 28.8 into the one-node end station of 32 units it moves 28.8 + 32.
  Step(r, -1.0f);
  // The front starts at z 64 + 28.8 = 92.8 and ends at 153.6, still on the level straight that
  // runs to 160, so the whole distance shows up in z.
  EXPECT_NEAR(first.Front().Position().z, z0 + 28.8f + 32.0f, 1e-3f);
  EXPECT_EQ(second.Front().Position().z, z1);
}

TEST(TrainMotion, TrainsKeptApartByTheStationNeverCrashOverALongRun) {
  Track track;
  LayLoop(track);
  TestRide r(track);
  r.record.trains = 3;
  r.vehicle.Drag = 0.01f;
  r.Build();
  ASSERT_EQ(r.ride.m_trains.size(), 3u);
  r.Play();
  std::vector<double> departures;
  std::vector<int> departing(3, 0);
  double time = 0.0;
  // 12000 frames of 0.05 s make 600 s of running.
  for (int frame = 0; frame < 12000; ++frame) {
    Step(r, 0.05f);
    time += 0.05;
    ASSERT_EQ(r.ride.m_crashed, 0) << "at " << time << " s";
    for (int i = 0; i < 3; ++i) {
      CTrain& t = r.Train(i);
      ASSERT_TRUE(std::isfinite(t.m_speed));
      for (const TrainCar& e : t.m_cars) ASSERT_NE(e.node, nullptr);
      // Waiting trains may stand close together in the station, so the gap is checked only outside
      // it.
      if (!t.m_inStation) {
        ASSERT_EQ(t.TooClose(), 0);
      }
      // Notes a departure only when the flag goes up, as it can stay set for many frames.
      if (t.m_departing && !departing[static_cast<std::size_t>(i)]) departures.push_back(time);
      departing[static_cast<std::size_t>(i)] = t.m_departing;
    }
  }
  ASSERT_GT(departures.size(), 20u);
  // Starts at 2 to leave out the first gap, because the standing train goes at Play without a
  // dwell. The 0.05 allows for one frame of rounding in the recorded times.
  for (std::size_t i = 2; i < departures.size(); ++i)
    EXPECT_GE(departures[i] - departures[i - 1], 10.0 - 0.05) << i;
}

TEST(TrainMotion, ForcedCatchUpOutsideAStationCrashesTheRideAndFreezesIt) {
  Track track;
  LayLoop(track);
  TestRide r(track);
  r.record.trains = 2;
  r.Build();
  r.Play();
  CTrain& leader = r.Train(0);
  CTrain& follower = r.Train(1);
  // The follower waits behind the leader, then is let go early and driven hard.
  r.RunUntil(30.0, 0.01f, [&] { return follower.m_dwell > 0.0f; });
  ASSERT_GT(follower.m_dwell, 0.0f);
  // Leaves a dwell that the next 0.01 s step uses up, so the follower goes long before its 10 s
  // are over.
  follower.m_dwell = 0.001f;
  r.RunUntil(60.0, 0.01f, [&] {
    // Set again after each frame, so that neither the lift nor a slope can keep the follower from
    // catching the leader.
    if (OutOfStation(follower)) follower.m_speed = 60.0f;
    return r.ride.m_crashed != 0;
  });
  ASSERT_EQ(r.ride.m_crashed, 1);
  // Only the train that runs into the other carries the mark, which tells the two apart after the
  // crash.
  EXPECT_EQ(follower.m_collided, 1);
  EXPECT_EQ(leader.m_collided, 0);
  // Nothing moves any more, the Stop step included.
  std::vector<D3DXVECTOR3> before;
  for (CTrain* t : {&leader, &follower})
    for (const TrainCar& e : t->m_cars) before.push_back(e.Position());
  // The signal is compared too, because a crashed ride must not go on switching its station.
  const int signal = r.ride.m_stationSignal[0];
  Step(r, 0.05f);
  Step(r, -1.0f);
  std::size_t i = 0;
  for (CTrain* t : {&leader, &follower})
    for (const TrainCar& e : t->m_cars) {
      EXPECT_EQ(e.Position(), before[i++]);
      EXPECT_NE(e.node, nullptr);
    }
  EXPECT_EQ(r.ride.m_stationSignal[0], signal);
}

TEST(TrainMotion, TrainRunningOffAnOpenEndCrashesAndKeepsItsPlace) {
  Track track;
  LayLine(track, 200.0f);
  TestRide r(track);
  r.Build();
  r.Play();
  Leave(r);
  CTrain& t = r.Train(0);
  t.m_speed = 30.0f;
  r.RunUntil(30.0, 0.05f, [&] { return r.ride.m_crashed != 0; });
  ASSERT_EQ(r.ride.m_crashed, 1);
  // The ride has crashed without one train hitting another, so the collision mark stays clear.
  EXPECT_EQ(t.m_collided, 0);
  // A copy and not a reference: it has to keep the place from before the next step for the
  // comparison.
  const TrainCar front = t.Front();
  ASSERT_NE(front.node, nullptr);
  Step(r, 0.05f);
  EXPECT_EQ(t.Front().node, front.node);
  EXPECT_EQ(t.Front().distance, front.distance);
  for (const TrainCar& e : t.m_cars) EXPECT_NE(e.node, nullptr);
}

TEST(TrainMotion, ShuttleRollingBackStopsAtTheOpenEnd) {
  Track track;
  LayLine(track, 400.0f);
  TestRide r(track);
  r.record.mode = 2;
  r.Build();
  r.Play();
  CTrain& t = r.Train(0);
  // Either outcome ends the run, so a crash is reported by the check below and not hidden behind a
  // time-out.
  r.RunUntil(20.0, 0.01f, [&] { return r.ride.m_crashed != 0 || t.m_speed == 0.0f; });
  EXPECT_EQ(r.ride.m_crashed, 0);
  EXPECT_EQ(t.m_speed, 0.0f);
}

TEST(TrainMotion, ThrillFollowsSpeedAndAccelerationTogether) {
  struct Case {
    float speed, slopeY;
    int thrill;
  };
  // A 1-in-2 drop gives about 14 ft/s^2, a 1-in-5 one about 6.3.
  for (const Case& c : {Case{9.0f, -0.5f, 1}, Case{8.7f, -0.5f, 0}, Case{9.0f, -0.2f, 0}}) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.slopeY);
    Track track;
    track.Lay(D3DXVECTOR3(0, 0, 0),
              AfterStation(track, {{track.Plain(), {0, 0, 160}, 4},
                                   {track.Plain(), {0, c.slopeY * 3000.0f, 3160}, 40}}),
              false);
    TestRide r(track);
    r.Build();
    r.Play();
    CTrain& t = r.Train(0);
    r.RunUntil(60.0, 0.01f,
               [&] { return t.Back().node->segment == track.circuit.Segment(4) && t.m_launchTime <= 0; });
    // Takes off what the coming step will add, so that the speed is c.speed when the step is done:
    // on the 1-in-2 drop 9.0 - 0.144 = 8.856 before it.
    t.m_speed = c.speed - 0.01f * t.m_acceleration;
    t.m_thrillChanged = 0;
    Step(r, 0.01f);
    EXPECT_EQ(t.m_thrill, c.thrill);
  }
}

// The first edition's rules: the chain lift pulls at the vehicle's "LiftSpeed" (mph) whatever the
// record says, and the thrill voice starts on a steep drop before the train reaches 6 mph.
TEST(TrainMotion, FirstEditionRulesLiftAtTheVehiclesSpeedAndThrillOnTheDropAtAnySpeed) {
  struct Case {
    bool firstEdition;
    float climb;           // ft/s on the lift
    bool thrillWhileSlow;  // thrill below 6 mph at the top of the drop
  };
  for (const Case& c : {Case{false, 5.0f, false}, Case{true, 4.0f * 1.46666f, true}}) {
    SCOPED_TRACE(c.firstEdition);
    Track track;
    track.Lay(D3DXVECTOR3(0, 0, 0),
              AfterStation(track, {{track.Plain(), {0, 0, 160}, 4},
                                   {track.Plain(), {0, 100, 660}, 10, TS_CHAIN_LIFT},
                                   {track.Plain(), {0, 100, 680}, 2},
                                   {track.Plain(), {0, 0, 700}, 10},
                                   {track.Plain(), {0, 0, 2000}, 10}}),
              false);
    TestRide r(track);
    r.record.liftSpeed = 5.0f;
    r.vehicle.LiftSpeed = 4.0f;
    r.ride.m_rules.liftSpeedFromVehicle = c.firstEdition;
    r.ride.m_rules.thrillOnAccelerationOnly = c.firstEdition;
    r.Build();
    r.Play();
    Leave(r);
    CTrain& t = r.Train(0);
    const TrackSegment* lift = track.circuit.Segment(4);
    const TrackSegment* drop = track.circuit.Segment(6);
    int onLift = 0;
    bool slowThrill = false, thrill = false;
    for (int i = 0; i < 20000 && t.Back().node->segment != track.circuit.Segment(7); ++i) {
      Step(r, 0.01f);
      // The whole train on the lift: it climbs at the lift's speed.
      if (t.Back().node->segment == lift && t.Front().node->segment == lift) {
        ++onLift;
        EXPECT_NEAR(t.m_speed, c.climb, 1e-4f);
      }
      if (t.Front().node->segment == drop && t.m_thrill) {
        thrill = true;
        slowThrill = slowThrill || t.m_speed < 8.79996f;
      }
    }
    EXPECT_GT(onLift, 100);
    EXPECT_TRUE(thrill);
    EXPECT_EQ(slowThrill, c.thrillWhileSlow);
    EXPECT_EQ(r.ride.m_crashed, 0);
  }
}
