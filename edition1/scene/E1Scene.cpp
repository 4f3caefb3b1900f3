#include "edition1/scene/E1Scene.h"

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"

namespace e1scene {

namespace {

CE1GeometryBatch* E1Batch(CGeometryBatch* batch) { return dynamic_cast<CE1GeometryBatch*>(batch); }

}  // namespace

void CE1Scene::BuildGround(const E1SceneInput& in)
{
    CE1GeometryBatch* edges = E1Batch(in.edges);
    CE1GeometryBatch* ground = E1Batch(in.ground);
    if (in.doc && (edges || ground))
        e1scene::BuildGround(*in.doc, in.selected, edges, ground);
}

void CE1Scene::BuildWater(const E1SceneInput& in)
{
    if (CE1GeometryBatch* water = E1Batch(in.water); in.doc && water)
        e1scene::BuildWater(*in.doc, *water);
}

void CE1Scene::BuildPaths(const E1SceneInput& in)
{
    CE1GeometryBatch* paths = E1Batch(in.paths);
    CE1GeometryBatch* tunnels = E1Batch(in.pathTunnels);
    if (in.doc && paths && tunnels)
        e1scene::BuildPaths(*in.doc, in.hidePaths, *paths, *tunnels, in.pathPosts);
}

void CE1Scene::BuildScenery(const E1SceneInput& in)
{
    auto* alpha = dynamic_cast<CE1AlphaBatch*>(in.alpha);
    if (in.doc && in.environment && alpha)
        e1scene::BuildScenery(*in.doc, in.hideScenery, *in.environment, *alpha);
}

void CE1Scene::BuildPeeps(const E1SceneInput& in)
{
    if (in.doc && in.environment)
        m_peeps.BuildPeeps(*in.doc, in.hidePeople, *in.environment);
}

void CE1Scene::Build(const E1SceneInput& in)
{
    BuildGround(in);
    BuildWater(in);
    BuildPaths(in);
    BuildScenery(in);
    BuildPeeps(in);
}

}  // namespace e1scene
