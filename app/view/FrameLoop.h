#pragma once
// The frame's time step, the train-sound rule that goes with it, the camera shake, and the frame
// timer that measures how long a frame takes.
#include <chrono>

#include "platform/gfx/D3DX8Math.h"

// A frame slower than 50 ms still advances the rides by 50 ms at most.
constexpr float kMaxTimeStep = 0.05f;
float CappedTimeStep(float frameTime);

// The train sounds play at their own pitch only at the normal speed factor.
bool TrainSoundsPlaying(float speedFactor);

// The camera's shake for a shake amount s and three random values: fmod(r, 0.1 s) less 0.05 s
// sideways, fmod(r, 0.1 s) upwards. No shake for s = 0.
D3DXVECTOR3 ShakeOffset(float s, int r1, int r2, int r3);

// Each reading gives the seconds since the previous one and starts the next measure; the first gives
// the seconds since the timer was made.
class AppTimer {
public:
    AppTimer();
    float Elapsed();

private:
    std::chrono::steady_clock::time_point m_last;
};
