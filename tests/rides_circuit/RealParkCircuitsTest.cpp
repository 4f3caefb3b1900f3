// The ride circuits that opening the real second-game parks builds: every ride the program can show
// gets one, each complete coaster's circuit closes through all of its pieces, and the station table
// points at that ride's station piece on its start tile at the station's height.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "park/MovakDoc.h"
#include "park/RideListName.h"
#include "rides/RideCircuit.h"
#include "tests/support/ScriptedMessageBox.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

// Each row drives one run of the parameterised test, which opens the park and checks its records,
// circuits and map elements against each other. RidePieces and OnTile read the tile grid directly,
// so the expected pieces and station tile do not come from the circuit under test. An empty list
// means a park that opens with no ride kept.
struct Park {
    const char* file;
    // Must be ascending: the test gathers kept slots from 0 upward and compares the vectors in
    // order, so {101, 26} would fail.
    std::vector<int> coasters;  // slots of the complete coasters, the only rides kept
};

class RealParkCircuits : public ::testing::TestWithParam<Park> {};

// The ride's piece elements (sequence 0) in the park, and whether every element of the ride has
// its type's highest sequence raised to at least its own.
size_t RidePieces(const CMovakDoc& doc, int slot, bool& sequencesRaised) {
    size_t pieces = 0;
    sequencesRaised = true;
    for (int r = 0; r <= doc.m_maxY; ++r) {
        for (int c = 0; c <= doc.m_maxX; ++c) {
            // No bound but the last-element mark: a tile's elements lie one after another, and at
            // least one is read.
            for (const MapElement* e = doc.m_tileRows[r][c];; ++e) {
                if (e->GetType() == MapElement::TYPE_TRACK && (e->b[1] & 0x0F) && e->GetRideIndex() == slot) {
                    // A piece over several tiles has an element for each sequence number, so one
                    // with sequences 0, 1 and 2 adds one to the count.
                    if (e->GetSequence() == 0)
                        ++pieces;
                    // The catalogue is global and opening a park fills it, so call this only after
                    // the open. A type it does not hold counts as not raised.
                    const CTel* tel = theTelCatalogue[e->GetTrackType()];
                    if (!tel || tel->m_lastSequence < e->GetSequence())
                        sequencesRaised = false;
                }
                if (e->IsLast())
                    break;
            }
        }
    }
    return pieces;
}

// Compares addresses, not contents, so `element` must point into this document's own tile storage.
bool OnTile(const CMovakDoc& doc, const MapElement* element, int x, int y) {
    for (const MapElement* e = doc.m_tileRows[y][x];; ++e) {
        if (e == element)
            return true;
        if (e->IsLast())
            return false;
    }
}

TEST_P(RealParkCircuits, EverySupportedRideGetsItsClosedCircuit) {
    const std::string path = std::string(QV_PARKS_DIR) + "/" + GetParam().file;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the real parks folder " << QV_PARKS_DIR << " is absent; skipping";
    fixture::ScriptedMessageBoxes boxes({IDYES});  // a damaged checksum is read on
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.m_rideRecords.size(), 255u);

    std::vector<int> kept;
    for (int slot = 0; slot < 255; ++slot)
        if (doc.m_rideRecords[slot])
            kept.push_back(slot);
    EXPECT_EQ(kept, GetParam().coasters);
    ASSERT_EQ(doc.m_circuits.size(), GetParam().coasters.size());

    int previousSlot = -1;
    for (const auto& circuit : doc.m_circuits) {
        const int slot = circuit->m_rideIndex;
        SCOPED_TRACE("ride " + std::to_string(slot));
        // Strictly greater, so a slot with two circuits fails as well.
        EXPECT_GT(slot, previousSlot) << "circuits are kept in ride-slot order";
        previousSlot = slot;
        const CRideRecord* record = doc.m_rideRecords[slot].get();
        ASSERT_EQ(circuit->m_pRecord, record);
        EXPECT_EQ(circuit->m_open, 0);

        bool sequencesRaised = false;
        // This call also sets sequencesRaised, so it must come before the check of it. An equal
        // count alone could hide a missed piece behind a repeated one; the set below rules that
        // out.
        EXPECT_EQ(static_cast<size_t>(circuit->m_count), RidePieces(doc, slot, sequencesRaised))
            << "every piece of the coaster lies on its circuit";
        EXPECT_TRUE(sequencesRaised);
        std::set<const MapElement*> seen;
        for (int i = 0; i < circuit->m_count; ++i) {
            const TrackSegment* s = circuit->Segment(i);
            EXPECT_TRUE(seen.insert(s->element).second) << "segment " << i << " repeats a piece";
            // The index wraps, so with 12 segments the last one, 11, must lead to segment 0 itself
            // and not to the copy of it stored after the end.
            EXPECT_EQ(s->next, circuit->Segment((i + 1) % circuit->m_count));
            EXPECT_EQ(s->element->GetRideIndex(), slot);
        }

        // One entry for each station the record counts, null where no piece of the chain starts
        // that station.
        ASSERT_EQ(circuit->m_stations.size(), record->GetStationCount());
        const TrackSegment* station = circuit->m_stations[0];
        ASSERT_EQ(station, circuit->Segment(0));
        uint16_t tile = 0;
        record->GetStationStart(&tile, 0);
        // The tile is packed with x in the low byte and y in the high byte: 0x0407 is column 7,
        // row 4.
        EXPECT_TRUE(OnTile(doc, station->element, tile & 0xFF, tile >> 8));
        // Second-game parks store half the height units, so a stored 10 stands for 20.
        EXPECT_EQ(doc.GetElementHeight(station->element), static_cast<int>(record->GetStationHeight(0)) * 2);
        EXPECT_EQ(station->height, static_cast<int>(record->GetStationHeight(0)) * 2);
        EXPECT_TRUE(station->tel->m_flags & TF_STATION);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parks, RealParkCircuits,
    ::testing::Values(Park{"bpb.sv6", {26, 101}}, Park{"corrupted_duplicate_entity_indices.sv6", {26, 101}},
                      Park{"Dynamite_Dunes.sv6", {0}}, Park{"gymnasiast1.sv6", {6}},
                      Park{"tile-element-tests.sv6", {}}, Park{"small_park_with_ferris_wheel.sv6", {}},
                      Park{"pfckrutonium1.sv6", {}}),
    [](const auto& info) {
        std::string name = info.param.file;
        // Test names may hold only letters, digits and underscores, so "tile-element-tests.sv6"
        // becomes "tile_element_tests".
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(RealParkCircuitNames, TheRideListNamesOfBpb) {
    const std::string path = std::string(QV_PARKS_DIR) + "/bpb.sv6";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the real parks folder " << QV_PARKS_DIR << " is absent; skipping";
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.m_circuits.size(), 2u);
    // Circuits follow slot order, so the first is slot 26 and the second slot 101.
    EXPECT_EQ(RideListName(doc, *doc.m_circuits[0]->m_pRecord), "Goldmine - Mine Train Coaster");
    EXPECT_EQ(RideListName(doc, *doc.m_circuits[1]->m_pRecord), "Danglefeet - Inverted Roller Coaster");
}

}  // namespace
