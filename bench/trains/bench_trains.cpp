// The train simulation of the real parks' coasters: one simulated minute of a ride, frame by
// frame at 60 frames per second, from its trains placed in the station.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/mfc/MessageBox.h"
#include "render/MeshObject.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/Train.h"
#include "rides/Vehicle.h"

namespace {

// Loads a park, finds the record and circuit of one ride slot, and times 3600 AdvanceTrains steps
// on that ride. Each iteration starts from a newly built ride, vehicle and trains, set up and
// destroyed with the timer paused, while the document, record and circuit are shared by all
// iterations. A park that does not open, or a slot without a record or circuit, skips the
// benchmark.
void RideOneMinute(benchmark::State& state, const char* park, int slot) {
  // Installed before the document is opened, so that a message box raised by the load is answered
  // without a user.
  plat::mfc::SetMessageBoxService([](const std::string&, unsigned type) {
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  });
  CMovakDoc doc;
  const std::string path = std::string(QV_PARKS_DIR) + "/" + park;
  if (!doc.OnOpenDocument(path)) {
    state.SkipWithError("the real parks folder is absent");
    return;
  }
  // The index is not checked: slot has to be 0 to 254, as an opened park has 255 records.
  CRideRecord* record = doc.m_rideRecords[static_cast<std::size_t>(slot)].get();
  RideCircuit* circuit = nullptr;
  // m_circuits leaves out rides that were not kept or whose track could not be walked, so a
  // position in it is not a slot.
  for (const auto& c : doc.m_circuits)
    if (c->m_rideIndex == slot) circuit = c.get();
  if (!record || !circuit) {
    state.SkipWithError("no such coaster");
    return;
  }
  double simulated = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const CRide prototype(nullptr, nullptr);
    std::unique_ptr<CRide> ride(prototype.CreateRide(static_cast<uint8_t>(record->GetRideType()), record));
    auto vehicle = CVehicle::CreateVehicle(static_cast<uint8_t>(record->GetVehicleKind()), ride.get(),
                                           record, &doc);
    vehicle->m_pCarMesh = std::make_unique<CMeshObject>("stand-in");
    int counter = 0;
    ride->m_isCurrentRide = 1;
    ride->BuildTrains(record, vehicle.get(), circuit, counter);
    D3DXVECTOR3 camera;
    D3DXQUATERNION orientation;
    float moved = 0.0f;
    ride->AdvanceTrains(-200.0f, &camera, &orientation, &moved);
    ride->m_stationHeld[0] = 1;
    ride->SetStationSignal(0, 1);
    state.ResumeTiming();
    for (int frame = 0; frame < 3600; ++frame)
      ride->AdvanceTrains(1.0f / 60.0f, &camera, &orientation, &moved);
    simulated += 60.0;
    benchmark::DoNotOptimize(moved);
    state.PauseTiming();
    // The ride goes first, because BuildTrains was given a raw pointer to the vehicle.
    ride.reset();
    vehicle.reset();
    state.ResumeTiming();
  }
  // Simulated seconds per measured second: a minute that takes 20 ms to compute gives 3000.
  state.counters["simulated_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(RideOneMinute, bpb_goldmine, "bpb.sv6", 26)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RideOneMinute, bpb_danglefeet, "bpb.sv6", 101)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RideOneMinute, dynamite_dunes, "Dynamite_Dunes.sv6", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RideOneMinute, gymnasiast1, "gymnasiast1.sv6", 6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
