#pragma once
// The ride record of a second-game park (format 3).
#include "park/RideRecord.h"
#include "park/RideRecordLayout.h"

class CRideRecordSv6 : public CRideRecord {
public:
    using CRideRecord::CRideRecord;

    int IsSecondGame() const override { return 1; }
    unsigned GetTrackColourMain(int scheme) const override;
    unsigned GetTrackColourAdditional(int scheme) const override;
    unsigned GetTrackColourSupports(int scheme) const override;
    unsigned GetStationCount() const override;
    unsigned GetStationLength(int station) const override;
    unsigned GetStationHeight(int station) const override;
    uint16_t* GetStationEntrance(uint16_t* out, int station) const override;
    uint16_t* GetStationExit(uint16_t* out, int station) const override;
    uint16_t* GetStationStart(uint16_t* out, int station) const override;
    unsigned GetCarsPerTrain() const override;
    // The second game's modes 0x23 and 0x24 are reported as 3.
    unsigned GetOperatingMode() const override;
    unsigned GetOperationOption() const override;
    uint8_t* GetDepartFlags(uint8_t* out) const override;
    unsigned GetMinWaitTime() const override;
    unsigned GetMusicTrack() const override;
    void SetCarsPerTrain(unsigned value) override;
    unsigned GetTrainCount() const override;
    int HasCustomName() const override;
    unsigned GetNameIndex() const override;
    uint32_t GetNameArguments() const override;
    int GetColourBase() const override { return 111; }
    // The display name of the ride's vehicle object, through the document's object map.
    const char* GetTypeName() const override;
    float GetLiftSpeed() const override;
};
