// scenestats PARK [SLOT...]: builds the scene that View Ride builds for the rides of the given
// slots (every ride with a circuit when none is named), through the ride view itself on the
// off-screen window platform with a headless GL device, and prints what the scene holds: per ride
// its track, tunnel and station batches, its support faces and columns, its buildings and how long
// its stations, supports and track took,
// then the scene's own batches, one line each ("batch NAME groups G triangles T"), the footpaths'
// supports and how long the footpaths took, the inner tiles that neither ground nor a footpath
// covers ("uncovered tiles N"), and the time the whole build took (device creation included). Settings are read from and written to a folder of
// its own, never the user's.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/D3DView.h"
#include "app/MovakAppStartup.h"
#include "app/core/MovakApp.h"
#include "park/MovakDoc.h"
#include "park/RideListName.h"
#include "park/RideRecord.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/AppLoop.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "render/AlphaBatch.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/PrimitiveGroup.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "scene/PathSupports.h"
#include "scene/StationSupports.h"
#include "scene/SupportColumn.h"
#include "scene/SupportSet.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: scenestats PARK [SLOT...]\n");
    return 2;
}

struct Count {
    size_t groups = 0;
    size_t triangles = 0;
    void Add(const CRenderBatch* batch) {
        if (!batch)
            return;
        groups += batch->m_groups.size();
        for (const auto& g : batch->m_groups) {
            const uint32_t n = g->m_primitiveCount;
            triangles += n;
        }
    }
};

void PrintBatch(const char* indent, const char* name, const Count& c) {
    std::printf("%sbatch %s groups %zu triangles %zu\n", indent, name, c.groups, c.triangles);
}

double Ms(double seconds) { return seconds * 1000.0; }

// The program's own settings in a folder of the tool's, removed at the end.
struct OwnSettings {
    fs::path folder;
    OwnSettings() {
        char pattern[] = "/tmp/scenestats-XXXXXX";
        if (const char* made = mkdtemp(pattern)) {
            folder = made;
            setenv("XDG_CONFIG_HOME", made, 1);
        }
    }
    ~OwnSettings() {
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string park = argv[1];
    std::vector<int> askedSlots;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long slot = std::strtol(argv[i], &end, 10);
        if (!end || *end || slot < 0 || slot > 254)
            return Usage();
        askedSlots.push_back(static_cast<int>(slot));
    }
    if (!fs::is_regular_file(park)) {
        std::fprintf(stderr, "scenestats: cannot read %s\n", park.c_str());
        return 1;
    }

    OwnSettings settings;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char name[] = "scenestats";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);

    InstallMovakAppWindowing();
    plat::mfc::InstallQtLayer(theApp);
    // Every message the program would show goes to standard error, answered as a user who declines.
    std::vector<std::string> messages;
    plat::mfc::SetMessageBoxService([&messages](const std::string& text, unsigned type) {
        messages.push_back(text);
        return plat::mfc::DefaultMessageBox(text, type);
    });
    theApp.m_commandLine = {park};
    int status = 0;
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "scenestats: cannot open %s\n", park.c_str());
        return 1;
    }
    plat::mfc::PumpEvents(20);

    CFrameWnd* frame = AfxGetMainFrame();
    CD3DView* view = frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
    CMovakDoc* doc = view ? view->GetDocument() : nullptr;
    if (!view || !doc || !doc->HasPark()) {
        std::fprintf(stderr, "scenestats: cannot open %s\n", park.c_str());
        status = 1;
    } else {
        // Holes in the ground are a matter of the park alone: told also for a park without rides.
        std::printf("uncovered tiles %d\n", CountUncoveredTiles(*doc));
        // Select the list items of the asked askedSlots (all of them without askedSlots).
        int selected = 0;
        for (int i = 0; i < view->m_rideList.GetCount(); ++i) {
            const auto circuit = static_cast<size_t>(view->m_rideList.GetItemData(i));
            const int slot = circuit < doc->m_circuits.size() ? doc->m_circuits[circuit]->m_rideIndex : -1;
            bool wanted = askedSlots.empty();
            for (int s : askedSlots)
                wanted = wanted || s == slot;
            if (wanted && view->m_rideList.SetSel(i, TRUE) != LB_ERR)
                ++selected;
        }
        if (selected == 0 || (!askedSlots.empty() && selected != static_cast<int>(askedSlots.size()))) {
            if (askedSlots.empty())
                std::fprintf(stderr, "scenestats: %s has no ride with a circuit\n", park.c_str());
            else
                std::fprintf(stderr, "scenestats: not every slot asked is a ride with a circuit in %s\n",
                             park.c_str());
            status = 1;
        } else {
            const auto start = std::chrono::steady_clock::now();
            view->OnViewRide();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!view->m_active3D || !view->m_sceneBuilt) {
                std::fprintf(stderr, "scenestats: the scene was not built\n");
                for (const std::string& m : messages)
                    std::fprintf(stderr, "  %s\n", m.c_str());
                status = 1;
            } else {
                std::printf("park %s\n", fs::path(park).filename().c_str());
                for (const ViewRideEntry& e : view->m_rides) {
                    const CRide& ride = *e.ride;
                    const int slot = e.circuit ? e.circuit->m_rideIndex : -1;
                    const std::string name = e.record ? RideListName(*doc, *e.record) : std::string();
                    std::printf("ride %d %s (%s)\n", slot, name.c_str(), ride.GetClassName());
                    Count track, tunnels, stations;
                    for (const CGeometryBatch* b : ride.m_pieceBatches)
                        track.Add(b);
                    tunnels.Add(ride.m_pTunnelBatch);
                    stations.Add(ride.m_pStationBatch);
                    PrintBatch("  ", "Track", track);
                    PrintBatch("  ", "Tunnels", tunnels);
                    PrintBatch("  ", "Stations", stations);
                    // Faces the ride's own support set emitted into the transparent batch (the
                    // mine train's trestles), the columns its column shape drew into the track
                    // pieces (the inverted coaster's), and its station buildings with the blocks
                    // under them.
                    const auto* set = dynamic_cast<const CSupportSet*>(ride.m_pSupports.get());
                    const auto* columns = dynamic_cast<const CSupportColumn*>(ride.m_pSupports.get());
                    const CStationSupports* blocks = ride.m_pStationSupports.get();
                    std::printf("  support-quads %zu\n", set ? set->QuadCount() : size_t(0));
                    std::printf("  columns %zu\n", columns ? columns->m_columnCount : size_t(0));
                    std::printf("  buildings %zu\n", ride.m_entranceBuildings.size() + ride.m_exitBuildings.size());
                    std::printf("  building-support-quads %zu\n",
                                blocks && blocks->m_blocks ? blocks->m_blocks->QuadCount() : size_t(0));
                    std::printf("  time stations %.2f ms supports %.2f ms track %.2f ms\n",
                                Ms(ride.m_buildTimes.stations), Ms(ride.m_buildTimes.supports),
                                Ms(ride.m_buildTimes.track));
                }
                const D3DDeviceSetup& s = view->m_setup;
                const struct {
                    const char* name;
                    const CRenderBatch* batch;
                } scene[] = {{"Sky", s.sky},       {"Ground", s.ground},   {"Edges", s.edges},
                             {"Water", s.water},   {"Paths", s.paths},     {"PathTunnels", s.pathTunnels},
                             {"Scenery", s.scenery}, {"AlphaMesh", s.alphaMesh}};
                for (const auto& b : scene) {
                    if (!b.batch)
                        continue;
                    Count c;
                    c.Add(b.batch);
                    PrintBatch("", b.name, c);
                }
                // The footpaths' supports: decks and box columns, tubes, the transparent batch of
                // their rails, posts and blocks, then those faces counted by kind.
                if (const CPathSupports* paths = view->m_pPathSupports.get()) {
                    const struct {
                        const char* name;
                        const CRenderBatch* batch;
                    } own[] = {{"PathBoxSupport", paths->m_boxBatch},
                               {"PathTubeSupport", paths->m_tubeBatch},
                               {"PathAlphaMesh", paths->Owner().alphaMesh}};
                    for (const auto& b : own) {
                        Count c;
                        c.Add(b.batch);
                        PrintBatch("", b.name, c);
                    }
                    const size_t blockQuads = paths->m_blocks ? paths->m_blocks->QuadCount() : 0;
                    std::printf("path-support-quads %zu (rails and posts %zu, blocks %zu)\n",
                                paths->QuadCount() + blockQuads, paths->QuadCount(), blockQuads);
                    std::printf("path-fittings rails %d decks %d supports %d\n", paths->m_rails, paths->m_decks,
                                paths->m_supports);
                    std::printf("time paths %.2f ms\n", Ms(paths->m_buildSeconds));
                }
                if (s.instances)
                    std::printf("instances %zu\n", s.instances->m_instances.size());
                std::printf("build-time %.1f ms\n", Ms(seconds));
            }
            view->OnCloseView();
        }
    }
    AfxGetDocManager().CloseAll();
    theApp.ExitInstance();
    plat::mfc::RemoveQtLayer();
    return status;
}
