// ridesim PARK SLOT --seconds N [--csv FILE]: rides a park's coaster without a window. Opens the
// park, makes the ride of ride slot SLOT with its vehicle, builds its paths and trains, places them,
// starts them as the view's first Play does, and advances them in frames of 1/60 s (capped at
// 0.05 s and cut into the ride's own sub-steps) for N simulated seconds. Prints per train the laps
// completed, the top speed in mph, the longest station wait and whether the ride crashed, and the
// simulated seconds per second of computing time; with --csv one row per frame and train.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "park/RideListName.h"
#include "park/RideRecord.h"
#include "platform/mfc/MessageBox.h"
#include "render/MeshObject.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/Train.h"
#include "rides/Vehicle.h"
#include "track/PathNode.h"
#include "track/Tel.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFrameCap = 0.05f;
// One mile per hour is 5280 ft in 3600 s, so the factor is 3600 / 5280; a train at 88 ft/s prints
// as 60 mph.
constexpr double kMphPerFtS = 0.6818182;

int Usage(const char* /*program*/) {
  std::fprintf(stderr, "usage: ridesim PARK SLOT --seconds N [--csv FILE]\n");
  return 2;
}

// Tallies of one train, which main's frame loop fills by comparing the train's wait in this frame
// with that of the frame before. dwellStart holds a valid time only once a wait has begun.
struct TrainStats {
  int laps = 0;
  int departures = 0;
  double topSpeed = 0.0;  // ft/s
  double longestDwell = 0.0;
  double dwellStart = -1.0;
  bool wasWaiting = false;
  int startStation = 0;
};

// The first matching test wins, so the order matters: a train dwelling in a station reads
// "waiting", not "station". The crash flag belongs to the ride, so one crash marks the rows of all
// its trains.
const char* StateOf(const CTrain& t, const CRide& ride) {
  if (ride.m_crashed) return "crashed";
  if (t.m_dwell > 0.0f) return "waiting";
  if (t.m_inStation) return "station";
  if (t.m_onLift) return "lift";
  return "running";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage(argv[0]);
  const std::string parkPath = argv[1];
  char* end = nullptr;
  const long slot = std::strtol(argv[2], &end, 10);
  // strtol leaves end at the first character it could not use, so "3x" is refused instead of being
  // read as 3.
  if (!end || *end || slot < 0 || slot > 254) return Usage(argv[0]);
  double seconds = -1.0;
  std::string csvPath;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::strtod(argv[++i], &end);
      // Written as a negated comparison so that NaN is refused too, since it compares false with
      // everything. An infinite value would keep the frame loop running until a crash.
      if (!end || *end || !(seconds > 0.0) || !std::isfinite(seconds)) return Usage(argv[0]);
    } else if (!std::strcmp(argv[i], "--csv") && i + 1 < argc) {
      csvPath = argv[++i];
    } else {
      return Usage(argv[0]);
    }
  }
  // Still -1 when --seconds was not given, which makes that option mandatory.
  if (seconds <= 0.0) return Usage(argv[0]);

  // Installed before the document is opened, so that messages raised from then on go to stderr and
  // get an answer without a user. Yes/no questions are answered yes; every other button set gets
  // IDOK. The mask drops the icon bits before the comparison.
  plat::mfc::SetMessageBoxService([](const std::string& text, unsigned type) {
    const bool question = (type & MB_TYPEMASK) == MB_YESNO;
    std::fprintf(stderr, question ? "question %s yes\n" : "message %s\n", text.c_str());
    return question ? IDYES : IDOK;
  });

  CMovakDoc doc;
  if (!doc.OnOpenDocument(parkPath)) {
    std::fprintf(stderr, "ridesim: cannot open %s\n", parkPath.c_str());
    return 1;
  }
  // A slot past the end of the list becomes null here and is reported below, together with a slot
  // that has no circuit.
  CRideRecord* record = static_cast<std::size_t>(slot) < doc.m_rideRecords.size()
                            ? doc.m_rideRecords[static_cast<std::size_t>(slot)].get()
                            : nullptr;
  RideCircuit* circuit = nullptr;
  for (const auto& c : doc.m_circuits)
    if (c->m_rideIndex == slot) circuit = c.get();
  if (!record || !circuit) {
    std::fprintf(stderr, "ridesim: ride slot %ld is no coaster this program can ride\n", slot);
    return 1;
  }

  // CreateRide is called on an existing ride, so this one is there just to make that call.
  const CRide prototype(nullptr, nullptr);
  std::unique_ptr<CRide> ride(
      prototype.CreateRide(static_cast<uint8_t>(record->GetRideType()), record));
  std::unique_ptr<CVehicle> vehicle = CVehicle::CreateVehicle(
      static_cast<uint8_t>(record->GetVehicleKind()), ride.get(), record, &doc);
  if (!ride || !vehicle) {
    std::fprintf(stderr, "ridesim: ride slot %ld has no vehicle this program knows\n", slot);
    return 1;
  }
  // Without the car models, a stand-in with a bounding sphere lets the ride run all its trains.
  const int cars = static_cast<int>(record->GetCarsPerTrain());
  for (int i = 0; i < cars; ++i) vehicle->LoadMeshes(i, nullptr);
  if (!vehicle->GetCarMesh(0)) {
    vehicle->m_pCarMesh = std::make_unique<CMeshObject>("stand-in");
    // The radius is 0.8 of the car spacing: a spacing of 10 gives 8. It has to be set before
    // BuildTrains receives the vehicle.
    vehicle->m_pCarMesh->m_sphereRadius = 1.6f * vehicle->m_carSpacing * 0.5f;
  }

  int stationCounter = 0;
  ride->m_isCurrentRide = 1;
  ride->BuildTrains(record, vehicle.get(), circuit, stationCounter);
  ride->ApplyAltPaths();
  D3DXVECTOR3 camera(0.0f, 0.0f, 0.0f);
  D3DXQUATERNION orientation(0.0f, 0.0f, 0.0f, 1.0f);
  float moved = 0.0f;
  // Places the trains before the station is held and signalled. The frame loop passes the same
  // camera, orientation and moved variables again, so what the ride writes to them carries over.
  ride->AdvanceTrains(-200.0f, &camera, &orientation, &moved);
  ride->m_stationHeld[0] = 1;
  ride->SetStationSignal(0, 1);

  std::printf("ride %ld \"%s\" %s, %d pieces %s, %zu of %u trains of %d cars, %u stations\n", slot,
              RideListName(doc, *record).c_str(), vehicle->GetClassName(), circuit->m_count,
              circuit->m_open ? "open" : "closed", ride->m_trains.size(), record->GetTrainCount(),
              cars, record->GetStationCount());
  // Leaves before the CSV file is opened, so an existing file is not emptied by a run without
  // trains.
  if (ride->m_trains.empty()) {
    std::printf("no train could be placed\n");
    return 1;
  }

  std::FILE* csv = nullptr;
  if (!csvPath.empty()) {
    csv = std::fopen(csvPath.c_str(), "w");
    if (!csv) {
      std::fprintf(stderr, "ridesim: cannot write %s\n", csvPath.c_str());
      return 1;
    }
    std::fprintf(csv, "time,train,piece,distance,speed,state\n");
  }

  std::vector<TrainStats> stats(ride->m_trains.size());
  // Read after the trains are placed and before the first frame, because laps are counted against
  // the station where each train begins.
  for (std::size_t i = 0; i < stats.size(); ++i) stats[i].startStation = ride->m_trains[i]->m_station;
  double crashTime = -1.0;
  double time = 0.0;
  const auto started = std::chrono::steady_clock::now();
  while (time < seconds) {
    // With kFrame at 1/60 this gives 1/60; the cap takes effect only if kFrame is raised above
    // 0.05.
    const float dt = std::min(kFrame, kFrameCap);
    ride->AdvanceTrains(dt, &camera, &orientation, &moved);
    time += dt;
    if (ride->m_crashed && crashTime < 0.0) crashTime = time;
    for (std::size_t i = 0; i < ride->m_trains.size(); ++i) {
      const CTrain& t = *ride->m_trains[i];
      TrainStats& s = stats[i];
      // Speed is signed, so the absolute value lets a train rolling backwards count as well.
      s.topSpeed = std::max(s.topSpeed, static_cast<double>(std::fabs(t.m_speed)));
      const bool waiting = t.m_dwell > 0.0f;
      // A wait begins. It completes a lap only if the train has departed before and is back at its
      // first station: waiting at station 0, leaving, then waiting at station 0 again gives one
      // lap, while a stop at station 1 in between adds none.
      if (waiting && !s.wasWaiting) {
        s.dwellStart = time;
        if (s.departures > 0 && t.m_station == s.startStation) ++s.laps;
      }
      // The wait has ended, so its length can be compared with the longest one and the departure
      // counted.
      if (!waiting && s.wasWaiting) {
        s.longestDwell = std::max(s.longestDwell, time - s.dwellStart);
        ++s.departures;
      }
      // Covers a train that sets off without a wait having been seen. Without this its first
      // return would not count as a lap; the test for zero departures keeps it from acting again.
      if (!waiting && !s.wasWaiting && t.m_departing && s.departures == 0) s.departures = 1;
      s.wasWaiting = waiting;
      if (csv) {
        const TrainCar& front = t.Front();
        const TrackSegment* piece = front.node ? front.node->segment : nullptr;
        // The piece index is a pointer difference from segment 0, so the circuit's segments must
        // lie in one array. A front car without a node or piece gets -1.
        const long pieceIndex = piece ? static_cast<long>(piece - circuit->Segment(0)) : -1;
        // Distance into the piece, not into the node: a node starting 12 ft into its piece with
        // the car 1.5 ft past it gives 13.5.
        const float distance = front.node ? front.node->segmentDistance + front.distance : 0.0f;
        std::fprintf(csv, "%.4f,%zu,%ld,%.3f,%.3f,%s\n", time, i, pieceIndex, distance, t.m_speed,
                     StateOf(t, *ride));
      }
    }
    // Comes after the rows are written, so the CSV still shows the frame of the crash.
    if (ride->m_crashed) break;
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (csv) std::fclose(csv);

  for (std::size_t i = 0; i < stats.size(); ++i) {
    TrainStats& s = stats[i];
    // A wait still going on at the end has not been recorded by the loop: one begun at 3 s in a
    // run ending at 10 s counts as 7 s.
    if (s.wasWaiting) s.longestDwell = std::max(s.longestDwell, time - s.dwellStart);
    std::printf("train %zu laps %d top %.1f mph longest dwell %.2f s\n", i, s.laps,
                s.topSpeed * kMphPerFtS, s.longestDwell);
  }
  if (crashTime >= 0.0)
    std::printf("crashed at %.2f s\n", crashTime);
  else
    std::printf("not crashed\n");
  // The clock covers the frame loop with its CSV output, but not the loading of the park. A
  // measured time of zero prints a rate of 0 instead of dividing by it.
  std::printf("simulated %.1f s in %.3f s: %.0f simulated seconds per second\n", time, elapsed,
              elapsed > 0.0 ? time / elapsed : 0.0);
  // A crash is a result of the simulation and not an error, so it also ends with status 0.
  return 0;
}
