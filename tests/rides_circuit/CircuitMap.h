#pragma once
// A hand-built park for ride circuits: a small map whose tiles hold the elements the test puts there
// (each tile starts with a flat surface), laid out in one buffer as a loaded park holds them, and
// ride records of either game over buffers of their own, placed in the document's record slots.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecordLayout.h"
#include "park/RideRecordSv4.h"
#include "park/RideRecordSv6.h"

struct PieceAt {
    int column, row;
    int type;       // track type byte
    int direction;  // 0-3
    int height;     // height in height units (halved into the stored byte for a second-game park)
    int sequence = 0;
    int byte5High = 0;     // high nibble of the sequence byte (a speed setting)
    bool chain = false;    // chain-lift bit of byte 0
    int ride = 0;
};

// One 608-byte ride record with setters for the fields a circuit reads.
class TestRide {
public:
    explicit TestRide(bool secondGame) : m_layout(secondGame ? kSv6RideLayout : kSv4RideLayout) {
        m_bytes.fill(0);
        m_bytes[0] = 17;  // mine train
        m_bytes[1] = 0;
        m_bytes[kOperatingModeOffset] = 0;
        m_bytes[m_layout.stationCount] = 1;
        for (int s = 0; s < kRideStations; ++s)
            SetStation(s, 0xFF, 0xFF, 0);
    }
    TestRide& SetType(int type) { m_bytes[0] = static_cast<uint8_t>(type); return *this; }
    TestRide& SetMode(int mode) { m_bytes[kOperatingModeOffset] = static_cast<uint8_t>(mode); return *this; }
    TestRide& SetStationCount(int n) { m_bytes[m_layout.stationCount] = static_cast<uint8_t>(n); return *this; }
    // Station s starts on tile (x, y) at the stored height byte.
    TestRide& SetStation(int s, int x, int y, int storedHeight) {
        m_bytes[m_layout.stationStart + 2 * s] = static_cast<uint8_t>(x);
        m_bytes[m_layout.stationStart + 2 * s + 1] = static_cast<uint8_t>(y);
        m_bytes[m_layout.stationHeight + s] = static_cast<uint8_t>(storedHeight);
        return *this;
    }
    uint8_t* Bytes() { return m_bytes.data(); }

private:
    const RideRecordLayout& m_layout;
    std::array<uint8_t, kRideRecordBytes> m_bytes;
};

class CircuitMap {
public:
    CircuitMap(int columns, int rows, int parkFormat = 0)
        : m_columns(columns), m_rows(rows), m_format(parkFormat) {}

    bool SecondGame() const { return m_format == 3; }
    int Stored(int height) const { return SecondGame() ? height / 2 : height; }

    // Adds a track piece's element to its tile after what is there; returns its index for Element().
    int Add(const PieceAt& p) {
        MapElement e{};
        e.b[0] = static_cast<uint8_t>((MapElement::TYPE_TRACK << 2) | (p.direction & 3) | (p.chain ? 0x80 : 0));
        e.b[1] = 0x0F;
        e.b[2] = static_cast<uint8_t>(Stored(p.height));
        e.b[3] = static_cast<uint8_t>(Stored(p.height) + 4);
        e.b[4] = static_cast<uint8_t>(p.type);
        e.b[5] = static_cast<uint8_t>((p.sequence & 0x0F) | (p.byte5High << 4));
        e.b[7] = static_cast<uint8_t>(p.ride);
        return AddElement(p.column, p.row, e);
    }
    // Adds any element to a tile after what is there.
    int AddElement(int column, int row, const MapElement& e) {
        auto& tile = m_tiles[{row, column}];
        tile.push_back(e);
        m_order.push_back({{row, column}, static_cast<int>(tile.size())});
        return static_cast<int>(m_order.size()) - 1;
    }
    // A second surface on the tile after what is there, so that the elements before it lie below
    // the ground.
    void AddSurface(int column, int row) {
        MapElement surface{};
        surface.b[2] = static_cast<uint8_t>(Stored(40));
        AddElement(column, row, surface);
    }
    // Removes the default surface from a tile: it then holds only what was added.
    void NoSurface(int column, int row) { m_bare[{row, column}] = true; }

    TestRide& Ride(int slot) {
        auto& r = m_rides[slot];
        if (!r)
            r = std::make_unique<TestRide>(SecondGame());
        return *r;
    }

    // Lays the tiles out and fills the document's grids and record slots.
    CMovakDoc& Build() {
        m_storage.clear();
        m_start.clear();
        std::map<std::pair<int, int>, size_t> firstAdded;
        for (int r = 0; r < m_rows; ++r) {
            for (int c = 0; c < m_columns; ++c) {
                m_start[{r, c}] = m_storage.size();
                const bool bare = m_bare.count({r, c}) != 0;
                if (!bare) {
                    MapElement surface{};
                    surface.b[2] = static_cast<uint8_t>(Stored(4));
                    m_storage.push_back(surface);
                }
                firstAdded[{r, c}] = m_storage.size();
                auto it = m_tiles.find({r, c});
                if (it != m_tiles.end())
                    for (const MapElement& e : it->second)
                        m_storage.push_back(e);
                if (m_storage.size() == m_start[{r, c}]) {
                    // A tile holds at least one element; an empty bare tile gets a harmless one.
                    MapElement filler{};
                    filler.b[0] = static_cast<uint8_t>(MapElement::TYPE_SCENERY << 2);
                    m_storage.push_back(filler);
                }
                m_storage.back().b[1] |= 0x80;
            }
        }
        m_firstAdded = std::move(firstAdded);
        m_doc = std::make_unique<CMovakDoc>();
        m_doc->m_parkFormat = m_format;
        m_doc->m_maxX = m_columns - 1;
        m_doc->m_maxY = m_rows - 1;
        m_doc->m_tileRows.assign(static_cast<size_t>(m_rows), std::vector<MapElement*>(static_cast<size_t>(m_columns)));
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_columns; ++c)
                m_doc->m_tileRows[r][c] = &m_storage[m_start[{r, c}]];
        m_doc->m_rideRecords.resize(255);
        for (auto& [slot, ride] : m_rides) {
            if (slot < 0 || slot >= 255)
                continue;
            if (SecondGame())
                m_doc->m_rideRecords[slot] = std::make_unique<CRideRecordSv6>(ride->Bytes(), m_doc.get());
            else
                m_doc->m_rideRecords[slot] = std::make_unique<CRideRecordSv4>(ride->Bytes(), m_doc.get());
        }
        return *m_doc;
    }

    // The element that Add() or AddElement() returned `index` for (after Build()).
    MapElement* Element(int index) {
        const auto& [tile, slot] = m_order[static_cast<size_t>(index)];
        return &m_storage[m_firstAdded[tile] + static_cast<size_t>(slot) - 1];
    }

private:
    int m_columns, m_rows, m_format;
    std::map<std::pair<int, int>, std::vector<MapElement>> m_tiles;
    std::map<std::pair<int, int>, bool> m_bare;
    std::vector<std::pair<std::pair<int, int>, int>> m_order;
    std::vector<MapElement> m_storage;
    std::map<std::pair<int, int>, size_t> m_start;
    std::map<std::pair<int, int>, size_t> m_firstAdded;
    std::map<int, std::unique_ptr<TestRide>> m_rides;
    std::unique_ptr<CMovakDoc> m_doc;
};
