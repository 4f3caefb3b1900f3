// The time step of a frame, the train sounds' speed rule and the camera shake.
#include <gtest/gtest.h>

#include "app/view/FrameLoop.h"

// Tests the small calculations behind a frame on their own, with plain numbers in and out. The
// step follows the frame time up to 0.05 seconds and is cut there, so a frame of 2 seconds moves
// the trains by only 0.05. The other tests use the same direct style for the sound rule, the shake
// and the timer.
TEST(FrameLoop, TimeStepIsCappedAtFiftyMilliseconds) {
    struct Case {
        float frame, step;
    } cases[] = {{0.0f, 0.0f}, {0.016f, 0.016f}, {0.05f, 0.05f}, {0.051f, 0.05f}, {2.0f, 0.05f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CappedTimeStep(c.frame), c.step) << c.frame;
}

TEST(FrameLoop, TrainSoundsPlayOnlyAtNormalSpeed) {
    // Normal speed is a small band around 1: a difference of 0.005 still plays, a difference of
    // 0.01 does not.
    struct Case {
        float factor;
        bool playing;
    } cases[] = {{1.0f, true}, {1.005f, true}, {0.995f, true}, {0.99f, false}, {1.01f, false}, {0.1f, false}, {3.0f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TrainSoundsPlaying(c.factor), c.playing) << c.factor;
}

TEST(FrameLoop, ShakeStaysWithinItsAmount) {
    const D3DXVECTOR3 none = ShakeOffset(0.0f, 12345, 678, 9);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    // The largest value leaves room for r + 2 below the int limit of 2147483647.
    for (int r : {0, 1, 7, 99, 12345, 2147483600}) {
        const float s = 2.0f;
        const D3DXVECTOR3 d = ShakeOffset(s, r, r + 1, r + 2);
        EXPECT_GE(d.x, -0.05f * s - 1e-6f);
        EXPECT_LT(d.x, 0.05f * s + 1e-6f);
        // The shake only lifts the camera and never lowers it, while x and z swing both ways.
        EXPECT_GE(d.y, 0.0f);
        EXPECT_LT(d.y, 0.1f * s + 1e-6f);
        EXPECT_GE(d.z, -0.05f * s - 1e-6f);
        EXPECT_LT(d.z, 0.05f * s + 1e-6f);
    }
}

TEST(FrameLoop, TimerReadingsAreNeverNegative) {
    AppTimer timer;
    const float first = timer.Elapsed();
    const float second = timer.Elapsed();
    EXPECT_GE(first, 0.0f);
    EXPECT_GE(second, 0.0f);
}
