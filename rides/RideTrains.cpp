// The ride's side of its trains: preparing them for riding, stepping them frame by frame, and the
// station signals.
#include <algorithm>
#include <cmath>

#include "park/RideRecord.h"
#include "render/D3DEnvironment.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/Train.h"
#include "rides/TrainHost.h"
#include "rides/Vehicle.h"

namespace {

// The environment's texture slots of the red and green lamps; the slots that mirror the station
// signals are the environment's own (its profile's signal slots).
constexpr int kRedSlot = 12;
constexpr int kGreenSlot = 13;

// The longest simulation step; a frame is cut into steps of at most this.
constexpr float kMaxStep = 0.01f;
// The shortest step a frame takes, however small its time at the speed factor.
constexpr float kMinStep = 0.001f;

}  // namespace

void TrainDeleter::operator()(CTrain* train) const { delete train; }

TrainHost& TrainHost::Default() {
  static TrainHost host;
  return host;
}

TrainHost& CRide::Host() const { return m_pHost ? *m_pHost : TrainHost::Default(); }

int CRide::StationCount() const {
  const int count = m_pRecord ? static_cast<int>(m_pRecord->GetStationCount()) : 1;
  return std::clamp(count, 1, kStations);
}

void CRide::SetStationSignal(int station, int green) {
  if (station < 0 || station >= kStations) return;
  m_stationSignal[station] = green ? 1 : 0;
  // Mirror into the view's slot; a station past the last slot keeps its signal here only.
  CD3DEnvironment* environment = Host().Environment();
  if (!environment) return;
  const int first = environment->m_profile->firstSignalSlot;
  const int slot = first + m_stationBase + station;
  if (slot >= first + environment->m_profile->signalSlotCount) return;
  auto& textures = environment->m_textures;
  if (static_cast<std::size_t>(slot) >= textures.size() ||
      static_cast<std::size_t>(kGreenSlot) >= textures.size())
    return;
  textures[static_cast<std::size_t>(slot)].texture =
      textures[static_cast<std::size_t>(green ? kGreenSlot : kRedSlot)].texture;
}

void CRide::ReleaseStation(int station) {
  if (station < 0 || station >= kStations) return;
  m_stationHeld[station] = 0;
  SetStationSignal(station, 1);
}

int CRide::IsDepartureCleared(int station) const {
  if (station < 0 || station >= kStations) return 0;
  return m_stationHeld[station] && m_stationSignal[station] ? 1 : 0;
}

void CRide::FreeTrains() {
  for (auto& train : m_trains) train.reset();
}

int CRide::BuildTrains(CRideRecord* record, CVehicle* vehicle, RideCircuit* circuit,
                       int& stationCounter) {
  // Sound channels by class.
  const int soundClass = m_rules.soundChannelsOfClassOne ? 1 : m_classCode;
  if (soundClass == 1) {
    m_thrillChannel = 6;
    m_liftChannel = 2;
    m_speedChannel = 3;
  } else if (soundClass == 2) {
    m_thrillChannel = 6;
    m_liftChannel = 2;
    m_speedChannel = 4;
  }
  m_constantSound = 0;

  // The track profile gives the rail offset the paths are built with (the centre line for a ride
  // hung high above its track).
  PrepareCrossSections();

  m_pCircuit = circuit;
  m_pVehicle = vehicle;
  BuildPath(0);
  BuildPath(1);

  CD3DEnvironment* environment = Host().Environment();
  // The ride's first signal slot follows the stations of the rides set up before it; it starts
  // red. A ride whose stations lie past the last slot keeps its signals as data only.
  if (environment) {
    const int first = environment->m_profile->firstSignalSlot;
    const int firstSlot = first + stationCounter;
    if (firstSlot < first + environment->m_profile->signalSlotCount &&
        environment->m_textures.size() > static_cast<std::size_t>(firstSlot))
      environment->m_textures[static_cast<std::size_t>(firstSlot)] = environment->m_textures[kRedSlot];
  }
  for (int& signal : m_stationSignal) signal = 0;

  m_pRecord = record;
  m_crashed = 0;

  const int carsPerTrain = record ? static_cast<int>(record->GetCarsPerTrain()) : 0;
  if (vehicle)
    for (int i = 0; i < carsPerTrain; ++i) vehicle->LoadMeshes(i, environment);

  int count = 1;
  if (vehicle && record && vehicle->GetCarMesh(0) && !Host().OneTrainVisible())
    count = std::max(1, static_cast<int>(record->GetTrainCount()));
  if (m_trains.size() != static_cast<std::size_t>(count)) m_trains.resize(static_cast<std::size_t>(count));
  if (!m_trains.empty() && !m_trains[0])
    for (auto& train : m_trains) train.reset(new CTrain(this));

  // A ride without cars or without a path has nothing to place.
  if (!vehicle || !m_pPath || carsPerTrain <= 0) m_trains.clear();

  for (std::size_t i = 0; i < m_trains.size();) {
    CTrain* ahead = i == 0 ? m_trains.back().get() : m_trains[i - 1].get();
    if (m_trains[i]->CreateTrain(static_cast<int>(i), vehicle, ahead, nullptr)) {
      ++i;
      continue;
    }
    m_trains.erase(m_trains.begin() + static_cast<std::ptrdiff_t>(i));
  }
  const std::size_t n = m_trains.size();
  for (std::size_t i = 0; i < n; ++i) {
    m_trains[i]->m_index = static_cast<int>(i);
    m_trains[i]->m_pAhead = m_trains[(i + n - 1) % n].get();
    m_trains[i]->m_pBehind = m_trains[(i + 1) % n].get();
  }

  m_currentTrain = 0;
  m_stationBase = stationCounter;
  stationCounter += record ? static_cast<int>(record->GetStationCount()) : 0;

  if (environment) {
    m_pTunnelBatch = environment->NewSceneBatch();
    m_pStationBatch = environment->NewSceneBatch();
  }
  return 1;
}

int CRide::AdvanceTrains(float dt, D3DXVECTOR3* cameraPosition, D3DXQUATERNION* cameraOrientation,
                         float* moved) {
  if (moved) *moved = 0.0f;
  if (dt >= 0.0f) {
    dt *= Host().SpeedFactor();
    if (dt < kMinStep) dt = kMinStep;
  }
  const bool oneTrain = Host().OneTrainVisible() != 0;
  for (std::size_t i = 0; i < m_trains.size(); ++i) {
    if (m_crashed) break;
    if (oneTrain && i > 0) break;
    CTrain* train = m_trains[i].get();
    if (!train) continue;
    const int viewed = static_cast<int>(i) == m_currentTrain && m_isCurrentRide ? 1 : 0;
    if (dt < 0.0f) {
      train->StepTrain(viewed, dt, cameraPosition, cameraOrientation, moved);
      continue;
    }
    float remaining = dt;
    while (remaining > 0.0f) {
      const float step = std::min(remaining, kMaxStep);
      float stepMoved = 0.0f;
      train->StepTrain(viewed, step, cameraPosition, cameraOrientation, &stepMoved);
      if (moved) *moved += stepMoved;
      remaining -= step;
    }
  }
  return 1;
}
