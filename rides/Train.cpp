// Making, placing and drawing a train.
#include "rides/Train.h"

#include "park/RideRecord.h"
#include "render/D3DEnvironment.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/Vehicle.h"
#include "track/PathNode.h"
#include "track/Tel.h"

namespace {

// Element type of the piece at which a station ends.
constexpr int kEndStation = 1;
// Ride operating modes read by the trains.
constexpr unsigned kModeShuttle = 2;
constexpr unsigned kModeLaunch = 3;
// Launch acceleration per unit of the operation option, ft/s^2, and the push out of a station.
constexpr float kLaunchPerOption = 3.299985f;
constexpr float kPushSpeed = 7.3333f;

bool IsEndStation(const TrackSegment* segment) {
  return segment && segment->tel && segment->tel->m_type == kEndStation;
}

// The next end-station piece from `from` on (itself included), visiting each piece at most once.
TrackSegment* NextEndStation(TrackSegment* from, int pieces) {
  TrackSegment* s = from;
  // The count ends the walk where the next links run round in a ring; on an open track the null
  // link ends it sooner. A null start gives null.
  for (int i = 0; s && i <= pieces; ++i, s = s->next)
    if (IsEndStation(s)) return s;
  return nullptr;
}

// The last node of a piece on the chosen path, or null.
PathNode* LastNode(const TrackSegment* segment, bool alt) {
  PathNode* node = alt ? segment->firstAltNode : segment->firstNode;
  // Counting starts at 1 because the first node is already in hand: a piece of three nodes takes
  // two steps.
  for (int i = 1; node && i < segment->nodeCount; ++i) node = node->next;
  return node;
}

}  // namespace

CTrain::CTrain(CRide* ride) : m_pRide(ride) {}

CTrain::~CTrain() {
  if (m_notify && m_pRide) m_pRide->TrainNotify(this, 1);
}

TrainHost& CTrain::Host() const { return m_pRide->Host(); }

// Needs m_cars to have its front entry already. The end of the station is taken as the start of
// the piece after it, so the distance begins negative and Advance walks back from there. On
// failure the front entry is left as it was.
bool CTrain::PlaceBeforeStationEnd(TrackSegment* station) {
  const bool alt = m_pRide->UseAltPath() != 0;
  TrackSegment* after = station->next;
  PathNode* start = nullptr;
  float distance = -m_stopOffset;
  if (after) {
    start = alt ? after->firstAltNode : after->firstNode;
  } else {
    // The station ends an open track: measure back from the end of its own last node.
    start = LastNode(station, alt);
    // With a last node 5 long and the default offset of 3.2, the point lies 1.8 into that node.
    if (start) distance += start->length;
  }
  if (!start) return false;
  PathNode* node = start->Advance(distance);
  if (!node) return false;
  m_cars[0].node = node;
  m_cars[0].distance = distance;
  return true;
}

void CTrain::SetUpLaunch(float lift) {
  const CRideRecord* record = m_pRide->m_pRecord;
  const unsigned mode = record ? record->GetOperatingMode() : 0;
  const unsigned option = record ? (record->GetOperationOption() & 0xFF) : 0;
  // A launch takes precedence over the push. An option of 10 gives about 33 ft/s^2 for one second,
  // while an option of 0 falls through to the tests below.
  if (mode == kModeLaunch && option != 0) {
    m_acceleration = static_cast<float>(option) * kLaunchPerOption;
    m_launchTime = 1.0f;
  } else if (m_pVehicle && m_pVehicle->GetThrust() == 0.0f && lift == 0.0f) {
    // The push is for a vehicle without thrust on a step without lift; in shuttle mode it is
    // negative, which sends the train backwards.
    m_acceleration = mode == kModeShuttle ? -kPushSpeed : kPushSpeed;
    m_launchTime = 1.0f;
  } else {
    m_acceleration = 0.0f;
    m_launchTime = 0.0f;
  }
}

int CTrain::CreateTrain(int index, CVehicle* vehicle, CTrain* ahead, CTrain* behind) {
  m_pAhead = ahead;
  m_pBehind = behind;
  m_index = index;
  m_pVehicle = vehicle;
  const CRideRecord* record = m_pRide->m_pRecord;
  RideCircuit* circuit = m_pRide->m_pCircuit;
  if (!vehicle || !record || !circuit || circuit->m_count <= 0) return 0;
  const int carCount = static_cast<int>(record->GetCarsPerTrain());
  if (carCount <= 0) return 0;
  // Two entries more than the cars, for the front and back end points.
  m_cars.assign(static_cast<std::size_t>(carCount + 2), TrainCar{});
  m_speed = 0.0f;
  m_currentCar = 0;

  SetUpLaunch(0.0f);
  m_station = 0;

  const int stations = m_pRide->StationCount();
  if (index == 0) {
    TrackSegment* station = NextEndStation(circuit->Segment(0), circuit->m_count);
    if (!station || !PlaceBeforeStationEnd(station)) return 0;
    m_arrived = 1;
  } else {
    // The train ahead must already be placed, because this one is measured from its back entry;
    // trains are therefore created in index order.
    if (!ahead || ahead == this || ahead->m_cars.empty()) return 0;
    m_arrived = 0;
    m_cars[0] = ahead->Back();
    float distance = m_cars[0].distance - 1.6f;
    PathNode* node = m_cars[0].node ? m_cars[0].node->Advance(distance) : nullptr;
    // A queue that reaches back past the start of an open track has no place.
    if (!node) return 0;
    m_cars[0].node = node;
    m_cars[0].distance = distance;
    uint8_t departFlags = 0;
    record->GetDepartFlags(&departFlags);
    // With five trains 5 / 2 picks index 2. That train goes on to the second station, and those
    // after it queue behind it there. The result depends on how many trains m_trains holds at the
    // time of the call.
    const bool middleToSecond = record->GetStationCount() > 1 && (departFlags & 0x20) &&
                                index == static_cast<int>(m_pRide->m_trains.size()) / 2;
    const bool inStation = node->segment && node->segment->tel &&
                           (node->segment->tel->m_flags & TF_STATION);
    if (inStation && !middleToSecond) {
      // Queued behind the train ahead, at its station.
      m_station = ahead->m_station;
    } else {
      // The spot lies behind the train ahead, so the first end station found from it is the one
      // that queue leads to; the search then resumes one piece further on.
      TrackSegment* aheadStation = NextEndStation(node->segment, circuit->m_count);
      TrackSegment* station =
          aheadStation ? NextEndStation(aheadStation->next, circuit->m_count) : nullptr;
      // With one station this is 0, so a train whose predecessor is at station 0 finds no free
      // place; with two or more it is 1.
      m_station = 1 % stations;
      if (m_station == ahead->m_station || !station || !PlaceBeforeStationEnd(station)) return 0;
      m_arrived = 1;
    }
  }

  m_inStation = 1;
  m_collided = 0;
  m_dwell = 0.0f;
  m_pRide->TrainNotify(this, 0);

  // The cars, each the vehicle's spacing behind the entry before it.
  int placed = carCount;
  for (int k = 1; k <= carCount; ++k) {
    TrainCar& car = m_cars[static_cast<std::size_t>(k)];
    const TrainCar& before = m_cars[static_cast<std::size_t>(k - 1)];
    CMeshObject* model = nullptr;
    // Each distance is relative to the node of the entry before, and may go negative: 2 less a
    // length of 5 is -3, which Advance resolves to an earlier node.
    float distance = before.distance - vehicle->GetCarMeshAndLength(k - 1, &model);
    vehicle->GetSecondMesh(&car.secondModel);
    PathNode* node = before.node->Advance(distance);
    if (!node) {
      // The track ran out behind the train, so it keeps just the cars that fitted.
      placed = k - 1;
      break;
    }
    car.node = node;
    car.distance = distance;
    car.model = model;
    car.seat = 1;
  }
  if (placed < carCount) {
    m_cars.resize(static_cast<std::size_t>(placed + 2));
    // The slot that becomes the back end point may be that of the car that failed, with its second
    // model already filled in. If car 4 of 5 fails, 7 entries shrink to 5 and slot 4 is cleared.
    m_cars.back() = TrainCar{};
  }

  TrainCar& back = m_cars.back();
  // Measured from the front end point for the full car count, not from the last car placed.
  float distance = m_cars[0].distance - vehicle->GetCarOffset(carCount) * 1.6f;
  PathNode* node = m_cars[0].node->Advance(distance);
  if (!node) {
    // Emptying the entries makes a later train that names this one as its train ahead fail too.
    m_cars.clear();
    return 0;
  }
  back.node = node;
  back.distance = distance;

  m_currentCar = 1;
  m_departing = 0;
  m_leaving = 0;
  m_onLift = 0;

  m_pAudioPath = Host().CreateTrainSound(*this);
  return 1;
}

void CTrain::Render(float /*distance*/) {
  CD3DEnvironment* environment = Host().Environment();
  if (!m_pVehicle || m_cars.size() < 3) return;
  const int last = EntryCount() - 2;
  auto draw = [&](int k) {
    // Entries 0 and last + 1 are the end points and have nothing to draw.
    if (k < 1 || k > last) return;
    TrainCar& car = m_cars[static_cast<std::size_t>(k)];
    if (car.model) m_pVehicle->RenderCar(environment, car.model, car.world, k - 1, m_index);
    if (car.secondModel) {
      D3DXMATRIX world;
      // The second model's matrix comes first in the product, so it acts within the car's own
      // frame before the car is placed in the world.
      D3DXMatrixMultiply(&world, &car.secondWorld, &car.world);
      m_pVehicle->RenderCar(environment, car.secondModel, world, k - 1, m_index);
    }
  };
  if (Host().OneCarVisible()) {
    draw(m_currentCar);
    return;
  }
  // Both loops close in on the ridden car: with five cars and car 3 ridden the order is 5, 4, 1,
  // 2, 3.
  for (int k = last; k > m_currentCar; --k) draw(k);
  for (int k = 1; k < m_currentCar; ++k) draw(k);
  draw(m_currentCar);
}

void CTrain::NextSeat() {
  if (Host().OneCarVisible() || m_cars.empty()) return;
  const int n = EntryCount();
  int k = m_currentCar;
  // After n steps the search is back at the current entry, so a lone seat keeps the camera where
  // it is.
  for (int tries = 0; tries < n; ++tries) {
    k = (k + 1) % n;
    if (m_cars[static_cast<std::size_t>(k)].seat) {
      m_currentCar = k;
      return;
    }
  }
}
