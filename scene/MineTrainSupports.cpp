/*
 * Turns the ride's track pieces into trestle segments through AddTrackSupport. Straight pieces
 * compute their offsets on the spot, while curves take them from FindTrestlePattern; either way
 * the direction matrix M goes with the offset, and the piece's height, doubled, gives the top.
 */
#include "scene/MineTrainSupports.h"

#include <cstdlib>

#include "park/MapElement.h"
#include "park/RideRecord.h"
#include "render/MatrixHelpers.h"
#include "track/Tel.h"
#include "track/TrackSegment.h"

CMineTrainSupports::CMineTrainSupports() { SetBoxDefaults(); }

void CMineTrainSupports::Build(const SupportContext& owner, const SupportedRide* ride) {
  CSupportSet::Build(owner, ride);
  if (!ride) return;
  const CRideRecord* record = ride->SupportRecord();
  const int pieces = ride->SupportPieceCount();
  for (int i = 0; i < pieces; ++i) {
    const TrackSegment* s = ride->SupportPiece(i);
    if (!s || !s->tel || s->IsUnderground() || (s->tel->m_flags & (TF_START_DIAGONAL | TF_END_DIAGONAL)))
      continue;
    const int scheme = s->element ? s->element->GetColourScheme() : 0;
    const int material =
        record ? static_cast<int>(record->GetTrackColourSupports(scheme)) + record->GetColourBase() : -1;
    const D3DXMATRIX* M = DirectionMatrix(s->GetDirection());
    D3DXVECTOR3 base(static_cast<float>(s->x), 2.0f * static_cast<float>(s->height),
                     static_cast<float>(s->y));
    float topB = base.y;
    const int forward = s->tel->m_forward;
    const int lateral = s->tel->m_lateral;

    if (lateral == 0) {
      // Straight track: a small segment under every 16 units, its top edge rising or falling to
      // the next piece.
      if (s->next) topB = 2.0f * static_cast<float>(s->next->height);
      // One segment at the middle of each 16-unit tile: a forward length of 32 gives offsets 8 and
      // 24.
      for (int distance = 0; distance < forward; distance += 16) {
        const D3DXVECTOR3 offset(0.0f, 0.0f, static_cast<float>(distance + 8));
        AddTrackSupport(&base, &offset, topB, M, 0, 0, material, M);
      }
      continue;
    }

    // A curve: its segments reach the lower end of a descending piece, all at one height.
    if (s->tel->m_heightChange < 0) base.y -= 2.0f * static_cast<float>(std::abs(s->tel->m_heightChange));
    // Read after base.y has been lowered, so both edges of a curve's segments share the lower
    // height. For a height change of -8 that is 16 below the start.
    topB = base.y;
    const TrestlePattern pattern = FindTrestlePattern(forward, lateral);
    for (std::size_t e = 0; e < pattern.count; ++e) {
      const TrestleEntry& entry = pattern.entries[e];
      const D3DXVECTOR3 offset(entry.x, 0.0f, entry.z);
      // The entry's turn is added to the direction and wrapped, so 3 + 2 gives 1. This matrix is
      // for the segment itself; the offset still goes by M. A small segment passes corner 0
      // whatever its entry says.
      AddTrackSupport(&base, &offset, topB, M, entry.large ? 1 : 0, entry.large ? entry.corner : 0,
                      material, DirectionMatrix((s->GetDirection() + entry.turn) % 4));
    }
  }
}
