// Opening a large real park (checksum, decode, tile walk, ride records and circuits, load-time
// tables) against the floor of reading its bytes with one read() in the same run, and the circuits
// alone. The open's goal is at most 90 times the floor.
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

// The floor: the whole file read into a buffer by one read(), as the open's own file mapping could
// at best bring its bytes in.
void ReadFileOnce(benchmark::State& state) {
    if (!std::filesystem::exists(kPark)) {
        state.SkipWithError(("no " + kPark).c_str());
        return;
    }
    const auto size = static_cast<size_t>(std::filesystem::file_size(kPark));
    std::vector<char> buffer(size);
    for (auto _ : state) {
        const int fd = ::open(kPark.c_str(), O_RDONLY);
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        if (n != static_cast<ssize_t>(size)) {
            state.SkipWithError("the park could not be read in one call");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

}  // namespace

BENCHMARK(OpenPark)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenParkWithCircuits)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildRideCircuits)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileOnce)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
