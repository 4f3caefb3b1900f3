#pragma once
// The document's footpath table: each paved area or straight stretch of identical footpath tiles
// becomes one patch of up to 8 x 8 tiles, so that the scene draws it as one surface; every other
// footpath is a patch of one tile, also those stored below the tile's surface, which run through
// tunnels under the ground.
#include <cstdint>

struct MapElement;

struct PathPatch {
    enum : uint8_t {
        kBelowSurface = 1,  // the path lies below its tile's surface (a path tunnel)
        kRaised = 2,        // it lies more than 2 height units above the surface
    };

    int x = 0;  // column of the first tile
    int y = 0;  // row of the first tile
    MapElement* element = nullptr;  // the first tile's footpath, which every tile repeats
    uint8_t columns = 1;  // tiles along x, 1 to 8
    uint8_t rows = 1;     // tiles along y, 1 to 8
    uint8_t levelFlags = 0;
    uint8_t reserved = 0;
};

// The surface material of a footpath (type, colour variant), or -1 for the path types that have
// no surface (6, 7 and above 9). Shared by the ground builder, which leaves a paved tile's ground to
// the path only when the path draws one, and by the footpath builder.
int PathSurfaceMaterial(int pathType, int kind);

class CMovakDoc;

// The inner tiles that neither a ground patch nor the whole-tile surface of a footpath covers:
// holes in the park's ground. 0 for every sound park.
int CountUncoveredTiles(const CMovakDoc& doc);
