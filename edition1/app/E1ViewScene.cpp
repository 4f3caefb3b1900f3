/*
 * Converts the shared view's scene input into the form the first edition's builders take, afresh
 * for each build call, and draws the guests in a later step of their own.
 */
#include "edition1/app/E1ViewScene.h"

#include "app/core/MovakApp.h"
#include "app/view/RideList.h"
#include "edition1/E1Doc.h"
#include "edition1/render/E1Environment.h"
#include "edition1/render/E1GeometryBatch.h"
#include "render/D3DDeviceSetup.h"

e1scene::E1SceneInput CE1ViewScene::Input(const EditionSceneInput& in) {
    e1scene::E1SceneInput out;
    out.doc = dynamic_cast<CE1Doc*>(in.doc);
    auto* environment = dynamic_cast<CE1Environment*>(in.environment);
    out.environment = environment;
    // The predicate captures the pointer, not the list, so the list must outlive every use of the
    // converted input. Without a list no predicate is set.
    if (const SelectedRides* selected = in.selected)
        out.selected = [selected](int ride) { return selected->Has(ride); };
    out.hidePaths = theApp.m_hidePaths != 0;
    out.hideScenery = theApp.m_hideScenery != 0;
    out.hidePeople = theApp.m_hidePeople != 0;
    if (const D3DDeviceSetup* setup = in.setup) {
        out.edges = setup->edges;
        out.ground = setup->ground;
        out.water = setup->water;
        out.paths = setup->paths;
        out.pathTunnels = setup->pathTunnels;
    }
    // The trees go into the edition's own transparent batch of draw records.
    out.alpha = environment ? environment->m_alphaMesh : nullptr;
    return out;
}

void CE1ViewScene::DrawAfterRides(CD3DEnvironment& environment) {
    // For an environment of another kind the cast gives null and no guests are drawn.
    if (auto* e1 = dynamic_cast<CE1Environment*>(&environment))
        m_scene.DrawPeeps(*e1);
}
