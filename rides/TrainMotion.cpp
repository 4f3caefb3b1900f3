// The train step: stations, the move along the path, gravity and drag, and the drive (station
// creep, brakes and boosters, launches, chain lifts).
#include <cmath>

#include "park/RideRecord.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/Train.h"
#include "rides/Vehicle.h"
#include "track/PathNode.h"
#include "track/Tel.h"
#include "track/TelClasses.h"

namespace {

constexpr int kEndStation = 1;
constexpr unsigned kModeShuttle = 2;
constexpr unsigned kModeLaunch = 3;
// Launch acceleration in ft/s^2 for each unit of the operation option. An option of 20 gives about
// 66 ft/s^2, and as the launch lasts one second the train leaves at roughly 66 ft/s, or 45 mph.
constexpr float kLaunchPerOption = 3.299985f;
// The speed at which trains creep through stations (5 mph) and the thrill threshold (6 mph), ft/s.
constexpr float kCreepSpeed = 7.3333f;
constexpr float kThrillSpeed = 8.79996f;
constexpr float kThrillAcceleration = 10.0f;
// 1 mph in ft/s.
constexpr float kFeetPerSecondPerMph = 1.46666f;
// World units per foot, and feet per world unit.
constexpr float kUnitsPerFoot = 1.6f;
constexpr float kFeetPerUnit = 0.625f;
// The gap under which two trains touch, world units.
constexpr float kMinGap = 1.0f;
// The default station wait, s.
constexpr float kDefaultDwell = 10.0f;

bool OnEndStation(const TrainCar& entry) {
  return entry.node && entry.node->segment && entry.node->segment->tel &&
         entry.node->segment->tel->m_type == kEndStation;
}

// Where an entry would stand after moving d units, without moving it; null off the path.
PathNode* Peek(const TrainCar& entry, float d, float* distance) {
  *distance = entry.distance + d;
  // Advance takes the distance by reference and leaves in it the distance inside the node it
  // returns, so node and distance are only valid as a pair.
  return entry.node ? entry.node->Advance(*distance) : nullptr;
}

// Reads the point from the path, not from the entry's world matrix, so an offset set by the
// per-car hook does not count in the gap between trains.
D3DXVECTOR3 PointOf(const TrainCar& entry) {
  D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
  if (entry.node) entry.node->PositionAt(entry.distance, &p);
  return p;
}

}  // namespace

// Measures the straight line in space between the facing end points, not the way along the track.
// A standing train counts as running forwards. The ring can lead a train back to itself, which is
// not a neighbour.
int CTrain::TooClose() const {
  if (m_pRide->m_trains.size() < 2 || Host().OneTrainVisible() || m_cars.empty()) return 0;
  const CTrain* other = m_speed >= 0.0f ? m_pAhead : m_pBehind;
  if (!other || other == this || other->m_cars.empty()) return 0;
  D3DXVECTOR3 mine, theirs;
  if (m_speed >= 0.0f) {
    if (m_pRide->IsTrainReversed(other) != m_pRide->IsTrainReversed(this)) return 0;
    mine = PointOf(Front());
    theirs = PointOf(other->Back());
  } else {
    mine = PointOf(Back());
    theirs = PointOf(other->Front());
  }
  const D3DXVECTOR3 gap = theirs - mine;
  return D3DXVec3Length(&gap) < kMinGap ? 1 : 0;
}

// A released train gets a wait of 0.001 s, which its next ordinary step uses up, and
// m_syncReleased, which keeps it from releasing further trains when it departs in turn. A wait
// that has run out normally leaves m_dwell below zero, so a train already on its way out is passed
// over.
void CTrain::ReleaseSynchronised() {
  CRide& ride = *m_pRide;
  const int stations = ride.StationCount();
  if (!ride.m_pNextRide || ride.m_pNextRide == &ride) {
    const int next = (m_station + 1) % stations;
    int guard = static_cast<int>(ride.m_trains.size());
    for (CTrain* t = m_pBehind; t && t != this && guard-- > 0; t = t->m_pBehind) {
      if (t->m_inStation && t->m_station == next && t->m_dwell >= 0.0f) {
        t->m_dwell = 0.001f;
        t->m_syncReleased = 1;
        return;
      }
    }
    return;
  }
  // Bounds the walk in case the linked rides do not lead back to this one. At most one train of
  // each ride is released.
  int guard = 64;
  for (CRide* other = ride.m_pNextRide; other && other != &ride && guard-- > 0;
       other = other->m_pNextRide) {
    for (auto& t : other->m_trains) {
      if (t && t->m_station == m_station && t->m_inStation && t->m_dwell >= 0.0f) {
        t->m_dwell = 0.001f;
        t->m_syncReleased = 1;
        break;
      }
    }
  }
}

// Works in a fixed order: choose the displacement d, move the entries, take the forces from the
// new poses, place the camera, then apply the drive. The speed left at the end therefore moves the
// train in the next step, not in this one.
int CTrain::StepTrain(int viewed, float dt, D3DXVECTOR3* cameraPosition,
                      D3DXQUATERNION* cameraOrientation, float* moved) {
  CRide& ride = *m_pRide;
  // A crashed ride stands still: nothing of it changes any more.
  if (ride.m_crashed || m_cars.size() < 2 || !m_pVehicle) return 1;
  const int entries = EntryCount();
  const CRideRecord* record = ride.m_pRecord;
  const unsigned mode = record ? record->GetOperatingMode() : 0;
  uint8_t departFlags = 0;
  if (record) record->GetDepartFlags(&departFlags);
  const int stations = ride.StationCount();
  if (m_station < 0 || m_station >= stations) m_station = 0;
  const bool reversedTrain = ride.IsTrainReversed(this) != 0;

  float d = 0.0f;
  bool hold = false;
  float lift = ride.m_poweredSpeed;

  if (dt < -100.0f) {
    // Placement: nothing moves; poses, camera and sound source are computed.
  } else if (dt < 0.0f) {
    // The Stop step moves the first train on through the rest of its piece.
    if (m_index != 0) return 1;
    const TrainCar& front = Front();
    d = front.distance;
    const PathNode* node = front.node;
    const TrackSegment* piece = node ? node->segment : nullptr;
    while (node) {
      d += node->length;
      if (!node->next) {
        d = 0.0f;
        break;
      }
      if (node->next->segment != piece) break;
      node = node->next;
    }
    if (!node) d = 0.0f;
    // A tiny positive time lets the later dt > 0 tests pass while forces hardly count: an
    // acceleration of -30 ft/s^2 changes the speed by only 0.03 ft/s.
    dt = 0.001f;
  } else {
    // Station.
    if (m_inStation) {
      const bool hadArrived = m_arrived != 0;
      if (m_dwell <= 0.0f) {
        const TrainCar& front = Front();
        // With a node 20 units long and a stop offset of 3.2, the train has arrived once its front
        // end point is 16.8 units into the node.
        if (OnEndStation(front) && front.distance >= front.node->length - m_stopOffset) m_arrived = 1;
      }
      const bool justArrived = m_arrived && !hadArrived;
      if (!m_departing && m_arrived) {
        bool startWait = false;
        if (ride.IsDepartureCleared(m_station)) {
          // The countdown below takes dt off again and reaches exactly zero, so a cleared train
          // departs in this same step.
          m_dwell = dt;
        } else if (mode == kModeShuttle || (ride.m_reverseInStations && reversedTrain)) {
          // Here only a train that comes in backwards waits. A shuttle arriving forwards passes
          // straight through, giving up station 0 and marking itself as leaving.
          if (justArrived && m_speed < 0.0f) {
            startWait = true;
          } else if (justArrived && m_speed > 0.0f && mode == kModeShuttle) {
            ride.ReleaseStation(0);
            m_leaving = 1;
          }
        } else {
          // The wait starts once, on arrival; a waiting train is not re-armed.
          startWait = m_dwell <= 0.0f;
        }
        if (startWait) {
          // dt is added because the countdown below already subtracts it in this step, so the full
          // wait remains afterwards. The flags stay 0 without a record, so the record is present
          // when 0x40 is set.
          m_dwell = (departFlags & 0x40) ? static_cast<float>(record->GetMinWaitTime()) + dt
                                         : dt + kDefaultDwell;
          m_speed = 0.0f;
          hold = true;
        }
      }
      if (m_dwell > 0.0f) {
        m_dwell -= dt;
        if (m_dwell > 0.0f) {
          // A waiting train needs no new poses, but the viewed one goes on with d = 0 so that the
          // camera is still placed.
          if (!viewed) return 1;
          hold = true;
        } else {
          // The two flags end at different times: m_leaving when the front end point is off the
          // end station, m_departing when no entry is left on any station piece. Until then
          // m_departing keeps the arrival and creep rules from catching the train again.
          m_departing = 1;
          m_leaving = 1;
          m_arrived = 0;
          if (m_syncReleased)
            m_syncReleased = 0;
          else if (departFlags & 0x20)
            ReleaseSynchronised();
          ride.ReleaseStation(m_station);
          if (mode == kModeLaunch && record && (record->GetOperationOption() & 0xFF) != 0) {
            m_speed = 0.0f;
            m_acceleration = static_cast<float>(record->GetOperationOption() & 0xFF) * kLaunchPerOption;
            m_launchTime = 1.0f;
          } else {
            SetUpLaunch(lift);
          }
        }
      }
      if (m_dwell <= 0.0f && !m_departing && TooClose()) {
        // Inside a station a train that is too close waits instead of crashing. Once the gap
        // opens, the drive at the end of the step gives it creep speed again.
        m_speed = 0.0f;
        if (!viewed) return 1;
        hold = true;
      }
    }
    d = hold ? 0.0f : dt * m_speed * kUnitsPerFoot;
  }

  // Move.
  if (m_leaving && !OnEndStation(Front())) {
    m_leaving = 0;
    // The hold and the signal belong to the station just left, so both are set before m_station
    // moves on. With two stations the index goes 0, 1, 0.
    ride.m_stationHeld[m_station] = 1;
    ride.SetStationSignal(m_station, 0);
    m_station = (m_station + 1) % stations;
    m_arrived = 0;
  }
  if (!hold) {
    // m_inStation still describes the previous step here. A crash found now returns before any
    // entry is moved.
    if (!m_inStation && TooClose()) {
      m_collided = 1;
      ride.m_crashed = 1;
    }
    // Three entries mean a single car between its end points. When its leading end would leave the
    // piece or the path, the ride may turn it round, and d has to be computed again with the new
    // sign.
    if (entries == 3) {
      const TrainCar& leading = reversedTrain ? Back() : Front();
      float peek = 0.0f;
      const PathNode* to = Peek(leading, d, &peek);
      TrackSegment* piece = leading.node ? leading.node->segment : nullptr;
      if ((!to || to->segment != piece) && ride.ReverseAtEnd(this, piece)) {
        m_speed = -m_speed;
        d = dt * m_speed * kUnitsPerFoot;
      }
    }
  }
  float x = 0.0f;
  {
    float peek = 0.0f;
    const PathNode* to = Peek(Front(), d, &peek);
    // The front's place within its piece in feet, as ExtraAcceleration takes it: 32 world units
    // from the piece's start become 20.
    if (to) x = (to->segmentDistance + peek) * kFeetPerUnit;
  }
  if (ride.m_crashed) return 1;

  // Kept before the flag is rebuilt, for the comparison after the move. The lift speed also goes
  // by the previous step's flag, and a powered speed takes precedence over it.
  const int wasOnLift = m_onLift;
  if (m_onLift && lift == 0.0f) {
    if (ride.m_rules.liftSpeedFromVehicle)
      lift = m_pVehicle->LiftSpeed * kFeetPerSecondPerMph;
    else if (record)
      lift = record->GetLiftSpeed();
  }
  if (hold) d = 0.0f;
  // Both flags are rebuilt by the loop below, where one entry on a station or a chain is enough. A
  // train thus stays in the station until its last entry is out.
  m_inStation = 0;
  m_onLift = 0;
  if (mode == kModeShuttle && m_speed < 0.0f) {
    float peek = 0.0f;
    // A shuttle running back stops before its rear end point would leave the path; otherwise the
    // loop below would count that as a crash.
    if (!Peek(Back(), d, &peek)) {
      d = 0.0f;
      m_speed = 0.0f;
    }
  }

  const bool turned = m_pVehicle->m_reversed || reversedTrain;
  int braking = 0;
  for (int k = 0; k < entries; ++k) {
    TrainCar& car = m_cars[static_cast<std::size_t>(k)];
    float distance = car.distance + d;
    PathNode* node = car.node->Advance(distance);
    if (!node) {
      // Off the end of the track: the entry keeps its place and the ride has crashed.
      ride.m_crashed = 1;
      break;
    }
    car.node = node;
    car.distance = distance;
    TrackSegment* piece = node->segment;
    if (piece && piece->tel && (piece->tel->m_flags & TF_STATION)) m_inStation = 1;
    if (piece && piece->HasChainLift()) m_onLift = 1;
    D3DXQUATERNION orientation;
    D3DXVECTOR3 position;
    float slope = 0.0f;
    node->Evaluate(distance, &orientation, &position, &slope);
    D3DXVECTOR3 offset(0.0f, 0.0f, 0.0f);
    if (k >= 1 && k <= entries - 2) {
      CarMoveParams params;
      params.train = this;
      params.dt = dt;
      params.carIndex = k - 1;
      const float length = piece ? piece->length : 0.0f;
      // Path distances are world units and piece lengths feet. A car 4 units into a node that
      // starts 16 units along a 20 ft piece has covered 20 * 0.625 / 20 = 0.625 of it.
      params.pieceFraction =
          length > 0.0f ? (node->segmentDistance + distance) * kFeetPerUnit / length : 0.0f;
      params.segment = piece;
      params.orientation = orientation;
      D3DXVECTOR3 secondPosition(0.0f, 0.0f, 0.0f);
      params.secondOrientation = &car.secondOrientation;
      params.secondPosition = &secondPosition;
      params.first = 1;
      params.slope = slope;
      ride.OnCarMoved(params);
      offset = params.offset;
      // The offset used for the pose is the one from the first call, turned into the world. What
      // the repeat call writes to params.offset is not applied.
      if (params.reply) {
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &orientation);
        D3DXVec3TransformNormal(&offset, &params.offset, &rotation);
        params.first = 0;
        params.reply = 0;
        ride.OnCarMoved(params);
      }
    }
    if (turned) {
      // A turn of half a revolution about the car's own vertical axis.
      const D3DXQUATERNION halfTurn(0.0f, 1.0f, 0.0f, 0.0f);
      D3DXQUATERNION q;
      // The first factor acts first, so the half turn happens in the car's own frame. Swapped, it
      // would turn the car about the world's vertical axis.
      D3DXQuaternionMultiply(&q, &halfTurn, &orientation);
      orientation = q;
    }
    position += offset;
    D3DXMatrixRotationQuaternion(&car.world, &orientation);
    car.world._41 = position.x;
    car.world._42 = position.y;
    car.world._43 = position.z;
    car.orientation = orientation;
    if (m_pAudioPath && k == m_currentCar + 1) {
      // The source moves along the car's direction of travel, a direction turned into the world.
      const D3DXVECTOR3 forward(0.0f, 0.0f, 1.0f);
      D3DXVECTOR3 direction;
      D3DXVec3TransformNormal(&direction, &forward, &car.world);
      m_pAudioPath->SetDeferredPositionAndVelocity(position, direction * m_speed);
    }
    if (k == 1 && piece && IsTelKind<CTelBrake>(piece->tel)) braking = 1;
  }

  // Forces: gravity along the chord from the back end point to the front, less drag.
  const D3DXVECTOR3 front = Front().Position();
  const D3DXVECTOR3 back = Back().Position();
  const D3DXVECTOR3 chord = back - front;
  const float chordLength = D3DXVec3Length(&chord);
  float a = -m_pVehicle->GetDrag(m_speed);
  // The quotient is the sine of the slope, positive when the front is lower: a front 3 units below
  // the back on a chord of 5 adds 0.6 of Gravity.
  if (chordLength > 1e-6f) a += m_pVehicle->Gravity * (back.y - front.y) / chordLength;
  // During a launch m_acceleration holds the launch value, which this block would overwrite. The
  // thrill test below uses a even when the speed is left alone.
  if (!hold && dt > 0.0f && m_launchTime <= 0.0f) {
    m_acceleration = a;
    m_speed += dt * a;
  }
  if (m_onLift != wasOnLift) m_liftChanged = 1;
  const int thrill = ride.m_rules.thrillOnAccelerationOnly
                         ? (a > kThrillAcceleration ? 1 : 0)
                         : (m_speed > kThrillSpeed && a > kThrillAcceleration) ||
                               (m_speed < -kThrillSpeed && a < -kThrillAcceleration);
  if (thrill != m_thrill) {
    m_thrill = thrill;
    m_thrillChanged = 1;
  }
  if (braking != m_braking) {
    m_braking = braking;
    m_brakingChanged = 1;
  }
  if (!m_inStation) {
    m_departing = 0;
    m_arrived = 0;
  }

  // Camera.
  if (viewed) {
    const std::size_t current =
        static_cast<std::size_t>(m_currentCar < entries ? m_currentCar : entries - 1);
    const TrainCar& car = m_cars[current];
    if (cameraOrientation) *cameraOrientation = car.orientation;
    if (cameraPosition) {
      const D3DXVECTOR3 eye = m_pVehicle->GetEyeOffset();
      D3DXVec3TransformCoord(cameraPosition, &eye, &car.world);
    }
    if (cameraOrientation) ride.OnCameraPlaced(*cameraOrientation);
    if (moved) *moved = d;
  }

  // Drive.
  if (dt <= 0.0f || m_dwell > 0.0f) return 1;
  if (m_inStation && !m_departing && (mode != kModeShuttle || m_speed < 0.0f)) {
    // Replaces what gravity and drag just did, so slopes do not affect a train creeping in. A
    // shuttle running forwards is exempt.
    m_speed = m_speed >= 0.0f ? kCreepSpeed : -kCreepSpeed;
    return 1;
  }
  if (m_pVehicle->BBOn) {
    TrackSegment* piece = Front().node ? Front().node->segment : nullptr;
    // The result is added as a change of speed, with dt already handed over, unlike the thrust
    // below, which is multiplied by dt here.
    const float extra = static_cast<float>(ride.ExtraAcceleration(m_speed, dt, x, piece));
    m_speed += extra;
  }
  m_speed += m_pVehicle->GetThrust() * dt;
  if (m_launchTime > 0.0f) {
    m_speed += dt * m_acceleration;
    m_launchTime -= dt;
  }
  if (lift != 0.0f && ride.m_rules.liftSpeedFromVehicle) {
    // Under this rule a train rolling backwards is caught too: with a lift of 10, a speed of -4
    // becomes 10, or -10 on a reversed train. A faster forward speed of 15 is kept.
    if (lift > m_speed) {
      m_acceleration = 0.0f;
      m_speed = reversedTrain ? -lift : lift;
    }
  } else if (lift != 0.0f) {
    if (m_speed >= 0.0f && m_speed < lift) {
      m_acceleration = 0.0f;
      m_speed = reversedTrain ? -lift : lift;
    } else if (m_speed < 0.0f && -m_speed < lift) {
      // Without that rule the chain keeps the direction of travel: with a lift of 10, -4 becomes
      // -10 and -15 stays.
      m_speed = -lift;
    }
  }
  // Comes last so that it limits the sum of all drives; zero or less means no limit.
  if (ride.m_maxSpeed > 0.0f) {
    if (m_speed > ride.m_maxSpeed) m_speed = ride.m_maxSpeed;
    if (m_speed < -ride.m_maxSpeed) m_speed = -ride.m_maxSpeed;
  }
  return 1;
}
