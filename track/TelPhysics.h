#pragma once
// Where the track's physics hooks read their settings from.

// Reads a float setting: (section, key, default) -> value; an empty or unreadable value gives the
// default.
using TelFloatSettingReader = float (*)(const char* section, const char* key, float defaultValue);

// Sets the reader (the application's profile store); null restores the built-in defaults.
void SetTelSettingReader(TelFloatSettingReader reader);

// The booster acceleration, miles per hour per second ("Physics", "BoostAcceleration", 22.5),
// read anew on every call so that a change in the physics dialog takes effect at once.
float TelBoostAcceleration();
