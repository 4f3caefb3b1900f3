#pragma once
// Where each game's 608-byte ride record keeps the facts that the system reads.
#include <cstddef>

struct RideRecordLayout {
    size_t nameId;            // u16: bit 15 custom name, bits 0-9 user-string index
    size_t nameArguments;     // u32: byte 2 the ride number
    size_t stationStart;      // u16 per station: tile x in the low byte, y in the high byte
    size_t stationHeight;     // one byte per station
    size_t stationLength;     // one byte per station
    size_t stationEntrance;   // u16 per station
    size_t stationExit;       // u16 per station
    size_t departFlags;
    size_t stationCount;
    size_t trainCount;
    size_t carsPerTrain;
    size_t minWaitTime;       // seconds
    size_t operationOption;
    size_t trackColourMain;        // one byte per colour scheme
    size_t trackColourAdditional;  // one byte per colour scheme
    size_t trackColourSupports;    // one byte per colour scheme
    size_t musicTrack;
    size_t liftSpeed;  // mph; 0 where the game has no such field
};

// Fields that both games keep at the same place.
constexpr size_t kRideTypeOffset = 0;
constexpr size_t kVehicleKindOffset = 1;
constexpr size_t kOperatingModeOffset = 4;
constexpr size_t kColourSchemeTypeOffset = 5;
constexpr size_t kVehicleColoursOffset = 6;

constexpr size_t kRideRecordBytes = 608;
// Stations and colour schemes per ride.
constexpr int kRideStations = 4;
constexpr int kRideColourSchemes = 4;

extern const RideRecordLayout kSv4RideLayout;
extern const RideRecordLayout kSv6RideLayout;
