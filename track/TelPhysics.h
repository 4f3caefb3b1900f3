#pragma once
// The settings that the track's physics hooks read.

// The booster acceleration in miles per hour per second: "BoostAcceleration" in section "Physics"
// of the application's settings, 22.5 when absent, empty or unreadable. Read anew on every call, so
// that a change in the physics dialog takes effect at once.
float TelBoostAcceleration();
