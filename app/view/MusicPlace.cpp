#include "app/view/MusicPlace.h"

#include <cstdint>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"

namespace {
// The map element kind of ride entrances and exits.
constexpr int kEntranceElement = 4;
}  // namespace

bool EntranceMusicPosition(const CMovakDoc& doc, const CRideRecord& record, D3DXVECTOR3& out) {
    uint16_t entrance = 0xFFFF;
    record.GetStationEntrance(&entrance, 0);
    const int x = entrance & 0xFF, y = entrance >> 8;
    if (x == 0xFF || y == 0xFF || static_cast<size_t>(y) >= doc.m_tileRows.size() ||
        static_cast<size_t>(x) >= doc.m_tileRows[static_cast<size_t>(y)].size())
        return false;
    // The tile's list ends with its last element, which the park's load has checked.
    for (const MapElement* e = doc.m_tileRows[static_cast<size_t>(y)][static_cast<size_t>(x)]; e; ++e) {
        if (e->GetType() == kEntranceElement) {
            const int h = doc.GetElementHeight(e);
            out = D3DXVECTOR3(static_cast<float>(16 * x + 8), static_cast<float>(2 * h + 16),
                              static_cast<float>(16 * y + 8));
            return true;
        }
        if (e->IsLast())
            break;
    }
    return false;
}
