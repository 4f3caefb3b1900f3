// The wall and small-scenery items of the document, built once per open.
#include "park/SceneryItems.h"

#include <cstring>
#include <vector>

#include "park/MovakDoc.h"
#include "park/ParkFileReader.h"
#include "park/SceneryTables.h"

namespace {

// Where the second game's image keeps its small-scenery and wall object entries (16 bytes each:
// flags, an 8-character name, a checksum).
constexpr size_t kSv6SmallSceneryEntries = 0x820;
// A slot number at or above this count makes EntryName return an empty name, so the element's
// object is not looked up in the image.
constexpr int kSv6SmallScenerySlots = 252;
constexpr size_t kSv6WallEntries = 0x1fe0;
constexpr int kSv6WallSlots = 128;
constexpr size_t kObjectEntrySize = 16;

// The most pieces or tiles merged in one direction. It is also the length of the pieces arrays
// below, so the loops that fill them must stay under it.
constexpr int kMaxMerge = 8;

// Copies table rows into the document's map under their padded ids. The name stays blank here and
// is filled in when an item first refers to the block.
void Register(SceneryParamsMap& map, const SceneryObjectRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const SceneryObjectRow& row = rows[i];
        SceneryParams params;
        params.kind = row.kind;
        params.height = row.height;
        params.width = row.width;
        params.colour1 = row.colour1;
        params.colour2 = row.colour2;
        // The rows have no column for a third colour, so it is left to the item's own.
        params.colour3 = -1;
        params.texture1 = row.texture1;
        params.texture2 = row.texture2;
        // An id that is already present has its block overwritten in place. The map node keeps its
        // address, which matters because items hold pointers to these blocks.
        map[SceneryKey(row.id)] = params;
    }
}

// The name of object entry `slot` of a table of `slots` entries at `offset`; "" for an empty entry
// or one outside the table or the image.
std::string EntryName(const CMovakDoc& doc, size_t offset, int slot, int slots) {
    // Tested before the cast to size_t, where a negative slot would turn into a huge offset.
    if (slot < 0 || slot >= slots)
        return {};
    // Slot 5 of the wall table, for example, starts at 0x1fe0 + 5 * 16 = 0x2030, so the image must
    // hold at least 0x2040 bytes for it to be read.
    const size_t at = offset + kObjectEntrySize * static_cast<size_t>(slot);
    const uint8_t* image = doc.GetParkImage();
    if (!image || at + kObjectEntrySize > doc.GetParkImageSize())
        return {};
    const uint8_t* e = image + at;
    if (e[0] == 0xFF && e[1] == 0xFF && e[2] == 0xFF && e[3] == 0xFF)
        return {};
    // The length is given because the eight characters have no terminator. Trailing blanks stay,
    // so the result compares equal to a key made by SceneryKey.
    return std::string(reinterpret_cast<const char*>(e + 4), 8);
}

// The low five bits of byte 6, giving 0 to 31. The top three bits of the same byte belong to
// Colour2.
int Colour1(const MapElement& e) { return e.b[6] & 0x1F; }
// The number is split over two bytes: bits 5 and 6 of byte 1 are its upper part, the top three
// bits of byte 6 its lower part. With b[1] = 0x40 and b[6] = 0xA3 this gives 2 * 8 + 5 = 21, while
// Colour1 gives 3.
int Colour2(const MapElement& e) { return ((e.b[1] >> 5) & 0x03) * 8 + (e.b[6] >> 5); }

// The tile grids cover rows and columns 0 .. the map's largest index.
bool GridsCoverMap(const CMovakDoc& doc) {
    // The builders index m_surfaceRows without further checks, so this test has to come first.
    // Negative limits are refused before they are cast to an unsigned size.
    if (doc.m_maxX < 0 || doc.m_maxY < 0 || doc.m_surfaceRows.size() <= static_cast<size_t>(doc.m_maxY))
        return false;
    for (const auto& row : doc.m_surfaceRows)
        if (row.size() <= static_cast<size_t>(doc.m_maxX))
            return false;
    return true;
}

// Clears the skip flag of every element of `type` from the surface element up, on the inner tiles.
// Returns, for each tile (y * (m_maxX + 1) + x), whether it has such an element.
std::vector<uint8_t> ClearSkipFlags(CMovakDoc& doc, int type) {
    // Callers that index the result must use this same width. Border tiles are not visited and
    // keep 0.
    const size_t width = static_cast<size_t>(doc.m_maxX) + 1;
    std::vector<uint8_t> has(width * (static_cast<size_t>(doc.m_maxY) + 1), 0);
    for (int y = 1; y < doc.m_maxY && y < static_cast<int>(doc.m_surfaceRows.size()); ++y) {
        const auto& row = doc.m_surfaceRows[static_cast<size_t>(y)];
        for (int x = 1; x < doc.m_maxX && x < static_cast<int>(row.size()); ++x) {
            MapElement* e = row[static_cast<size_t>(x)];
            if (!e)
                continue;
            // A tile's elements lie one after another in memory, and the walk ends at the one
            // flagged as last. Elements stored before the surface element are not reached.
            for (;; ++e) {
                if (e->GetType() == type) {
                    e->SetSkip(false);
                    has[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = 1;
                }
                if (e->IsLast())
                    break;
            }
        }
    }
    return has;
}

// A wall at exactly `height` on edge d of the tile, of the object, and of colour 1 when it must match.
MapElement* FindWallPiece(const CMovakDoc& doc, int y, int x, int d, int height, int object, int colour) {
    // The height goes in negated to ask for an exact match, whereas BuildWallItems passes the
    // ground height unnegated to find a wall on the edge.
    MapElement* e = doc.FindWall(y, x, d, -height, object);
    // A negative colour switches the comparison off. A piece of another colour counts as no piece,
    // which ends the merge at that point.
    if (e && colour >= 0 && Colour1(*e) != colour)
        return nullptr;
    return e;
}

// The small-scenery counterpart of FindWallPiece, with the same colour rule; here the height is
// passed unnegated.
MapElement* FindSceneryPiece(const CMovakDoc& doc, int y, int x, int d, int height, int object, int colour) {
    MapElement* e = doc.FindSmallScenery(y, x, d, height, object);
    if (e && colour >= 0 && Colour1(*e) != colour)
        return nullptr;
    return e;
}

}  // namespace

// "ABC" becomes "ABC" and five blanks, a ten-character id loses its last two, and null gives eight
// blanks. The fixed length is what lets the builders copy eight bytes out of a key.
std::string SceneryKey(const char* id) {
    std::string key(id ? id : "");
    key.resize(8, ' ');
    return key;
}

// Takes the walls of each inner tile edge by edge. A wall becomes an item that first grows upwards
// into a stack, then sideways while the next tile has the same stack. The skip flag marks walls
// already used, so neither this edge's search nor a later tile picks them up again. The parameter
// blocks are registered even when the grids turn out too small and no items are made.
void CMovakDoc::BuildWallItems() {
    Register(m_sceneryParams, kWallObjects, kWallObjectCount);
    if (!GridsCoverMap(*this))
        return;
    // Tiles without a wall are not searched edge by edge.
    const std::vector<uint8_t> hasWall = ClearSkipFlags(*this, MapElement::TYPE_WALL);
    const size_t width = static_cast<size_t>(m_maxX) + 1;

    for (int y = 1; y < m_maxY; ++y) {
        for (int x = 1; x < m_maxX; ++x) {
            if (!hasWall[static_cast<size_t>(y) * width + static_cast<size_t>(x)])
                continue;
            const MapElement* surface = m_surfaceRows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (!surface)
                continue;
            const int ground = GetElementHeight(surface);
            for (int d = 0; d < 4; ++d) {
                // The object -1 accepts any wall. The loop relies on FindWall passing over skipped
                // walls: it ends when no unskipped one is left on the edge.
                while (MapElement* wall = FindWall(y, x, d, ground, -1)) {
                    // This must come before the look-up below. A wall whose object has no block
                    // leads to the continue, and without the flag the search would return the same
                    // wall again.
                    wall->SetSkip(true);
                    const int object = wall->GetWallObject();
                    const auto found =
                        m_sceneryParams.find(EntryName(*this, kSv6WallEntries, object, kSv6WallSlots));
                    if (found == m_sceneryParams.end())
                        continue;
                    SceneryParams& params = found->second;
                    std::memcpy(params.name, found->first.data(), 8);

                    SceneryItem item;
                    // Middle of each edge within a tile of 16 world units. Edge 2 of tile (3, 5)
                    // gives x = 48 + 16 = 64 and z = 80 + 8 = 88.
                    static constexpr int kEdgeX[4] = {0, 8, 16, 8};
                    static constexpr int kEdgeZ[4] = {8, 16, 8, 0};
                    item.x = static_cast<uint16_t>(16 * x + kEdgeX[d]);
                    item.z = static_cast<uint16_t>(16 * y + kEdgeZ[d]);
                    const int h = GetElementHeight(wall);
                    // One height step is two world units.
                    item.y = static_cast<uint16_t>(2 * h);
                    item.colour1 = static_cast<uint8_t>(Colour1(*wall));
                    item.colour2 = static_cast<uint8_t>(Colour2(*wall));
                    item.colour3 = static_cast<uint8_t>(wall->b[5] & 0x1F);
                    item.params = &params;
                    item.object = static_cast<uint8_t>(object);
                    item.direction = d;

                    // Walls drawn as models are not merged; they keep run and count at 1.
                    if (params.kind != SceneryParams::KIND_MODEL) {
                        const int step = params.height;
                        // The colour has to match only when the block leaves it to the item. With
                        // a fixed material the element's own colour does not show, so pieces of
                        // any colour may join.
                        const int colour = params.colour1 == -1 ? Colour1(*wall) : -1;
                        // Pieces stacked on this one, each a block's height above the last.
                        int count = 1;
                        // With h = 14 and a step of 4 the search looks at 18, then 22, and so on,
                        // ending at the first gap or at eight pieces.
                        while (count < kMaxMerge) {
                            MapElement* piece = FindWallPiece(*this, y, x, d, h + count * step, object, colour);
                            if (!piece)
                                break;
                            piece->SetSkip(true);
                            ++count;
                        }
                        item.count = static_cast<uint8_t>(count);

                        // The same stack on the following tiles along the edge.
                        const bool alongRows = d == 0 || d == 2;
                        // Edges 0 and 2 lie along z, so their run goes on to the next rows; edges
                        // 1 and 3 lie along x and go on to the next columns.
                        int run = 1;
                        while (run < kMaxMerge) {
                            const int ny = alongRows ? y + run : y;
                            const int nx = alongRows ? x : x + run;
                            if (alongRows ? ny >= m_maxY : nx >= m_maxX)
                                break;
                            // The pieces are gathered first and flagged only once the stack is
                            // complete. Flagging them one by one would lose the pieces of a
                            // partial stack, which has to stay available for items of its own.
                            MapElement* pieces[kMaxMerge] = {};
                            bool whole = true;
                            for (int i = 0; i < count && whole; ++i) {
                                pieces[i] = FindWallPiece(*this, ny, nx, d, h + i * step, object, colour);
                                whole = pieces[i] != nullptr;
                            }
                            if (!whole)
                                break;
                            for (int i = 0; i < count; ++i)
                                pieces[i]->SetSkip(true);
                            ++run;
                        }
                        item.run = static_cast<uint8_t>(run);
                        // Moves the reference point to the middle of the run, half a tile for each
                        // further tile. For edge 0 of row 5 with a run of 3, z goes from 88 to
                        // 104, halfway between 80 and 128.
                        if (alongRows)
                            item.z = static_cast<uint16_t>(item.z + 8 * (run - 1));
                        else
                            item.x = static_cast<uint16_t>(item.x + 8 * (run - 1));
                    }
                    m_sceneryItems.push_back(item);
                }
            }
        }
    }
}

// Walks the elements of each inner tile and turns each unskipped piece of small scenery into an
// item. Bases merge into rectangles and roofs into rows, while trees and models stay single.
// Because tiles are visited by ascending row and column, merging looks only towards higher ones.
void CMovakDoc::BuildSceneryItems() {
    Register(m_sceneryParams, kSceneryObjects, kSceneryObjectCount);
    if (!GridsCoverMap(*this))
        return;
    // The returned tile list is not needed, since the loop below visits the elements of every
    // inner tile anyway.
    ClearSkipFlags(*this, MapElement::TYPE_SCENERY);

    for (int y = 1; y < m_maxY; ++y) {
        for (int x = 1; x < m_maxX; ++x) {
            MapElement* e = m_surfaceRows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (!e)
                continue;
            for (;; ++e) {
                // A piece merged into an earlier tile's item carries the flag and is passed over
                // here.
                if (e->GetType() == MapElement::TYPE_SCENERY && !e->IsSkipped()) {
                    e->SetSkip(true);
                    const int h = GetElementHeight(e);
                    const int o = e->GetSceneryObject();
                    std::string id;
                    // A second-game park names its objects in the image; otherwise the element's
                    // type number is looked up in a fixed table. A type missing from the table
                    // leaves a key without eight characters, which no block has, so no item is
                    // made.
                    if (m_parkFormat == PARK_FORMAT_RCT2) {
                        id = EntryName(*this, kSv6SmallSceneryEntries, o, kSv6SmallScenerySlots);
                    } else {
                        for (size_t i = 0; i < kSv4SceneryTypeCount; ++i)
                            if (kSv4SceneryTypes[i].type == o)
                                id = SceneryKey(kSv4SceneryTypes[i].id);
                    }
                    const auto found = m_sceneryParams.find(id);
                    if (found != m_sceneryParams.end()) {
                        SceneryParams& params = found->second;
                        std::memcpy(params.name, found->first.data(), 8);
                        const int d = e->GetDirection();
                        SceneryItem item;
                        // The reference point of a single piece is the middle of its tile.
                        item.x = static_cast<uint16_t>(16 * x + 8);
                        item.y = static_cast<uint16_t>(2 * h);
                        item.z = static_cast<uint16_t>(16 * y + 8);
                        item.colour1 = static_cast<uint8_t>(Colour1(*e));
                        item.colour2 = static_cast<uint8_t>(Colour2(*e));
                        item.colour3 = 0;
                        item.params = &params;
                        item.object = static_cast<uint8_t>(o);
                        item.direction = d;
                        const int colour = params.colour1 == -1 ? Colour1(*e) : -1;

                        if (params.kind == SceneryParams::KIND_BASE) {
                            // Down the rows first, then column by column while every row has one.
                            int count = 1;
                            // The border row m_maxY is left out, as in the outer loops.
                            while (count < kMaxMerge && y + count < m_maxY) {
                                MapElement* piece = FindSceneryPiece(*this, y + count, x, d, h, o, colour);
                                if (!piece)
                                    break;
                                piece->SetSkip(true);
                                ++count;
                            }
                            // The number of rows is now fixed, and a further column must fill all
                            // of them. If three columns hold 3, 3 and 2 matching bases, the result
                            // is count 3 and run 2, and the last two bases start an item of their
                            // own later.
                            int run = 1;
                            while (run < kMaxMerge && x + run < m_maxX) {
                                MapElement* pieces[kMaxMerge] = {};
                                bool whole = true;
                                for (int r = 0; r < count && whole; ++r) {
                                    pieces[r] = FindSceneryPiece(*this, y + r, x + run, d, h, o, colour);
                                    whole = pieces[r] != nullptr;
                                }
                                if (!whole)
                                    break;
                                for (int r = 0; r < count; ++r)
                                    pieces[r]->SetSkip(true);
                                ++run;
                            }
                            item.count = static_cast<uint8_t>(count);
                            item.run = static_cast<uint8_t>(run);
                            // Centres the rectangle. From tile (4, 6) with count 3 and run 2, z
                            // becomes 104 + 16 = 120 and x becomes 72 + 8 = 80, the middles of 96
                            // to 144 and 64 to 96.
                            item.z = static_cast<uint16_t>(item.z + 8 * (count - 1));
                            item.x = static_cast<uint16_t>(item.x + 8 * (run - 1));
                        } else if (params.kind == SceneryParams::KIND_LEANTO ||
                                   params.kind == SceneryParams::KIND_GABLED) {
                            // A roof grows along one axis only, chosen by its direction, so count
                            // stays 1.
                            const bool alongRows = d == 0 || d == 2;
                            int run = 1;
                            while (run < kMaxMerge) {
                                const int ny = alongRows ? y + run : y;
                                const int nx = alongRows ? x : x + run;
                                if (alongRows ? ny >= m_maxY : nx >= m_maxX)
                                    break;
                                MapElement* piece = FindSceneryPiece(*this, ny, nx, d, h, o, colour);
                                if (!piece)
                                    break;
                                piece->SetSkip(true);
                                ++run;
                            }
                            item.run = static_cast<uint8_t>(run);
                            if (alongRows)
                                item.z = static_cast<uint16_t>(item.z + 8 * (run - 1));
                            else
                                item.x = static_cast<uint16_t>(item.x + 8 * (run - 1));
                        }
                        m_sceneryItems.push_back(item);
                    }
                }
                // Tested after the element has been handled, so that the last one is included.
                if (e->IsLast())
                    break;
            }
        }
    }
}
