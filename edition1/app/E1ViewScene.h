#pragma once
// zyk3d's park scene in its ride view: the first edition's five builders (ground and cliff faces,
// water, footpaths, trees, guests) on the view's batches, and its guests drawn after the rides.
#include "app/RideViewEdition.h"
#include "edition1/scene/E1Scene.h"

class CE1ViewScene : public CEditionScene {
public:
    void BuildGround(const EditionSceneInput& in) override { m_scene.BuildGround(Input(in)); }
    void BuildWater(const EditionSceneInput& in) override { m_scene.BuildWater(Input(in)); }
    void BuildPaths(const EditionSceneInput& in) override { m_scene.BuildPaths(Input(in)); }
    void BuildScenery(const EditionSceneInput& in) override { m_scene.BuildScenery(Input(in)); }
    void BuildPeeps(const EditionSceneInput& in) override { m_scene.BuildPeeps(Input(in)); }
    void DrawAfterRides(CD3DEnvironment& environment) override;
    void Release() override { m_scene.Release(); }

    const e1scene::CE1Scene& Scene() const { return m_scene; }

private:
    // The view's park, environment, rides and batches as the builders take them; a part of
    // another kind (not the first edition's) is left out, and its builder does nothing.
    static e1scene::E1SceneInput Input(const EditionSceneInput& in);

    e1scene::CE1Scene m_scene;
};
