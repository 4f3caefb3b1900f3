/*
 * Creates the ride view that fits the open park's game and implements the accessors whose offsets
 * both games share. Create turns a slot into a pointer into the document's image, and later reads
 * go through that pointer without copying the record. The station and scheme helpers take a field
 * offset from the game's own class and bound the index before reading.
 */
#include "park/RideRecord.h"

#include "park/MovakDoc.h"
#include "park/RideRecordLayout.h"
#include "park/RideRecordSv4.h"
#include "park/RideRecordSv6.h"

namespace {

constexpr int kRideSlots = 255;
constexpr size_t kSv4RideRecords = 0x1a38a0;
constexpr size_t kSv6RideRecords = 0x27f288;

constexpr unsigned kRideTypeInverted = 3;
constexpr unsigned kRideTypeMineTrain = 17;

}  // namespace

std::unique_ptr<CRideRecord> CRideRecord::Create(CMovakDoc* doc, int slot) {
    if (!doc || !doc->HasPark() || slot < 0 || slot >= kRideSlots)
        return nullptr;
    const bool second = doc->IsSecondGame();
    const size_t offset = (second ? kSv6RideRecords : kSv4RideRecords) + kRideRecordBytes * static_cast<size_t>(slot);
    // Slot 254 of a first-game park ends at byte 1873472, so a shorter image yields null for it.
    if (offset + kRideRecordBytes > doc->GetParkImageSize())
        return nullptr;
    uint8_t* record = doc->GetParkImage() + offset;
    if (second)
        return std::make_unique<CRideRecordSv6>(record, doc);
    return std::make_unique<CRideRecordSv4>(record, doc);
}

int CRideRecord::IsSupported() const {
    const unsigned type = GetRideType();
    return (type == kRideTypeInverted || type == kRideTypeMineTrain) ? 1 : 0;
}

uint8_t* CRideRecord::GetColourSchemeType(uint8_t* out) const {
    *out = static_cast<uint8_t>(Byte(kColourSchemeTypeOffset));
    return out;
}

unsigned CRideRecord::GetVehicleColour(int index) const {
    // The sign test must come first: -1 cast to size_t would wrap the sum to 5 and pass the second
    // test. The last index read is 601, at byte 607.
    if (index < 0 || kVehicleColoursOffset + static_cast<size_t>(index) >= kRideRecordBytes)
        return 0;
    return Byte(kVehicleColoursOffset + static_cast<size_t>(index));
}

unsigned CRideRecord::GetRideType() const {
    return Byte(kRideTypeOffset);
}

unsigned CRideRecord::GetVehicleKind() const {
    return Byte(kVehicleKindOffset);
}

int CRideRecord::HasMusic() const {
    return 1;
}

unsigned CRideRecord::StationByte(size_t field, int station) const {
    if (station < 0 || station >= kRideStations)
        return 0;
    return Byte(field + static_cast<size_t>(station));
}

// Entries are two bytes wide, so station 3 lies 6 bytes past the field's start.
uint16_t* CRideRecord::StationTile(uint16_t* out, size_t field, int station) const {
    *out = (station < 0 || station >= kRideStations) ? 0xFFFF : U16(field + 2 * static_cast<size_t>(station));
    return out;
}

unsigned CRideRecord::SchemeByte(size_t field, int scheme) const {
    if (scheme < 0 || scheme >= kRideColourSchemes)
        return 0;
    return Byte(field + static_cast<size_t>(scheme));
}
