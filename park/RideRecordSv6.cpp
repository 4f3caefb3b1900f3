/*
 * Decodes a second-game ride record straight from its raw bytes. The offsets come from the layout
 * table, apart from the operating mode's, and the base class helpers do the reading by scheme,
 * station or plain offset. Most getters return the field as stored, while the mode, the name id,
 * the type name and the lift speed are translated first. SetCarsPerTrain writes into the same
 * bytes, so a later GetCarsPerTrain sees the new value.
 */
#include "park/RideRecordSv6.h"

#include "park/MovakDoc.h"

namespace {
const RideRecordLayout& L = kSv6RideLayout;
}

unsigned CRideRecordSv6::GetTrackColourMain(int scheme) const { return SchemeByte(L.trackColourMain, scheme); }
unsigned CRideRecordSv6::GetTrackColourAdditional(int scheme) const {
    return SchemeByte(L.trackColourAdditional, scheme);
}
unsigned CRideRecordSv6::GetTrackColourSupports(int scheme) const {
    return SchemeByte(L.trackColourSupports, scheme);
}
unsigned CRideRecordSv6::GetStationCount() const { return Byte(L.stationCount); }
unsigned CRideRecordSv6::GetStationLength(int station) const { return StationByte(L.stationLength, station); }
unsigned CRideRecordSv6::GetStationHeight(int station) const { return StationByte(L.stationHeight, station); }
uint16_t* CRideRecordSv6::GetStationEntrance(uint16_t* out, int station) const {
    return StationTile(out, L.stationEntrance, station);
}
uint16_t* CRideRecordSv6::GetStationExit(uint16_t* out, int station) const {
    return StationTile(out, L.stationExit, station);
}
uint16_t* CRideRecordSv6::GetStationStart(uint16_t* out, int station) const {
    return StationTile(out, L.stationStart, station);
}
unsigned CRideRecordSv6::GetCarsPerTrain() const { return Byte(L.carsPerTrain); }
unsigned CRideRecordSv6::GetOperationOption() const { return Byte(L.operationOption); }
uint8_t* CRideRecordSv6::GetDepartFlags(uint8_t* out) const {
    *out = static_cast<uint8_t>(Byte(L.departFlags));
    return out;
}
unsigned CRideRecordSv6::GetMinWaitTime() const { return Byte(L.minWaitTime); }
unsigned CRideRecordSv6::GetMusicTrack() const { return Byte(L.musicTrack); }
// One byte is stored, so the value must lie in 0 to 255; 256 would be written as 0.
void CRideRecordSv6::SetCarsPerTrain(unsigned value) { m_pRecord[L.carsPerTrain] = static_cast<uint8_t>(value); }
unsigned CRideRecordSv6::GetTrainCount() const { return Byte(L.trainCount); }
// Bit 15 of the name id marks a custom name and the low ten bits hold the index: 0x8005 gives 1
// here and 5 from GetNameIndex, which drops bits 10 to 15.
int CRideRecordSv6::HasCustomName() const { return (U16(L.nameId) & 0x8000) ? 1 : 0; }
unsigned CRideRecordSv6::GetNameIndex() const { return U16(L.nameId) & 0x3ff; }
uint32_t CRideRecordSv6::GetNameArguments() const { return U32(L.nameArguments); }

unsigned CRideRecordSv6::GetOperatingMode() const {
    const unsigned mode = Byte(kOperatingModeOffset);
    // Two launch modes that only the second game has run as the first game's mode 3.
    return (mode == 0x23 || mode == 0x24) ? 3 : mode;
}

const char* CRideRecordSv6::GetTypeName() const {
    if (!IsSupported())
        return "";
    const unsigned kind = GetVehicleKind();
    // The bound must be tested before the kind indexes the document's object map. A record without
    // a document has no map to consult and gets the same answer as an unknown object.
    if (kind >= 128 || !m_pDoc)
        return "";
    // Display names of the ride-vehicle objects that the system shows, by object name index.
    switch (m_pDoc->m_rideObjectMap[kind]) {
    case 3: return "Inverted Roller Coaster";
    case 29: return "Mine Train Coaster";
    default: return "";
    }
}

// A stored 10 gives about 14.67.
float CRideRecordSv6::GetLiftSpeed() const {
    // Miles per hour to feet per second.
    return static_cast<float>(Byte(kSv6RideLayout.liftSpeed)) * 1.46666f;
}
