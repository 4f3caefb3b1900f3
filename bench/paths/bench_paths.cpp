// Cost of building track paths: every piece type of a second-game park once banked and once
// unbanked, as a ride's path build asks for them.

#include <benchmark/benchmark.h>

#include "track/PathNode.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

void BM_BuildEveryTypePath(benchmark::State& state) {
  TelCatalogue catalogue;
  catalogue.BuildCatalogue(true);
  std::size_t nodes = 0;
  for (auto _ : state) {
    for (std::size_t id = 0; id < TelCatalogue::kSize; ++id) {
      CTel* tel = catalogue[id];
      if (!tel) continue;
      for (bool noBank : {false, true}) {
        int count = 0;
        PathNode* path = tel->BuildPath(&count, 1.5f, noBank, false);
        benchmark::DoNotOptimize(path);
        nodes += static_cast<std::size_t>(count);
        delete[] path;
      }
    }
  }
  state.counters["nodes"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildEveryTypePath);

}  // namespace

BENCHMARK_MAIN();
