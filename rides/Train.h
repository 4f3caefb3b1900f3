#pragma once
// CTrain: one train of a ride, a row of entries on the ride's main path (entry 0 the front end point,
// then the cars, then the back end point), kept in a ring with the other trains of its ride. It is
// placed in a station when the ride is prepared and moved by StepTrain on every simulation step.

#include <memory>
#include <vector>

#include "platform/gfx/D3DX8Math.h"
#include "rides/TrainCar.h"
#include "rides/TrainHost.h"

class CRide;
class CVehicle;

class CTrain {
 public:
  explicit CTrain(CRide* ride);
  ~CTrain();
  CTrain(const CTrain&) = delete;
  CTrain& operator=(const CTrain&) = delete;

  // Sets the train up as train `index` behind `ahead` and places it: the first train just before
  // the end of the first end-station piece, a later one queued behind the train ahead when that
  // spot is inside a station, otherwise at the next station. 1 when the train stands on the track,
  // 0 when it cannot be placed (no free station, or its end falls off an open path).
  int CreateTrain(int index, CVehicle* vehicle, CTrain* ahead, CTrain* behind);

  // One simulation step of dt seconds (dt below -100: the placement call, which moves nothing;
  // -100 to 0: the Stop step). The viewed train places the camera and reports the distance moved
  // in *moved. Always 1.
  int StepTrain(int viewed, float dt, D3DXVECTOR3* cameraPosition, D3DXQUATERNION* cameraOrientation,
                float* moved);

  // 1 when the neighbour in the direction of travel is nearer than 1.0 world unit.
  int TooClose() const;

  // Draws the cars, the ridden car last so that it covers the others.
  void Render(float distance);
  // Moves the camera to the next car with a seat.
  void NextSeat();

  // The number of entries, end points included.
  int EntryCount() const { return static_cast<int>(m_cars.size()); }
  TrainCar& Front() { return m_cars.front(); }
  TrainCar& Back() { return m_cars.back(); }
  const TrainCar& Front() const { return m_cars.front(); }
  const TrainCar& Back() const { return m_cars.back(); }

  CTrain* m_pAhead = nullptr;
  CTrain* m_pBehind = nullptr;
  int m_index = 0;
  CRide* m_pRide = nullptr;
  CVehicle* m_pVehicle = nullptr;
  int m_inStation = 0;
  int m_onLift = 0;
  int m_arrived = 0;
  int m_syncReleased = 0;
  int m_station = 0;
  float m_stopOffset = 3.2f;
  float m_speed = 0.0f;         // ft/s, negative backwards
  float m_acceleration = 0.0f;  // ft/s^2
  float m_launchTime = 0.0f;    // s
  int m_unusedInt = 0;
  float m_unusedFloat[2] = {0.0f, 0.0f};
  float m_dwell = 0.0f;  // s left to wait in the station
  int m_collided = 0;
  int m_departing = 0;
  int m_leaving = 0;
  std::vector<TrainCar> m_cars;
  int m_notify = 0;
  int m_currentCar = 1;
  std::unique_ptr<TrainSoundSource> m_pAudioPath;
  // Sound state the train sounds read.
  int m_liftChanged = 0;
  int m_thrill = 0;
  int m_thrillChanged = 0;
  float m_lastSoundSpeed = 0.0f;
  int m_soundPlaying = 0;
  int m_braking = 0;
  int m_brakingChanged = 0;

 private:
  // Places the front end point m_stopOffset before the end of the end-station piece `station`.
  bool PlaceBeforeStationEnd(struct TrackSegment* station);
  // The launch or the push out of a station for the current operating mode; `lift` is the lift
  // speed of the step (0 unless the ride is powered).
  void SetUpLaunch(float lift);
  // On departure with departure flag 0x20: lets the train waiting at the next station (one ride)
  // or at the same station of every other ride of the view go.
  void ReleaseSynchronised();
  TrainHost& Host() const;
};
