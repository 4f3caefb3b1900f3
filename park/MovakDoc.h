#pragma once
// The park document: owns the park that is open (the decoded image, the second game's element block,
// the tile grids and the object maps) and loads it. A park is only read, never saved. Other
// subsystems read these members directly after a load; none writes them, except the skip flags that
// the load-time builders set on elements they have dealt with.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/MovakApp.h"
#include "park/MapElement.h"
#include "park/PathPatches.h"
#include "park/RideRecord.h"
#include "park/TileGrid.h"
#include "park/TileOpenings.h"
#include "park/TerrainTables.h"
#include "park/SceneryItems.h"
#include "platform/mfc/Document.h"
#include "rides/RideCircuit.h"

// Frees a buffer from CMovakApp::AllocBuffer.
struct ParkBufferFree {
    void operator()(uint8_t* p) const { CMovakApp::FreeBuffer(p); }
};
using ParkBuffer = std::unique_ptr<uint8_t[], ParkBufferFree>;

// A tile position: column x, row y.
struct TilePos {
    int x;
    int y;
};

// The view that shows the document, as the open sees it: before a park is replaced, riding must
// end (the rides hold the old park's records and circuits) and the view takes its controls' values.
class CParkDocView {
public:
    virtual void PrepareForOpen() = 0;

protected:
    ~CParkDocView() = default;
};

class CMovakDoc : public CDocument {
public:
    // Sizes of the decoded images and of the second game's element block.
    static constexpr size_t kSv4ImageSize = 0x1f850c;
    static constexpr size_t kSv6ImageSize = 0x2eb0c4;
    static constexpr size_t kElementBlockSize = 0x180000;
    // Where the first game's image holds its 128 x 128 tiles of elements.
    static constexpr size_t kSv4ElementsOffset = 0x10;
    static constexpr size_t kSv4ElementsSize = 0x60000;

    CMovakDoc();
    ~CMovakDoc() override;

    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& pathName) override;
    bool OnSaveDocument(const std::string& pathName) override;  // always false: parks are never saved
    void OnCloseDocument() override;

    // The first view of the document (null when it has none), told before every open, whichever
    // way the open was asked for: File Open, a recent file, the command line or the start-up reopen.
    void SetFirstView(CParkDocView* view) { m_pFirstView = view; }
    CParkDocView* GetFirstView() const { return m_pFirstView; }

    // The decoded image (null when no park is open) and its size in bytes.
    uint8_t* GetParkImage() { return m_pParkImage.get(); }
    const uint8_t* GetParkImage() const { return m_pParkImage.get(); }
    size_t GetParkImageSize() const { return m_parkImageSize; }
    bool HasPark() const { return m_pParkImage != nullptr; }
    bool IsSecondGame() const { return m_parkFormat == 3; }

    // Where the piece-to-piece walk leaves the map: positions from 16 up to (not including) this
    // many world units on both axes lie on it.
    virtual int WalkLimit() const { return 4096; }

    // An element's base height in the first game's height steps (doubled for a second-game park).
    int GetElementHeight(const MapElement* element) const;

    // The first element of type among the tile's elements; null outside the map. Sees skipped elements.
    MapElement* FindElement(TilePos pos, int type) const;
    // From the tile's surface element on: a wall without the skip flag of exactly -height when
    // height < 0, else at least height, facing direction, of object (any when object < 0).
    MapElement* FindWall(int y, int x, int direction, int height, int object) const;
    // From the surface element on: small scenery without the skip flag; each test skipped when its
    // argument is < 0.
    MapElement* FindSmallScenery(int y, int x, int direction, int height, int object) const;
    // From the surface element on: a footpath without the skip flag; each test skipped when < 0.
    MapElement* FindPath(int y, int x, int slope, int height, int pathType, int edges) const;

    // The tile walk over the loaded element area: normalises second-game surfaces and footpaths,
    // adjusts track heights, and fills both tile grids. Shows "Inconsistency in map entries" and
    // returns false when the area ends inside a tile.
    bool BuildTileGrids(bool fixTwists);

    // Tile grids, [y][x] up to m_maxY and m_maxX: the first element of each tile, and its surface
    // element or null. Both point into the image (first game) or the element block (second game).
    TileGrid m_tileRows;
    TileGrid m_surfaceRows;

    ParkBuffer m_pParkImage;
    size_t m_parkImageSize = 0;

    // 0, 1, 2: a first-game park of that edition; 3: a second-game park. Set by every successful open.
    int m_parkFormat = 0;
    // The largest column and row index of the map.
    int m_maxX = -1;
    int m_maxY = -1;

    // Second game: the map elements, decoded from their own chunk, and how many there are (also
    // stored at image offset 0x2d44). The block is held here rather than as a pointer inside the
    // image, whose four-byte field cannot hold a pointer of this platform.
    ParkBuffer m_pElementBlock;
    uint32_t m_elementCount = 0;
    // Second game: the number of packed objects that the file carries (skipped, not decoded).
    int m_packedObjects = 0;

    // For each ride-vehicle slot (128) and footpath slot (16) of the park, the index of its object
    // in the built-in name tables, or -1. The identity for a first-game park.
    int m_rideObjectMap[128];
    int m_pathObjectMap[16];

    // User string index (a ride's custom name) of at most 32 characters, "" for an index outside the
    // table or without a park.
    std::string GetUserString(int index) const;

    // One ride record per ride slot (255 after an open), null for a slot whose ride or vehicle the
    // program cannot show; the index is the ride slot.
    std::vector<std::unique_ptr<CRideRecord>> m_rideRecords;
    // The circuits of the kept rides whose track could be walked, in ride-slot order.
    std::vector<std::unique_ptr<RideCircuit>> m_circuits;

    // The load-time scene tables join this document with the subsystems that build them.

    // Tile openings, keyed (y << 8) + x; only tiles with an opening or a shaft have an entry. The
    // first opening of a tile's edge, null when none; the ride of its vertical shaft, -1 when none.
    // Built first among the load-time tables; "HidePaths" leaves the footpaths out.
    void BuildTileOpenings();
    CTileOpeningMap m_tileOpenings;
    const OpeningNode* GetTileOpenings(int x, int y, int edge) const;
    int GetVerticalShaftRide(int x, int y) const;

    // Terrain: the corner grid (only while a park is being opened), then the cliff faces and the
    // ground patches with their vertices and patch-relative indices.
    void BuildCornerHeights();
    void BuildTerrainEdges();
    void BuildGroundPatches();
    std::unique_ptr<CornerHeightGrid> m_pCornerGrid;
    std::vector<CliffFace> m_cliffFaces;
    std::vector<GroundPatch> m_groundPatches;
    std::vector<SceneVertex> m_groundVertices;
    std::vector<uint16_t> m_groundIndices;

    // Registers the wall objects and places the park's walls as scenery items (second-game parks).
    void BuildWallItems();
    // Registers the small-scenery objects and places the park's small scenery as items.
    void BuildSceneryItems();
    // The objects the program can draw, by blank-padded 8-character id, and the placed items, which
    // point at their object's block.
    SceneryParamsMap m_sceneryParams;
    std::vector<SceneryItem> m_sceneryItems;

    // Groups the footpaths at or above their tiles' surfaces into path patches, marking each
    // footpath it takes with the skip flag; the last load-time table of an open.
    void BuildPathPatches();
    std::vector<PathPatch> m_pathPatches;
    // The "HidePaths" option as the open found it: the ground and the tile openings were built
    // for it, so the footpaths are drawn by it too until the next open (a paved tile's ground is
    // left to its path only when the paths are shown).
    int m_hidePathsAtOpen = 0;

protected:
    // The track type flags that mark a piece rising through its tile in a vertical shaft.
    virtual uint32_t VerticalTrackFlags() const;
    // Allocates the first-game image, reads it from the open reader in one call, descrambles a
    // scenario of a later edition and tests the inner checksum of editions 1 and 2 (asking whether
    // to continue on a mismatch). False when the image cannot be had or the user stops.
    bool DecodeSv4(class CParkFileReader& reader, int kind);
    // Parks of the first game's original edition keep one colour per track part: copies it into
    // each ride record's first colour scheme, which the ride records read.
    void CopyOriginalEditionColours();

private:
    CParkDocView* m_pFirstView = nullptr;
    bool DecodeSv6(class CParkFileReader& reader);
    void MapObjects();
    // The element area of the open park: its first element and the number of elements.
    MapElement* ElementArea(size_t& count) const;
};
