/*
 * Builds the display's texts from plain values and times the status line. The state line picks one
 * case in a fixed order (crash, running, standing) and leaves a moving train to the speed text.
 * Only the status line keeps state between frames.
 */
#include "app/view/Hud.h"

#include <cstdio>

std::string FrameTimeText(float frameTime) {
    char text[32];
    std::snprintf(text, sizeof text, "%dms", static_cast<int>(frameTime * 1000.0f));
    return text;
}

std::string SpeedText(const HudTrain& train, const HudOptions& options) {
    const float v = train.reversed ? -train.speed : train.speed;
    std::string suffix;
    if (options.showPhysics) {
        char text[64];
        // The value is held in feet, so metric output multiplies by 0.3048: 32.174 becomes 9.807.
        if (options.imperial)
            std::snprintf(text, sizeof text, " - A %4.3f ft/sec", static_cast<double>(train.acceleration));
        else
            std::snprintf(text, sizeof text, " - A %4.3f m/sec", static_cast<double>(train.acceleration) * 0.3048);
        suffix = text;
        suffix += '\xF2';  // the squared sign of the game's code page; the font skips it
    }
    // Adding 0.5 before the cast rounds a forward speed: 88 feet per second gives 60 mph or 97
    // kph.
    const int n = options.imperial ? static_cast<int>(v * 0.6818182f + 0.5f) : static_cast<int>(v * 1.09728f + 0.5f);
    const char* unit = options.imperial ? "mph" : "kph";
    char text[128];
    // This is the same band as in TrainSoundsPlaying; outside it, a factor of 0.5 gives "60mph
    // 50%".
    if (options.speedFactor > 0.99f && options.speedFactor < 1.01f)
        std::snprintf(text, sizeof text, "%d%s%s", n, unit, suffix.c_str());
    else
        std::snprintf(text, sizeof text, "%d%s %d%%%s", n, unit, static_cast<int>(options.speedFactor * 100.0f),
                      suffix.c_str());
    return text;
}

std::string StateLineText(bool crashed, bool running, bool started, const HudTrain* train,
                          const HudOptions& options) {
    if (crashed)
        return "Crashed";
    if (running) {
        if (!train)
            return "";
        // Whole seconds are cut off, so 4.9 shows 4 and the last second shows 0.
        if (train->dwell > 0.0f) {
            char text[32];
            std::snprintf(text, sizeof text, "Waiting %ds", static_cast<int>(train->dwell));
            return text;
        }
        return SpeedText(*train, options);
    }
    return started ? "Paused - Press P to continue" : "Stopped - Press P to start";
}

void StatusLine::Set(const std::string& text) {
    m_text = text;
    m_deadline = 0;
}

const std::string* StatusLine::Tick(int64_t now, int64_t frequency, bool screenshotThisFrame) {
    // A text first held back here has not started its three seconds yet.
    if (screenshotThisFrame || m_text.empty())
        return nullptr;
    // With 1000 ticks per second and a first showing at 5000, the text is drawn up to 7999 and
    // dropped at 8000.
    if (m_deadline == 0)
        m_deadline = now + 3 * frequency;
    if (m_deadline > now)
        return &m_text;
    m_deadline = 0;
    m_text.clear();
    return nullptr;
}
