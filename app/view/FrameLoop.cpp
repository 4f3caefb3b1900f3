#include "app/view/FrameLoop.h"

#include <algorithm>
#include <cmath>

float CappedTimeStep(float frameTime) { return std::min(frameTime, kMaxTimeStep); }

bool TrainSoundsPlaying(float speedFactor) { return speedFactor > 0.99f && speedFactor < 1.01f; }

D3DXVECTOR3 ShakeOffset(float s, int r1, int r2, int r3) {
    if (s == 0.0f)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float span = 0.1f * s;
    return D3DXVECTOR3(std::fmod(static_cast<float>(r1), span) - 0.05f * s, std::fmod(static_cast<float>(r2), span),
                       std::fmod(static_cast<float>(r3), span) - 0.05f * s);
}

AppTimer::AppTimer() : m_last(std::chrono::steady_clock::now()) {}

float AppTimer::Elapsed() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    return static_cast<float>(seconds);
}
