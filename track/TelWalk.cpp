// The walk on the park map from one track piece to the piece that continues it.

#include <cstddef>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

constexpr int kTile = 16;

// The tile's first element, or null when the tile lies outside the document's grid.
MapElement* TileStart(const CMovakDoc& doc, int column, int row) {
  if (row < 0 || column < 0) return nullptr;
  const auto r = static_cast<std::size_t>(row);
  const auto c = static_cast<std::size_t>(column);
  if (r >= doc.m_tileRows.size() || c >= doc.m_tileRows[r].size()) return nullptr;
  return doc.m_tileRows[r][c];
}

}  // namespace

MapElement* CTel::FindNextElement(const CMovakDoc* document, int position[2],
                                  MapElement** previous, MapElement* current, CTel** next) const {
  if (!document || !current) return nullptr;

  // Move by the piece's displacement, rotated into the map's axes. A piece that starts on a
  // diagonal has its lateral axis on the other side.
  const bool side = (m_flags & TF_START_DIAGONAL) == 0;
  const int f = m_forward;
  const int l = side ? m_lateral : -m_lateral;
  const int d = current->GetDirection();
  int dx = 0, dy = 0;
  switch (d) {
    case 0: dx = -f; dy = -l; break;
    case 1: dx = -l; dy = f; break;
    case 2: dx = f; dy = l; break;
    default: dx = l; dy = -f; break;
  }
  position[0] += dx;
  position[1] += dy;
  const int x = position[0];
  const int y = position[1];
  // The map band ends where the document says (4096 units, 256 tiles, unless it keeps a smaller map).
  const int limit = document->WalkLimit();
  if (x < kTile || x >= limit || y < kTile || y >= limit) return nullptr;

  const int exitHeight = HeightOffset(current, false) + document->GetElementHeight(current);
  std::uint8_t heading = static_cast<std::uint8_t>(d);
  TurnDirection(&heading);

  // A piece heading toward -x or -y that stops on a tile edge enters the tile below that edge.
  int column = x / kTile;
  int row = y / kTile;
  if ((m_flags & TF_END_DIAGONAL) == 0) {
    if (x % kTile == 0 && heading == 0)
      column -= 1;
    else if (y % kTile == 0 && heading == 3)
      row -= 1;
  }

  MapElement* e = TileStart(*document, column, row);
  if (!e) return nullptr;
  const int ride = current->GetRideIndex();
  for (;; ++e) {
    CTel* type = nullptr;
    bool match = e->GetType() == MapElement::TYPE_TRACK && (e->b[1] & 0x0F) != 0 &&
                 e->GetSequence() == 0 && e->GetRideIndex() == ride &&
                 e->GetDirection() == heading;
    if (match) {
      type = theTelCatalogue[static_cast<std::size_t>(e->GetTrackType())];
      match = type != nullptr;
    }
    if (match) {
      // A piece whose entry lies above its stored height must meet the exit exactly; one entered
      // at its stored height may sit one unit above or below.
      const int entry = type->HeightOffset(e, true);
      const int height = document->GetElementHeight(e);
      if (entry >= 0)
        match = height >= exitHeight - 1 && height <= exitHeight + 1;
      else
        match = height - entry == exitHeight;
    }
    if (match) {
      // The continuity tests run one way: a piece that ends level may lead into a banked or
      // diagonal start, not the reverse.
      if (type->m_startPitch != m_endPitch) return nullptr;
      if ((m_flags & TF_END_ROLL_NEG) && !(type->m_flags & TF_START_ROLL_NEG)) return nullptr;
      if ((m_flags & TF_END_ROLL_POS) && !(type->m_flags & TF_START_ROLL_POS)) return nullptr;
      if ((m_flags & TF_END_DIAGONAL) && !(type->m_flags & TF_START_DIAGONAL)) return nullptr;
      if (next) *next = type;
      if (previous) *previous = current;
      return e;
    }
    if (e->IsLast()) return nullptr;
  }
}
