// One frame of the ride view: the time step against the riding states, the drawing order with its
// toggles, the heads-up lines, the screenshot and its status line, and the frame's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/view/FrameLoop.h"
#include "app/view/RideViewState.h"

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

// Runs RunFrame against a fake that logs the steps of a frame and answers its questions from plain
// fields. A test sets up a RideViewState and the fields it needs, runs one or more frames, and
// compares the log with what the frame wrote back to the state. The state carries the frame time,
// camera, screenshot request and status line from one frame to the next, so tests that reuse it
// depend on the order of their frames. Timer and counter are scripted, which makes the timing
// exact.
class FakeFrame : public FrameSteps {
public:
    bool DeviceLost() override { return lost; }
    void CloseView() override { log.push_back("close"); }
    int EntryCount() override { return entries; }
    bool IsCurrentEntry(int entry) override { return entry == current; }
    void AdvanceRide(int entry, float dt) override {
        log.push_back("advance " + std::to_string(entry));
        steps.push_back(dt);
        // Only the current ride moves the camera, and only in tests that set the state pointer; in
        // the others advancing leaves the camera alone.
        if (entry == current && state)
            state->m_cameraPos = state->m_cameraPos + D3DXVECTOR3(5.0f, 0.0f, 0.0f);  // the train moves the camera
    }
    void UpdateSounds(int entry, bool playing) override {
        log.push_back("sounds " + std::to_string(entry) + (playing ? " playing" : " quiet"));
    }
    // With no shake and a fixed random number, camera positions can be compared exactly.
    float ShakeAmount(int) override { return 0.0f; }
    int Random() override { return 0; }
    // Only the second reading gives 0.02. If the frame took its time from any other reading, the
    // state would hold 0.5.
    float TimerElapsed() override { return ++readings == 2 ? 0.02f : 0.5f; }
    // 127 is the highest tile index, so the map has 128 tiles of 16 units and ends at 2048.
    void MapSize(int& maxX, int& maxY) override { maxX = maxY = 127; }
    void SetCamera(const D3DXVECTOR3& p, const D3DXQUATERNION&, const D3DXVECTOR3&) override { camera = p; }
    void UpdateListener(float speed) override { listenerSpeed = speed; }
    void SetBillboard(const D3DXMATRIX&) override {}
    bool BeginScene() override { return begin; }
    void DrawSky() override { log.push_back("sky"); }
    void DrawTerrain() override { log.push_back("terrain"); }
    void DrawPathsAndTunnels() override { log.push_back("paths"); }
    void DrawScenery() override { log.push_back("scenery"); }
    void DrawRide(int entry) override { log.push_back("ride " + std::to_string(entry)); }
    void DrawTransparent() override { log.push_back("alpha"); }
    bool HasCurrentRide() override { return current >= 0; }
    bool CurrentRideCrashed() override { return crashed; }
    const HudTrain* CurrentTrain() override { return &train; }
    HudOptions Options() override { return HudOptions{}; }
    bool ShowFrameTime() override { return frameTimeShown; }
    bool HideScenery() override { return hideScenery; }
    // Position and text go into one entry, so a filter such as "text 2,60" picks out a single line
    // of the display.
    void DrawText(int x, int y, const std::string& text) override {
        log.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + text);
    }
    int64_t Counter() override { return counter; }
    int64_t CounterFrequency() override { return 1000; }
    bool EndScene() override { return end; }
    std::string StartFolder() override { return folder; }
    // Reports success without writing a file, and logs only the file name because the folder
    // differs between machines.
    ScreenshotSave SaveBackBuffer(const std::string& path) override {
        log.push_back("save " + fs::path(path).filename().string());
        return ScreenshotSave::Written;
    }
    void Present() override { log.push_back("present"); }

    // Not owned. It must point to the state passed to RunFrame, and stays null where the train
    // need not move the camera.
    RideViewState* state = nullptr;
    Log log;
    std::vector<float> steps;
    int entries = 3;
    // The middle one of three entries, so drawing the current ride last gives an order that
    // differs from the entry numbers.
    int current = 1;
    bool lost = false, begin = true, end = true, crashed = false, frameTimeShown = false, hideScenery = false;
    int readings = 0;
    int64_t counter = 0;
    HudTrain train{29.4f, 0.0f, 0.0f, false};
    D3DXVECTOR3 camera{0, 0, 0};
    // A negative start value tells a reported speed of 0 from a listener that was never updated.
    float listenerSpeed = -1.0f;
    std::string folder = "/nonexistent";
};

RideViewState Riding(bool running) {
    RideViewState s;
    s.m_active3D = 1;
    s.m_running = running ? 1 : 0;
    s.m_started = running ? 1 : 0;
    // Lies inside the camera limits, so a frame does not move it unless the test makes it.
    s.m_cameraPos = D3DXVECTOR3(100.0f, 50.0f, 100.0f);
    return s;
}

// Keeps the entries that begin with the prefix, in their order. Searching backwards from position
// 0 can only match at the start of the entry.
Log Only(const Log& log, const std::string& prefix) {
    Log out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    return out;
}

}  // namespace

TEST(RunFrame, NothingOutsideRidingMode) {
    FakeFrame f;
    RideViewState s;
    RunFrame(s, f, false);
    EXPECT_TRUE(f.log.empty());
    // The frame returns before it even reads the timer.
    EXPECT_EQ(f.readings, 0);
}

TEST(RunFrame, LostDeviceEndsRidingOnlyInFullScreen) {
    FakeFrame f;
    f.lost = true;
    RideViewState s = Riding(true);
    RunFrame(s, f, true);
    // Nothing but the close is logged, so the frame ends at once and does not advance or draw.
    EXPECT_EQ(f.log, (Log{"close"}));
    FakeFrame windowed;
    windowed.lost = true;
    // The fake's CloseView only logs, so the state is still in riding mode and can be used again.
    // In a window the lost device does not end the ride and the frame runs to its present.
    RunFrame(s, windowed, false);
    EXPECT_EQ(Only(windowed.log, "close"), Log{});
    EXPECT_EQ(Only(windowed.log, "present"), Log{"present"});
}

TEST(RunFrame, TimeStepAgainstRidingStates) {
    struct Case {
        const char* what;
        bool running, dragging;
        float frameTime, factor;
        Log advances;
        // The step each ride must receive. The frame of 0.3 is cut to 0.05, while a speed factor
        // of 2 leaves the step at 0.01 and only turns the sounds quiet.
        float step;
    } cases[] = {
        {"running", true, false, 0.016f, 1.0f, {"advance 0", "sounds 0 playing", "advance 1", "sounds 1 playing", "advance 2", "sounds 2 playing"}, 0.016f},
        {"slow frame", true, false, 0.3f, 1.0f, {"advance 0", "sounds 0 playing", "advance 1", "sounds 1 playing", "advance 2", "sounds 2 playing"}, 0.05f},
        {"fast factor", true, false, 0.01f, 2.0f, {"advance 0", "sounds 0 quiet", "advance 1", "sounds 1 quiet", "advance 2", "sounds 2 quiet"}, 0.01f},
        {"stopped", false, false, 0.016f, 1.0f, {}, 0.0f},
        {"dragging", true, true, 0.016f, 1.0f, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrame f;
        RideViewState s = Riding(c.running);
        // A drag holds the trains still although m_running stays 1.
        s.m_dragging = c.dragging ? 1 : 0;
        s.m_frameTime = c.frameTime;
        s.m_speedFactor = c.factor;
        f.state = &s;
        RunFrame(s, f, false);
        Log advances = Only(f.log, "advance");
        Log sounds = Only(f.log, "sounds");
        Log both;
        // Pairs the n-th advance with the n-th sounds entry, so both can be compared with one
        // list. It checks that the entry numbers match, not how the two kinds alternate in the
        // log.
        for (size_t i = 0; i < advances.size(); ++i) {
            both.push_back(advances[i]);
            if (i < sounds.size())
                both.push_back(sounds[i]);
        }
        EXPECT_EQ(both, c.advances);
        for (float dt : f.steps)
            EXPECT_FLOAT_EQ(dt, c.step);
        // The frame time is the second reading of the timer, the time of the drawing.
        EXPECT_FLOAT_EQ(s.m_frameTime, 0.02f);
    }
}

TEST(RunFrame, FreeCameraStaysWhileTheTrainsRun) {
    FakeFrame f;
    RideViewState s = Riding(true);
    f.state = &s;
    RunFrame(s, f, false);
    // The ride advances and the fake adds 5 to the 100 it started from.
    EXPECT_FLOAT_EQ(s.m_cameraPos.x, 105.0f);  // riding the train
    s.m_rideView = 0;
    // Any rotation other than the identity would do; the frame has to bring w back to 1.
    s.m_trainOrientation = D3DXQUATERNION(0.0f, 0.6f, 0.0f, 0.8f);
    RunFrame(s, f, false);
    // The fake adds 5 again while advancing, so the frame must put the free camera back to where
    // it stood. Otherwise x would be 110.
    EXPECT_FLOAT_EQ(s.m_cameraPos.x, 105.0f);
    EXPECT_FLOAT_EQ(s.m_trainOrientation.w, 1.0f);
}

TEST(RunFrame, CameraLimitsAreStoredBack) {
    FakeFrame f;
    RideViewState s = Riding(false);
    // Breaks one limit on each axis: below the least x of 16, above the greatest height of 512,
    // and beyond the map's end at 2048.
    s.m_cameraPos = D3DXVECTOR3(-100.0f, 900.0f, 99999.0f);
    RunFrame(s, f, false);
    EXPECT_FLOAT_EQ(s.m_cameraPos.x, 16.0f);
    EXPECT_FLOAT_EQ(s.m_cameraPos.y, 512.0f);
    EXPECT_FLOAT_EQ(s.m_cameraPos.z, 2048.0f);
    // The device gets the limited position as well, not the one from before the check.
    EXPECT_FLOAT_EQ(f.camera.z, 2048.0f);
}

TEST(RunFrame, DrawingOrderWithTheToggles) {
    struct Case {
        const char* what;
        bool terrain, paths, scenery;
        // The current ride is drawn after the other rides and the transparent parts follow all of
        // them. A toggle removes its own entry and leaves the order of the rest.
        Log draws;
    } cases[] = {
        {"all", true, true, true, {"sky", "terrain", "paths", "scenery", "ride 0", "ride 2", "ride 1", "alpha", "present"}},
        {"no terrain", false, true, true, {"sky", "paths", "scenery", "ride 0", "ride 2", "ride 1", "alpha", "present"}},
        {"no paths", true, false, true, {"sky", "terrain", "scenery", "ride 0", "ride 2", "ride 1", "alpha", "present"}},
        {"no scenery", true, true, false, {"sky", "terrain", "paths", "ride 0", "ride 2", "ride 1", "alpha", "present"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrame f;
        RideViewState s = Riding(false);
        s.m_hideTerrain = c.terrain ? 0 : 1;
        s.m_hidePathsAndTunnels = c.paths ? 0 : 1;
        f.hideScenery = !c.scenery;
        RunFrame(s, f, false);
        Log draws;
        // The text lines are left out, since they are tested on their own below.
        for (const std::string& l : f.log)
            if (l.rfind("text", 0) != 0)
                draws.push_back(l);
        EXPECT_EQ(draws, c.draws);
    }
}

TEST(RunFrame, HeadsUpLines) {
    FakeFrame f;
    f.frameTimeShown = true;
    RideViewState s = Riding(true);
    // The 16ms shown comes from this value, the time of the previous frame. The frame replaces it
    // only at its end.
    s.m_frameTime = 0.0169f;
    RunFrame(s, f, false);
    EXPECT_EQ(Only(f.log, "text"), (Log{"text 2,20 16ms", "text 2,0 20mph"}));
    EXPECT_FLOAT_EQ(f.listenerSpeed, 29.4f);

    FakeFrame waiting;
    // A waiting train shows its wait in place of its speed. The listener gets 0 although the train
    // still has a speed of 29.4.
    waiting.train.dwell = 2.7f;
    RunFrame(s, waiting, false);
    EXPECT_EQ(Only(waiting.log, "text"), (Log{"text 2,0 Waiting 2s"}));
    EXPECT_FLOAT_EQ(waiting.listenerSpeed, 0.0f);

    FakeFrame stopped;
    RideViewState st = Riding(false);
    RunFrame(st, stopped, false);
    EXPECT_EQ(Only(stopped.log, "text"), (Log{"text 2,0 Stopped - Press P to start"}));
}

TEST(RunFrame, CrashStopsTheTrains) {
    FakeFrame f;
    f.crashed = true;
    RideViewState s = Riding(true);
    RunFrame(s, f, false);
    // The frame itself clears the flag when it sees the crash, and the same frame already shows
    // the text.
    EXPECT_EQ(s.m_running, 0);
    EXPECT_EQ(Only(f.log, "text"), (Log{"text 2,0 Crashed"}));
}

TEST(RunFrame, ScreenshotThenItsStatusLineOnTheNextFrame) {
    const fs::path dir = fs::temp_directory_path() / "qv_runframe_shots";
    // Files left by an earlier run could change the number in the screenshot's name, so the folder
    // starts empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    FakeFrame f;
    f.folder = dir.string();
    RideViewState s = Riding(false);
    s.m_screenshotRequest = 1;
    RunFrame(s, f, false);
    EXPECT_EQ(s.m_screenshotRequest, 0);
    EXPECT_EQ(Only(f.log, "save"), (Log{"save QVMScreenShot1.bmp"}));
    // The saving frame must not show the line, so that it cannot appear in a screenshot.
    EXPECT_EQ(Only(f.log, "text 2,60"), Log{});
    // Saved after the scene ended and before the present.
    const auto save = std::find(f.log.begin(), f.log.end(), "save QVMScreenShot1.bmp");
    EXPECT_EQ(*(save + 1), "present");

    f.log.clear();
    // The counter is still 0, so the line starts its time here and ends at 3000.
    RunFrame(s, f, false);
    EXPECT_EQ(Only(f.log, "text 2,60"), (Log{"text 2,60 Screenshot written to QVMScreenShot1.bmp"}));
    f.log.clear();
    // Exactly three seconds after the first showing, which is the first moment without the line.
    f.counter = 3000;
    RunFrame(s, f, false);
    EXPECT_EQ(Only(f.log, "text 2,60"), Log{});
    fs::remove_all(dir);
}

TEST(RunFrame, FailedSceneEndsTheFrameEarly) {
    FakeFrame noBegin;
    noBegin.begin = false;
    RideViewState s = Riding(false);
    s.m_frameTime = 0.25f;
    s.m_screenshotRequest = 1;
    RunFrame(s, noBegin, false);
    EXPECT_TRUE(Only(noBegin.log, "sky").empty());
    EXPECT_TRUE(Only(noBegin.log, "present").empty());
    // The old frame time stays, because a frame that drew nothing has no drawing time of its own.
    EXPECT_FLOAT_EQ(s.m_frameTime, 0.25f);

    FakeFrame noEnd;
    noEnd.end = false;
    // Uses the same state, so the request from the first frame is still open. Here the drawing is
    // done, but without an ended scene there is neither a save nor a present.
    RunFrame(s, noEnd, false);
    EXPECT_TRUE(Only(noEnd.log, "save").empty());
    EXPECT_TRUE(Only(noEnd.log, "present").empty());
    EXPECT_FLOAT_EQ(s.m_frameTime, 0.25f);
    EXPECT_EQ(s.m_screenshotRequest, 1);  // still asked for, by the next frame that ends
}

TEST(RunFrame, ListenerSpeedRule) {
    HudTrain t{10.0f, 0.0f, 0.0f, false};
    // A reversed train has its sign turned, so -10 becomes a listener speed of 10.
    HudTrain reversed{-10.0f, 0.0f, 0.0f, true};
    // The third value is the dwell. Above 0 the train is waiting and counts as standing, whatever
    // its speed.
    HudTrain waiting{10.0f, 0.0f, 1.0f, false};
    EXPECT_FLOAT_EQ(ListenerSpeed(true, true, true, &t), 10.0f);
    EXPECT_FLOAT_EQ(ListenerSpeed(true, true, true, &reversed), 10.0f);
    EXPECT_FLOAT_EQ(ListenerSpeed(true, true, true, &waiting), 0.0f);
    // Each of the three flags is switched off alone, so every one of them is enough to bring the
    // speed to 0. A null train has the same result.
    EXPECT_FLOAT_EQ(ListenerSpeed(true, false, true, &t), 0.0f);
    EXPECT_FLOAT_EQ(ListenerSpeed(true, true, false, &t), 0.0f);
    EXPECT_FLOAT_EQ(ListenerSpeed(false, true, true, &t), 0.0f);
    EXPECT_FLOAT_EQ(ListenerSpeed(true, true, true, nullptr), 0.0f);
}
