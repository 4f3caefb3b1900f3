/*
 * Supplies the fixed data from which the document's scenery builders decide what can be drawn and
 * how. Register copies the object rows into the parameter map, keyed by the padded id, and an
 * object without a row there produces no item. Second-game parks find a row by the name in their
 * own object entries. First-game parks go through the type list at the end, whose ids must
 * therefore match rows of the scenery table.
 */
#include "park/SceneryTables.h"

#include <iterator>

namespace {

// These short codes repeat the values of the SceneryParams kinds. Register copies the number as it
// is, so both lists have to change together.
constexpr uint32_t M = 0;  // model
constexpr uint32_t T = 1;  // tree
constexpr uint32_t B = 2;  // base
constexpr uint32_t L = 3;  // lean-to roof
constexpr uint32_t G = 4;  // gabled roof
constexpr uint32_t W = 5;  // wall

}  // namespace

// id, kind, height, width, colour 1, colour 2, texture 1, texture 2
const SceneryObjectRow kWallObjects[] = {
    {"WALLBB8", W, 2, 0, 71, -1, 36, 0},   {"WALLBB16", W, 4, 0, 71, -1, 36, 0},
    {"WALLBB32", W, 8, 0, 71, -1, 36, 0},  {"WALLBB33", M, 8, 0, -1, -1, 0, 0},
    {"WALLBR8", W, 2, 0, -1, -1, 36, 0},   {"WALLBR16", W, 4, 0, -1, -1, 36, 0},
    {"WALLBR32", W, 8, 0, -1, -1, 36, 0},  {"WALLCB8", W, 2, 0, 71, -1, 38, 0},
    {"WALLCB16", W, 4, 0, 71, -1, 38, 0},  {"WALLCB32", W, 8, 0, 71, -1, 38, 0},
    {"WALLCF8", W, 2, 0, -1, -1, 38, 0},   {"WALLCF16", W, 4, 0, -1, -1, 38, 0},
    {"WALLCF32", W, 8, 0, -1, -1, 38, 0},  {"WALLCFAR", M, 8, 0, -1, -1, 0, 0},
    {"WALLCO16", W, 4, 0, -1, -1, 43, 0},  {"WALLLT32", M, 8, 0, -1, -1, 0, 0},
    {"WALLMN32", M, 8, 0, -1, -1, 0, 0},   {"WALLSK32", M, 8, 0, -1, -1, 0, 0},
    {"WALLTN32", M, 8, 0, -1, -1, 0, 0},   {"WALLMM16", M, 4, 0, -1, -1, 0, 0},
    {"WALLPG32", W, 8, 0, -1, -1, 0, 0},   {"WALLRK32", W, 8, 0, 71, -1, 1, 0},
    {"WALLRS8", W, 2, 0, 65, -1, 44, 0},   {"WALLRS16", W, 4, 0, 65, -1, 44, 0},
    {"WALLRS32", W, 8, 0, 65, -1, 44, 0},  {"WALLSK16", W, 4, 0, -1, -1, 0, 0},
    {"WALLST8", W, 2, 0, -1, -1, 43, 0},   {"WALLST16", W, 4, 0, -1, -1, 43, 0},
    {"WALLST32", W, 8, 0, -1, -1, 43, 0},  {"WALLWD8", W, 2, 0, -1, -1, 45, 0},
    {"WALLWD16", W, 4, 0, -1, -1, 45, 0},  {"WALLWD32", W, 8, 0, -1, -1, 45, 0},
    {"WBR1", W, 6, 0, 67, -1, 36, 0},      {"WBR1A", W, 6, 0, 67, -1, 36, 0},
    {"WBR2", W, 4, 0, 72, -1, 38, 0},      {"WBR2A", W, 4, 0, 72, -1, 38, 0},
    {"WC2", W, 6, 0, -1, -1, 0, 0},        {"WC14", W, 6, 0, -1, -1, 0, 0},
    {"WC15", W, 6, 0, -1, -1, 0, 0},       {"WC3", W, 8, 0, -1, -1, 0, 0},
    {"WC4", W, 18, 0, -1, -1, 0, 0},       {"WC5", W, 18, 0, -1, -1, 0, 0},
    {"WC6", W, 18, 0, -1, -1, 0, 0},       {"WC7", W, 18, 0, -1, -1, 0, 0},
    {"WC9", W, 18, 0, -1, -1, 0, 0},       {"WC10", W, 18, 0, -1, -1, 0, 0},
    {"WC11", W, 18, 0, -1, -1, 0, 0},      {"WC12", W, 18, 0, -1, -1, 0, 0},
    {"WC8", W, 10, 0, -1, -1, 0, 0},       {"WC13", W, 10, 0, -1, -1, 0, 0},
    {"WC16", W, 4, 0, -1, -1, 0, 0},       {"WC17", W, 4, 0, -1, -1, 0, 0},
    {"WC18", W, 4, 0, -1, -1, 0, 0},       {"WFW1", W, 4, 0, -1, -1, 0, 0},
    {"WFWG", W, 4, 0, -1, -1, 0, 0},       {"WHG", W, 4, 0, -1, -1, 0, 0},
    {"WHGG", W, 4, 0, -1, -1, 0, 0},       {"WPF", W, 4, 0, -1, -1, 0, 0},
    {"WPFG", W, 4, 0, -1, -1, 0, 0},       {"WMWW", W, 6, 0, -1, -1, 0, 0},
    {"WPW3", W, 6, 0, -1, -1, 0, 0},       {"WWTW", W, 12, 0, -1, -1, 0, 0},
    {"WWTWA", W, 8, 0, -1, -1, 0, 0},
};

// The count is taken here, where the array's size is known; the header declares the array without
// a bound. A wall's height is also its stacking step in BuildWallItems: WALLBB8, at 2 steps, looks
// for the next pieces 2, 4 and 6 steps higher.
const size_t kWallObjectCount = std::size(kWallObjects);

// The columns mean different things by kind. TNS is a quad 66 units high and, with a half width of
// 8, 16 units wide, in fixed material 143. WDBASE has a fixed colour 1, so neighbours merge
// whatever their colours, while BRBASE has -1 and merges only with pieces of the same colour 1.
// The builders do not use a model's height, which is 0 in these rows.
const SceneryObjectRow kSceneryObjects[] = {
    {"WDBASE", B, 2, 0, 71, -1, 45, 0},
    {"BRBASE", B, 2, 0, -1, -1, 0, 0},
    {"BRBASE2", B, 2, 0, -1, -1, 0, 0},
    {"BRBASE3", B, 2, 0, -1, -1, 0, 0},
    {"ROMROOF2", B, 2, 0, -1, -1, 0, 0},
    {"CORROOF2", B, 2, 0, -1, -1, 43, 0},
    {"SKTBASE", B, 2, 0, -1, -1, 43, 0},
    {"TNS", T, 66, 8, 143, -1, 6, 0},
    {"TSP", T, 78, 8, 144, -1, 7, 0},
    {"THL", T, 76, 8, 145, -1, 8, 0},
    {"TCF", T, 60, 8, 146, -1, 6, 0},
    {"TRF", T, 56, 8, 147, -1, 7, 0},
    {"TRF2", T, 58, 8, 148, -1, 8, 0},
    {"TITC", T, 60, 8, 149, -1, 6, 0},
    {"TMZP", T, 48, 8, 150, -1, 7, 0},
    {"TCRP", T, 66, 8, 151, -1, 8, 0},
    {"TAS", T, 32, 8, 152, -1, 6, 0},
    {"ROOF1", L, 4, 0, -1, 71, 38, 17},
    {"ROOF9", L, 4, 0, -1, 71, 38, 17},
    {"ROOF2", L, 4, 0, -1, 72, 38, 17},
    {"ROOF10", L, 4, 0, -1, 72, 38, 17},
    {"ROOF5", L, 4, 0, 71, 71, 36, 17},
    {"ROOF6", L, 4, 0, 71, 71, 72, 17},
    {"ROOF13", L, 4, 0, -1, -1, 0, 0},
    {"ROOF14", L, 4, 0, -1, -1, 0, 0},
    {"ROOF3", G, 2, 0, -1, 71, 38, 17},
    {"ROOF11", G, 2, 0, -1, 71, 38, 17},
    {"ROOF12", G, 2, 0, -1, 72, 38, 17},
    {"ROOF4", G, 2, 0, -1, -1, 38, 17},
    {"ROOF7", G, 2, 0, 71, 71, 72, 17},
    {"ROOF8", G, 2, 0, 65, 71, 72, 17},
    {"CWFCRV32", M, 0, 0, -1, -1, 38, 0},
    {"CWBCRV32", M, 0, 0, -1, -1, 38, 0},
    {"CWFCRV33", M, 0, 0, -1, -1, 38, 0},
    {"CWBCRV33", M, 0, 0, -1, -1, 38, 0},
    {"BRCRRF1", M, 0, 0, -1, -1, 0, 0},
    {"BRCRRF2", M, 0, 0, -1, -1, 0, 0},
    {"SUMRF", M, 0, 0, -1, -1, 0, 0},
    {"CORROOF", M, 0, 0, -1, -1, 0, 0},
};

// Taken from the array itself, so a row added above is registered without another change.
const size_t kSceneryObjectCount = std::size(kSceneryObjects);

// The first game's scenery types, reduced to those with a registered id.
const Sv4SceneryType kSv4SceneryTypes[] = {
    {19, "TITC"}, {25, "TCF"}, {27, "TRF"},  {28, "TRF2"}, {31, "TSP"},
    {32, "TMZP"}, {33, "TCRP"}, {37, "TAS"}, {119, "TNS"}, {131, "THL"},
};

// Bounds the search in BuildSceneryItems, which runs through the whole list without stopping at a
// match. Type numbers must stay unique, since a later duplicate would win. Type 131, for example,
// leads to THL.
const size_t kSv4SceneryTypeCount = std::size(kSv4SceneryTypes);
