// The walk on the coasters of real second-game parks: from a station piece, the pieces of each
// complete coaster lead around and back to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

struct Piece {
  MapElement* element;
  int column, row;
};

// The first elements (sequence 0) of the ride's track pieces, in map order.
std::vector<Piece> RidePieces(const CMovakDoc& doc, int ride) {
  std::vector<Piece> pieces;
  for (int r = 0; r <= doc.m_maxY; ++r) {
    for (int c = 0; c <= doc.m_maxX; ++c) {
      for (MapElement* e = doc.m_tileRows[r][c]; e; ++e) {
        if (e->GetType() == MapElement::TYPE_TRACK && (e->b[1] & 0x0F) && e->GetRideIndex() == ride &&
            e->GetSequence() == 0)
          pieces.push_back({e, c, r});
        if (e->IsLast()) break;
      }
    }
  }
  return pieces;
}

// Entry point of a piece: the middle of the tile edge a train enters by, or the tile centre for a
// piece that starts vertical.
void EntryPoint(const Piece& p, const CTel& tel, int pos[2]) {
  const int x = 16 * p.column, y = 16 * p.row;
  if (tel.m_flags & TF_START_VERTICAL) {
    pos[0] = x + 8;
    pos[1] = y + 8;
    return;
  }
  switch (p.element->GetDirection()) {
    case 0: pos[0] = x + 16; pos[1] = y + 8; break;
    case 1: pos[0] = x + 8; pos[1] = y; break;
    case 2: pos[0] = x; pos[1] = y + 8; break;
    default: pos[0] = x + 8; pos[1] = y + 16; break;
  }
}

struct Coaster {
  const char* file;
  int ride;
};

class TelWalkParks : public ::testing::TestWithParam<Coaster> {};

TEST_P(TelWalkParks, CompleteCoasterWalksBackToItsStation) {
  const std::string path = std::string(QV_PARKS_DIR) + "/" + GetParam().file;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "real parks not found: " << path;
  CMovakDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  // The open has made the catalogue of the second game.
  ASSERT_EQ(theTelCatalogue.Count(), 243);

  const std::vector<Piece> pieces = RidePieces(doc, GetParam().ride);
  ASSERT_FALSE(pieces.empty());
  const Piece* station = nullptr;
  for (const Piece& p : pieces) {
    ASSERT_NE(theTelCatalogue[p.element->GetTrackType()], nullptr)
        << "piece type " << p.element->GetTrackType();
    if (!station && (theTelCatalogue[p.element->GetTrackType()]->m_flags & TF_STATION)) station = &p;
  }
  ASSERT_NE(station, nullptr);

  int pos[2];
  EntryPoint(*station, *theTelCatalogue[station->element->GetTrackType()], pos);
  MapElement* e = station->element;
  size_t steps = 0;
  do {
    MapElement* previous = nullptr;
    CTel* next = nullptr;
    MapElement* found =
        theTelCatalogue[e->GetTrackType()]->FindNextElement(&doc, pos, &previous, e, &next);
    ASSERT_NE(found, nullptr) << "the track ends after " << steps << " pieces";
    e = found;
    ++steps;
    ASSERT_LE(steps, pieces.size()) << "the walk does not come back to its station";
  } while (e != station->element);
  EXPECT_EQ(steps, pieces.size()) << "every piece of the coaster lies on its circuit";
  theTelCatalogue.DeleteAll();
}

INSTANTIATE_TEST_SUITE_P(Coasters, TelWalkParks,
                         ::testing::Values(Coaster{"bpb.sv6", 26}, Coaster{"bpb.sv6", 101},
                                           Coaster{"Dynamite_Dunes.sv6", 0},
                                           Coaster{"gymnasiast1.sv6", 6}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           return name + "_ride" + std::to_string(info.param.ride);
                         });

}  // namespace
