// Cost of the support builds: the supports of every mine train and inverted coaster of a real park
// (the trestles emitted into the transparent batch, the columns placed by the track mesh), and a
// park-sized load of box blocks, one under every tile of a 128 x 128 map, where every new face is
// checked against all the faces kept before it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/AlphaBatch.h"
#include "render/D3DEnvironment.h"
#include "render/MatrixHelpers.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "scene/BoxSupports.h"

namespace {

// The ride supports of a park: arg 0 bpb.sv6 (a large finished park, both coaster kinds),
// 1 Dynamite_Dunes.sv6 (one mine train over open desert), 2 gymnasiast1.sv6.
void BM_BuildRideSupports(benchmark::State& state) {
  static const char* const kParks[] = {"bpb.sv6", "Dynamite_Dunes.sv6", "gymnasiast1.sv6"};
  const std::string file = std::string(QV_PARKS_DIR) + "/" + kParks[state.range(0)];
  if (!std::filesystem::exists(file)) {
    state.SkipWithError("the real parks folder is absent");
    return;
  }
  CMovakDoc doc;
  if (!doc.OnOpenDocument(file)) {
    state.SkipWithError("the park was refused");
    return;
  }
  state.SetLabel(kParks[state.range(0)]);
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
  std::size_t faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto env = std::make_unique<CD3DEnvironment>();
    env->Attach(plat::gfx::RecordingDevice::Create(64, 48), nullptr);
    env->LoadMaterials();
    TrackMeshScene scene;
    scene.environment = env.get();
    scene.document = &doc;
    scene.alphaMesh = env->NewAlphaBatch();
    for (const auto& ride : rides) scene.selectedRides.set(static_cast<std::size_t>(ride->m_pCircuit->m_rideIndex & 0xFF));
    state.ResumeTiming();
    for (const auto& ride : rides)
      if (ride->m_pSupports) ride->m_pSupports->Build(SupportContextOf(scene), ride.get());
    faces += scene.alphaMesh->m_groups.size();
    state.PauseTiming();
    env.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildRideSupports)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A block from 60 down to the ground under every tile of bpb.sv6's map: some 200 000 faces into
// one set, the neighbours' shared walls refused.
void BM_BoxBlocksUnderEveryTile(benchmark::State& state) {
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
  std::size_t faces = 0, refused = 0;
  const D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);
  for (auto _ : state) {
    state.PauseTiming();
    auto env = std::make_unique<CD3DEnvironment>();
    env->Attach(plat::gfx::RecordingDevice::Create(64, 48), nullptr);
    env->LoadMaterials();
    SupportContext context{env.get(), &doc, env->NewAlphaBatch()};
    CBoxSupports blocks;
    blocks.Build(context, nullptr);
    state.ResumeTiming();
    for (int row = 1; row < doc.m_maxY; ++row)
      for (int column = 1; column < doc.m_maxX; ++column) {
        const D3DXVECTOR3 base(16.0f * column + 8.0f, 200.0f, 16.0f * row + 8.0f);
        blocks.AddSupportBlock(&base, &none, DirectionMatrix(1), 0, 0, 71, DirectionMatrix(1));
      }
    faces += blocks.QuadCount();
    refused += blocks.m_rejected;
    state.PauseTiming();
    env.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kAvgIterations);
  state.counters["refused"] = benchmark::Counter(static_cast<double>(refused), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BoxBlocksUnderEveryTile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
