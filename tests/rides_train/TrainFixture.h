#pragma once
// Small rides for the train tests: a record whose operating values the test sets, straight-line
// track pieces laid from way points into a ride path, a vehicle with set physics, and a host
// with a speed factor, options and an environment whose lamp slots hold distinct textures.

#include <memory>
#include <vector>

#include "park/RideRecord.h"
#include "platform/gfx/D3DX8Math.h"
#include "render/D3DEnvironment.h"
#include "render/MeshObject.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/Train.h"
#include "rides/TrainHost.h"
#include "rides/Vehicle.h"
#include "track/Tel.h"

namespace trainfix {

class StubRecord : public CRideRecord {
 public:
  StubRecord() : CRideRecord(bytes_, nullptr) {}
  int IsSecondGame() const override { return 1; }
  unsigned GetTrackColourMain(int) const override { return 0; }
  unsigned GetTrackColourAdditional(int) const override { return 0; }
  unsigned GetTrackColourSupports(int) const override { return 0; }
  unsigned GetStationCount() const override { return stations; }
  unsigned GetStationLength(int) const override { return 0; }
  unsigned GetStationHeight(int) const override { return 0; }
  uint16_t* GetStationEntrance(uint16_t* out, int) const override { *out = 0xFFFF; return out; }
  uint16_t* GetStationExit(uint16_t* out, int) const override { *out = 0xFFFF; return out; }
  uint16_t* GetStationStart(uint16_t* out, int) const override { *out = 0xFFFF; return out; }
  unsigned GetCarsPerTrain() const override { return cars; }
  unsigned GetOperatingMode() const override { return mode; }
  unsigned GetOperationOption() const override { return option; }
  uint8_t* GetDepartFlags(uint8_t* out) const override { *out = departFlags; return out; }
  unsigned GetMinWaitTime() const override { return minWait; }
  unsigned GetMusicTrack() const override { return 0; }
  void SetCarsPerTrain(unsigned value) override { cars = value; }
  unsigned GetTrainCount() const override { return trains; }
  int HasCustomName() const override { return 0; }
  unsigned GetNameIndex() const override { return 0; }
  uint32_t GetNameArguments() const override { return 0; }
  int GetColourBase() const override { return 111; }
  const char* GetTypeName() const override { return "Test Coaster"; }
  float GetLiftSpeed() const override { return liftSpeed; }

  unsigned stations = 1, cars = 2, mode = 0, option = 0, minWait = 0, trains = 1;
  uint8_t departFlags = 0;
  float liftSpeed = 10.0f;

 private:
  uint8_t bytes_[1024] = {};
};

// A track piece type of the given element kind and flags, with no path of its own: the fixture
// lays its nodes.
class FakeTel : public CTel {
 public:
  FakeTel(std::uint8_t kind, std::uint32_t flags) : CTel(kind, 1, 0, 0, 0, 0, 1, flags, 0) {}
  const char* GetClassName() const override { return "CTelFake"; }
};

// One straight piece from the end of the previous one to `to`, cut into `nodes` equal steps.
struct Piece {
  CTel* tel;
  D3DXVECTOR3 to;
  int nodes = 1;
  std::uint8_t flags = 0;  // chain lift, speed setting
};

// A ride path laid from pieces: its circuit, its nodes and the piece types it uses.
class Track {
 public:
  // Piece kinds: 1 end station, 2 begin station, 3 middle station, 0 track.
  CTel* Station(int kind);
  CTel* Plain();
  CTel* Owned(std::unique_ptr<CTel> tel);

  // Lays the pieces from `start`; a closed track joins its last piece's end to `start`.
  void Lay(const D3DXVECTOR3& start, const std::vector<Piece>& pieces, bool closed);

  RideCircuit circuit;
  std::vector<PathNode> nodes;
  PathNode* head = nullptr;

 private:
  std::vector<std::unique_ptr<CTel>> tels_;
};

// Records the cars it is asked to draw (car index), draws nothing.
class RecordingVehicle : public CVehicle {
 public:
  void RenderCar(CD3DEnvironment*, CMeshObject*, const D3DXMATRIX&, int carIndex, int) override {
    drawn.push_back(carIndex);
  }
  std::vector<int> drawn;
};

// Keeps the last position and velocity a train gave its sound source.
class RecordingSound : public TrainSoundSource {
 public:
  void SetDeferredPositionAndVelocity(const D3DXVECTOR3& p, const D3DXVECTOR3& v) override {
    position = p;
    velocity = v;
    ++calls;
  }
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f}, velocity{0.0f, 0.0f, 0.0f};
  int calls = 0;
};

class TestHost : public TrainHost {
 public:
  TestHost();
  ~TestHost() override;
  float SpeedFactor() const override { return speedFactor; }
  int OneTrainVisible() const override { return oneTrain; }
  int OneCarVisible() const override { return oneCar; }
  CD3DEnvironment* Environment() const override { return environment.get(); }
  std::unique_ptr<TrainSoundSource> CreateTrainSound(CTrain&) override {
    if (!sound) return nullptr;
    auto source = std::make_unique<RecordingSound>();
    sounds.push_back(source.get());
    return source;
  }
  int sound = 0;
  std::vector<RecordingSound*> sounds;

  float speedFactor = 1.0f;
  int oneTrain = 0;
  int oneCar = 0;
  std::unique_ptr<CD3DEnvironment> environment;
  // Stand-ins for the red and green lamp textures; only their addresses are used.
  int red = 0, green = 0;
  IDirect3DTexture8* Red() const;
  IDirect3DTexture8* Green() const;
};

// A ride of the given track with the record and a vehicle of spacing 6.5 ft, no drag and no brake
// or booster hooks unless the test turns them on.
struct TestRide {
  explicit TestRide(Track& track, bool withModel = true);
  ~TestRide();
  // Builds the trains, places them (the placement call) and gives station 0 the green signal, as
  // the view's first Play does.
  void Build(int stationCounter = 0);
  void Play();
  // Advances whole frames of dt until `seconds` have passed or `stop` answers true.
  template <class F>
  double RunUntil(double seconds, float dt, F stop) {
    double t = 0.0;
    while (t < seconds) {
      float moved = 0.0f;
      ride.AdvanceTrains(dt, &camera, &cameraOrientation, &moved);
      t += dt;
      if (stop()) break;
    }
    return t;
  }
  CTrain& Train(int i) { return *ride.m_trains[static_cast<std::size_t>(i)]; }

  Track& track;
  StubRecord record;
  TestHost host;
  RecordingVehicle vehicle;
  CRide ride;
  D3DXVECTOR3 camera{0.0f, 0.0f, 0.0f};
  D3DXQUATERNION cameraOrientation{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace trainfix
