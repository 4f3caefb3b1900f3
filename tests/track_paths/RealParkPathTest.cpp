// The paths of every ride that the real second-game parks offer for riding: built from the ride's
// circuit as the ride view builds them, the main path is one continuous chain (a ring on a closed
// circuit) and the alternative path runs through the same pieces in the same order.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "PathTestSupport.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/mfc/MessageBox.h"
#include "rides/Bounds.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"

using namespace pathtest;

namespace {

std::vector<std::string> Parks() {
  std::vector<std::string> files;
  if (!std::filesystem::is_directory(QV_PARKS_DIR)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(QV_PARKS_DIR))
    if (entry.path().extension() == ".sv6") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The longest step of a piece's own path: its nodes in a ride lie no further apart than that, and
// where pieces join, no further than the fitted pitch transitions miss their neighbours (1.8).
double LongestStep(const CTel& tel) {
  double longest = 0.0;
  const std::vector<PathNode> path = Build(const_cast<CTel&>(tel), 1.0f);
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
    longest = std::max(longest, Length(Of(path[i + 1].position) - Of(path[i].position)));
  return longest;
}

struct Walked {
  std::vector<const TrackSegment*> pieces;  // the piece of each run of nodes, in order
  int nodes = 0;
  bool ring = false;
};

Walked WalkChain(const PathNode* head, const RideCircuit& circuit, CBounds* bounds) {
  Walked w;
  const PathNode* n = head;
  const int limit = 100000;
  while (n && w.nodes < limit) {
    if (w.pieces.empty() || w.pieces.back() != n->segment) w.pieces.push_back(n->segment);
    if (bounds) bounds->Extend(n->position);
    ++w.nodes;
    if (n->next) {
      EXPECT_EQ(n->next->prev, n);
      const double step = Length(Of(n->next->position) - Of(n->position));
      EXPECT_NEAR(n->length, step, 1e-3);
      const double bound =
          std::max(LongestStep(*n->segment->tel), LongestStep(*n->next->segment->tel));
      EXPECT_LE(step, bound + 1.85) << "piece " << (n->segment - circuit.Segment(0));
      if (n->next->segment == n->segment) {
        EXPECT_NEAR(n->next->segmentDistance, n->segmentDistance + n->length, 1e-2);
      } else {
        EXPECT_EQ(n->next->segmentDistance, 0.0f);
      }
    }
    n = n->next;
    if (n == head) {
      w.ring = true;
      break;
    }
  }
  return w;
}

TEST(RealParkPaths, EveryRideOfTheRealParksHasOneContinuousPath) {
  const std::vector<std::string> parks = Parks();
  if (parks.empty())
    GTEST_SKIP() << "the real parks folder " << QV_PARKS_DIR << " is absent; skipping";
  // A damaged checksum is accepted, as a user who answers Yes does.
  plat::mfc::SetMessageBoxService([](const std::string&, unsigned type) {
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  });
  int rides = 0;
  for (const std::string& file : parks) {
    SCOPED_TRACE(file);
    CMovakDoc doc;
    if (!doc.OnOpenDocument(file)) continue;  // a park the document refuses offers no ride
    for (const auto& circuit : doc.m_circuits) {
      SCOPED_TRACE("ride slot " + std::to_string(circuit->m_rideIndex));
      ++rides;
      // As the ride view makes the ride: its class by ride type, its paths from its circuit.
      const CRide prototype(nullptr, nullptr);
      std::unique_ptr<CRide> ride(prototype.CreateRide(
          static_cast<std::uint8_t>(circuit->m_pRecord->GetRideType()), circuit->m_pRecord));
      ASSERT_NE(ride, nullptr);
      ride->m_pCircuit = circuit.get();
      ride->m_railOffset = 0.0f;
      ride->BuildPath(0);
      ride->BuildPath(1);
      ride->ApplyAltPaths();
      const PathNode* main = ride->m_pPath;
      const PathNode* alt = ride->m_pAltPath;
      const float heightOffset = ride->m_heightOffset;
      ASSERT_NE(main, nullptr);
      ASSERT_NE(alt, nullptr);

      CBounds bounds;
      const Walked m = WalkChain(main, *circuit, &bounds);
      const Walked a = WalkChain(alt, *circuit, nullptr);
      EXPECT_EQ(m.ring, circuit->m_open == 0);
      EXPECT_EQ(a.ring, circuit->m_open == 0);
      // Every piece once, in running order, on both paths.
      ASSERT_EQ(m.pieces.size(), static_cast<std::size_t>(circuit->m_count));
      EXPECT_EQ(m.pieces, a.pieces);
      for (int i = 0; i < circuit->m_count; ++i) EXPECT_EQ(m.pieces[i], circuit->Segment(i));

      double feet = 0.0, units = 0.0;
      for (int i = 0; i < circuit->m_count; ++i) {
        const TrackSegment* s = circuit->Segment(i);
        EXPECT_GT(s->length, 0.0f) << "piece " << i;
        feet += s->length;
        const PathNode* n = s->firstNode;
        for (int k = 0; k < s->nodeCount; ++k, n = n->next) units += n->length;
      }
      EXPECT_NEAR(feet, 0.625 * units, 1e-3 * feet);
      // The ride lies on the map: within its tiles, above its lowest possible height.
      const float mapWidth = 16.0f * static_cast<float>(doc.m_maxX + 1);
      const float mapDepth = 16.0f * static_cast<float>(doc.m_maxY + 1);
      EXPECT_GE(bounds.m_min.x, 0.0f);
      EXPECT_GE(bounds.m_min.z, 0.0f);
      EXPECT_LE(bounds.m_max.x, mapWidth);
      EXPECT_LE(bounds.m_max.z, mapDepth);
      EXPECT_GE(bounds.m_min.y, 0.0f);
      EXPECT_LT(bounds.m_max.y, 2.0f * 255.0f * 2.0f + heightOffset);
    }
  }
  // bpb.sv6 has two coasters, Dynamite_Dunes.sv6 and gymnasiast1.sv6 one each.
  EXPECT_GE(rides, 4);
}

}  // namespace
