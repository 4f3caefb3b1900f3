#include "edition1/E1Doc.h"

#include <cmath>
#include <cstring>

#include "app/core/MovakApp.h"
#include "edition1/E1Catalogue.h"
#include "park/MapElement.h"
#include "park/ParkFileReader.h"
#include "park/RideRecord.h"
#include "platform/mfc/MessageBox.h"
#include "resources/StringTable.h"
#include "rides/RideCircuit.h"

namespace {

constexpr int kN = CE1Doc::kMapSize;
constexpr int kRideSlots = 255;
// Track types that the tile walk sets at other heights: the twists, lowered when FixTwists is on,
// and the splash piece, always raised.
constexpr int kTwistLeft = 0x36;
constexpr int kTwistRight = 0x37;
constexpr int kSplash = 0x75;

struct Vec {
    float x, y, z;
};

Vec Sub(const float a[3], const float b[3]) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector stays zero rather than becoming NaN.
Vec Normalize(Vec v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

void Store(float out[3], Vec v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

bool SamePosition(const float a[3], const float b[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool Inner(int x, int y) {
    return x >= 1 && x <= kN - 2 && y >= 1 && y <= kN - 2;
}

}  // namespace

bool TerrainTile::CornerInTriangle(int k, int t) const {
    const int split = flags & kSplit;
    if (split != (k & 1))
        return true;  // on the diagonal: in both
    return t == (k <= 1 ? 0 : 1);
}

CE1Doc::CE1Doc() = default;

CE1Doc::~CE1Doc() {
    CE1Doc::DeleteContents();
}

void CE1Doc::DeleteContents() {
    m_terrainTiles.clear();
    m_cornerHeights.reset();
    m_terrainVertices.clear();
    CMovakDoc::DeleteContents();
}

bool CE1Doc::OnNewDocument() {
    return CMovakDoc::OnNewDocument();
}

void CE1Doc::OnCloseDocument() {
    CMovakDoc::OnCloseDocument();
}

uint32_t CE1Doc::VerticalTrackFlags() const {
    return TF_E1_VERTICAL;
}

bool CE1Doc::OnOpenDocument(const std::string& pathName) {
    // The ride view ends riding and takes its controls' values before the document is emptied.
    if (CParkDocView* view = GetFirstView())
        view->PrepareForOpen();
    DeleteContents();

    const int kind = CParkFileReader::KindFromName(pathName);
    // Every park read here is a first-game park: the original edition's unless its checksum names
    // a later one.
    m_parkFormat = PARK_FORMAT_RCT1;
    CParkFileReader reader;
    reader.SetFirstGameOnly(true);
    CFileException error(CFileException::none, -1);
    if (!reader.Open(pathName, CFile::modeRead | CFile::shareExclusive, kind, m_parkFormat, &error)) {
        CMovakApp::ReportOpenError(IDS_CANNOT_OPEN, pathName, &error.m_lOsError);
        DeleteContents();
        return false;
    }
    const bool decoded = DecodeSv4(reader, kind);
    reader.Close();
    if (!decoded || !WalkTiles(theApp.m_fixTwists != 0)) {
        DeleteContents();
        return false;
    }

    BuildE1Catalogue();
    BuildCircuits();
    BuildTileOpenings();
    BuildTileTables();
    SetModifiedFlag(false);
    return true;
}

bool CE1Doc::WalkTiles(bool fixTwists) {
    const size_t count = kSv4ElementsSize / sizeof(MapElement);
    MapElement* area = reinterpret_cast<MapElement*>(m_pParkImage.get() + kSv4ElementsOffset);
    auto fail = [] {
        AfxMessageBox(IDS_MAP_INCONSISTENT, MB_OK);
        return false;
    };

    m_tileRows.assign(kN, std::vector<MapElement*>(kN, nullptr));
    m_surfaceRows.assign(kN, std::vector<MapElement*>(kN, nullptr));
    size_t i = 0;
    for (int y = 0; y < kN; ++y) {
        for (int x = 0; x < kN; ++x) {
            if (i >= count)
                return fail();
            m_tileRows[y][x] = &area[i];
            for (;;) {
                MapElement& e = area[i];
                if (e.GetType() == MapElement::TYPE_TRACK && e.GetSequence() == 0) {
                    const int type = e.GetTrackType();
                    if (fixTwists && (type == kTwistLeft || type == kTwistRight))
                        e.b[2] = static_cast<uint8_t>(e.b[2] - 8);
                    else if (type == kSplash)
                        e.b[2] = static_cast<uint8_t>(e.b[2] + 4);
                }
                if (!m_surfaceRows[y][x] && e.GetType() == MapElement::TYPE_SURFACE)
                    m_surfaceRows[y][x] = &e;
                ++i;
                if (e.IsLast())
                    break;
                if (i >= count)
                    return fail();
            }
        }
    }
    // A table filled to its very last element is no park the game writes.
    if (i >= count)
        return fail();
    return true;
}

void CE1Doc::BuildCircuits() {
    CopyOriginalEditionColours();
    // Every inverted coaster and mine train is kept, whatever its vehicle; its circuit opens at a
    // dead end and starts its vertical pieces at the tile centre.
    CircuitRules rules;
    rules.deadEndsOpen = true;
    rules.centreShiftFlags = TF_E1_VERTICAL;
    for (int slot = 0; slot < kRideSlots; ++slot) {
        std::unique_ptr<CRideRecord> record = CRideRecord::Create(this, slot);
        if (record && !record->IsSupported())
            record.reset();
        const bool kept = record != nullptr;
        m_rideRecords.push_back(std::move(record));
        if (kept) {
            auto circuit = std::make_unique<RideCircuit>();
            if (circuit->Build(this, slot, rules))
                m_circuits.push_back(std::move(circuit));
        }
    }
}

void CE1Doc::BuildTileTables() {
    m_cornerHeights = std::make_unique<CornerHeightGrid>(kN - 1, kN - 1);
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x)
            if (const MapElement* s = m_surfaceRows.empty() ? nullptr : m_surfaceRows[y][x])
                m_cornerHeights->SetTile(x, y, *s, s->GetBaseHeight());

    m_terrainTiles.assign(static_cast<size_t>(kN) * kN, TerrainTile{});
    auto tile = [&](int x, int y) -> TerrainTile& {
        return m_terrainTiles[static_cast<size_t>(y) * kN + static_cast<size_t>(x)];
    };

    // Corners, style and flags of the inner tiles. A tile without a surface element keeps an all-zero
    // record, as a border tile does.
    for (int y = 1; y <= kN - 2; ++y) {
        for (int x = 1; x <= kN - 2; ++x) {
            const MapElement* s = m_surfaceRows.empty() ? nullptr : m_surfaceRows[y][x];
            if (!s)
                continue;
            TerrainTile& t = tile(x, y);
            const CornerHeightGrid& g = *m_cornerHeights;
            const float fx = 16.0f * x, fz = 16.0f * y;
            const float h[4] = {2.0f * g.At(2 * y, 2 * x), 2.0f * g.At(2 * y + 1, 2 * x),
                                2.0f * g.At(2 * y + 1, 2 * x + 1), 2.0f * g.At(2 * y, 2 * x + 1)};
            const float px[4] = {fx, fx, fx + 16.0f, fx + 16.0f};
            const float pz[4] = {fz, fz + 16.0f, fz + 16.0f, fz};
            for (int k = 0; k < 4; ++k) {
                t.corners[k][0] = px[k];
                t.corners[k][1] = h[k];
                t.corners[k][2] = pz[k];
            }
            t.style = 8 * (s->b[0] & 1) + (s->b[5] >> 5);
            const int slope = s->b[4] & 0x1F;
            t.flags = (slope == 0 ? TerrainTile::kFlat : 0) | (slope == 2 || slope == 8 ? TerrainTile::kSplit : 0);
        }
    }

    // Triangle normals.
    for (TerrainTile& t : m_terrainTiles) {
        if (t.flags & TerrainTile::kFlat) {
            Store(t.normals[0], {0.0f, 1.0f, 0.0f});
            Store(t.normals[1], {0.0f, 1.0f, 0.0f});
        } else if (t.flags & TerrainTile::kSplit) {
            Store(t.normals[0], Normalize(Cross(Sub(t.corners[2], t.corners[1]), Sub(t.corners[0], t.corners[1]))));
            Store(t.normals[1], Normalize(Cross(Sub(t.corners[3], t.corners[2]), Sub(t.corners[0], t.corners[2]))));
        } else {
            Store(t.normals[0], Normalize(Cross(Sub(t.corners[1], t.corners[0]), Sub(t.corners[3], t.corners[0]))));
            Store(t.normals[1], Normalize(Cross(Sub(t.corners[2], t.corners[1]), Sub(t.corners[3], t.corners[1]))));
        }
    }

    // Vertex ids: a corner that has none takes the next and hands it on to the same grid point's
    // corners of the tiles below and to the right where they lie at exactly the same place.
    int count = 0;
    auto handOn = [&](const TerrainTile& from, int k, int x, int y, int corner) {
        if (!Inner(x, y))
            return;
        TerrainTile& to = tile(x, y);
        if (SamePosition(from.corners[k], to.corners[corner]))
            to.vertexIds[corner] = from.vertexIds[k];
    };
    for (int y = 1; y <= kN - 2; ++y) {
        for (int x = 1; x <= kN - 2; ++x) {
            TerrainTile& t = tile(x, y);
            for (int k = 0; k < 4; ++k) {
                if (t.vertexIds[k] != 0)
                    continue;
                t.vertexIds[k] = ++count;
                switch (k) {
                case 1: handOn(t, 1, x, y + 1, 0); break;
                case 2:
                    handOn(t, 2, x, y + 1, 3);
                    handOn(t, 2, x + 1, y + 1, 0);
                    handOn(t, 2, x + 1, y, 1);
                    break;
                case 3: handOn(t, 3, x + 1, y, 0); break;
                default: break;
                }
            }
        }
    }

    // The vertices: each at its corner, with the normals of every triangle at its grid point that
    // shares it smoothed together.
    m_terrainVertices.assign(static_cast<size_t>(count) + 1, SceneVertex{});
    std::vector<bool> written(static_cast<size_t>(count) + 1, false);
    // The tile and corner that meet at grid point (gx, gy), from the tile whose corner 0 it is.
    constexpr int kAround[4][3] = {{0, 0, 0}, {0, -1, 1}, {-1, -1, 2}, {-1, 0, 3}};
    constexpr int kGridOffset[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int y = 1; y <= kN - 2; ++y) {
        for (int x = 1; x <= kN - 2; ++x) {
            const TerrainTile& t = tile(x, y);
            for (int k = 0; k < 4; ++k) {
                const int id = t.vertexIds[k];
                if (id <= 0 || written[static_cast<size_t>(id)])
                    continue;
                written[static_cast<size_t>(id)] = true;
                const int gx = x + kGridOffset[k][0];
                const int gy = y + kGridOffset[k][1];
                Vec sum{0.0f, 0.0f, 0.0f};
                for (const auto& a : kAround) {
                    const int tx = gx + a[0], ty = gy + a[1], corner = a[2];
                    if (!Inner(tx, ty))
                        continue;
                    const TerrainTile& n = tile(tx, ty);
                    if (n.vertexIds[corner] != id)
                        continue;
                    for (int tri = 0; tri < 2; ++tri) {
                        if (n.CornerInTriangle(corner, tri)) {
                            sum.x += n.normals[tri][0];
                            sum.y += n.normals[tri][1];
                            sum.z += n.normals[tri][2];
                        }
                    }
                }
                SceneVertex& v = m_terrainVertices[static_cast<size_t>(id)];
                v.position = D3DXVECTOR3(t.corners[k][0], t.corners[k][1], t.corners[k][2]);
                const Vec n = Normalize(sum);
                v.normal = D3DXVECTOR3(n.x, n.y, n.z);
                v.u = t.corners[k][0] * 0.0625f;
                v.v = t.corners[k][2] * 0.0625f;
            }
        }
    }
}
