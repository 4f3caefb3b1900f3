/*
 * Matches object entries to name tables and rewrites map elements in place, changing only the bits
 * concerned. The path map that MapObjectNames fills is an input of NormaliseSv6Path, so it has to
 * be ready before the tile walk. Each element must be passed through once only, since a second
 * pass would translate or shift values already converted.
 */
#include "park/ElementNormalise.h"

#include <cstring>

#include "park/ParkTables.h"

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void MapObjectNames(int count, int* map, const uint8_t* entries, const char* const* nameTable) {
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = entries + 16 * i;
        const uint32_t flags = entry[0] | (entry[1] << 8) | (entry[2] << 16) | (static_cast<uint32_t>(entry[3]) << 24);
        map[i] = -1;
        if (flags == 0xFFFFFFFFu)
            continue;
        const char* name = reinterpret_cast<const char*>(entry + 4);
        size_t n = 0;
        while (n < 8 && name[n] != ' ')
            ++n;
        for (int t = 0; nameTable[t]; ++t) {
            const char* candidate = nameTable[t];
            // Keeps the comparison inside the candidate. A longer candidate still matches on its
            // first n characters, so "AB" followed by blanks accepts "abc".
            if (std::strlen(candidate) < n)
                continue;
            size_t k = 0;
            while (k < n && Lower(candidate[k]) == Lower(name[k]))
                ++k;
            if (k == n) {
                map[i] = t;
                break;
            }
        }
    }
}

void NormaliseSv6Surface(MapElement& e) {
    // The style has four bits, the highest in byte 0: b[5] = 0x45 and b[0] = 0x01 give 2 + 8 = 10.
    const int s = ((e.b[5] >> 5) & 7) | ((e.b[0] & 1) << 3);
    const int t = kSv6TerrainStyle[s];
    e.b[5] = static_cast<uint8_t>((e.b[5] & 0x1F) | ((t & 7) << 5));
    e.b[0] = static_cast<uint8_t>((e.b[0] & ~1) | (t >> 3));
}

void NormaliseSv6Path(MapElement& e, const int* pathObjectMap) {
    const int p = pathObjectMap[e.b[4] >> 4];
    // Row 0 serves slots without a known name, so name index 3 reads row 4.
    const PathRewrite& row = kSv6PathRewrite[(p >= 0 && p < 16) ? p + 1 : 0];
    const bool queue = (e.b[0] & 3) == 1;
    int kind = queue ? row.queueKind : row.kind;
    int variant = queue ? row.queueVariant : row.variant;
    int type = queue ? 0 : row.type;
    // A negative table value leaves its field as stored; a queue has type 0 and so always clears
    // its type bits.
    if (kind >= 0)
        e.b[0] = static_cast<uint8_t>((e.b[0] & ~3) | kind);
    if (variant >= 0)
        e.b[1] = static_cast<uint8_t>((e.b[1] & ~0x60) | (variant << 5));
    if (type >= 0)
        e.b[4] = static_cast<uint8_t>((e.b[4] & 0x0F) | (type << 4));
}

void AdjustTrackHeight(MapElement& e, bool secondGame, bool fixTwists) {
    if (e.GetType() != MapElement::TYPE_TRACK || e.GetSequence() != 0)
        return;
    const int trackType = e.GetTrackType();
    // Second-game steps count double in GetElementHeight, so 4 there and 8 here are the same drop.
    if (fixTwists && (trackType == 0x36 || trackType == 0x37))
        e.b[2] = static_cast<uint8_t>(e.b[2] - (secondGame ? 4 : 8));
    else if (trackType == 0x75)
        e.b[2] = static_cast<uint8_t>(e.b[2] + (secondGame ? 4 : 2));
}
