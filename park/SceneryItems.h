#pragma once
// The document's load-time scenery tables: the objects the program can draw, each under its
// 8-character object id with a parameter block, and the placed items (walls and small scenery,
// identical neighbours merged) that the scene's scenery builder turns into geometry.
#include <cstdint>
#include <map>
#include <string>

// What an object looks like when drawn.
struct SceneryParams {
    enum : uint32_t {
        KIND_MODEL = 0,    // an .x model named after the id
        KIND_TREE = 1,     // a camera-facing textured quad
        KIND_BASE = 2,     // a box
        KIND_LEANTO = 3,   // a lean-to roof
        KIND_GABLED = 4,   // a gabled roof
        KIND_WALL = 5,     // a box standing on a tile edge
    };
    uint32_t kind = 0;
    // In height steps; for a tree the quad's height in world units.
    uint16_t height = 0;
    // A tree's half width in world units; otherwise 0.
    uint16_t width = 0;
    // A fixed material index, or -1 for the item's own colour of that role.
    int colour1 = -1;
    int colour2 = -1;
    int colour3 = -1;
    // Texture slots used with colours 1 and 2 (0: the material's own texture).
    int texture1 = 0;
    int texture2 = 0;
    // The object id, copied in when an item refers to the block (blank-padded, not terminated).
    char name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

// One placed object, or a run of identical neighbours merged into one.
struct SceneryItem {
    uint16_t x = 0;  // world x of the reference point
    uint16_t y = 0;  // world height of the base
    uint16_t z = 0;  // world z of the reference point
    uint8_t colour1 = 0;  // park colour numbers, 0 to 31
    uint8_t colour2 = 0;
    uint8_t colour3 = 0;
    // Tiles merged along the item's run (1 to 8).
    uint8_t run = 1;
    // Walls: pieces stacked on each other; bases: tiles merged along the second axis; else 1.
    uint8_t count = 1;
    // The object's block in the document's map.
    const SceneryParams* params = nullptr;
    // The element's object index.
    uint8_t object = 0;
    // The element's direction (0 to 3).
    int direction = 0;
};

// Blank-padded 8-character ids, the keys of the parameter map. A node-based map keeps every
// block at one address, which the items point to.
using SceneryParamsMap = std::map<std::string, SceneryParams>;

// The key of an id: upper case as given, padded with blanks (or cut) to eight characters.
std::string SceneryKey(const char* id);
