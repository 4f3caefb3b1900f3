// The riding frame of the real scene, and View Ride up to its first frame, in the program's own ride
// view inside this process (Qt's offscreen platform, the device on llvmpipe):
//  - RidingFrameBesideFloor: the largest park of the real parks folder (by file size, among those with rides
//    to ride) with every ride selected, riding at 1024 x 768 from a fixed position on the first
//    ride (15 s after the start), one frame after another as the program draws them: the view's
//    own frame with sky, ground, water, paths, scenery, rides, transparent geometry, heads-up
//    text, present and the picture handed to the view's window;
//    beside its floor, drawn by turns with it: the same triangles (every one the frame draws
//    outside the heads-up text, captured from the device), 32-byte vertices as the scene's, in one
//    draw with a program that only transforms and writes one colour, at the same size;
//  - ViewRide/<park>: View Ride pressed with every ride of the park selected, up to the first
//    frame presented (device, scene build, first frame); Close view between the runs.
// Whatever the scene build contains is measured: new pieces of the scene join without a change here.
// The ratio of the riding frame to its floor, both measured in this run, is printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app/D3DView.h"
#include "app/MovakAppStartup.h"
#include "app/core/MovakApp.h"
#include "app/view/Commands.h"
#include "park/MovakDoc.h"
#include "platform/gfx/BaseDevice.h"
#include "platform/gfx/D3DX8Math.h"
#include "platform/gfx/gl/GlBaseline.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "platform/mfc/qt/QtBridge.h"
#include "rides/Ride.h"
#include "tests/app_core/SettingsFolder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedMessageBox.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The program started once for all benchmarks, with its settings in a folder of its own.
struct Program {
    SettingsFolder folder;
    std::unique_ptr<fixture::ScriptedMessageBoxes> boxes;
    bool started = false;
    std::string error;

    bool Start() {
        if (started)
            return true;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        fixture::QtTestApp();
        InstallMovakAppWindowing();
        // Riding without the game's sounds: the frame is measured, not the sound engine.
        plat::SetSoundEngineService({});
        plat::mfc::InstallQtLayer(theApp);
        boxes = std::make_unique<fixture::ScriptedMessageBoxes>();
        if (!theApp.InitInstance()) {
            error = "the program did not start";
            return false;
        }
        plat::mfc::PumpEvents(50);
        started = true;
        return true;
    }
    void Stop() {
        if (!started)
            return;
        started = false;
        AfxGetDocManager().CloseAll();
        theApp.ExitInstance();
        boxes.reset();
        plat::mfc::RemoveQtLayer();
    }
};

Program& TheProgram() {
    static Program program;
    return program;
}

CD3DView* View() {
    CFrameWnd* frame = AfxGetMainFrame();
    return frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
}

// Opens the park and selects every ride of the list; the view sized kWidth x kHeight.
CD3DView* OpenWithEveryRide(const std::string& park, std::string& error) {
    Program& p = TheProgram();
    if (!p.Start()) {
        error = p.error;
        return nullptr;
    }
    CD3DView* v = View();
    if (v && v->m_active3D)
        v->OnCloseView();
    if (!AfxGetDocManager().OpenDocumentFile(park.c_str()) || !(v = View())) {
        error = "the park did not open: " + park;
        return nullptr;
    }
    plat::mfc::PumpEvents(20);
    // The main window grows by what the view lacks of the benchmark's size.
    QWidget* window = plat::mfc::WidgetOf(AfxGetMainFrame());
    for (int attempt = 0; window && attempt < 3; ++attempt) {
        RECT client{};
        v->GetClientRect(&client);
        const int dx = kWidth - (client.right - client.left), dy = kHeight - (client.bottom - client.top);
        if (dx == 0 && dy == 0)
            break;
        window->resize(window->width() + dx, window->height() + dy);
        plat::mfc::PumpEvents(20);
    }
    if (v->m_rideList.GetCount() <= 0) {
        error = "the park has no ride to ride: " + park;
        return nullptr;
    }
    for (int i = 0; i < v->m_rideList.GetCount(); ++i)
        v->m_rideList.SetSel(i, TRUE);
    return v;
}

// The real parks by size, largest first.
std::vector<fs::path> Parks() {
    std::vector<fs::path> parks;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(QV_PARKS_DIR, ec))
        if (e.path().extension() == ".sv6" || e.path().extension() == ".sv4")
            parks.push_back(e.path());
    std::sort(parks.begin(), parks.end(),
              [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
    return parks;
}

// The largest park whose list offers a ride, with the view riding it at the fixed position.
CD3DView* RideLargestPark(std::string& park, std::string& error) {
    for (const fs::path& path : Parks()) {
        std::string why;
        CD3DView* v = OpenWithEveryRide(path.string(), why);
        if (!v)
            continue;
        v->OnViewRide();
        if (!v->m_active3D || !v->m_pCurrentRide || !v->m_pCurrentEntry) {
            error = "View Ride did not start on " + path.string();
            return nullptr;
        }
        // Fifteen seconds of riding from the start at a fixed step, then the trains stand.
        v->RunCommand(viewcmd::kPlay);
        for (int i = 0; i < 900; ++i)
            v->m_pCurrentRide->AdvanceTrains(1.0f / 60.0f, &v->m_cameraPos, &v->m_trainOrientation,
                                             &v->m_pCurrentEntry->distance);
        v->m_running = 0;
        park = path.filename().string();
        return v;
    }
    error = "no park with a ride to ride in " + std::string(QV_PARKS_DIR);
    return nullptr;
}

// A frame's triangles as the floor draws them: 32-byte vertices (view-space position, normal,
// texture coordinates), three indices each.
struct CapturedFrame {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    D3DMATRIX projection{};
    size_t draws = 0;
    // Draw calls the frame gave GL (its draws joined where they run on in one state), heads-up
    // text included.
    uint64_t glCalls = 0;
};

void Capture(const plat::gfx::DrawRequest& r, const plat::gfx::DeviceState& s, CapturedFrame& out) {
    const DWORD fvf = s.fvf;
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || !r.vertices)
        return;
    if (r.type != D3DPT_TRIANGLELIST && r.type != D3DPT_TRIANGLESTRIP && r.type != D3DPT_TRIANGLEFAN)
        return;
    ++out.draws;
    D3DXMATRIX world(&s.transforms[size_t(plat::gfx::TransformSlot(D3DTS_WORLD))]._11);
    D3DXMATRIX view(&s.transforms[size_t(plat::gfx::TransformSlot(D3DTS_VIEW))]._11);
    D3DXMATRIX worldView;
    D3DXMatrixMultiply(&worldView, &world, &view);
    out.projection = s.transforms[size_t(plat::gfx::TransformSlot(D3DTS_PROJECTION))];
    const size_t normalAt = 12;
    const bool hasNormal = (fvf & D3DFVF_NORMAL) != 0;
    const size_t uvAt = 12 + (hasNormal ? 12 : 0) + ((fvf & D3DFVF_PSIZE) ? 4 : 0) + ((fvf & D3DFVF_DIFFUSE) ? 4 : 0) +
                        ((fvf & D3DFVF_SPECULAR) ? 4 : 0);
    const bool hasUv = ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 0;
    auto vertexIndex = [&](UINT k) -> uint64_t {
        if (!r.indexed)
            return uint64_t(r.startVertex) + k;
        const uint8_t* base = r.indexBuffer ? r.indexBuffer->Data().data() : r.indices;
        const size_t at = (r.indexBuffer ? size_t(r.startIndex) : 0) + k;
        uint32_t v = 0;
        std::memcpy(&v, base + at * r.indexSize, r.indexSize);
        return uint64_t(v) + uint64_t(int64_t(r.baseVertex));
    };
    auto addVertex = [&](uint64_t i) {
        const uint8_t* v = r.vertices + i * r.stride;
        float p[3], n[3] = {0, 0, 0}, uv[2] = {0, 0};
        std::memcpy(p, v, 12);
        if (hasNormal)
            std::memcpy(n, v + normalAt, 12);
        if (hasUv)
            std::memcpy(uv, v + uvAt, 8);
        D3DXVECTOR3 in(p[0], p[1], p[2]), viewSpace;
        D3DXVec3TransformCoord(&viewSpace, &in, &worldView);
        out.indices.push_back(uint32_t(out.vertices.size() / 8));
        out.vertices.insert(out.vertices.end(), {viewSpace.x, viewSpace.y, viewSpace.z, n[0], n[1], n[2], uv[0], uv[1]});
    };
    const UINT n = r.elementCount;
    for (UINT k = 0; k + 2 < n;) {
        if (r.type == D3DPT_TRIANGLELIST) {
            addVertex(vertexIndex(k));
            addVertex(vertexIndex(k + 1));
            addVertex(vertexIndex(k + 2));
            k += 3;
        } else if (r.type == D3DPT_TRIANGLESTRIP) {
            const bool odd = (k & 1) != 0;
            addVertex(vertexIndex(k));
            addVertex(vertexIndex(odd ? k + 2 : k + 1));
            addVertex(vertexIndex(odd ? k + 1 : k + 2));
            k += 1;
        } else {
            addVertex(vertexIndex(0));
            addVertex(vertexIndex(k + 1));
            addVertex(vertexIndex(k + 2));
            k += 1;
        }
    }
}

CapturedFrame CaptureFrame(CD3DView& v) {
    CapturedFrame frame;
    auto* device = dynamic_cast<plat::gfx::BaseDevice*>(v.m_env.m_device);
    if (!device)
        return frame;
    device->SetDrawObserver([&frame](const plat::gfx::DrawRequest& r, const plat::gfx::DeviceState& s) {
        Capture(r, s, frame);
    });
    auto* gl = dynamic_cast<plat::gfx::GlDevice*>(device);
    const uint64_t callsBefore = gl ? gl->GlDrawCalls() : 0;
    v.RenderFrame();
    frame.glCalls = gl ? gl->GlDrawCalls() - callsBefore : 0;
    device->SetDrawObserver({});
    return frame;
}

double g_frameMs = 0, g_floorMs = 0;
size_t g_triangles = 0;
std::string g_park;

// The riding frame and its floor drawn by turns, each timed on its own: on a machine shared with
// other work both see the same load, so their ratio holds where their times alone do not. The
// benchmark's own time is that of ten of each.
void RidingFrameBesideFloor(benchmark::State& state) {
    std::string error;
    CD3DView* v = RideLargestPark(g_park, error);
    if (!v) {
        state.SkipWithError(error.c_str());
        return;
    }
    const CapturedFrame captured = CaptureFrame(*v);
    g_triangles = captured.indices.size() / 3;
    auto floor = plat::gfx::GlBaseline::Create(kWidth, kHeight, captured.vertices, 32, captured.indices,
                                               &captured.projection._11, &error);
    if (!floor) {
        state.SkipWithError(("no headless OpenGL: " + error).c_str());
        return;
    }
    v->RenderFrame();
    floor->DrawFrame();
    using Clock = std::chrono::steady_clock;
    double frame = 0, base = 0;
    // Ten of each by turns: switching between the two GL contexts costs the first draw after the
    // switch, which ten frames share.
    constexpr int kTurn = 10;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kTurn; ++i)
            v->RenderFrame();
        const auto t1 = Clock::now();
        for (int i = 0; i < kTurn; ++i)
            floor->DrawFrame();
        const auto t2 = Clock::now();
        frame += std::chrono::duration<double, std::milli>(t1 - t0).count();
        base += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations()) * kTurn;
    g_frameMs = frame / n;
    g_floorMs = base / n;
    state.SetLabel(g_park);
    state.counters["frame_ms"] = g_frameMs;
    state.counters["floor_ms"] = g_floorMs;
    state.counters["ratio"] = g_frameMs / g_floorMs;
    state.counters["fps"] = 1000.0 / g_frameMs;
    state.counters["triangles"] = double(g_triangles);
    state.counters["draws"] = double(captured.draws);
    state.counters["gl_calls"] = double(captured.glCalls);
    state.counters["width"] = double(v->m_setup.width);
    state.counters["height"] = double(v->m_setup.height);
}
BENCHMARK(RidingFrameBesideFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

// View Ride up to the first frame on one park: bpb.sv6 (0) or the largest park with rides (1).
void ViewRide(benchmark::State& state) {
    std::string park = std::string(QV_PARKS_DIR) + "/bpb.sv6";
    if (state.range(0) == 1) {
        for (const fs::path& p : Parks()) {
            std::string why;
            if (OpenWithEveryRide(p.string(), why)) {
                park = p.string();
                break;
            }
        }
    }
    std::string error;
    CD3DView* v = OpenWithEveryRide(park, error);
    if (!v) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        v->OnViewRide();
        state.PauseTiming();
        if (!v->m_active3D) {
            state.SkipWithError("View Ride did not start");
            break;
        }
        v->OnCloseView();
        plat::mfc::PumpEvents(5);
        for (int i = 0; i < v->m_rideList.GetCount(); ++i)
            v->m_rideList.SetSel(i, TRUE);
        state.ResumeTiming();
    }
    state.SetLabel(fs::path(park).filename().string());
}
BENCHMARK(ViewRide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!fs::is_directory(QV_PARKS_DIR)) {
        std::printf("the real parks folder %s is absent; nothing to measure\n", QV_PARKS_DIR);
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (g_frameMs > 0 && g_floorMs > 0)
        std::printf("%s at %d x %d: riding frame %.2f ms (%.1f fps), floor %.2f ms, %zu triangles: %.2f x the floor\n",
                    g_park.c_str(), kWidth, kHeight, g_frameMs, 1000.0 / g_frameMs, g_floorMs, g_triangles,
                    g_frameMs / g_floorMs);
    TheProgram().Stop();
    benchmark::Shutdown();
    return 0;
}
