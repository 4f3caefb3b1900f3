// The heads-up texts: speed lines in both units with and without the speed factor, the state line
// against the riding states, the frame time and the status line's three seconds.
#include <gtest/gtest.h>

#include "app/view/Hud.h"

// Tests the text functions with plain structs, so no font or device is needed. SpeedText combines
// a HudTrain with HudOptions, and StateLineText falls back on the same speed text when a running
// train is not waiting. StatusLine alone keeps state between calls: its text and a deadline that
// only Tick sets. Its test therefore depends on the order of calls and on rising counter values.
TEST(Hud, SpeedLines) {
    struct Case {
        float speed;
        bool reversed;
        bool imperial;
        float factor;
        const char* text;
    } cases[] = {
        {29.4f, false, true, 1.0f, "20mph"},      // 29.4 x 0.6818182 + 0.5 = 20.545
        {-29.4f, false, true, 1.0f, "-19mph"},    // truncated toward zero
        {29.4f, true, true, 1.0f, "-19mph"},      // a reversed train runs the other way
        {-29.4f, true, true, 1.0f, "20mph"},
        {0.0f, false, true, 1.0f, "0mph"},
        {29.4f, false, false, 1.0f, "32kph"},     // 29.4 x 1.09728 + 0.5 = 32.76
        {29.4f, false, true, 0.5f, "20mph 50%"},
        {29.4f, false, true, 0.99f, "20mph 99%"},
        {29.4f, false, true, 1.01f, "20mph 101%"},
        {29.4f, false, true, 1.005f, "20mph"},
        {29.4f, false, false, 3.0f, "32kph 300%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HudTrain train;
        train.speed = c.speed;
        train.reversed = c.reversed;
        HudOptions options;
        options.imperial = c.imperial;
        options.speedFactor = c.factor;
        EXPECT_EQ(SpeedText(train, options), c.text);
    }
}

// The parts come in a fixed order: speed, speed factor, physics. Metric output scales the
// acceleration too: -10 ft x 0.3048 = -3.048 m. The text ends in the single byte F2, so it is
// compared byte for byte.
TEST(Hud, PhysicsSuffixInBothUnits) {
    HudTrain train;
    train.speed = 29.4f;
    train.acceleration = -10.0f;
    HudOptions options;
    options.showPhysics = true;
    EXPECT_EQ(SpeedText(train, options), std::string("20mph - A -10.000 ft/sec\xF2"));
    options.imperial = false;
    EXPECT_EQ(SpeedText(train, options), std::string("32kph - A -3.048 m/sec\xF2"));
    options.speedFactor = 0.5f;
    EXPECT_EQ(SpeedText(train, options), std::string("32kph 50% - A -3.048 m/sec\xF2"));
}

TEST(Hud, StateLineAgainstRidingStates) {
    HudTrain waiting;
    // The wait is cut to whole seconds, so 2.7 reads as 2.
    waiting.dwell = 2.7f;
    HudTrain moving;
    moving.speed = 29.4f;
    const HudOptions options;
    // The rows fix the priority. A crash wins over every riding state, then a running ride shows
    // its wait or speed, and a standing one shows its prompt. A null train is accepted: it gives
    // an empty line while running and changes nothing while paused.
    struct Case {
        bool crashed, running, started;
        const HudTrain* train;
        const char* text;
    } cases[] = {
        {true, true, true, &moving, "Crashed"},
        {true, false, false, &moving, "Crashed"},
        {false, true, true, &waiting, "Waiting 2s"},
        {false, true, true, &moving, "20mph"},
        {false, true, true, nullptr, ""},
        {false, false, false, &moving, "Stopped - Press P to start"},
        {false, false, true, &moving, "Paused - Press P to continue"},
        {false, false, true, nullptr, "Paused - Press P to continue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StateLineText(c.crashed, c.running, c.started, c.train, options), c.text);
    }
}

TEST(Hud, FrameTimeTruncatesToWholeMilliseconds) {
    EXPECT_EQ(FrameTimeText(0.0f), "0ms");
    EXPECT_EQ(FrameTimeText(0.0009f), "0ms");
    // 0.0169 seconds are 16.9 milliseconds, cut to 16 and not rounded to 17.
    EXPECT_EQ(FrameTimeText(0.0169f), "16ms");
    EXPECT_EQ(FrameTimeText(0.25f), "250ms");
}

TEST(Hud, StatusLineShowsThreeSecondsFromItsFirstFrame) {
    // With 1000 counts per second one count is a millisecond, so three seconds are 3000 counts.
    const int64_t hz = 1000;
    StatusLine line;
    EXPECT_EQ(line.Tick(0, hz, false), nullptr);  // nothing to show
    line.Set("Screenshot written to QVMScreenShot1.bmp");
    // The frame that writes a screenshot never shows the line and does not start its time.
    EXPECT_EQ(line.Tick(100, hz, true), nullptr);
    // A deadline of 0 means that the time has not started yet.
    EXPECT_EQ(line.Deadline(), 0);
    // The first visible frame sets the deadline to 500 + 3000 = 3500. The text still shows at 3499
    // and is gone at 3500, where Tick also clears it.
    const std::string* shown = line.Tick(500, hz, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, "Screenshot written to QVMScreenShot1.bmp");
    EXPECT_NE(line.Tick(3499, hz, false), nullptr);
    EXPECT_EQ(line.Tick(3500, hz, false), nullptr);  // three seconds are over
    EXPECT_TRUE(line.Text().empty());
    EXPECT_EQ(line.Tick(3600, hz, false), nullptr);

    // A new text restarts the three seconds.
    line.Set("first");
    EXPECT_NE(line.Tick(10000, hz, false), nullptr);
    // Setting a text drops the old deadline of 13000. The next Tick at 12000 sets a new one,
    // 15000.
    line.Set("second");
    EXPECT_EQ(*line.Tick(12000, hz, false), "second");
    EXPECT_NE(line.Tick(14999, hz, false), nullptr);
    EXPECT_EQ(line.Tick(15000, hz, false), nullptr);
}
