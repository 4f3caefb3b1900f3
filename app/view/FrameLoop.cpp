/*
 * Carries out one frame of riding: it steps the rides, places the camera, draws the scene and the
 * texts, then presents. The riding state passes from frame to frame, so the time measured at the
 * end of one frame is the step of the next. The order matters: rides move the camera before it is
 * clamped and handed to the view, and the screenshot comes between the end of the scene and the
 * present.
 */
#include "app/view/FrameLoop.h"

#include "app/view/Camera.h"
#include "app/view/RideViewState.h"

#include <algorithm>
#include <cmath>

float CappedTimeStep(float frameTime) { return std::min(frameTime, kMaxTimeStep); }

// A narrow band stands in for equality, since a float factor changed in small steps may miss 1
// exactly.
bool TrainSoundsPlaying(float speedFactor) { return speedFactor > 0.99f && speedFactor < 1.01f; }

D3DXVECTOR3 ShakeOffset(float s, int r1, int r2, int r3) {
    // A zero span would make fmod return NaN and spoil the camera position.
    if (s == 0.0f)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // For s = 2 the span is 0.2, so non-negative random values give -0.1 to just under 0.1
    // sideways and 0 to just under 0.2 upwards.
    const float span = 0.1f * s;
    return D3DXVECTOR3(std::fmod(static_cast<float>(r1), span) - 0.05f * s, std::fmod(static_cast<float>(r2), span),
                       std::fmod(static_cast<float>(r3), span) - 0.05f * s);
}

AppTimer::AppTimer() : m_last(std::chrono::steady_clock::now()) {}

float AppTimer::Elapsed() {
    // One clock reading both ends this measure and starts the next, so no time is lost between
    // them.
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    return static_cast<float>(seconds);
}

float ListenerSpeed(bool hasCurrentRide, bool running, bool rideView, const HudTrain* train) {
    if (!hasCurrentRide || !running || !rideView || !train || train->dwell > 0.0f)
        return 0.0f;
    // A reversed train with speed -20 gives 20.
    return train->reversed ? -train->speed : train->speed;
}

namespace {

void DrawHud(RideViewState& s, FrameSteps& steps) {
    if (steps.ShowFrameTime())
        steps.DrawText(kHudX, kFrameTimeY, FrameTimeText(s.m_frameTime));
    if (steps.HasCurrentRide()) {
        const bool crashed = steps.CurrentRideCrashed();
        // The rides have already moved in this frame, so the stop takes effect from the next one.
        if (crashed)
            s.m_running = 0;  // a crash stops every train
        const std::string line =
            StateLineText(crashed, s.m_running != 0, s.m_started != 0, steps.CurrentTrain(), steps.Options());
        if (!line.empty())
            steps.DrawText(kHudX, kStateLineY, line);
    }
    if (const std::string* status = s.m_status.Tick(steps.Counter(), steps.CounterFrequency(), s.m_screenshotRequest != 0))
        steps.DrawText(kHudX, kStatusLineY, *status);
}

}  // namespace

void RunFrame(RideViewState& s, FrameSteps& steps, bool fullScreen) {
    if (!s.m_active3D)
        return;
    if (fullScreen && steps.DeviceLost()) {
        steps.CloseView();
        return;
    }

    // The rides' time step.
    const int entries = steps.EntryCount();
    if (entries > 0 && s.m_running) {
        // AdvanceRide and the shake move the camera even when it is free, so its place is kept for
        // restoring below.
        const D3DXVECTOR3 remembered = s.m_cameraPos;
        // A drag holds the rides still, and the time it takes is not made up afterwards.
        if (!s.m_dragging) {
            const float dt = CappedTimeStep(s.m_frameTime);
            for (int i = 0; i < entries; ++i) {
                steps.AdvanceRide(i, dt);
                steps.UpdateSounds(i, TrainSoundsPlaying(s.m_speedFactor));
                if (steps.IsCurrentEntry(i)) {
                    const float shake = steps.ShakeAmount(i);
                    if (shake != 0.0f) {
                        // Separate declarations fix the order of the three draws, which function
                        // arguments would leave open.
                        const int r1 = steps.Random(), r2 = steps.Random(), r3 = steps.Random();
                        s.m_cameraPos = s.m_cameraPos + ShakeOffset(shake, r1, r2, r3);
                    }
                }
            }
        }
        if (!s.m_rideView) {
            s.m_trainOrientation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
            s.m_cameraPos = remembered;
        }
    }
    // The look turns first and the train second, so the look stays relative to the train.
    D3DXQuaternionMultiply(&s.m_orientation, &s.m_lookOrientation, &s.m_trainOrientation);

    // The frame time measured from here to the present.
    steps.TimerElapsed();

    int maxX = 0, maxY = 0;
    steps.MapSize(maxX, maxY);
    ClampCamera(s.m_cameraPos, maxX, maxY);
    s.m_viewDir = ViewDirection(s.m_orientation);
    steps.SetCamera(s.m_cameraPos, s.m_orientation, s.m_viewDir);
    const HudTrain* train = steps.HasCurrentRide() ? steps.CurrentTrain() : nullptr;
    steps.UpdateListener(ListenerSpeed(steps.HasCurrentRide(), s.m_running != 0, s.m_rideView != 0, train));
    steps.SetBillboard(BillboardMatrix(s.m_orientation));

    if (!steps.BeginScene())
        return;
    steps.DrawSky();
    if (!s.m_hideTerrain)
        steps.DrawTerrain();
    if (!s.m_hidePathsAndTunnels)
        steps.DrawPathsAndTunnels();
    if (!steps.HideScenery())
        steps.DrawScenery();
    // The current ride last.
    int current = -1;
    for (int i = 0; i < entries; ++i) {
        // Only the first entry reported as current is held back, so a second one would still be
        // drawn here.
        if (steps.IsCurrentEntry(i) && current < 0)
            current = i;
        else
            steps.DrawRide(i);
    }
    if (current >= 0)
        steps.DrawRide(current);
    steps.DrawTransparent();
    DrawHud(s, steps);
    if (!steps.EndScene())
        return;

    if (s.m_screenshotRequest) {
        // Cleared before saving, so a failed save is not repeated. The result text first appears
        // in the next frame, as this frame's texts are already drawn.
        s.m_screenshotRequest = 0;
        s.m_status.Set(TakeScreenshot(steps.StartFolder(),
                                      [&](const std::string& path) { return steps.SaveBackBuffer(path); }));
    }
    steps.Present();
    s.m_frameTime = steps.TimerElapsed();
}
