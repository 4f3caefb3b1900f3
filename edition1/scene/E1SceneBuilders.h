#pragma once
// The first edition's static park scene, built straight from its document: cliff faces and ground
// from the terrain records, water, footpaths with their tunnels, and trees as camera-facing
// billboards. Each builder fills the named batches it is given through draw records; the ride view
// calls them once per scene build, in the order they are declared here, after the rides' trains.
//
// Tiles of rows and columns 1 to 126 are drawn; the border ring of the 128 x 128 map never is.
#include <cstdint>
#include <functional>
#include <vector>

class CE1AlphaBatch;
class CE1Doc;
class CE1Environment;
class CE1GeometryBatch;
struct MapElement;
struct OpeningNode;

namespace e1scene {

// Whether the ride of that park index is being ridden.
using RideSelected = std::function<bool(int rideIndex)>;

// A terrain record flag: the tile lies over a ridden ride's vertical shaft and its ground is left
// out, so that the shaft can be seen into.
constexpr int32_t kTerrainHidden = 4;

// Material rows of the ground and its edges.
constexpr int kCliffMaterialBase = 16;   // + the tile's edge style
constexpr int kWaterMaterial = 64;
constexpr int kTunnelMaterialBase = 48;  // + the edge style of the surface above

// The tree billboard row (110 to 119) of a first-game small-scenery object, 0 for an object that is
// not drawn as a tree.
int TreeMaterial(int object);

// One horizontal slice of a cliff face, in height units: its top and bottom at the face's first
// and second end. An end whose top equals its bottom is a point.
struct CliffSlice {
    int top0, top1;
    int bottom0, bottom1;
};

// The slices of the face between a lower edge (bottom0, bottom1) and an upper edge (top0, top1):
// every opening of the higher tile's edge, in list order, that belongs to a ridden ride and lies at
// or above the current bottom cuts a hole from its height up 8 units. A slice bounded by an opening
// never reaches above its own top: where the face is sloped, that end closes to a point.
std::vector<CliffSlice> SliceCliffFace(int top0, int top1, int bottom0, int bottom1, const OpeningNode* openings,
                                       const RideSelected& selected);

// "Edges" and "Ground" (either batch may be null). Marks the tiles over a ridden ride's vertical
// shaft hidden in the document's terrain records (and clears the mark on every other inner tile),
// which the ground then leaves out. Both batches are committed; a vertex buffer the device refuses
// leaves the ground empty.
void BuildGround(CE1Doc& doc, const RideSelected& selected, CE1GeometryBatch* edges, CE1GeometryBatch* ground);

// "Water": the document's water runs chained into columns of quads. Nothing without water; a buffer
// the device refuses leaves the batch empty.
void BuildWater(const CE1Doc& doc, CE1GeometryBatch& water);

// Called for every footpath tile that may carry posts, deck or rails: the tile, its path element
// and whether the path lies above the ground.
using PathPostSink = std::function<void(int x, int y, const MapElement& path, bool raised)>;

// "Paths" (depth bias 2) and "PathTunnels" (depth bias 0): footpath surfaces on the ground and
// above it, and tunnels for footpaths below the surface. With hidePaths both are committed empty.
// `posts`, when given, is called for each raised path and each queue tile, as the path supports
// need them.
void BuildPaths(const CE1Doc& doc, bool hidePaths, CE1GeometryBatch& paths, CE1GeometryBatch& tunnels,
                const PathPostSink& posts = {});

// Trees into the transparent batch: the first small-scenery element of each tile, when it is a
// tree, becomes one billboard record. Nothing with hideScenery (the option "Hide Scenery"). The
// caller commits the transparent batch with the rest of the transparent geometry.
void BuildScenery(const CE1Doc& doc, bool hideScenery, CE1Environment& environment, CE1AlphaBatch& alpha);

}  // namespace e1scene
