// The ride view's commands against the riding states, the speed bounds and the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/view/Commands.h"

namespace {

// Drives the ride view's command, mouse and reset logic through a fake application, so no window
// or device is needed. Calls with an outside effect append a word to the fake's log, while
// options, field of view and dwell are plain fields handed out by reference or pointer and changed
// in place. A test builds a RideViewState, sends it command ids or mouse events, then compares the
// log, the state and the fake's fields. State and log carry over between calls, so the longer
// sequences depend on their order and clear the log between steps.
class FakeView : public RideViewActions {
public:
    void RenderFrame() override { log.push_back("render"); }
    void ViewRide() override { log.push_back("view-ride"); }
    void CloseView() override { log.push_back("close"); }
    bool HasCurrentRide() override { return hasRide; }
    // The cast drops the fraction, so a step of -200 logs as "advance -200"; a step between -1 and
    // 1 would log as 0 and could not be told apart here.
    void AdvanceCurrentRide(double dt) override { log.push_back("advance " + std::to_string(static_cast<int>(dt))); }
    void GreenLightStations() override { log.push_back("green"); }
    void SilenceTrains() override { log.push_back("silence"); }
    void NextTrain() override { log.push_back("next-train"); }
    void NextRide() override { log.push_back("next-ride"); }
    void NextSeat() override { log.push_back("next-seat"); }
    // Null means that there is no current train. Otherwise the command writes through the pointer
    // straight into dwell, which is how the skip-wait test sees the result.
    float* CurrentTrainDwell() override { return hasTrain ? &dwell : nullptr; }
    // Zooming changes the angle through this reference and reports it separately through
    // UpdateProjection, so a test can tell a changed angle from a rebuilt projection.
    float& FieldOfView() override { return fov; }
    void UpdateProjection() override { log.push_back("projection"); }
    int& FogFlag() override { return fog; }
    int& ShowFrameTimeOption() override { return showFrameTime; }
    int& MuteMusicOption() override { return mute; }
    bool HasMusic() override { return music; }
    void StopMusic() override { log.push_back("music-stop"); }
    void PlayMusic() override { log.push_back("music-play"); }
    void ShowDragCursor(bool roll) override { log.push_back(roll ? "cursor-roll" : "cursor-look"); }
    void HideDragCursor() override { log.push_back("cursor-hide"); }

    std::vector<std::string> log;
    bool hasRide = true;
    bool hasTrain = true;
    float dwell = 0.0f;
    // 45 degrees leaves room to zoom both ways, so in the table of redraw rules zooming in and
    // zooming out both reach the projection update.
    float fov = std::numbers::pi_v<float> / 4.0f;
    int fog = 0;
    int showFrameTime = 0;
    int mute = 0;
    bool music = false;
};

using Log = std::vector<std::string>;

// Running and started are set together, so false gives a stopped ride, not a paused one. Paused
// means started 1 with running 0, and is reached by sending Play to a running ride. Everything
// else keeps its default, including ride view on.
RideViewState Riding(bool running) {
    RideViewState s;
    s.m_active3D = 1;
    s.m_running = running ? 1 : 0;
    s.m_started = running ? 1 : 0;
    return s;
}

}  // namespace

// Each riding command against the three states: not riding, riding with the trains standing, and
// riding with the trains running. Outside riding mode the riding commands do nothing.
TEST(ViewCommands, RedrawRulesAgainstRidingStates) {
    using namespace viewcmd;
    // Each list is the complete expected log. An empty list only says that nothing was asked of
    // the view: kSpeedUp has three of them and still changes m_speedFactor while riding.
    struct Case {
        unsigned id;
        Log notRiding, stopped, running;
    } cases[] = {
        {kToggleTrack, {}, {"render"}, {}},
        {kToggleRideView, {}, {"render"}, {}},
        {kToggleFrameTime, {}, {"render"}, {}},
        {kToggleFog, {}, {"render"}, {}},
        {kScreenshot, {}, {"render"}, {}},
        {kToggleTerrain, {}, {"render"}, {"render"}},
        {kTogglePathsAndTunnels, {}, {"render"}, {"render"}},
        {kToggleSupports, {}, {"render"}, {"render"}},
        {kZoomIn, {}, {"projection", "render"}, {"projection"}},
        {kZoomOut, {}, {"projection", "render"}, {"projection"}},
        {kSpeedUp, {}, {}, {}},
        {kNormalSpeed, {}, {}, {}},
        {kToggleDoppler, {}, {}, {}},
        {kNextTrain, {}, {"next-train", "advance -200", "render"}, {"next-train"}},
        {kNextRide, {}, {"next-ride", "advance -200", "render"}, {"next-ride"}},
        {kNextSeat, {}, {"next-seat", "advance -200", "render"}, {"next-seat"}},
        // With ride view on, the arrows move the free camera only while the trains stand.
        {kMoveForward, {}, {"render"}, {}},
        {kMoveUp, {}, {"render"}, {}},
        {kNothing4, {}, {}, {}},
        {kNothingA, {}, {}, {}},
        {kCloseView, {"close"}, {"close"}, {"close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (int state = 0; state < 3; ++state) {
            // State 0 is a default state outside riding mode, 1 is stopped and 2 is running. State
            // and view are made anew for each combination, so a flag flipped or a zoom done by one
            // row cannot affect the next.
            RideViewState s = state == 0 ? RideViewState() : Riding(state == 2);
            FakeView v;
            // The result says that the id is known, not that it did something: a riding command
            // sent outside riding mode still returns true.
            EXPECT_TRUE(ExecuteViewCommand(c.id, s, v));
            const Log& expected = state == 0 ? c.notRiding : state == 1 ? c.stopped : c.running;
            // Comparing whole logs also fixes the order. The projection has to be rebuilt before
            // the redraw, and a change of train, ride or seat is followed by the step of -200
            // before the picture is drawn.
            EXPECT_EQ(v.log, expected) << "state " << state;
        }
    }
}

// Sends each toggle twice to a stopped ride, so the flag must change and then return, and
// afterwards tries two toggles outside riding mode.
TEST(ViewCommands, TogglesFlipTheirFlagsOnlyWhileRiding) {
    using namespace viewcmd;
    struct Case {
        unsigned id;
        // A pointer to member lets one loop check flags that are different fields of the state.
        int RideViewState::*field;
    } cases[] = {
        {kToggleTrack, &RideViewState::m_hideTrack},
        {kToggleTerrain, &RideViewState::m_hideTerrain},
        {kTogglePathsAndTunnels, &RideViewState::m_hidePathsAndTunnels},
        {kToggleSupports, &RideViewState::m_hideSupports},
        {kToggleRideView, &RideViewState::m_rideView},
        {kToggleDoppler, &RideViewState::m_doppler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FakeView v;
        RideViewState s = Riding(false);
        // The start value is read instead of taken as 0, because m_rideView starts at 1 while the
        // hide flags start at 0. The check 1 - before holds for both, as long as a flag is only
        // ever 0 or 1.
        const int before = s.*c.field;
        ExecuteViewCommand(c.id, s, v);
        EXPECT_EQ(s.*c.field, 1 - before);
        ExecuteViewCommand(c.id, s, v);
        EXPECT_EQ(s.*c.field, before);
    }
    // Outside riding mode only D changes its flag.
    RideViewState off;
    FakeView v;
    ExecuteViewCommand(kToggleTrack, off, v);
    ExecuteViewCommand(kToggleDoppler, off, v);
    EXPECT_EQ(off.m_hideTrack, 0);
    EXPECT_EQ(off.m_doppler, 1);
    // The options toggle through the application.
    RideViewState s = Riding(true);
    // These two flip values that the view hands out by reference, so the result is looked up in
    // the fake and not in the state. The trains run here, which shows that running does not block
    // the options.
    ExecuteViewCommand(kToggleFrameTime, s, v);
    ExecuteViewCommand(kToggleFog, s, v);
    EXPECT_EQ(v.showFrameTime, 1);
    EXPECT_EQ(v.fog, 1);
}

// False is kept for ids outside the command set. The state is in riding mode, so the refusal
// cannot be mistaken for a riding command that had nothing to do.
TEST(ViewCommands, UnknownCommandIsNotHandled) {
    RideViewState s = Riding(false);
    FakeView v;
    EXPECT_FALSE(ExecuteViewCommand(57601, s, v));
    EXPECT_FALSE(ExecuteViewCommand(149, s, v));
    EXPECT_TRUE(v.log.empty());
}

// Holds the key down far longer than needed in both directions, so the factor must stop at its
// bounds, 3.0 and 0.1, and not run past them.
TEST(ViewCommands, SpeedFactorBounds) {
    using namespace viewcmd;
    FakeView v;
    RideViewState s = Riding(true);
    // From 1.0 to 3.0 in 300 presses needs a step of at least 0.0067 on average. A much finer step
    // would fail here without the bound being wrong.
    for (int i = 0; i < 300; ++i)
        ExecuteViewCommand(kSpeedUp, s, v);
    EXPECT_FLOAT_EQ(s.m_speedFactor, 3.0f);
    // The way down is 2.9 long, so 400 presses need an average step of at least 0.00725.
    for (int i = 0; i < 400; ++i)
        ExecuteViewCommand(kSlowDown, s, v);
    EXPECT_FLOAT_EQ(s.m_speedFactor, 0.1f);
    ExecuteViewCommand(kNormalSpeed, s, v);
    EXPECT_FLOAT_EQ(s.m_speedFactor, 1.0f);
    ExecuteViewCommand(kSlowestSpeed, s, v);
    EXPECT_FLOAT_EQ(s.m_speedFactor, 0.1f);
    // Outside riding mode the factor keeps its default of 1.0, even for a command that sets a
    // fixed value.
    RideViewState off;
    ExecuteViewCommand(kSlowestSpeed, off, v);
    EXPECT_FLOAT_EQ(off.m_speedFactor, 1.0f);
}

// Walks one state through first start, pause, resume, stop, a second stop and a new start. The
// outcome of Play depends on m_running, m_started and m_frameTime together, so each step relies on
// what the one before it left behind.
TEST(ViewCommands, PlayPauseStopSequence) {
    using namespace viewcmd;
    FakeView v;
    RideViewState s;
    s.m_active3D = 1;

    ExecuteViewCommand(kPlay, s, v);  // first start
    EXPECT_EQ(s.m_running, 1);
    EXPECT_EQ(s.m_started, 1);
    // Zero marks that no frame has been drawn since the start. The next Play looks at this before
    // it agrees to pause.
    EXPECT_EQ(s.m_frameTime, 0.0f);
    EXPECT_EQ(v.log, (Log{"green"}));

    v.log.clear();
    ExecuteViewCommand(kPlay, s, v);  // before the first frame: nothing
    EXPECT_EQ(s.m_running, 1);
    EXPECT_TRUE(v.log.empty());

    // Plays the part of a finished frame. With a frame time above zero the same command now
    // pauses.
    s.m_frameTime = 0.016f;
    ExecuteViewCommand(kPlay, s, v);  // pause
    EXPECT_EQ(s.m_running, 0);
    // Started stays 1 through a pause. That is what separates a pause from a stop, and what keeps
    // the next Play from lighting the stations again.
    EXPECT_EQ(s.m_started, 1);
    EXPECT_EQ(v.log, (Log{"silence", "render"}));

    v.log.clear();
    ExecuteViewCommand(kPlay, s, v);  // resume: the stations are not lit again
    EXPECT_EQ(s.m_running, 1);
    EXPECT_TRUE(v.log.empty());

    // A turn of 60 degrees about the vertical axis: y is sin 30 = 0.5 and w is cos 30 = 0.8660254.
    // Stop has to copy it to the look orientation, so the view stays where the train was facing.
    s.m_orientation = D3DXQUATERNION(0.0f, 0.5f, 0.0f, 0.8660254f);
    ExecuteViewCommand(kStop, s, v);
    EXPECT_EQ(s.m_running, 0);
    EXPECT_EQ(s.m_started, 0);
    EXPECT_FLOAT_EQ(s.m_lookOrientation.y, 0.5f);
    EXPECT_EQ(v.log, (Log{"silence", "render"}));

    v.log.clear();
    // On a ride that already stands, Stop takes another path: it moves the ride by -1 and redraws,
    // and there is no sound left to silence.
    ExecuteViewCommand(kStop, s, v);  // stopped: the Stop step
    EXPECT_EQ(v.log, (Log{"advance -1", "render"}));

    v.log.clear();
    ExecuteViewCommand(kPlay, s, v);  // after Stop a first start again
    EXPECT_EQ(v.log, (Log{"green"}));
    // With ride view on, Play looks straight ahead again.
    EXPECT_FLOAT_EQ(s.m_lookOrientation.w, 1.0f);
    // With w at 1 and y at 0 this is the identity rotation, so the 60 degrees left by Stop are
    // gone.
    EXPECT_FLOAT_EQ(s.m_lookOrientation.y, 0.0f);
}

// Play must not set the running flags without riding mode, and it must not light the stations
// either. The command is otherwise the same as the first start in the sequence above.
TEST(ViewCommands, PlayOutsideRidingModeLeavesTheLoopIdle) {
    FakeView v;
    RideViewState s;
    ExecuteViewCommand(viewcmd::kPlay, s, v);
    EXPECT_EQ(s.m_running, 0);
    EXPECT_EQ(s.m_started, 0);
    EXPECT_TRUE(v.log.empty());
}

// With a current ride these commands would log an advance and a redraw, as the table of redraw
// rules shows. Without one the log stays empty, so the check for a ride comes before every call
// that changes or draws something.
TEST(ViewCommands, StopWithoutARideDoesNothing) {
    FakeView v;
    v.hasRide = false;
    RideViewState s = Riding(false);
    ExecuteViewCommand(viewcmd::kStop, s, v);
    ExecuteViewCommand(viewcmd::kNextTrain, s, v);
    ExecuteViewCommand(viewcmd::kNextRide, s, v);
    EXPECT_TRUE(v.log.empty());
}

TEST(ViewCommands, SkipWaitOnlyWhileRunningAndWaiting) {
    // The wait is cut from 4.0 to 0.001, not to 0, and a dwell that is already 0 is not raised to
    // 0.001. In the last row the view returns a null pointer, so the fake's own 4.0 must stay
    // untouched.
    struct Case {
        bool running, hasTrain;
        float dwell, after;
    } cases[] = {
        {true, true, 4.0f, 0.001f},
        {true, true, 0.0f, 0.0f},
        {false, true, 4.0f, 4.0f},
        {true, false, 4.0f, 4.0f},
    };
    for (const Case& c : cases) {
        FakeView v;
        v.hasTrain = c.hasTrain;
        v.dwell = c.dwell;
        RideViewState s = Riding(c.running);
        ExecuteViewCommand(viewcmd::kSkipWait, s, v);
        EXPECT_FLOAT_EQ(v.dwell, c.after);
    }
}

// The mute flag flips in any case, while stopping and starting the music depends on HasMusic.
TEST(ViewCommands, MuteStopsAndRestartsTheMusic) {
    FakeView v;
    v.music = true;
    RideViewState s = Riding(true);
    ExecuteViewCommand(viewcmd::kToggleMute, s, v);
    EXPECT_EQ(v.mute, 1);
    ExecuteViewCommand(viewcmd::kToggleMute, s, v);
    EXPECT_EQ(v.mute, 0);
    EXPECT_EQ(v.log, (Log{"music-stop", "music-play"}));
    // A second fake without music has its own mute flag at 0, so one toggle brings it to 1, and
    // the empty log shows that no music call was made.
    FakeView quiet;
    ExecuteViewCommand(viewcmd::kToggleMute, s, quiet);
    EXPECT_EQ(quiet.mute, 1);
    EXPECT_TRUE(quiet.log.empty());
}

TEST(ViewCommands, ArrowsMoveTheFreeCameraWhileRunningWithRideViewOff) {
    FakeView v;
    RideViewState s = Riding(true);
    // Looking along +z makes the moves easy to separate: forward changes only z, left only x, and
    // down only y.
    s.m_viewDir = D3DXVECTOR3(0, 0, 1);
    const D3DXVECTOR3 start = s.m_cameraPos;
    ExecuteViewCommand(viewcmd::kMoveForward, s, v);
    EXPECT_FLOAT_EQ(s.m_cameraPos.z, start.z);  // ride view on: nothing
    // Turning ride view off releases the camera from the train, so the arrows work although the
    // trains run.
    s.m_rideView = 0;
    ExecuteViewCommand(viewcmd::kMoveForward, s, v);
    ExecuteViewCommand(viewcmd::kMoveLeft, s, v);
    ExecuteViewCommand(viewcmd::kMoveDown, s, v);
    // One forward press moves 16 units, one left press 16 and one down press 8, so vertical steps
    // are half as long.
    EXPECT_NEAR(s.m_cameraPos.z, start.z + 16.0f, 1e-3);
    EXPECT_NEAR(s.m_cameraPos.x, start.x - 16.0f, 1e-3);
    EXPECT_NEAR(s.m_cameraPos.y, start.y - 8.0f, 1e-3);
}

TEST(ViewCommands, ZoomStopsAtItsBoundsWithoutANewProjection) {
    FakeView v;
    // Starts exactly at the lower bound. Zooming in has nowhere to go, so the angle stays and the
    // projection is not rebuilt.
    v.fov = 0.05f;
    RideViewState s = Riding(true);
    ExecuteViewCommand(viewcmd::kZoomIn, s, v);
    EXPECT_TRUE(v.log.empty());
    EXPECT_FLOAT_EQ(v.fov, 0.05f);
    // Only the sign of the delta counts. -120 adds one step of 0.1, from 0.05 to 0.15, and the
    // delta of 1 after it takes the same 0.1 off again.
    OnMouseWheel(s, v, -120);  // towards the user: out
    EXPECT_NEAR(v.fov, 0.15f, 1e-6);
    OnMouseWheel(s, v, 1);  // any other delta: in, one step whatever its size
    EXPECT_NEAR(v.fov, 0.05f, 1e-6);
}

// One pixel of drag turns the view by one degree, measured from the last position seen during the
// same drag.
TEST(ViewMouse, LeftDragOfNinetyPixelsTurnsNinetyDegrees) {
    FakeView v;
    RideViewState s = Riding(false);
    // The last argument is true for the right button. It picks the cursor: the look cursor for
    // false, the roll cursor for true.
    OnMouseButtonDown(s, v, false);
    OnMouseMove(s, v, true, false, 100, 50);  // first position of the drag: no turn
    EXPECT_EQ(s.m_yaw, 0.0f);
    // 190 - 100 = 90 pixels to the right give a yaw of 90 degrees, or pi / 2. The y value did not
    // change, so the pitch stays exactly 0.
    OnMouseMove(s, v, true, false, 190, 50);
    EXPECT_NEAR(s.m_yaw, std::numbers::pi_v<float> / 2.0f, 1e-5);
    EXPECT_EQ(s.m_pitch, 0.0f);
    // Both buttons down acts as a left drag.
    OnMouseMove(s, v, true, true, 190, 60);
    EXPECT_NEAR(s.m_pitch, 10.0f * std::numbers::pi_v<float> / 180.0f, 1e-5);
    EXPECT_EQ(s.m_roll, 0.0f);
    OnMouseButtonUp(s, v);
    EXPECT_EQ(s.m_dragging, 0);
    // Redraws may lie between these two entries, as the ride is stopped, so only the ends of the
    // log are checked.
    EXPECT_EQ(v.log.front(), "cursor-look");
    EXPECT_EQ(v.log.back(), "cursor-hide");

    // A right drag rolls.
    OnMouseButtonDown(s, v, true);
    // Starts the new drag. Releasing the button must have forgotten 190, 60; otherwise this move
    // would already roll the view.
    OnMouseMove(s, v, false, true, 0, 0);
    // 45 pixels sideways give 45 degrees of roll, or pi / 4. The 30 pixels downwards add nothing
    // to the roll.
    OnMouseMove(s, v, false, true, 45, 30);
    EXPECT_NEAR(s.m_roll, std::numbers::pi_v<float> / 4.0f, 1e-5);
    // The look orientation is the quaternion of the three angles.
    D3DXQUATERNION q;
    // Built from the angles now in the state, so the check covers the order of yaw, pitch and roll
    // and not only their sizes.
    D3DXQuaternionRotationYawPitchRoll(&q, s.m_yaw, s.m_pitch, s.m_roll);
    EXPECT_FLOAT_EQ(s.m_lookOrientation.x, q.x);
    EXPECT_FLOAT_EQ(s.m_lookOrientation.w, q.w);
}

TEST(ViewMouse, YawWrapsAroundAndMovesWithoutButtonsDoNothing) {
    FakeView v;
    RideViewState s = Riding(true);
    OnMouseMove(s, v, false, false, 10, 10);
    // -1 means that no position has been recorded. A move without buttons must not set one, or the
    // next drag would turn from a stale point.
    EXPECT_EQ(s.m_lastMouse[0], -1);
    OnMouseButtonDown(s, v, false);
    OnMouseMove(s, v, true, false, 0, 0);
    // 200 pixels would be 200 degrees. Past 180 a full turn is taken off, which leaves -160
    // degrees, the same direction.
    OnMouseMove(s, v, true, false, 200, 0);
    EXPECT_NEAR(s.m_yaw, (200.0f - 360.0f) * std::numbers::pi_v<float> / 180.0f, 1e-4);
    EXPECT_TRUE(std::find(v.log.begin(), v.log.end(), "render") == v.log.end());  // running: no redraw
}

// Changes fields away from their defaults and expects the reset to bring them back. Only
// m_active3D survives, so resetting a ride does not leave riding mode.
TEST(ViewState, ResetKeepsRidingModeAndRestoresTheRest) {
    RideViewState s = Riding(true);
    s.m_speedFactor = 2.0f;
    s.m_hideTrack = 1;
    s.m_rideView = 0;
    s.m_cameraPos = D3DXVECTOR3(1, 2, 3);
    s.ResetRidingState();
    EXPECT_EQ(s.m_active3D, 1);
    EXPECT_EQ(s.m_running, 0);
    EXPECT_EQ(s.m_started, 0);
    EXPECT_FLOAT_EQ(s.m_speedFactor, 1.0f);
    EXPECT_EQ(s.m_hideTrack, 0);
    EXPECT_EQ(s.m_rideView, 1);
    // The default position of the free camera, not the 1, 2, 3 set above.
    EXPECT_FLOAT_EQ(s.m_cameraPos.x, 1024.0f);
    EXPECT_FLOAT_EQ(s.m_cameraPos.y, 400.0f);
    EXPECT_FLOAT_EQ(s.m_cameraPos.z, 500.0f);
    EXPECT_EQ(s.m_ambient, 0xC0C0C0C0u);
}
