// Track catalogue rebuild (once per park open) and the piece-to-piece walk around the two coasters
// of bpb.sv6.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

void BM_BuildCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    theTelCatalogue.BuildCatalogue(true);
    benchmark::DoNotOptimize(theTelCatalogue[0]);
  }
  theTelCatalogue.DeleteAll();
}
BENCHMARK(BM_BuildCatalogue);

// Finds ride `ride`'s first station piece in map order (a scan of the whole map) and walks from it
// until it returns there; the number of pieces.
int WalkRide(const CMovakDoc& doc, int ride) {
  for (int r = 0; r <= doc.m_maxY; ++r) {
    for (int c = 0; c <= doc.m_maxX; ++c) {
      for (MapElement* e = doc.m_tileRows[r][c]; e; ++e) {
        const CTel* tel = theTelCatalogue[e->GetTrackType()];
        if (e->GetType() == MapElement::TYPE_TRACK && e->GetRideIndex() == ride && tel &&
            (tel->m_flags & TF_STATION) && e->GetSequence() == 0) {
          static const int kEntry[4][2] = {{16, 8}, {8, 0}, {0, 8}, {8, 16}};
          int pos[2] = {16 * c + kEntry[e->GetDirection()][0], 16 * r + kEntry[e->GetDirection()][1]};
          MapElement* cur = e;
          int n = 0;
          do {
            MapElement* previous;
            CTel* next;
            cur = theTelCatalogue[cur->GetTrackType()]->FindNextElement(&doc, pos, &previous, cur, &next);
          } while (cur && cur != e && ++n < 10000);
          return n;
        }
        if (e->IsLast()) break;
      }
    }
  }
  return 0;
}

void BM_WalkBpbCoasters(benchmark::State& state) {
  const std::string path = std::string(QV_PARKS_DIR) + "/bpb.sv6";
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("real parks not found");
    return;
  }
  CMovakDoc doc;
  if (!doc.OnOpenDocument(path)) {
    state.SkipWithError("bpb.sv6 did not open");
    return;
  }
  theTelCatalogue.BuildCatalogue(true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(WalkRide(doc, 26) + WalkRide(doc, 101));
  }
  theTelCatalogue.DeleteAll();
}
BENCHMARK(BM_WalkBpbCoasters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
