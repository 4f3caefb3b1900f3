#pragma once
// The ground of the ride view: the document's cliff faces into the "Edges" batch, cut open where an
// underground footpath or the track of a ridden ride leaves the terrain, and its ground patches into
// the "Ground" batch, whose device buffers take the prepared vertices and indices in one piece.
#include <functional>
#include <vector>

#include "park/TerrainOpenings.h"
#include "park/TerrainTables.h"

class CD3DEnvironment;
class CGeometryBatch;
class CMovakDoc;

// Whether the ride of that park index is being ridden.
using RideSelected = std::function<bool(int rideIndex)>;

// One piece of a cliff face between two openings: its top and bottom height at each end (element
// height units). An end whose top equals its bottom is a point.
struct CliffPiece {
    int top0;
    int top1;
    int bottom0;
    int bottom1;
};

// The pieces of a face, bottom up: from the bottom to the first opening of a footpath or a selected
// ride at or above the current bottom, from 8 units above each opening to the next, and from the
// last up to the top. Openings are taken in list order. In a piece bounded by an opening, a bottom
// above its top (a sloped face cut above its lower end) is brought down to the top, so that end
// closes to a point.
std::vector<CliffPiece> CutCliffFace(const CliffFace& face, const OpeningNode* openings,
                                     const RideSelected& selected);

// Fills and commits both batches (either may be null) from the document's terrain tables.
void BuildGround(const CMovakDoc& doc, const RideSelected& selected, CD3DEnvironment& environment,
                 CGeometryBatch* edges, CGeometryBatch* ground);
