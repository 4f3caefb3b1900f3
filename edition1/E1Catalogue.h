#pragma once
// The first edition's track catalogue: the program's first-game piece types, with its own arguments
// for the six vertical pieces, which carry the first edition's single vertical flag.
#include <cstdint>
#include <span>

struct TelRow;

// The one flag by which the first edition marks a piece that rises or falls vertically: its segment
// starts at the tile centre, and its tile holds a vertical shaft.
inline constexpr std::uint32_t TF_E1_VERTICAL = 0x8000;

// Rebuilds theTelCatalogue as the first edition's: 190 types.
void BuildE1Catalogue();
