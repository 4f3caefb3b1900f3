#pragma once
// The read interface over one ride record of the open park. Every subsystem reads rides only
// through it; each game has its own implementation over the same kinds of facts at other offsets.
// A view owns nothing: it points at its 608-byte record inside the document's image and is valid
// while that image exists.
#include <cstddef>
#include <cstdint>
#include <memory>

class CMovakDoc;

class CRideRecord {
public:
    // A view over record (inside doc's image).
    CRideRecord(uint8_t* record, CMovakDoc* doc) : m_pRecord(record), m_pDoc(doc) {}
    virtual ~CRideRecord() = default;
    CRideRecord(const CRideRecord&) = delete;
    CRideRecord& operator=(const CRideRecord&) = delete;

    // The view of ride slot `slot` of doc's open park, of the park's game; null without a park,
    // for a slot outside 0 to 254, or when the record would not lie inside the image.
    static std::unique_ptr<CRideRecord> Create(CMovakDoc* doc, int slot);

    // Station indices and colour-scheme indices run from 0 to 3. An index outside that range reads
    // as 0, and a tile position of such a station as 0xFFFF (no station), so that nothing is read
    // beyond the fields.
    virtual int IsSupported() const;  // the ride type is 3 (inverted) or 17 (mine train)
    virtual int IsSecondGame() const = 0;
    virtual unsigned GetTrackColourMain(int scheme) const = 0;
    virtual unsigned GetTrackColourAdditional(int scheme) const = 0;
    virtual unsigned GetTrackColourSupports(int scheme) const = 0;
    virtual unsigned GetStationCount() const = 0;
    virtual unsigned GetStationLength(int station) const = 0;
    // Raw height steps (doubled by the caller for a second-game park).
    virtual unsigned GetStationHeight(int station) const = 0;
    // Tile positions: low byte x, high byte y; 0xFF in either byte is no station. Each is stored
    // into *out, which is returned.
    virtual uint16_t* GetStationEntrance(uint16_t* out, int station) const = 0;
    virtual uint16_t* GetStationExit(uint16_t* out, int station) const = 0;
    virtual uint16_t* GetStationStart(uint16_t* out, int station) const = 0;
    virtual unsigned GetCarsPerTrain() const = 0;
    virtual unsigned GetOperatingMode() const = 0;
    virtual unsigned GetOperationOption() const = 0;
    virtual uint8_t* GetDepartFlags(uint8_t* out) const = 0;
    virtual unsigned GetMinWaitTime() const = 0;  // seconds
    virtual uint8_t* GetColourSchemeType(uint8_t* out) const;
    // Vehicle colours in pairs (body, trim); an index past the record reads as 0.
    virtual unsigned GetVehicleColour(int index) const;
    virtual unsigned GetRideType() const;
    // First game: the vehicle type; second game: the park's ride-vehicle object slot (0 to 127).
    virtual unsigned GetVehicleKind() const;
    virtual unsigned GetMusicTrack() const = 0;
    virtual void SetCarsPerTrain(unsigned value) = 0;  // writes the record inside the image
    virtual int HasMusic() const;
    virtual unsigned GetTrainCount() const = 0;
    virtual int HasCustomName() const = 0;
    // The user-string index of a custom name (0 to 1023).
    virtual unsigned GetNameIndex() const = 0;
    virtual uint32_t GetNameArguments() const = 0;  // byte 2: the ride number
    // The material of park colour c is GetColourBase() + c.
    virtual int GetColourBase() const = 0;
    // The ride's display name; "" when the ride is not supported or has no known name.
    virtual const char* GetTypeName() const = 0;
    virtual float GetLiftSpeed() const = 0;  // feet per second

protected:
    unsigned Byte(size_t offset) const { return m_pRecord[offset]; }
    uint16_t U16(size_t offset) const {
        return static_cast<uint16_t>(m_pRecord[offset] | (m_pRecord[offset + 1] << 8));
    }
    uint32_t U32(size_t offset) const {
        return static_cast<uint32_t>(m_pRecord[offset]) | (static_cast<uint32_t>(m_pRecord[offset + 1]) << 8) |
               (static_cast<uint32_t>(m_pRecord[offset + 2]) << 16) |
               (static_cast<uint32_t>(m_pRecord[offset + 3]) << 24);
    }

    // Per-station and per-scheme fields, bounded to their four entries.
    unsigned StationByte(size_t field, int station) const;
    uint16_t* StationTile(uint16_t* out, size_t field, int station) const;
    unsigned SchemeByte(size_t field, int scheme) const;

    uint8_t* m_pRecord;
    CMovakDoc* m_pDoc;
};
