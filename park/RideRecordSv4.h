/*
 * Answers the queries that CRideRecord declares as virtuals for a first-game park, so code that
 * works on a ride can hold a base pointer and ignore which layout lies beneath. Construction is
 * inherited unchanged. Two answers are fixed in the class body, the game flag and the colour base;
 * the other overrides are defined out of line.
 */
#pragma once
// The ride record of a first-game park (formats 0 to 2).
#include "park/RideRecord.h"
#include "park/RideRecordLayout.h"

class CRideRecordSv4 : public CRideRecord {
public:
    using CRideRecord::CRideRecord;

    int IsSecondGame() const override { return 0; }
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
    // The second-game record answers 111, so callers must ask the record they hold instead of
    // keeping one constant for both games.
    int GetColourBase() const override { return 79; }
    const char* GetTypeName() const override;
    float GetLiftSpeed() const override;
};
