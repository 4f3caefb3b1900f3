/*
 * Reads and writes a first-game ride record through the offsets in its layout table. Single fields
 * are fetched directly, while per-station and per-scheme fields go through the base class helpers,
 * which bound the index. Values come from the document's image on each call, so a change to the
 * record shows at once.
 */
#include "park/RideRecordSv4.h"

namespace {
const RideRecordLayout& L = kSv4RideLayout;
}

unsigned CRideRecordSv4::GetTrackColourMain(int scheme) const { return SchemeByte(L.trackColourMain, scheme); }
unsigned CRideRecordSv4::GetTrackColourAdditional(int scheme) const {
    return SchemeByte(L.trackColourAdditional, scheme);
}
unsigned CRideRecordSv4::GetTrackColourSupports(int scheme) const {
    return SchemeByte(L.trackColourSupports, scheme);
}
unsigned CRideRecordSv4::GetStationCount() const { return Byte(L.stationCount); }
unsigned CRideRecordSv4::GetStationLength(int station) const { return StationByte(L.stationLength, station); }
unsigned CRideRecordSv4::GetStationHeight(int station) const { return StationByte(L.stationHeight, station); }
uint16_t* CRideRecordSv4::GetStationEntrance(uint16_t* out, int station) const {
    return StationTile(out, L.stationEntrance, station);
}
uint16_t* CRideRecordSv4::GetStationExit(uint16_t* out, int station) const {
    return StationTile(out, L.stationExit, station);
}
uint16_t* CRideRecordSv4::GetStationStart(uint16_t* out, int station) const {
    return StationTile(out, L.stationStart, station);
}
unsigned CRideRecordSv4::GetCarsPerTrain() const { return Byte(L.carsPerTrain); }
unsigned CRideRecordSv4::GetOperationOption() const { return Byte(L.operationOption); }
uint8_t* CRideRecordSv4::GetDepartFlags(uint8_t* out) const {
    *out = static_cast<uint8_t>(Byte(L.departFlags));
    return out;
}
unsigned CRideRecordSv4::GetMinWaitTime() const { return Byte(L.minWaitTime); }
unsigned CRideRecordSv4::GetMusicTrack() const { return Byte(L.musicTrack); }
// Keeps only the low byte, so 256 is stored as 0. The write changes the park image itself, and any
// other view of this slot sees it.
void CRideRecordSv4::SetCarsPerTrain(unsigned value) { m_pRecord[L.carsPerTrain] = static_cast<uint8_t>(value); }
unsigned CRideRecordSv4::GetTrainCount() const { return Byte(L.trainCount); }
int CRideRecordSv4::HasCustomName() const { return (U16(L.nameId) & 0x8000) ? 1 : 0; }
// Bits 10 to 15 are masked off, among them the custom-name flag: an id of 0x8005 is a custom name
// with index 5. The result means a user string only when HasCustomName is 1.
unsigned CRideRecordSv4::GetNameIndex() const { return U16(L.nameId) & 0x3ff; }
uint32_t CRideRecordSv4::GetNameArguments() const { return U32(L.nameArguments); }

unsigned CRideRecordSv4::GetOperatingMode() const {
    return Byte(kOperatingModeOffset);
}

// Names the same two types that IsSupported accepts, so a type added to one needs adding to the
// other. The strings are literals, which the caller must not free.
const char* CRideRecordSv4::GetTypeName() const {
    switch (GetRideType()) {
    case 3: return "Inverted Roller Coaster";
    case 17: return "Mine Train Roller Coaster";
    default: return "";
    }
}

float CRideRecordSv4::GetLiftSpeed() const {
    // Every first-game chain lift runs at 6 mph.
    return 8.79996f;
}
