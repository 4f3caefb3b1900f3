#include "rides/Vehicle.h"
#include "park/MovakDoc.h"

#include "park/ElementNormalise.h"
#include "park/ParkFileReader.h"
#include "park/ParkTables.h"
#include "platform/mfc/MessageBox.h"
#include "resources/StringTable.h"
#include "track/TelCatalogue.h"

namespace {

uint16_t ReadU16(const uint8_t* p, size_t offset) {
    return static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8));
}

uint32_t ReadU32(const uint8_t* p, size_t offset) {
    return static_cast<uint32_t>(p[offset]) | (static_cast<uint32_t>(p[offset + 1]) << 8) |
           (static_cast<uint32_t>(p[offset + 2]) << 16) | (static_cast<uint32_t>(p[offset + 3]) << 24);
}

void WriteU16(uint8_t* p, size_t offset, uint16_t v) {
    p[offset] = static_cast<uint8_t>(v);
    p[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void WriteU32(uint8_t* p, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Rotl32(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

// Layout of the first game's image.
constexpr size_t kSv4ScrambleBegin = 0x60018;
constexpr size_t kSv4ScrambleEnd = 0x1f8354;
constexpr size_t kSv4InnerChecksum = 0x1f8508;
constexpr size_t kSv4RideRecords = 0x1a38a0;
constexpr uint8_t kScenarioXor = 0x9C;

// Layout of the second game's image.
constexpr size_t kSv6ObjectList = 0x20;
constexpr unsigned kSv6ObjectListSize = 0x2d10;
constexpr size_t kSv6Chunk4 = 0x2d30;
constexpr size_t kSv6ElementCount = 0x2d44;
constexpr size_t kSv6ParkData = 0x2d48;
constexpr unsigned kSv6ParkDataSize = 0x2e837c;
constexpr size_t kSv6MapSize = 0x2751c4;
constexpr size_t kSv6PathEntries = 0x29e0;

constexpr int kRideSlots = 255;
constexpr size_t kRideRecordSize = 608;

}  // namespace

CMovakDoc::CMovakDoc() {
    for (int i = 0; i < 128; ++i)
        m_rideObjectMap[i] = i;
    for (int i = 0; i < 16; ++i)
        m_pathObjectMap[i] = i;
}

CMovakDoc::~CMovakDoc() {
    CMovakDoc::DeleteContents();
}

void CMovakDoc::DeleteContents() {
    // The records and circuits point into the image: they go first, then the load-time scene tables.
    m_rideRecords.clear();
    m_circuits.clear();
    m_tileOpenings.RemoveAllOpenings();
    m_pCornerGrid.reset();
    m_cliffFaces.clear();
    m_groundPatches.clear();
    m_groundVertices.clear();
    m_groundIndices.clear();
    m_sceneryItems.clear();
    m_sceneryParams.clear();
    m_pathPatches.clear();
    m_pElementBlock.reset();
    m_elementCount = 0;
    m_pParkImage.reset();
    m_parkImageSize = 0;
    m_packedObjects = 0;
    m_tileRows.clear();
    m_surfaceRows.clear();
    CDocument::DeleteContents();
}

bool CMovakDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

bool CMovakDoc::OnOpenDocument(const std::string& pathName) {
    // Riding ends (3D off, device and scene released, ride list shown) and the view takes the values
    // of its controls, before the park it shows is deleted.
    if (m_pFirstView)
        m_pFirstView->PrepareForOpen();
    DeleteContents();

    const int kind = CParkFileReader::KindFromName(pathName);
    // A first-game park whose checksum names no edition is read as the first edition's, never with
    // the format of a second-game park opened before.
    if (kind == PARK_KIND_SV4 || kind == PARK_KIND_SC4)
        m_parkFormat = PARK_FORMAT_RCT1;

    CParkFileReader reader;
    CFileException error(CFileException::none, -1);
    if (!reader.Open(pathName, CFile::modeRead | CFile::shareExclusive, kind, m_parkFormat, &error)) {
        CMovakApp::ReportOpenError(IDS_CANNOT_OPEN, pathName, &error.m_lOsError);
        DeleteContents();
        return false;
    }
    const bool decoded = kind == PARK_KIND_SV6 ? DecodeSv6(reader) : DecodeSv4(reader, kind);
    reader.Close();
    if (!decoded) {
        DeleteContents();
        return false;
    }

    MapObjects();
    if (!BuildTileGrids(theApp.m_fixTwists != 0)) {
        DeleteContents();
        return false;
    }

    // The track piece types of the park's game, before any ride's track is walked.
    theTelCatalogue.BuildCatalogue(m_parkFormat == 3);

    CopyOriginalEditionColours();
    for (int slot = 0; slot < kRideSlots; ++slot) {
        // A record is kept when the program can show its ride and vehicle; a kept ride whose track
        // cannot be walked keeps its record but gets no circuit, so it is not offered for riding.
        std::unique_ptr<CRideRecord> record = CRideRecord::Create(this, slot);
        const unsigned kind = record ? record->GetVehicleKind() : 0u;
        if (record && !(record->IsSupported() && kind < 128 &&
                        CVehicle::IsSupportedKind(static_cast<uint8_t>(kind), this)))
            record.reset();
        const bool kept = record != nullptr;
        m_rideRecords.push_back(std::move(record));
        if (kept) {
            auto circuit = std::make_unique<RideCircuit>();
            if (circuit->Build(this, slot))
                m_circuits.push_back(std::move(circuit));
        }
    }

    m_hidePathsAtOpen = theApp.m_hidePaths != 0 ? 1 : 0;
    // The load-time tables are built here, in this order: tile openings, corner heights, terrain
    // edges, ground patches, wall items (second game), scenery items, path patches; then the corner
    // grid is freed.
    BuildTileOpenings();
    BuildCornerHeights();
    BuildTerrainEdges();
    BuildGroundPatches();
    if (m_parkFormat == PARK_FORMAT_RCT2)
        BuildWallItems();
    BuildSceneryItems();
    BuildPathPatches();
    m_pCornerGrid.reset();

    SetModifiedFlag(false);
    return true;
}

void CMovakDoc::CopyOriginalEditionColours() {
    if (m_parkFormat != PARK_FORMAT_RCT1 || !m_pParkImage)
        return;
    for (int slot = 0; slot < kRideSlots; ++slot) {
        // The oldest edition has one colour per track part; the colour-scheme tables that the ride
        // records read start with it.
        uint8_t* record = m_pParkImage.get() + kSv4RideRecords + kRideRecordSize * slot;
        record[0x16c] = record[0x1e];
        record[0x170] = record[0x1f];
        record[0x174] = record[0x20];
    }
}

bool CMovakDoc::OnSaveDocument(const std::string&) {
    return false;
}

void CMovakDoc::OnCloseDocument() {
    DeleteContents();
    CDocument::OnCloseDocument();
}

bool CMovakDoc::DecodeSv4(CParkFileReader& reader, int kind) {
    m_maxX = m_maxY = 127;
    ParkBuffer image(CMovakApp::AllocBuffer(kSv4ImageSize));
    if (!image)
        return false;
    uint8_t* p = image.get();
    // A body that decodes short leaves the rest of the image zero.
    reader.Read(p, static_cast<unsigned>(kSv4ImageSize));

    if (kind == PARK_KIND_SC4 && m_parkFormat != PARK_FORMAT_RCT1) {
        for (size_t i = kSv4ScrambleBegin; i < kSv4ScrambleEnd; ++i)
            p[i] ^= kScenarioXor;
        for (size_t i = kSv4ScrambleBegin; i + 4 <= kSv4ScrambleEnd; i += 4) {
            uint32_t w = ReadU32(p, i);
            const uint32_t b1 = (w >> 8) & 0xFF;
            const uint32_t r = ((b1 >> 3) | (b1 << 5)) & 0xFF;
            w = (w & 0xFFFF00FFu) | (r << 8);
            WriteU32(p, i, Rotl32(w, 9));
        }
    }
    if (m_parkFormat == PARK_FORMAT_RCT1_AA || m_parkFormat == PARK_FORMAT_RCT1_LL) {
        uint32_t v = 0x31;
        for (size_t i = 0; i < kSv4InnerChecksum; ++i) {
            v = Rotl32(v, 13);
            v = (v & 0xFFFFFF00u) | ((v + p[i]) & 0xFFu);
        }
        if (v != ReadU32(p, kSv4InnerChecksum) && AfxMessageBox(IDS_INVALID_CHECKSUM, MB_YESNO) != IDYES)
            return false;
    }
    m_pParkImage = std::move(image);
    m_parkImageSize = kSv4ImageSize;
    return true;
}

bool CMovakDoc::DecodeSv6(CParkFileReader& reader) {
    m_parkFormat = PARK_FORMAT_RCT2;
    ParkBuffer image(CMovakApp::AllocBuffer(kSv6ImageSize));
    if (!image)
        return false;
    uint8_t* p = image.get();
    auto bad = [] {
        AfxMessageBox(IDS_BAD_SAVE_FILE, MB_OK);
        return false;
    };

    if (reader.Read(p, 32) != 32)
        return bad();
    // Packed objects are carried for the game's own use; the program only needs their names.
    m_packedObjects = ReadU16(p, 2);
    for (uint16_t packed = ReadU16(p, 2); packed != 0;) {
        WriteU16(p, 2, --packed);
        reader.SkipChunk();
    }
    if (reader.Read(p + kSv6ObjectList, kSv6ObjectListSize) != kSv6ObjectListSize)
        return bad();
    if (reader.Read(p + kSv6Chunk4, 16) != 16)
        return bad();

    ParkBuffer block(CMovakApp::AllocBuffer(kElementBlockSize));
    if (!block)
        return false;
    // The element chunk and the park-data chunk (the larger) decode at the same time.
    unsigned n = 0, parkData = 0;
    reader.ReadTwoChunks(block.get(), static_cast<unsigned>(kElementBlockSize), n, p + kSv6ParkData,
                         kSv6ParkDataSize, parkData);
    // A chunk error reads as 0 bytes; a whole number of elements is needed.
    if (n == 0 || n % 8 != 0)
        return bad();
    WriteU32(p, kSv6ElementCount, n / 8);

    if (parkData != kSv6ParkDataSize)
        return bad();
    const int mapSize = ReadU16(p, kSv6MapSize);
    // The elements are stored for a map at most 256 tiles wide.
    if (mapSize == 0 || mapSize > 256)
        return bad();
    m_maxX = m_maxY = mapSize - 1;

    m_pParkImage = std::move(image);
    m_parkImageSize = kSv6ImageSize;
    m_pElementBlock = std::move(block);
    m_elementCount = n / 8;
    return true;
}

void CMovakDoc::MapObjects() {
    if (m_parkFormat == PARK_FORMAT_RCT2) {
        const uint8_t* p = m_pParkImage.get();
        MapObjectNames(128, m_rideObjectMap, p + kSv6ObjectList, kRideObjectNames);
        MapObjectNames(16, m_pathObjectMap, p + kSv6PathEntries, kPathObjectNames);
    } else {
        for (int i = 0; i < 128; ++i)
            m_rideObjectMap[i] = i;
        for (int i = 0; i < 16; ++i)
            m_pathObjectMap[i] = i;
    }
}

MapElement* CMovakDoc::ElementArea(size_t& count) const {
    if (m_parkFormat == PARK_FORMAT_RCT2) {
        count = m_pElementBlock ? m_elementCount : 0;
        return reinterpret_cast<MapElement*>(m_pElementBlock.get());
    }
    count = m_pParkImage ? kSv4ElementsSize / sizeof(MapElement) : 0;
    return m_pParkImage ? reinterpret_cast<MapElement*>(m_pParkImage.get() + kSv4ElementsOffset) : nullptr;
}

bool CMovakDoc::BuildTileGrids(bool fixTwists) {
    size_t count = 0;
    MapElement* area = ElementArea(count);
    const bool secondGame = m_parkFormat == PARK_FORMAT_RCT2;
    m_tileRows.clear();
    m_surfaceRows.clear();
    if (m_maxX < 0 || m_maxY < 0)
        return true;
    // A second-game map is stored 256 tiles wide whatever its size; the tiles beyond its edge are
    // walked but not kept.
    const int width = secondGame ? 256 : m_maxX + 1;

    auto fail = [] {
        AfxMessageBox(IDS_MAP_INCONSISTENT, MB_OK);
        return false;
    };

    m_tileRows.Resize(static_cast<size_t>(m_maxY) + 1, static_cast<size_t>(m_maxX) + 1);
    size_t i = 0;
    for (int y = 0; y <= m_maxY; ++y) {
        const TileGrid::Row row = m_tileRows[static_cast<size_t>(y)];
        for (int x = 0; x < width; ++x) {
            if (i >= count)
                return fail();
            if (x <= m_maxX)
                row[x] = &area[i];
            for (;;) {
                MapElement& e = area[i];
                if (secondGame) {
                    if (e.GetType() == MapElement::TYPE_SURFACE)
                        NormaliseSv6Surface(e);
                    else if (e.GetType() == MapElement::TYPE_PATH)
                        NormaliseSv6Path(e, m_pathObjectMap);
                }
                AdjustTrackHeight(e, secondGame, fixTwists);
                ++i;
                if (e.IsLast())
                    break;
                if (i >= count)
                    return fail();
            }
        }
    }

    m_surfaceRows.Resize(static_cast<size_t>(m_maxY) + 1, static_cast<size_t>(m_maxX) + 1);
    for (int y = 0; y <= m_maxY; ++y) {
        const TileGrid::Row tiles = m_tileRows[static_cast<size_t>(y)];
        const TileGrid::Row surfaces = m_surfaceRows[static_cast<size_t>(y)];
        for (int x = 0; x <= m_maxX; ++x) {
            for (MapElement* e = tiles[static_cast<size_t>(x)];; ++e) {
                if (e->GetType() == MapElement::TYPE_SURFACE) {
                    surfaces[static_cast<size_t>(x)] = e;
                    break;
                }
                if (e->IsLast())
                    break;
            }
        }
    }
    return true;
}

int CMovakDoc::GetElementHeight(const MapElement* element) const {
    return element->GetBaseHeight() * (m_parkFormat == PARK_FORMAT_RCT2 ? 2 : 1);
}

MapElement* CMovakDoc::FindElement(TilePos pos, int type) const {
    if (pos.x < 0 || pos.x > m_maxX || pos.y < 0 || pos.y > m_maxY || m_tileRows.empty())
        return nullptr;
    for (MapElement* e = m_tileRows[pos.y][pos.x];; ++e) {
        if (e->GetType() == type)
            return e;
        if (e->IsLast())
            return nullptr;
    }
}

namespace {

// Walks a tile from its surface element to its last element and returns the first that match accepts.
template <typename Match>
MapElement* SearchFromSurface(const TileGrid& surfaceRows, int y, int x,
                              int maxX, int maxY, Match match) {
    if (x < 0 || x > maxX || y < 0 || y > maxY || surfaceRows.empty())
        return nullptr;
    MapElement* e = surfaceRows[y][x];
    if (!e)
        return nullptr;
    for (;; ++e) {
        if (!e->IsSkipped() && match(*e))
            return e;
        if (e->IsLast())
            return nullptr;
    }
}

}  // namespace

MapElement* CMovakDoc::FindWall(int y, int x, int direction, int height, int object) const {
    return SearchFromSurface(m_surfaceRows, y, x, m_maxX, m_maxY, [&](const MapElement& e) {
        if (e.GetType() != MapElement::TYPE_WALL || e.GetDirection() != direction)
            return false;
        const int h = GetElementHeight(&e);
        if (height < 0 ? h != -height : h < height)
            return false;
        return object < 0 || e.GetWallObject() == object;
    });
}

MapElement* CMovakDoc::FindSmallScenery(int y, int x, int direction, int height, int object) const {
    return SearchFromSurface(m_surfaceRows, y, x, m_maxX, m_maxY, [&](const MapElement& e) {
        return e.GetType() == MapElement::TYPE_SCENERY && (direction < 0 || e.GetDirection() == direction) &&
               (height < 0 || GetElementHeight(&e) == height) && (object < 0 || e.b[4] == object);
    });
}

MapElement* CMovakDoc::FindPath(int y, int x, int slope, int height, int pathType, int edges) const {
    return SearchFromSurface(m_surfaceRows, y, x, m_maxX, m_maxY, [&](const MapElement& e) {
        return e.GetType() == MapElement::TYPE_PATH && (slope < 0 || e.GetPathSlope() == slope) &&
               (height < 0 || GetElementHeight(&e) == height) && (pathType < 0 || e.GetPathType() == pathType) &&
               (edges < 0 || e.GetPathEdges() == edges);
    });
}
