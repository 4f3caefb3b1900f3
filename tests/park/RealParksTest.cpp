// The real second-game parks of the shared test data: each opens (or asks, or is refused) as their
// README says, with its map size, and its object entries read as in the file.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

std::string ParkPath(const char* name) {
    return std::string(QV_PARKS_DIR) + "/" + name;
}

bool HaveParks() {
    return std::filesystem::is_directory(QV_PARKS_DIR);
}

#define REQUIRE_PARKS()                                                                    \
    if (!HaveParks())                                                                      \
    GTEST_SKIP() << "the real parks folder " << QV_PARKS_DIR << " is absent; skipping"

// The ride-vehicle slots whose object entry is named name (its first eight characters, blanks cut).
std::vector<int> VehicleSlots(const CMovakDoc& doc, const std::string& name) {
    std::vector<int> slots;
    for (int slot = 0; slot < 128; ++slot) {
        const uint8_t* entry = doc.GetParkImage() + 0x20 + 16 * slot;
        std::string entryName(reinterpret_cast<const char*>(entry + 4), 8);
        entryName.erase(entryName.find_last_not_of(' ') + 1);
        if (entryName == name)
            slots.push_back(slot);
    }
    return slots;
}

}  // namespace

TEST(RealParks, EachOpensWithItsMapSize) {
    REQUIRE_PARKS();
    const std::pair<const char*, int> parks[] = {
        {"bpb.sv6", 128},          {"Dynamite_Dunes.sv6", 128},          {"gymnasiast1.sv6", 128},
        {"tile-element-tests.sv6", 22}, {"small_park_with_ferris_wheel.sv6", 15},
        // Its element chunk decodes to more than the block holds; the tiles all lie in the part read.
        {"pfckrutonium1.sv6", 103},
    };
    for (const auto& [name, size] : parks) {
        fixture::ScriptedMessageBoxes boxes;
        CMovakDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(ParkPath(name))) << name;
        EXPECT_TRUE(boxes.Boxes().empty()) << name;
        EXPECT_EQ(doc.m_parkFormat, 3) << name;
        EXPECT_EQ(doc.m_maxX + 1, size) << name;
        EXPECT_EQ(doc.m_maxY + 1, size) << name;
        EXPECT_EQ(doc.m_elementCount, 196608u) << name;
        // Every tile of a saved park has its surface.
        int missing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                missing += doc.m_surfaceRows[y][x] == nullptr;
        EXPECT_EQ(missing, 0) << name;
    }
}

TEST(RealParks, DamagedChecksumAsks) {
    REQUIRE_PARKS();
    {
        fixture::ScriptedMessageBoxes boxes({IDNO});
        CMovakDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(ParkPath("corrupted_duplicate_entity_indices.sv6")));
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_EQ(boxes.Texts()[0], "Invalid checksum - continue?");
        EXPECT_FALSE(doc.HasPark());
    }
    fixture::ScriptedMessageBoxes boxes({IDYES});
    CMovakDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(ParkPath("corrupted_duplicate_entity_indices.sv6")));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid checksum - continue?"});
    EXPECT_EQ(doc.m_maxX, 127);
}

TEST(RealParks, CoasterVehiclesAreNamedAndMapped) {
    REQUIRE_PARKS();
    struct Case {
        const char* park;
        const char* vehicle;
        int mapsTo;
    };
    const Case cases[] = {
        {"bpb.sv6", "AMT1", 29},        {"bpb.sv6", "NEMT", 3}, {"Dynamite_Dunes.sv6", "AMT1", 29},
        {"gymnasiast1.sv6", "AMT1", 29}, {"corrupted_duplicate_entity_indices.sv6", "NEMT", 3},
    };
    for (const Case& c : cases) {
        fixture::ScriptedMessageBoxes boxes({IDYES});
        CMovakDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(ParkPath(c.park))) << c.park;
        const std::vector<int> slots = VehicleSlots(doc, c.vehicle);
        ASSERT_EQ(slots.size(), 1u) << c.park << " " << c.vehicle;
        EXPECT_EQ(doc.m_rideObjectMap[slots[0]], c.mapsTo) << c.park << " " << c.vehicle;
    }
}
