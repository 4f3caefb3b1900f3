// Cost of building track paths: every piece type of a second-game park once banked and once
// unbanked, and both paths of every ride of bpb.sv6 as the ride view builds them when riding
// starts.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "track/PathNode.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

void BM_BuildEveryTypePath(benchmark::State& state) {
  TelCatalogue catalogue;
  // Built once outside the timed loop, so only the path building is measured.
  catalogue.BuildCatalogue(true);
  std::size_t nodes = 0;
  for (auto _ : state) {
    for (std::size_t id = 0; id < TelCatalogue::kSize; ++id) {
      CTel* tel = catalogue[id];
      // Ids without a piece type have a null slot.
      if (!tel) continue;
      for (bool noBank : {false, true}) {
        int count = 0;
        PathNode* path = tel->BuildPath(&count, 1.5f, noBank, false);
        benchmark::DoNotOptimize(path);
        nodes += static_cast<std::size_t>(count);
        // BuildPath hands over an array that the caller must free, so the timing includes the
        // deletion as well as the building.
        delete[] path;
      }
    }
  }
  // kIsRate divides the total by the elapsed time, giving nodes per second over all iterations.
  state.counters["nodes"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildEveryTypePath);

void BM_BuildRidePathsOfBpb(benchmark::State& state) {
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
  std::size_t nodes = 0;
  for (auto _ : state) {
    for (const auto& circuit : doc.m_circuits) {
      // The prototype exists only to call CreateRide, which picks the ride object from the
      // record's type.
      const CRide prototype(nullptr, nullptr);
      std::unique_ptr<CRide> ride(prototype.CreateRide(
          static_cast<std::uint8_t>(circuit->m_pRecord->GetRideType()), circuit->m_pRecord));
      // The circuit stays the document's; the ride only borrows it and is destroyed at the end of
      // each pass. It is set before any of the building calls.
      ride->m_pCircuit = circuit.get();
      ride->PrepareCrossSections();
      ride->BuildPath(0);
      ride->BuildPath(1);
      // Runs after both paths, 0 and 1, have been built.
      ride->ApplyAltPaths();
      benchmark::DoNotOptimize(ride->m_pPath);
      benchmark::DoNotOptimize(ride->m_pAltPath);
      // Adds the circuit's piece count, not path nodes, and counts it once although two paths are
      // built.
      nodes += static_cast<std::size_t>(circuit->m_count);
    }
  }
  state.counters["pieces"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildRidePathsOfBpb)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
