#pragma once
// The texts of the heads-up display: the frame time, the current ride's state line with its speed,
// and the status line that a screenshot leaves for three seconds.
#include <cstdint>
#include <string>

// Where and in what colour the lines are drawn.
constexpr uint32_t kHudColour = 0xFFFFFF00;  // opaque yellow
constexpr int kStateLineY = 0;
constexpr int kFrameTimeY = 20;
constexpr int kStatusLineY = 60;
constexpr int kHudX = 2;

// "%dms" of the frame time in whole milliseconds (truncated).
std::string FrameTimeText(float frameTime);

// What the state line needs of the current train and the options.
struct HudTrain {
    float speed = 0.0f;         // feet per second, negative when moving backwards
    float acceleration = 0.0f;  // feet per second squared
    float dwell = 0.0f;         // seconds left of its station wait, 0 when not waiting
    bool reversed = false;      // the ride runs this train backwards
};
struct HudOptions {
    bool imperial = true;
    bool showPhysics = false;
    float speedFactor = 1.0f;
};

// The speed line: "%dmph%s" or "%dkph%s", with the speed factor's percentage when it is not 1.00,
// and the acceleration when physics data are shown.
std::string SpeedText(const HudTrain& train, const HudOptions& options);

// The state line of the current ride. A crashed ride shows "Crashed" (the caller stops the trains).
// While running: "Waiting %ds" during a station wait, else the speed line; without a train while
// running, nothing. While not running: "Stopped - Press P to start" before the first Play since the
// last Stop, "Paused - Press P to continue" after it.
std::string StateLineText(bool crashed, bool running, bool started, const HudTrain* train,
                          const HudOptions& options);

// The status line and its three seconds. A new text restarts the three seconds, which begin with the
// first frame that shows it; the line is never drawn in a frame that writes a screenshot.
class StatusLine {
public:
    void Set(const std::string& text);
    // The text to draw this frame, or null. now and frequency are counter ticks.
    const std::string* Tick(int64_t now, int64_t frequency, bool screenshotThisFrame);
    const std::string& Text() const { return m_text; }
    int64_t Deadline() const { return m_deadline; }

private:
    std::string m_text;
    int64_t m_deadline = 0;  // 0 until the first frame that draws the text
};
