// Where zyk3d's tunnels meet the ground after a vertical piece: the first edition marks its
// vertical pieces with its own flag, and with its ride rules a run that ends on such a piece opens
// in a square lying in the surface, at twice the exit surface's height, around that piece.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "edition1/E1Catalogue.h"
#include "edition1/E1Doc.h"
#include "edition1/app/E1Startup.h"
#include "park/MapElement.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

MapElement Element(int type, int height)
{
    MapElement e{};
    e.b[0] = static_cast<uint8_t>(type << 2);
    e.b[2] = static_cast<uint8_t>(height);
    return e;
}

// A first-game 16 x 16 map with its surfaces at 4 and a row of six pieces along +x from tile
// (4, 4) at height 20: the middle two underground, the second of them a vertical climb, the
// rest flat and above ground.
struct Scene {
    Scene()
    {
        tiles.resize(16 * 16);
        for (int i = 0; i < 16 * 16; ++i) {
            tiles[static_cast<size_t>(i)].push_back(Element(MapElement::TYPE_SURFACE, 4));
            const int column = i % 16, row = i / 16, piece = column - 4;
            if (row == 4 && piece >= 0 && piece < kPieces)
                tiles[static_cast<size_t>(i)].push_back(Element(MapElement::TYPE_TRACK, 10));
            tiles[static_cast<size_t>(i)].back().b[1] |= 0x80;
        }
        doc.m_maxX = doc.m_maxY = 15;
        doc.m_tileRows.assign(16, std::vector<MapElement*>(16, nullptr));
        doc.m_surfaceRows.assign(16, std::vector<MapElement*>(16, nullptr));
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column) {
                MapElement* tile = tiles[static_cast<size_t>(row * 16 + column)].data();
                doc.m_tileRows[static_cast<size_t>(row)][static_cast<size_t>(column)] = tile;
                doc.m_surfaceRows[static_cast<size_t>(row)][static_cast<size_t>(column)] = tile;
            }
        circuit.m_count = kPieces;
        circuit.m_open = 1;
        circuit.m_segments.assign(kPieces + 1, TrackSegment{});
        for (int i = 0; i < kPieces; ++i) {
            TrackSegment& s = circuit.m_segments[static_cast<size_t>(i)];
            s.tel = theTelCatalogue[i == 3 ? 126 : 0];
            s.x = static_cast<int16_t>(64 + 16 * i);
            s.y = 72;
            s.height = 20;
            s.placement = 2;
            if (i == 2 || i == 3)
                s.placement |= TS_UNDERGROUND;
            s.element = &tiles[static_cast<size_t>(4 * 16 + 4 + i)][1];
            if (i > 0)
                s.prev = &circuit.m_segments[static_cast<size_t>(i - 1)];
            if (i < kPieces - 1)
                s.next = &circuit.m_segments[static_cast<size_t>(i + 1)];
        }
        circuit.m_segments[0].placement |= TS_OPEN_END;
        circuit.m_segments[kPieces - 1].placement |= TS_OPEN_END;
        circuit.m_segments[kPieces] = circuit.m_segments[0];
    }
    static constexpr int kPieces = 6;
    std::vector<std::vector<MapElement>> tiles;
    CE1Doc doc;
    RideCircuit circuit;
};

// The last two vertices of each of the tunnel's side strips: the exit portal's edge.
std::vector<SceneVertex> ExitPortal(const RideRules& rules)
{
    std::vector<SceneVertex> out;
    plat::gfx::RecordingDevice* device = plat::gfx::RecordingDevice::Create(64, 48);
    EXPECT_NE(device, nullptr);
    if (!device)
        return out;
    CD3DEnvironment env;
    env.Attach(device, nullptr);
    env.LoadMaterials();
    Scene scene;
    {
        CRide ride(nullptr, nullptr);
        ride.m_rules = rules;
        ride.m_pCircuit = &scene.circuit;
        ride.PrepareCrossSections();
        ride.BuildPath(0);
        ride.BuildPath(1);
        ride.m_pTunnelBatch = env.NewGeometryBatch();
        TrackMeshScene tms;
        tms.environment = &env;
        tms.document = &scene.doc;
        tms.selectedRides.set(0);
        EXPECT_EQ(ride.BuildGeometry(tms), 1);
        const size_t before = device->Draws().size();
        ride.m_pTunnelBatch->Draw();
        for (size_t i = before; i < device->Draws().size(); ++i) {
            const auto& r = device->Draws()[i].request;
            const auto* v = reinterpret_cast<const SceneVertex*>(r.vertices) + r.startVertex;
            const UINT n = r.primitiveCount + 2;
            if (n >= 4)
                out.insert(out.end(), v + n - 2, v + n);
        }
    }
    env.Destroy();
    return out;
}

TEST(E1TunnelPortals, ARunEndingOnAFirstEditionVerticalPieceOpensInASquareInTheSurface)
{
    BuildE1Catalogue();
    ASSERT_NE(theTelCatalogue[126], nullptr);
    ASSERT_TRUE(theTelCatalogue[126]->m_flags & TF_E1_VERTICAL);
    const float x = 64 + 16 * 3, z = 72;  // the vertical piece's own point

    // zyk3d's rules: the square lies flat at 2 x 4 round the vertical piece.
    const std::vector<SceneVertex> square = ExitPortal(E1StartupProfile().viewEdition.rideRules);
    ASSERT_EQ(square.size(), 8u);
    for (const SceneVertex& v : square) {
        EXPECT_FLOAT_EQ(v.position.y, 8.0f);
        EXPECT_NEAR(std::fabs(v.position.x - x), 8.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(v.position.z - z), 8.0f, 1e-4f);
    }

    // Under the program's rules the same piece is not vertical: its portal stands upright.
    const std::vector<SceneVertex> upright = ExitPortal(RideRules{});
    ASSERT_EQ(upright.size(), 8u);
    float low = 1e9f, high = -1e9f;
    for (const SceneVertex& v : upright) {
        low = std::min(low, v.position.y);
        high = std::max(high, v.position.y);
    }
    EXPECT_EQ(high - low, 16.0f);
}

}  // namespace
