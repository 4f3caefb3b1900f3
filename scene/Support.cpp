#include "scene/Support.h"

#include <cmath>
#include <cstddef>

#include "park/MapElement.h"
#include "park/MovakDoc.h"

namespace {

// No tile holds more elements than this; the grids guarantee that every tile ends with its last
// element, and the walk never runs on past that bound either.
constexpr int kMaxTileElements = 0x4000;

}  // namespace

void CSupport::Build(const SupportContext& owner, const SupportedRide* ride) {
  m_owner = owner;
  m_ride = ride;
}

float CSupport::GetGroundHeight(float x, float y, float z, int* hit) const {
  int unused = 0;
  if (!hit) hit = &unused;
  *hit = 0;
  const CMovakDoc* doc = m_owner.document;
  // Off the park (or outside what int can hold): the queried height, so that nothing stands here.
  if (!doc || !(x >= 0.0f && z >= 0.0f && x < 65536.0f && z < 65536.0f)) return y;
  const int column = static_cast<int>(std::trunc(x)) / 16;
  const int row = static_cast<int>(std::trunc(z)) / 16;
  if (row > doc->m_maxY || column > doc->m_maxX ||
      static_cast<std::size_t>(row) >= doc->m_tileRows.size() ||
      static_cast<std::size_t>(column) >= doc->m_tileRows[static_cast<std::size_t>(row)].size())
    return y;
  const MapElement* first = doc->m_tileRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  if (!first) return y;
  const int k = doc->m_parkFormat == 3 ? 2 : 1;

  const MapElement* current = first;
  for (int i = 0; i < kMaxTileElements && !current->IsLast(); ++i) ++current;
  if (!current->IsLast()) return y;

  // Halved as an unsigned number, as the stored heights are compared in map units.
  const double yTrunc = std::trunc(static_cast<double>(y));
  const unsigned half =
      yTrunc <= 0.0 ? 0u : (yTrunc >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned>(yTrunc)) / 2u;
  for (;;) {
    if (current->GetType() == MapElement::TYPE_SURFACE)
      return static_cast<float>(current->GetBaseHeight() * k * 2);
    // A tile whose lowest element is no surface: that element is the ground (the walk never
    // leaves the tile).
    if (current == first) return static_cast<float>(current->GetBaseHeight() * k * 2);
    const MapElement* p = current - 1;
    if (static_cast<unsigned>(p->GetBaseHeight() * k) >= half) {
      current = p;
      continue;
    }
    *hit = 1;
    return static_cast<float>(p->GetClearanceHeight() * k * 2);
  }
}
