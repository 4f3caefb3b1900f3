/*
 * Serves both timers from one nanosecond clock, Now, which asks the installed function or else
 * steady_clock, so replacing it moves both together.
 */
#include "platform/win32/Timers.h"

#include <chrono>
#include <utility>

namespace {

plat::ClockService& Clock() {
    static plat::ClockService clock;
    return clock;
}

int64_t Now() {
    if (const auto& clock = Clock())
        return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    // Matches the unit of Now: a difference of 5000000 counts is 0.005 s.
    frequency->QuadPart = 1000000000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter)
        return FALSE;
    counter->QuadPart = Now();
    return TRUE;
}

DWORD timeGetTime() {
    // Divides before narrowing, so the wrap falls at 2^32 ms: 4294967301 ms reads as 5.
    return static_cast<DWORD>(static_cast<uint64_t>(Now() / 1000000));
}

namespace plat {

ClockService SetClockService(ClockService clock) {
    return std::exchange(Clock(), std::move(clock));
}

}  // namespace plat
