#pragma once
// CPathSupports: the park-wide support structure of the footpaths. The footpath builder makes it,
// builds it without a ride and asks it for the fittings of each footpath tile that has them: rails
// along the tile's open sides and, under a raised tile, a deck one unit thick and the supports
// that carry it, in one of four styles by the path's variant (a wooden box block, two box columns,
// two square posts, or two thin tubes). The view keeps it and draws it with the footpaths.
#include <memory>

#include "scene/BoxSupports.h"
#include "scene/SupportColumn.h"

class CGeometryBatch;
class CRenderBatch;
struct MapElement;

class CPathSupports : public CSupportSet {
public:
    ~CPathSupports() override;

    // Releases, records the owner (never a ride), makes the children and the two batches, and
    // puts each column's index pattern at the start of its batch's index pool.
    void Build(const SupportContext& owner, const SupportedRide* ride) override;
    // Releases and deletes the children; the batches belong to the environment.
    void Release() override;
    // Commits "PathBoxSupport" and "PathTubeSupport".
    void Finish() override;
    // Draws the box and tube batches, then the footpaths' batch, then the blocks' own drawing.
    void Draw(CRenderBatch* pathsBatch);
    // Rails along the open sides of the footpath e on tile (column, row) and, when raised and the
    // ground lies below it, its deck and supports. Nothing when the structure is not built.
    void AddPathFittings(const int* column, const int* row, const MapElement* e, int raised);
    // The first edition's fittings of a footpath tile: its ground is the top of the element just
    // below it (past a wall), and it is raised only while that lies more than one unit below the
    // path. A raised tile gets its style's supports, a deck and rails on its open sides; a sloped
    // tile on the ground keeps its deck and rails; a connected queue tile keeps its rails. Decks
    // light each face by its own normal; queue rails are in the queue's rail row, others in the
    // style's row.
    void AddPathPosts(const int* column, const int* row, const MapElement* e, int raised);

    // The parts of a tile's fittings: the style's supports from the deck down to the ground, the
    // deck, and the rails along the open sides. h is the path's height in world units.
    void AddPathSupports(int column, int row, const MapElement& e, float h, float ground, int material);
    void AddPathDeck(int column, int row, const MapElement& e, float h, int material, bool faceNormals);
    void AddPathRails(int column, int row, const MapElement& e, float h, int material, int texture);

    std::unique_ptr<CBoxSupports> m_blocks;
    std::unique_ptr<CBoxColumn> m_boxColumn;
    CGeometryBatch* m_boxBatch = nullptr;
    std::unique_ptr<CSquareTubeColumn> m_tubeColumn;
    CGeometryBatch* m_tubeBatch = nullptr;

    // What the fittings made, for the inspection tools: rails, decks and supports placed.
    int m_rails = 0;
    int m_decks = 0;
    int m_supports = 0;
    // How long the footpath step that made this structure took, in seconds.
    double m_buildSeconds = 0.0;
};
