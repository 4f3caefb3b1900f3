/*
 * Turns command ids and mouse events into changes of RideViewState, and calls RideViewActions for
 * what lies outside that state, such as drawing, trains, music and options. ExecuteViewCommand is
 * the entry for commands, and the mouse wheel goes through it too. Most commands act only in
 * riding mode (m_active3D), and many ask for a frame only while the ride is stopped. A drag begins
 * with a button press that clears the last mouse position; the moves after it add up yaw, pitch
 * and roll, from which the look orientation is rebuilt.
 */
#include "app/view/Commands.h"

#include <algorithm>
#include <numbers>

#include "app/view/Camera.h"

void RideViewState::ResetRidingState() {
    // Riding mode itself is switched by View Ride and Close view, not by a reset.
    const int active = m_active3D;
    *this = RideViewState();
    // The assignment above replaces the whole state, so the saved flag has to be put back after
    // it.
    m_active3D = active;
}

namespace {

// For changes that must become visible: a stopped view gets one frame, while a running one is left
// to its regular frames.
void RenderWhenStopped(RideViewState& s, RideViewActions& a) {
    if (!s.m_running)
        a.RenderFrame();
}

void Toggle(int& flag) { flag = flag ? 0 : 1; }

// The identity orientation gives yaw, pitch and roll of 0. Angles and look orientation are reset
// together, because the next drag rebuilds the orientation from the angles and would otherwise
// jump back to the old direction.
void LookStraightAhead(RideViewState& s) {
    s.m_trainOrientation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    QuatToYawPitchRoll(s.m_trainOrientation, s.m_yaw, s.m_pitch, s.m_roll);
    D3DXQuaternionRotationYawPitchRoll(&s.m_lookOrientation, s.m_yaw, s.m_pitch, s.m_roll);
}

void Play(RideViewState& s, RideViewActions& a) {
    // Outside riding mode nothing would draw, and running flags would only keep the idle loop busy.
    if (!s.m_active3D)
        return;
    if (s.m_running) {
        // Right after a start no frame has measured its time yet: a second Play then does nothing.
        if (s.m_frameTime != 0.0f) {
            // This is a pause: m_started stays 1, so the next Play resumes without giving the
            // stations the green light again.
            s.m_running = 0;
            a.SilenceTrains();
            a.RenderFrame();
        }
        return;
    }
    if (!s.m_started) {
        a.GreenLightStations();
        s.m_started = 1;
    }
    // This applies to a resume as well, so in ride view a look turned during the pause is dropped.
    if (s.m_rideView)
        LookStraightAhead(s);
    // Zero marks that no frame has been timed since this start, which is what the pause test above
    // checks.
    s.m_frameTime = 0.0f;
    s.m_running = 1;
}

void Stop(RideViewState& s, RideViewActions& a) {
    if (s.m_running) {
        s.m_running = 0;
        s.m_started = 0;
        s.m_lookOrientation = s.m_orientation;
        a.SilenceTrains();
        a.RenderFrame();
        return;
    }
    if (a.HasCurrentRide()) {
        a.AdvanceCurrentRide(-1.0);
        a.RenderFrame();
    }
}

// Shared by the next train, ride and seat commands, which differ only in the member function
// passed as change. The change comes before the advance, so that the advance and the frame apply
// to the new choice.
void ChangeRide(RideViewState& s, RideViewActions& a, void (RideViewActions::*change)()) {
    if (!a.HasCurrentRide())
        return;
    (a.*change)();
    if (!s.m_running) {
        a.AdvanceCurrentRide(-200.0);
        a.RenderFrame();
    }
}

}  // namespace

void MoveCamera(RideViewState& s, RideViewActions& a, const D3DXVECTOR3& offset) {
    // While the ride runs in ride view the free camera is locked; once stopped, it can be moved in
    // either view.
    if (!s.m_active3D || (s.m_running && s.m_rideView))
        return;
    s.m_cameraPos = s.m_cameraPos + FreeCameraOffset(s.m_viewDir, offset);
    a.RenderFrame();
}

// The result tells whether the id belongs to this view, not whether anything happened. The
// commands in the first switch are passed on in any mode, though Play itself returns early outside
// riding mode.
bool ExecuteViewCommand(unsigned id, RideViewState& s, RideViewActions& a) {
    using namespace viewcmd;
    switch (id) {
    case kViewRide:
        a.ViewRide();
        return true;
    case kPlay:
        Play(s, a);
        return true;
    case kStop:
        Stop(s, a);
        return true;
    case kCloseView:
        a.CloseView();
        return true;
    case kToggleDoppler:
        Toggle(s.m_doppler);
        return true;
    case kNothing4:
    case kNothingA:
        return true;
    default:
        break;
    }

    // Every other command acts only in riding mode.
    bool known = true;
    // This list has to match the cases of the last switch: an id added only there would be
    // reported as unknown and never reach its action.
    switch (id) {
    case kMoveLeft: case kMoveRight: case kMoveForward: case kMoveBack: case kMoveUp: case kMoveDown:
    case kSpeedUp: case kSlowDown: case kNormalSpeed: case kSlowestSpeed: case kZoomIn: case kZoomOut:
    case kToggleFrameTime: case kToggleFog: case kScreenshot: case kToggleMute: case kToggleRideView:
    case kToggleTrack: case kToggleTerrain: case kTogglePathsAndTunnels: case kToggleSupports:
    case kNextTrain: case kNextRide: case kNextSeat: case kSkipWait:
        break;
    default:
        known = false;
    }
    if (!known)
        return false;
    // Outside riding mode a known command does nothing but still counts as handled.
    if (!s.m_active3D)
        return true;

    switch (id) {
    case kMoveLeft: MoveCamera(s, a, D3DXVECTOR3(-16.0f, 0.0f, 0.0f)); break;
    case kMoveRight: MoveCamera(s, a, D3DXVECTOR3(16.0f, 0.0f, 0.0f)); break;
    case kMoveForward: MoveCamera(s, a, D3DXVECTOR3(0.0f, 0.0f, 16.0f)); break;
    case kMoveBack: MoveCamera(s, a, D3DXVECTOR3(0.0f, 0.0f, -16.0f)); break;
    case kMoveUp: MoveCamera(s, a, D3DXVECTOR3(0.0f, 8.0f, 0.0f)); break;
    case kMoveDown: MoveCamera(s, a, D3DXVECTOR3(0.0f, -8.0f, 0.0f)); break;
    // A step that would pass a limit lands on the limit.
    case kSpeedUp: s.m_speedFactor = std::min(s.m_speedFactor + kSpeedStep, kMaxSpeedFactor); break;
    case kSlowDown: s.m_speedFactor = std::max(s.m_speedFactor - kSpeedStep, kMinSpeedFactor); break;
    case kNormalSpeed: s.m_speedFactor = 1.0f; break;
    case kSlowestSpeed: s.m_speedFactor = kMinSpeedFactor; break;
    case kZoomIn:
    case kZoomOut:
        // FieldOfView gives a reference that the zoom functions change in place; the projection is
        // rebuilt only if they did change it.
        if (id == kZoomIn ? ZoomIn(a.FieldOfView()) : ZoomOut(a.FieldOfView()))
            a.UpdateProjection();
        RenderWhenStopped(s, a);
        break;
    case kToggleFrameTime: Toggle(a.ShowFrameTimeOption()); RenderWhenStopped(s, a); break;
    case kToggleFog: Toggle(a.FogFlag()); RenderWhenStopped(s, a); break;
    case kScreenshot: s.m_screenshotRequest = 1; RenderWhenStopped(s, a); break;
    case kToggleMute:
        Toggle(a.MuteMusicOption());
        // The option has already been flipped, so the test below reads the new value. Without
        // music only the option changes.
        if (a.HasMusic()) {
            if (a.MuteMusicOption())
                a.StopMusic();
            else
                a.PlayMusic();
        }
        break;
    case kToggleRideView: Toggle(s.m_rideView); RenderWhenStopped(s, a); break;
    case kToggleTrack: Toggle(s.m_hideTrack); RenderWhenStopped(s, a); break;
    // This toggle and the next two draw at once even while the ride runs, unlike the ones above.
    case kToggleTerrain: Toggle(s.m_hideTerrain); a.RenderFrame(); break;
    case kTogglePathsAndTunnels: Toggle(s.m_hidePathsAndTunnels); a.RenderFrame(); break;
    case kToggleSupports: Toggle(s.m_hideSupports); a.RenderFrame(); break;
    case kNextTrain: ChangeRide(s, a, &RideViewActions::NextTrain); break;
    case kNextRide: ChangeRide(s, a, &RideViewActions::NextRide); break;
    case kNextSeat: ChangeRide(s, a, &RideViewActions::NextSeat); break;
    case kSkipWait:
        // Only a wait still in progress is cut short; a null pointer or a dwell of 0 or less is
        // left alone. The new value is tiny but still positive.
        if (s.m_running && a.HasCurrentRide()) {
            if (float* dwell = a.CurrentTrainDwell(); dwell && *dwell > 0.0f)
                *dwell = 0.001f;
        }
        break;
    default: break;
    }
    return true;
}

void OnMouseButtonDown(RideViewState& s, RideViewActions& a, bool right) {
    s.m_dragging = 1;
    if (s.m_active3D)
        a.ShowDragCursor(right);
    // -1 stands for no previous position. The first move then takes its own position as the start,
    // so its delta is 0 and the view does not jump.
    s.m_lastMouse[0] = -1;
}

void OnMouseButtonUp(RideViewState& s, RideViewActions& a) {
    s.m_dragging = 0;
    if (s.m_active3D)
        a.HideDragCursor();
}

void OnMouseMove(RideViewState& s, RideViewActions& a, bool leftDown, bool rightDown, int x, int y) {
    if (!s.m_active3D || !(leftDown || rightDown))
        return;
    if (s.m_lastMouse[0] < 0) {
        s.m_lastMouse[0] = x;
        s.m_lastMouse[1] = y;
    }
    // One pixel turns the view by one degree: dragging 90 pixels to the right adds pi / 2 to the
    // yaw.
    const float degree = std::numbers::pi_v<float> / 180.0f;
    const int dx = x - s.m_lastMouse[0];
    const int dy = y - s.m_lastMouse[1];
    // With both buttons down the left one wins, so roll changes only with the right button alone.
    if (leftDown) {
        s.m_yaw = WrapAngle(s.m_yaw + static_cast<float>(dx) * degree);
        s.m_pitch = WrapAngle(s.m_pitch + static_cast<float>(dy) * degree);
    } else {
        s.m_roll = WrapAngle(s.m_roll + static_cast<float>(dx) * degree);
    }
    D3DXQuaternionRotationYawPitchRoll(&s.m_lookOrientation, s.m_yaw, s.m_pitch, s.m_roll);
    s.m_lastMouse[0] = x;
    s.m_lastMouse[1] = y;
    RenderWhenStopped(s, a);
}

// Only the sign of delta counts, so one event is one zoom step however large it is. Going through
// ExecuteViewCommand brings the riding mode test, the projection update and the redraw with it.
void OnMouseWheel(RideViewState& s, RideViewActions& a, int delta) {
    ExecuteViewCommand(delta < 0 ? viewcmd::kZoomOut : viewcmd::kZoomIn, s, a);
}
