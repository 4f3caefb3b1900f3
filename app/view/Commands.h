#pragma once
// The ride view's commands and mouse handling over the riding state. What needs the device, the
// rides or the sound engine goes through RideViewActions, which CD3DView supplies.
#include "app/view/RideViewState.h"

namespace viewcmd {
constexpr unsigned kViewRide = 1000;
constexpr unsigned kPlay = 32828;
constexpr unsigned kStop = 32829;
constexpr unsigned kCloseView = 32842;
constexpr unsigned kMoveLeft = 32773;
constexpr unsigned kMoveRight = 32772;
constexpr unsigned kMoveForward = 32775;
constexpr unsigned kMoveBack = 32774;
constexpr unsigned kMoveUp = 59650;
constexpr unsigned kMoveDown = 32771;
constexpr unsigned kSpeedUp = 32840;
constexpr unsigned kSlowDown = 32841;
constexpr unsigned kNormalSpeed = 32779;
constexpr unsigned kSlowestSpeed = 32780;
constexpr unsigned kZoomIn = 32781;
constexpr unsigned kZoomOut = 32782;
constexpr unsigned kToggleFrameTime = 32784;
constexpr unsigned kToggleFog = 32859;
constexpr unsigned kScreenshot = 32914;
constexpr unsigned kToggleDoppler = 32969;
constexpr unsigned kToggleMute = 33024;
constexpr unsigned kToggleRideView = 32846;
constexpr unsigned kToggleTrack = 32845;
constexpr unsigned kToggleTerrain = 32830;
constexpr unsigned kTogglePathsAndTunnels = 32831;
constexpr unsigned kToggleSupports = 32835;
constexpr unsigned kNextTrain = 32776;
constexpr unsigned kNextRide = 32778;
constexpr unsigned kNextSeat = 32777;
constexpr unsigned kSkipWait = 32848;
// Keys 4 and A: commands without an effect.
constexpr unsigned kNothing4 = 32836;
constexpr unsigned kNothingA = 33026;
}  // namespace viewcmd

constexpr float kMinSpeedFactor = 0.1f;
constexpr float kMaxSpeedFactor = 3.0f;
constexpr float kSpeedStep = 0.01f;

// What the commands ask of the view.
class RideViewActions {
public:
    virtual ~RideViewActions() = default;
    virtual void RenderFrame() = 0;
    virtual void ViewRide() = 0;
    virtual void CloseView() = 0;
    virtual bool HasCurrentRide() = 0;
    // The current ride's train step with dt: -1 the Stop step, -200 placing the camera on the
    // current train without moving anything.
    virtual void AdvanceCurrentRide(double dt) = 0;
    // First Play since the last Stop: every ride holds its station 0 and shows its lamp green.
    virtual void GreenLightStations() = 0;
    // Pausing or stopping the trains silences their sounds.
    virtual void SilenceTrains() = 0;
    virtual void NextTrain() = 0;  // the current ride's next train, back to 0 after the last
    virtual void NextRide() = 0;   // the next selected ride becomes current
    virtual void NextSeat() = 0;   // the current train's next seat
    // The current train's station wait, or null when the current ride has no train.
    virtual float* CurrentTrainDwell() = 0;
    // The environment's field of view and its projection rebuilt for it.
    virtual float& FieldOfView() = 0;
    virtual void UpdateProjection() = 0;
    virtual int& FogFlag() = 0;
    // Application options that these commands change; they are saved at exit.
    virtual int& ShowFrameTimeOption() = 0;
    virtual int& MuteMusicOption() = 0;
    // Ride music: whether there is any (with sound ready), and stopping and playing it again.
    virtual bool HasMusic() = 0;
    virtual void StopMusic() = 0;
    virtual void PlayMusic() = 0;
    // The device cursor of a drag: the look image, or the roll image; hidden again.
    virtual void ShowDragCursor(bool roll) = 0;
    virtual void HideDragCursor() = 0;
};

// Runs a command of the ride view; false for a command that the view does not handle.
bool ExecuteViewCommand(unsigned id, RideViewState& state, RideViewActions& actions);

// The free camera's move by offset (turned to the view's heading), only in riding mode while the
// trains stand or with ride view off.
void MoveCamera(RideViewState& state, RideViewActions& actions, const D3DXVECTOR3& offset);

// Mouse: button down starts a look drag (left) or a roll drag (right); move turns the look by one
// degree per pixel while a button is down (left wins over right); the wheel zooms one step per
// message (a negative delta zooms out).
void OnMouseButtonDown(RideViewState& state, RideViewActions& actions, bool right);
void OnMouseButtonUp(RideViewState& state, RideViewActions& actions);
void OnMouseMove(RideViewState& state, RideViewActions& actions, bool leftDown, bool rightDown, int x, int y);
void OnMouseWheel(RideViewState& state, RideViewActions& actions, int delta);
