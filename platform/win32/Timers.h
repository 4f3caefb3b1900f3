#pragma once
// The high-resolution performance counter and the millisecond timer, on one replaceable clock so
// that tests can step time by hand.
#include <cstdint>
#include <functional>

#include "platform/win32/WinTypes.h"

union LARGE_INTEGER {
    int64_t QuadPart;
};

// Counts per second of the performance counter (nanoseconds: 1e9). TRUE.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// The counter now. TRUE.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
// Milliseconds of the clock, wrapping at 2^32 as the multimedia timer does.
DWORD timeGetTime();

namespace plat {

// A clock gives nanoseconds since some fixed start; the default is the steady system clock.
using ClockService = std::function<int64_t()>;
// Installs clock (an empty one restores the default) and returns the one it replaces.
ClockService SetClockService(ClockService clock);

}  // namespace plat
