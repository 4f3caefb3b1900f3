// Cost of building the track mesh of every coaster of bpb.sv6 (its paths built once beforehand)
// into a recording device: the sweep of the cross sections, the batches and their commits.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"

namespace {

// Opens the park once and makes one ride per circuit with its cross sections and path ready, so
// that the timed part is only the BuildTrackMesh loop over those rides. The rides outlive each
// iteration, while the environment, its recording device and the scene are made anew with the
// timer paused. The piece batches that a ride gathers therefore have to be emptied before that
// environment goes. An absent or refused park skips the benchmark.
void BM_BuildTrackMeshes(benchmark::State& state) {
  const std::string file = std::string(QV_PARKS_DIR) + "/bpb.sv6";
  if (!std::filesystem::exists(file)) {
    state.SkipWithError("the real parks folder is absent");
    return;
  }
  CMovakDoc doc;
  if (!doc.OnOpenDocument(file)) {
    state.SkipWithError("bpb.sv6 was refused");
    return;
  }
  // Declared after doc and so destroyed before it: each ride holds a raw pointer to a circuit that
  // doc owns.
  std::vector<std::unique_ptr<CRide>> rides;
  for (const auto& circuit : doc.m_circuits) {
    const CRide prototype(nullptr, nullptr);
    std::unique_ptr<CRide> ride(prototype.CreateRide(
        static_cast<std::uint8_t>(circuit->m_pRecord->GetRideType()), circuit->m_pRecord));
    ride->m_pCircuit = circuit.get();
    ride->PrepareCrossSections();
    ride->BuildPath(0);
    rides.push_back(std::move(ride));
  }
  std::size_t pieces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto env = std::make_unique<CD3DEnvironment>();
    env->Attach(plat::gfx::RecordingDevice::Create(64, 48), nullptr);
    env->LoadMaterials();
    TrackMeshScene scene;
    scene.environment = env.get();
    scene.document = &doc;
    for (const auto& ride : rides) scene.selectedRides.set(static_cast<std::size_t>(ride->m_pCircuit->m_rideIndex & 0xFF));
    state.ResumeTiming();
    for (const auto& ride : rides) {
      ride->BuildTrackMesh(scene);
      pieces += ride->m_pieceBatches.size();
    }
    state.PauseTiming();
    for (const auto& ride : rides) ride->m_pieceBatches.clear();  // the environment owns them
    env.reset();
    state.ResumeTiming();
  }
  // The count runs over all iterations; kIsRate divides it by the measured time, giving pieces per
  // second.
  state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildTrackMeshes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
