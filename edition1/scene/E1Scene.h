#pragma once
// The first edition's park scene as its ride view builds and draws it: one object per view that
// runs the five builders of a scene build in their order (ground and cliff faces, water,
// footpaths, trees, guests) on the view's batches, keeps the guests, and draws them in the frame
// after the rides and before the transparent batch.
#include <memory>

#include "edition1/scene/E1Peeps.h"
#include "edition1/scene/E1SceneBuilders.h"

class CAlphaBatch;
class CGeometryBatch;
class CPathSupports;
class CRenderBatch;

namespace e1scene {

// What one scene build reads: the document, the environment, the rides being ridden, the view's
// options and its named batches. A batch that is null, or not one of the first edition's, is
// left alone.
struct E1SceneInput {
    CE1Doc* doc = nullptr;
    CE1Environment* environment = nullptr;
    RideSelected selected;
    bool hidePaths = false;    // "HidePaths"
    bool hideScenery = false;  // Hide Scenery, kept under the key "HideCars"
    bool hidePeople = false;   // "HidePeople"
    CGeometryBatch* edges = nullptr;        // "Edges"
    CGeometryBatch* ground = nullptr;       // "Ground"
    CGeometryBatch* water = nullptr;        // "Water"
    CGeometryBatch* paths = nullptr;        // "Paths"
    CGeometryBatch* pathTunnels = nullptr;  // "PathTunnels"
    CGeometryBatch* alpha = nullptr;        // the transparent batch, "AlphaMesh"
    // Told of each footpath tile given to the path supports, as they are given it.
    PathPostSink pathPosts;
};

class CE1Scene {
public:
    CE1Scene();
    ~CE1Scene();

    // The steps of a scene build, each once and in this order.
    void BuildGround(const E1SceneInput& in);
    void BuildWater(const E1SceneInput& in);
    void BuildPaths(const E1SceneInput& in);
    void BuildScenery(const E1SceneInput& in);
    void BuildPeeps(const E1SceneInput& in);
    // All five in order, for a view that has no steps of its own between them.
    void Build(const E1SceneInput& in);

    // In the frame, after the rides and before the transparent batch.
    HRESULT DrawPeeps(CE1Environment& environment) const { return m_peeps.Draw(environment); }
    // With the footpaths: the path supports' box and tube batches, the footpaths, then the
    // supports' blocks; the footpaths alone when there are no supports.
    void DrawPaths(CRenderBatch* paths);
    // In the transparent pass, when the footpaths are shown: the rails along them, kept in a
    // batch of their own so that hiding the footpaths hides their rails too.
    HRESULT DrawPathRails() const;
    // Device loss and the view's teardown: the guest models and list go, and the path supports.
    void Release();

    const CE1Peeps& Peeps() const { return m_peeps; }
    // The posts, decks and rails of the last footpath step; null before one, or without an
    // environment.
    const CPathSupports* PathSupports() const { return m_pathSupports.get(); }
    const CAlphaBatch* PathRails() const { return m_pathRails; }

private:
    CE1Peeps m_peeps;
    std::unique_ptr<CPathSupports> m_pathSupports;
    // The rails' transparent faces, "PathAlphaMesh"; the environment owns it.
    CAlphaBatch* m_pathRails = nullptr;
};

}  // namespace e1scene
