// The frame of riding Goldmine in the large real park (bpb.sv6), drawn by the ride view itself at
// 1024 x 768 on the off-screen window platform with the headless GL device: with the footpaths and
// their supports drawn, with key 9 hiding them, and with the park opened under the Hide Paths
// option (the scene as it was before footpaths were drawn). Also the footpath step of the scene
// build alone. Settings live in a folder of the
// benchmark's own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/D3DView.h"
#include "app/MovakAppStartup.h"
#include "app/core/MovakApp.h"
#include "app/view/Commands.h"
#include "park/MovakDoc.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/mfc/qt/QtBridge.h"
#include "render/AlphaBatch.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "scene/PathBuilder.h"
#include "scene/PathSupports.h"

namespace fs = std::filesystem;

namespace {

bool RideGoldmine(CD3DView* v) {
    for (int i = 0; i < v->m_rideList.GetCount(); ++i)
        if (v->m_rideList.GetText(i) == "Goldmine - Mine Train Coaster")
            v->m_rideList.SetSel(i, TRUE);
    v->OnViewRide();
    if (!v->m_active3D || !v->m_sceneBuilt)
        return false;
    v->RunCommand(viewcmd::kPlay);
    return true;
}

// The run's own settings folder, removed at the end of the run.
char g_settingsFolder[] = "/tmp/bench-ride-XXXXXX";

// The program, started once on the park, riding Goldmine at 1024 x 768; null when it cannot.
CD3DView* Program() {
    static CD3DView* view = []() -> CD3DView* {
        const std::string park = std::string(QV_PARKS_DIR) + "/bpb.sv6";
        if (!fs::exists(park))
            return nullptr;
        if (const char* made = mkdtemp(g_settingsFolder))
            setenv("XDG_CONFIG_HOME", made, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "bench_ride_frame";
        static char* argv[] = {name, nullptr};
        static QApplication qt(argc, argv);
        InstallMovakAppWindowing();
        plat::mfc::InstallQtLayer(theApp);
        plat::mfc::SetMessageBoxService(
            [](const std::string& text, unsigned type) { return plat::mfc::DefaultMessageBox(text, type); });
        theApp.m_hidePaths = 0;
        theApp.m_commandLine = {park};
        if (!theApp.InitInstance())
            return nullptr;
        plat::mfc::PumpEvents(20);
        CFrameWnd* frame = AfxGetMainFrame();
        CD3DView* v = frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
        if (!v)
            return nullptr;
        if (QWidget* area = plat::mfc::WidgetOf(v))
            area->setFixedSize(1024, 768);
        plat::mfc::PumpEvents(20);
        return RideGoldmine(v) ? v : nullptr;
    }();
    return view;
}

// Riding as the park opens with Hide Paths set as asked: hidden, the scene is the one drawn
// before the footpaths were built (the ground kept under paved tiles, no path openings).
CD3DView* Riding(bool hidePathsOption) {
    CD3DView* v = Program();
    if (!v || (v->GetDocument()->m_hidePathsAtOpen != 0) == hidePathsOption)
        return v;
    v->OnCloseView();
    theApp.m_hidePaths = hidePathsOption ? 1 : 0;
    const std::string park = std::string(QV_PARKS_DIR) + "/bpb.sv6";
    if (!v->GetDocument()->OnOpenDocument(park))
        return nullptr;
    v->OnInitialUpdate();
    return RideGoldmine(v) ? v : nullptr;
}

void Frames(benchmark::State& state, bool hidePathsOption, bool key9) {
    CD3DView* v = Riding(hidePathsOption);
    if (!v) {
        state.SkipWithError("the real park bpb.sv6 is absent or cannot be ridden here");
        return;
    }
    v->m_hidePathsAndTunnels = key9 ? 1 : 0;
    for (auto _ : state) {
        v->m_frameTime = 1.0f / 60.0f;
        v->RenderFrame();
    }
    RECT r{};
    v->GetClientRect(&r);
    state.counters["width"] = r.right;
    state.counters["height"] = r.bottom;
    v->m_hidePathsAndTunnels = 0;
}

void BM_RideFrame_PathsShown(benchmark::State& state) { Frames(state, false, false); }
void BM_RideFrame_Key9(benchmark::State& state) { Frames(state, false, true); }
void BM_RideFrame_HidePathsOption(benchmark::State& state) { Frames(state, true, false); }

// The footpath step of the scene build on the riding view's environment, into batches of its own.
void BM_BuildFootpaths(benchmark::State& state) {
    CD3DView* v = Riding(false);
    if (!v || !v->GetDocument()) {
        state.SkipWithError("the real park bpb.sv6 is absent or cannot be ridden here");
        return;
    }
    size_t triangles = 0;
    for (auto _ : state) {
        CGeometryBatch* paths = v->m_env.NewGeometryBatch();
        CGeometryBatch* tunnels = v->m_env.NewGeometryBatch();
        CAlphaBatch* alpha = v->m_env.NewAlphaBatch();
        std::unique_ptr<CPathSupports> supports =
            BuildFootpaths(v->m_env, *v->GetDocument(), false, *paths, *tunnels, alpha);
        alpha->Commit("bench", false);
        triangles = 0;
        for (const CRenderBatch* b : {static_cast<const CRenderBatch*>(paths), static_cast<const CRenderBatch*>(tunnels),
                                      static_cast<const CRenderBatch*>(supports->m_boxBatch),
                                      static_cast<const CRenderBatch*>(supports->m_tubeBatch),
                                      static_cast<const CRenderBatch*>(alpha)})
            for (const auto& g : b->m_groups)
                triangles += g->m_primitiveCount;
        for (CRenderBatch* b : {static_cast<CRenderBatch*>(paths), static_cast<CRenderBatch*>(tunnels),
                                static_cast<CRenderBatch*>(supports->m_boxBatch),
                                static_cast<CRenderBatch*>(supports->m_tubeBatch), static_cast<CRenderBatch*>(alpha)})
            b->Release();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

BENCHMARK(BM_RideFrame_PathsShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RideFrame_Key9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RideFrame_HidePathsOption)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BuildFootpaths)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The program's windows go while the Qt application that owns them is still there; the
    // process then ends without running the static destructors, which would tear down the Qt
    // application after Qt's own globals.
    AfxGetDocManager().CloseAll();
    theApp.ExitInstance();
    std::error_code ec;
    if (std::strcmp(g_settingsFolder + std::strlen(g_settingsFolder) - 6, "XXXXXX") != 0)
        fs::remove_all(g_settingsFolder, ec);
    std::fflush(nullptr);
    std::_Exit(0);
}
