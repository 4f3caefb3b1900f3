// Building the terrain tables of a hilly real park (many sloped patches, so the index lists are
// compared for sharing) once the park is open, against the corner heights alone.
// Run with --benchmark_repetitions=10 to see the medians.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "park/MovakDoc.h"
#include "platform/mfc/MessageBox.h"

namespace {

const std::string kPark = std::string(QV_PARKS_DIR) + "/gymnasiast1.sv6";

bool Open(benchmark::State& state, CMovakDoc& doc) {
    if (!std::filesystem::exists(kPark)) {
        state.SkipWithError(("no " + kPark).c_str());
        return false;
    }
    plat::mfc::SetMessageBoxService([](const std::string&, unsigned) { return IDNO; });
    if (!doc.OnOpenDocument(kPark)) {
        state.SkipWithError("the park did not open");
        return false;
    }
    return true;
}

void CornerHeights(benchmark::State& state) {
    CMovakDoc doc;
    if (!Open(state, doc))
        return;
    for (auto _ : state) {
        doc.BuildCornerHeights();
        benchmark::DoNotOptimize(doc.m_pCornerGrid.get());
    }
}

void TerrainTables(benchmark::State& state) {
    CMovakDoc doc;
    if (!Open(state, doc))
        return;
    for (auto _ : state) {
        doc.BuildCornerHeights();
        doc.BuildTerrainEdges();
        doc.BuildGroundPatches();
        benchmark::DoNotOptimize(doc.m_groundIndices.data());
    }
    state.counters["patches"] = static_cast<double>(doc.m_groundPatches.size());
    state.counters["indices"] = static_cast<double>(doc.m_groundIndices.size());
}

BENCHMARK(CornerHeights)->Unit(benchmark::kMicrosecond);
BENCHMARK(TerrainTables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
