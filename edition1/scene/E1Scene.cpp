/*
 * Builds the parts of the first edition's scene from one input structure and draws its paths. Each
 * step checks the inputs it needs and does nothing when one is absent, so a partial input gives a
 * partial scene. The path supports, their rail batch and the guests outlive the build, to be used
 * when drawing until the next build or Release.
 */
#include "edition1/scene/E1Scene.h"

#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "park/MapElement.h"
#include "render/AlphaBatch.h"
#include "scene/PathSupports.h"

namespace e1scene {

namespace {

// Gives null for a null batch as well as for one of another class, so callers need a single test.
CE1GeometryBatch* E1Batch(CGeometryBatch* batch) { return dynamic_cast<CE1GeometryBatch*>(batch); }

}  // namespace

void CE1Scene::BuildGround(const E1SceneInput& in)
{
    CE1GeometryBatch* edges = E1Batch(in.edges);
    CE1GeometryBatch* ground = E1Batch(in.ground);
    // One of the two batches may be null here; the builder is called as long as either exists.
    if (in.doc && (edges || ground))
        e1scene::BuildGround(*in.doc, in.selected, edges, ground);
}

void CE1Scene::BuildWater(const E1SceneInput& in)
{
    if (CE1GeometryBatch* water = E1Batch(in.water); in.doc && water)
        e1scene::BuildWater(*in.doc, *water);
}

CE1Scene::CE1Scene() = default;
CE1Scene::~CE1Scene() = default;

void CE1Scene::BuildPaths(const E1SceneInput& in)
{
    // Dropped before the input check, so a build that stops early leaves no supports from the
    // previous scene to draw. The rail batch comes from the environment and is only forgotten
    // here, not deleted.
    m_pathSupports.reset();
    m_pathRails = nullptr;
    CE1GeometryBatch* paths = E1Batch(in.paths);
    CE1GeometryBatch* tunnels = E1Batch(in.pathTunnels);
    if (!in.doc || !paths || !tunnels)
        return;
    // The supports are made before the footpaths, given each raised or queue tile as the
    // footpaths are built, and their batches committed after.
    if (in.environment) {
        m_pathSupports = std::make_unique<CPathSupports>();
        SupportContext owner;
        owner.environment = in.environment;
        owner.document = in.doc;
        // The shared support builders' faces in this edition's rows, through interned states.
        m_pathRails = in.environment->NewAlphaBatch();
        owner.alphaMesh = m_pathRails;
        m_pathSupports->Build(owner, nullptr);
    }
    CPathSupports* supports = m_pathSupports.get();
    const PathPostSink& observer = in.pathPosts;
    PathPostSink posts;
    // With neither supports nor an observer the sink stays empty. Otherwise it holds a bare
    // pointer and a reference into the input, so it must not be kept beyond this build.
    if (supports || observer)
        posts = [supports, &observer](int x, int y, const MapElement& path, bool raised) {
            if (supports)
                supports->AddPathPosts(&x, &y, &path, raised ? 1 : 0);
            if (observer)
                observer(x, y, path, raised);
        };
    e1scene::BuildPaths(*in.doc, in.hidePaths, *paths, *tunnels, posts);
    // Must follow BuildPaths, which feeds the supports their posts through the sink.
    if (supports)
        supports->Finish();
    if (m_pathRails && !m_pathRails->IsFinished())
        m_pathRails->Commit("PathAlphaMesh", false);
}

HRESULT CE1Scene::DrawPathRails() const
{
    // A rail batch that is absent or was never finished counts as success with nothing drawn.
    if (!m_pathRails || !m_pathRails->IsFinished())
        return D3D_OK;
    return m_pathRails->DrawSorted();
}

void CE1Scene::DrawPaths(CRenderBatch* paths)
{
    // When supports exist, the path batch is handed to them, whatever its state; the finished test
    // applies only to the direct draw.
    if (m_pathSupports)
        m_pathSupports->Draw(paths);
    else if (paths && paths->IsFinished())
        paths->Draw();
}

void CE1Scene::Release()
{
    m_peeps.Release();
    m_pathSupports.reset();
    m_pathRails = nullptr;
}

void CE1Scene::BuildScenery(const E1SceneInput& in)
{
    // Scenery needs the transparent batch class itself; any other batch gives null and no scenery
    // is built.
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
