#pragma once
// What the tile walk does to each element of a loaded park, and the mapping of a second-game park's
// object entries to the built-in name tables that the rest of the program numbers objects by.
#include <cstdint>

#include "park/MapElement.h"

// Fills map[0 .. count) from count consecutive 16-byte object entries: an empty entry (flags all
// ones) gives -1; otherwise the first name of nameTable (null-ended) whose first n characters equal
// the entry's first n ignoring case, n being the position of the entry's first blank (8 if none);
// -1 when none does.
void MapObjectNames(int count, int* map, const uint8_t* entries, const char* const* nameTable);

// Rewrites a second-game surface's terrain style into the first game's numbering.
void NormaliseSv6Surface(MapElement& element);
// Rewrites a second-game footpath's type, kind and variant into the first game's numbering;
// pathObjectMap maps the park's 16 footpath slots to the path name table.
void NormaliseSv6Path(MapElement& element, const int* pathObjectMap);
// Moves the first element of the twist pieces (0x36, 0x37; only with fixTwists) and of the splash
// piece (0x75) to the heights the track paths expect.
void AdjustTrackHeight(MapElement& element, bool secondGame, bool fixTwists);
