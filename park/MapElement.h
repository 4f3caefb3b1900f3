#pragma once
// One 8-byte map element of a decoded park, in the first game's numbering once the document has
// normalised it. Elements are not copied out of the park: the tile grids point straight into the
// decoded buffer, so the record is exactly the eight stored bytes (byte-aligned, no padding), read
// through the accessors below.
#include <cstdint>

struct MapElement {
    // Element types (byte 0 bits 2-5); other values exist in parks but are not read.
    enum : int {
        TYPE_SURFACE = 0,
        TYPE_PATH = 1,
        TYPE_TRACK = 2,
        TYPE_SCENERY = 3,   // small scenery
        TYPE_ENTRANCE = 4,  // ride entrance or exit
        TYPE_WALL = 5,
    };

    uint8_t b[8];

    // Common to every type.
    int GetType() const { return (b[0] >> 2) & 0x0F; }
    int GetDirection() const { return b[0] & 0x03; }
    bool IsLast() const { return (b[1] & 0x80) != 0; }
    bool IsSkipped() const { return (b[1] & 0x10) != 0; }
    void SetSkip(bool on) { b[1] = static_cast<uint8_t>(on ? (b[1] | 0x10) : (b[1] & ~0x10)); }
    int GetBaseHeight() const { return b[2]; }       // in stored height steps
    int GetClearanceHeight() const { return b[3]; }  // in stored height steps

    // Surface (type 0).
    int GetCorners() const { return b[4] & 0x0F; }  // raised corners, one bit each: 1, 2, 4, 8
    bool IsSteep() const { return (b[4] & 0x10) != 0; }
    int GetSlope() const { return b[4] & 0x1F; }     // corners and steep bit together
    int GetEdgeStyle() const { return ((b[4] >> 5) & 0x07) | ((b[0] >> 7) << 3); }
    int GetWaterLevel() const { return b[5] & 0x1F; }  // 0 = no water
    int GetTerrainStyle() const { return ((b[5] >> 5) & 0x07) | ((b[0] & 0x01) << 3); }

    // Footpath (type 1).
    int GetPathSlope() const { return b[4] & 0x07; }  // 4 to 7: the four sloped directions
    bool IsPathSloped() const { return (b[4] & 0x04) != 0; }
    int GetPathType() const { return b[4] >> 4; }
    int GetPathKind() const { return b[0] & 0x03; }  // byte 0 bits 0-1 after normalisation
    int GetPathVariant() const { return (b[1] >> 5) & 0x03; }
    int GetPathEdges() const { return b[6]; }  // connected edges, bit 1 << edge; 0xFF all

    // Track (type 2).
    int GetTrackType() const { return b[4]; }  // index into the track catalogue
    int GetSequence() const { return b[5] & 0x0F; }  // 0 = the piece's first element
    int GetSpeedSetting() const { return b[5] >> 4; }
    int GetColourScheme() const { return b[6] & 0x03; }
    int GetRideIndex() const { return b[7]; }
    bool HasChainLift() const { return (b[0] & 0x80) != 0; }

    // Small scenery (type 3): first game the scenery type, second game the object slot.
    int GetSceneryObject() const { return b[4]; }

    // Ride entrance or exit (type 4): 0 entrance, 1 exit.
    int GetEntranceKind() const { return b[4]; }
    bool IsExit() const { return b[4] == 1; }

    // Wall (type 5): the slot in the park's wall object list.
    int GetWallObject() const { return b[4] & 0x7F; }
};

static_assert(sizeof(MapElement) == 8, "a map element is exactly its eight stored bytes");
static_assert(alignof(MapElement) == 1, "map elements are read in place from byte buffers");
