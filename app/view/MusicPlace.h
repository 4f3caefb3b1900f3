#pragma once
// Where a ride's music sounds from in 3D.
#include "platform/gfx/D3DX8Math.h"

class CMovakDoc;
class CRideRecord;

// The first edition places the music at the entrance of station 0: 8 units into its tile, 16
// above the base of the first entrance or exit element on that tile. False, leaving `out`, when
// the station has no entrance tile on the map or the tile holds no such element (the music then
// plays without a position).
bool EntranceMusicPosition(const CMovakDoc& doc, const CRideRecord& record, D3DXVECTOR3& out);
