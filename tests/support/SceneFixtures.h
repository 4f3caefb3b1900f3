#pragma once
// Documents composed in memory for the scene builders' tests: a second-game map whose surfaces and
// elements the test sets, with the tile grids built as an open builds them.
#include <cstring>

#include <gtest/gtest.h>

#include "park/MovakDoc.h"
#include "tests/support/ParkWriter.h"
#include "tests/support/ScriptedMessageBox.h"

namespace fixture {

// Loads map (a second-game map of `size` rows, 256 tiles wide) into doc with an object list whose
// entries are all empty, and builds the tile grids. Call with ASSERT_NO_FATAL_FAILURE.
inline void LoadSv6Map(CMovakDoc& doc, const TileMap& map, int size) {
    doc.DeleteContents();
    doc.m_parkFormat = 3;
    doc.m_maxX = doc.m_maxY = size - 1;
    doc.m_pParkImage.reset(CMovakApp::AllocBuffer(CMovakDoc::kSv6ImageSize));
    std::memset(doc.m_pParkImage.get(), 0, CMovakDoc::kSv6ImageSize);
    std::memset(doc.m_pParkImage.get() + 0x20, 0xFF, 0x2d10);
    doc.m_parkImageSize = CMovakDoc::kSv6ImageSize;
    const Bytes elements = map.Serialise();
    ASSERT_LE(elements.size(), CMovakDoc::kElementBlockSize);
    doc.m_pElementBlock.reset(CMovakApp::AllocBuffer(CMovakDoc::kElementBlockSize));
    std::memcpy(doc.m_pElementBlock.get(), elements.data(), elements.size());
    doc.m_elementCount = static_cast<uint32_t>(elements.size() / 8);
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(doc.BuildTileGrids(false));
}

}  // namespace fixture
