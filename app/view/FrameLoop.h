#pragma once
// The frame's time step, the train-sound rule that goes with it, the camera shake, and the frame
// timer that measures how long a frame takes.
#include <chrono>
#include <cstdint>
#include <string>

#include "app/view/Hud.h"
#include "app/view/Screenshot.h"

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

struct RideViewState;

// What one frame asks of the view, in the order RunFrame calls it. The view supplies the device,
// the rides and the sound engine; RunFrame keeps the order and the rules between them.
class FrameSteps {
public:
    virtual ~FrameSteps() = default;
    // Full screen only: the device is lost (riding then ends).
    virtual bool DeviceLost() = 0;
    virtual void CloseView() = 0;
    // The selected rides, in list order.
    virtual int EntryCount() = 0;
    virtual bool IsCurrentEntry(int entry) = 0;
    // The entry's train step with dt; moves the camera and the train orientation for the current
    // entry.
    virtual void AdvanceRide(int entry, float dt) = 0;
    virtual void UpdateSounds(int entry, bool playing) = 0;
    virtual float ShakeAmount(int entry) = 0;
    virtual int Random() = 0;
    // The frame timer's reading: seconds since the previous reading.
    virtual float TimerElapsed() = 0;
    // The largest column and row index of the park's map.
    virtual void MapSize(int& maxX, int& maxY) = 0;
    // View matrix, eye position, direction and plane for the camera.
    virtual void SetCamera(const D3DXVECTOR3& position, const D3DXQUATERNION& orientation,
                           const D3DXVECTOR3& viewDir) = 0;
    // The 3D sound listener at the camera, moving at speed (feet per second) along the view.
    virtual void UpdateListener(float speed) = 0;
    virtual void SetBillboard(const D3DXMATRIX& billboard) = 0;
    // Device set-up, the depth clear and the scene's beginning; false ends the frame at once.
    virtual bool BeginScene() = 0;
    virtual void DrawSky() = 0;
    virtual void DrawTerrain() = 0;           // ground, edges, water
    virtual void DrawPathsAndTunnels() = 0;   // path supports with the paths, then path tunnels
    virtual void DrawScenery() = 0;           // the scenery batch, then its mesh instances
    virtual void DrawRide(int entry) = 0;
    virtual void DrawTransparent() = 0;
    // The heads-up display's inputs.
    virtual bool HasCurrentRide() = 0;
    virtual bool CurrentRideCrashed() = 0;
    // The current ride's current train, or null when it has none.
    virtual const HudTrain* CurrentTrain() = 0;
    virtual HudOptions Options() = 0;
    virtual bool ShowFrameTime() = 0;
    virtual bool HideScenery() = 0;
    virtual void DrawText(int x, int y, const std::string& text) = 0;
    // The performance counter and its ticks per second.
    virtual int64_t Counter() = 0;
    virtual int64_t CounterFrequency() = 0;
    // False ends the frame without a screenshot, a present or a new frame time.
    virtual bool EndScene() = 0;
    // The start-up folder and the back buffer saved there as a bitmap.
    virtual std::string StartFolder() = 0;
    virtual ScreenshotSave SaveBackBuffer(const std::string& path) = 0;
    virtual void Present() = 0;
};

// The listener's speed along the view: the current train's speed (positive for a reversed train
// running backwards) while a current ride exists, the trains run, the camera rides and the train
// is not waiting at a station; otherwise 0.
float ListenerSpeed(bool hasCurrentRide, bool running, bool rideView, const HudTrain* train);

// One frame: the rides' time step, the camera and listener, the scene in its drawing order, the
// heads-up display, a requested screenshot, the present, and the frame time of the next step.
void RunFrame(RideViewState& state, FrameSteps& steps, bool fullScreen);
