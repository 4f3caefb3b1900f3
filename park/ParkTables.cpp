/*
 * Constant lookup tables for loading second-game parks. The position of an entry is its meaning: a
 * name's index is the number the rest of the program uses, so entries may not be inserted, dropped
 * or reordered. A path name's index also selects its row in the rewrite table, one further down.
 */
#include "park/ParkTables.h"

// The empty strings keep later names at their numbers: "PTCT1" must stay at index 2. The closing
// null is the only end mark, as the header declares no size.
const char* const kRideObjectNames[] = {
    "SCHT1",   "",        "PTCT1",   "NEMT",    "ARRSW1",  "ZLDB",    "TOGST",   "WMSPIN",   // 0-7
    "BATFL",   "",        "MONO1",   "",        "",        "",        "WMOUSE",  "",         // 8-15
    "",        "RCKC",    "STEEP1",  "",        "SKYTR",   "WMMINE",  "ARRSW2",  "MONO3",    // 16-23
    "",        "SSC1",    "BOB1",    "DING1",   "",        "AMT1",    "CLIFT1",  "ARRT1",    // 24-31
    "STEEP2",  "SBOX",    "",        "KART1",   "RAPBOAT", "LFB1",    "",        "",         // 32-39
    "",        "",        "",        "",        "",        "",        "",        "REVF1",    // 40-47
    "BMVD",    "CTCAR",   "",        "",        "ZLOG",    "",        "",        "BMSD",     // 48-55
    "MFT",     "SFRIC1",  "",        "",        "BMSU",    "BMFL",    "SMC1",    "CLIFT2",   // 56-63
    "SMONO",   "HELICAR", "VREEL",   "REVCAR",  "",        "SPBOAT",  "VEKST",   "",         // 64-71
    "UTCAR",   "UTCARR",  "",        "",        "",        "",        "",        "ARRT2",    // 72-79
    "",        "CSTBOAT", "Face-off cars", "",  "RFTBOAT", "",        "THCAR",   "",         // 80-87
    "",        "SPDRCR",  "INTST",   "PTCT2",   "PTCT2R",  "BMRB",    "GOLTR",   "WCATC",    // 88-95
    "JSTAR1",  "ARRX",    "INTBOB",  "INTINV",  "PMT1",    "PREMT1",  "SLCT",    "SLCFO",    // 96-103
    "VEKDV",   "BMAIR",                                                                       // 104-105
    nullptr,
};

const char* const kPathObjectNames[] = {
    "",        "TARMAC",  "PATHDIRT", "PATHCRZY", "ROAD",    "TILE",    "",        "",        // 0-7
    "TARMACB", "TARMACG", "PATHSPCE", "PATHASH",  "",        "",        "",        "",        // 8-15
    nullptr,
};

// Not reversible: 7, 14 and 15 all become 8, and no entry yields 7 or 9.
const uint8_t kSv6TerrainStyle[16] = {0, 1, 2, 3, 4, 5, 6, 8, 12, 13, 14, 15, 10, 11, 8, 8};

// Sixteen path indices plus the unmatched row make 17. PATHDIRT is index 2, so row 3 applies: a
// queue gets K 2 and V 3, another path type 2, K 0 and V 3. ROAD's -1 leaves V as it was.
const PathRewrite kSv6PathRewrite[17] = {
    //  queue K, V   type, K, V
    {2, 3, 7, -1, -1},  // no matching object
    {2, 3, 7, -1, -1},  // 0
    {0, 0, 1, 0, 0},    // 1 TARMAC
    {2, 3, 2, 0, 3},    // 2 PATHDIRT
    {2, 3, 3, 0, 1},    // 3 PATHCRZY
    {2, 3, 4, 0, -1},   // 4 ROAD
    {2, 3, 7, -1, -1},  // 5 TILE
    {2, 3, 7, -1, -1},  // 6
    {2, 3, 7, -1, -1},  // 7
    {2, 0, 1, 2, 1},    // 8 TARMACB
    {3, 1, 1, 3, 1},    // 9 TARMACG
    {1, 2, 1, 1, 2},    // 10 PATHSPCE
    {2, 3, 2, 1, 3},    // 11 PATHASH
    {2, 3, 7, -1, -1},  // 12
    {2, 3, 7, -1, -1},  // 13
    {2, 3, 7, -1, -1},  // 14
    {2, 3, 7, -1, -1},  // 15
};
