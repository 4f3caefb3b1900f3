#pragma once
// The objects the program can draw as scenery, with their looks, and the first game's
// small-scenery types that are among them.
#include <cstddef>
#include <cstdint>

struct SceneryObjectRow {
    const char* id;
    uint32_t kind;
    uint16_t height;
    uint16_t width;
    int colour1;
    int colour2;
    int texture1;
    int texture2;
};

// Walls, registered for second-game parks.
extern const SceneryObjectRow kWallObjects[];
extern const size_t kWallObjectCount;
// Bases, trees, roofs and models, registered for every park.
extern const SceneryObjectRow kSceneryObjects[];
extern const size_t kSceneryObjectCount;

// The first game's small-scenery types (element byte 4) that have a registered id.
struct Sv4SceneryType {
    int type;
    const char* id;
};
extern const Sv4SceneryType kSv4SceneryTypes[];
extern const size_t kSv4SceneryTypeCount;
