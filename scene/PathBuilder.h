#pragma once
// The park's footpaths: the walking surface of every path patch (one quad over a whole run or
// paved area), a box of tunnel walls round a path that lies below the ground, and the fittings of
// the tiles that need them (rails, and decks and supports under raised paths).
#include <functional>
#include <cstddef>
#include <memory>

class CAlphaBatch;
class CD3DEnvironment;
class CPathSupports;
class CRenderState;
struct SceneVertex;
class CGeometryBatch;
class CMovakDoc;
struct MapElement;

// Asked for the fittings of one footpath tile: column, row, the tile's footpath, raised (the path
// lies well above the ground).
using PathFittingsSink = std::function<void(int column, int row, const MapElement& path, bool raised)>;

// What the builder made, for the inspection tools.
struct PathBuildCounts {
    int surfaces = 0;  // path patches drawn
    int tunnels = 0;   // path tunnels drawn
};

// Adds the triangles (3 vertices each) as one triangle-list group with the given state, culled by
// the sphere round them: each vertex keeps its own normal, where a strip would share one corner
// between faces of different normals.
void AddTriangleList(CGeometryBatch& batch, CRenderState* state, const SceneVertex* vertices, size_t count);

// The unit normal of a footpath's surface by its slope (4 to 7 sloped, else flat).
void PathSurfaceNormal(int slope, float& x, float& y, float& z);

// Fills "Paths" and "PathTunnels" from the document's path patches, once per scene build, and asks
// fittings (when given) for the fittings of each tile that has them. With hidePaths both batches
// are committed empty and no fittings are asked for.
PathBuildCounts BuildPaths(CD3DEnvironment& environment, const CMovakDoc& doc, bool hidePaths, CGeometryBatch& paths,
                           CGeometryBatch& tunnels, const PathFittingsSink& fittings);

// The whole footpath step of a scene build: makes the park's path supports and builds them without
// a ride (their rails and blocks go into alpha), fills "Paths" and "PathTunnels" with every tile's
// fittings, and finishes the supports. The supports exist also with the footpaths hidden; they then
// hold nothing. The caller keeps them for drawing.
std::unique_ptr<CPathSupports> BuildFootpaths(CD3DEnvironment& environment, const CMovakDoc& doc, bool hidePaths,
                                              CGeometryBatch& paths, CGeometryBatch& tunnels, CAlphaBatch* alpha,
                                              PathBuildCounts* counts = nullptr);
