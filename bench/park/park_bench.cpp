// Opening a large real park (checksum, decode, tile walk, ride records and circuits) against the
// floor of reading its bytes once, and the circuits alone.
// Run with --benchmark_repetitions=10 to see the medians.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "rides/RideCircuit.h"
#include "platform/mfc/MessageBox.h"

namespace {

const std::string kPark = std::string(QV_PARKS_DIR) + "/bpb.sv6";

void OpenPark(benchmark::State& state) {
    if (!std::filesystem::exists(kPark)) {
        state.SkipWithError(("no " + kPark).c_str());
        return;
    }
    plat::mfc::SetMessageBoxService([](const std::string&, unsigned) { return IDNO; });
    for (auto _ : state) {
        CMovakDoc doc;
        if (!doc.OnOpenDocument(kPark)) {
            state.SkipWithError("the park did not open");
            return;
        }
        benchmark::DoNotOptimize(doc.m_tileRows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(kPark));
}

// The whole open, held to building the circuits of both coasters of the park.
void OpenParkWithCircuits(benchmark::State& state) {
    if (!std::filesystem::exists(kPark)) {
        state.SkipWithError(("no " + kPark).c_str());
        return;
    }
    plat::mfc::SetMessageBoxService([](const std::string&, unsigned) { return IDNO; });
    for (auto _ : state) {
        CMovakDoc doc;
        if (!doc.OnOpenDocument(kPark) || doc.m_circuits.size() != 2) {
            state.SkipWithError("the park did not open with its two circuits");
            return;
        }
        benchmark::DoNotOptimize(doc.m_circuits.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(kPark));
}

// The circuits alone: every kept ride's circuit built again on the open park.
void BuildRideCircuits(benchmark::State& state) {
    if (!std::filesystem::exists(kPark)) {
        state.SkipWithError(("no " + kPark).c_str());
        return;
    }
    plat::mfc::SetMessageBoxService([](const std::string&, unsigned) { return IDNO; });
    CMovakDoc doc;
    if (!doc.OnOpenDocument(kPark)) {
        state.SkipWithError("the park did not open");
        return;
    }
    for (auto _ : state) {
        for (size_t slot = 0; slot < doc.m_rideRecords.size(); ++slot) {
            if (!doc.m_rideRecords[slot])
                continue;
            RideCircuit circuit;
            benchmark::DoNotOptimize(circuit.Build(&doc, static_cast<int>(slot)));
        }
    }
}

// The floor: the file's bytes read once into memory, as `cat FILE > /dev/null` does.
void ReadFileOnce(benchmark::State& state) {
    if (!std::filesystem::exists(kPark)) {
        state.SkipWithError(("no " + kPark).c_str());
        return;
    }
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        const int fd = ::open(kPark.c_str(), O_RDONLY);
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            benchmark::DoNotOptimize(buffer.data());
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(kPark));
}

}  // namespace

BENCHMARK(OpenPark)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenParkWithCircuits)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildRideCircuits)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileOnce)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
