// The trestle patterns under the mine train's curves: quarter turns (forward 8, 24, 40), S-bends
// (forward 48) and half turns (forward 0, lateral 48 or 80), by the sign of the lateral
// displacement. Each entry is a footprint tile's centre in the piece's frame.

#include "scene/MineTrainSupports.h"

namespace {

constexpr bool S = false;
constexpr bool L = true;

// The fields are x, z, large, corner and turn. Each Right table mirrors its Left one: x changes
// sign, and for large segments corner swaps 0 and 1 and turn swaps 1 and 3, so {-16, 8, L, 0, 3}
// becomes {16, 8, L, 1, 1}. An edit to one side needs the mirrored edit to the other.
constexpr TrestleEntry kF8Left[] = {{0, 8, L, 1, 0}};
constexpr TrestleEntry kF8Right[] = {{0, 8, L, 0, 0}};
constexpr TrestleEntry kF24Left[] = {{0, 8, L, 1, 0}, {-16, 8, L, 0, 3}, {-16, 24, L, 1, 0}};
constexpr TrestleEntry kF24Right[] = {{0, 8, L, 0, 0}, {16, 8, L, 1, 1}, {16, 24, L, 0, 0}};
constexpr TrestleEntry kF40Left[] = {
    {0, 8, S, 0, 0}, {0, 24, L, 1, 0}, {-16, 24, L, 0, 3}, {-16, 40, L, 1, 0}, {-32, 40, S, 0, 1}};
constexpr TrestleEntry kF40Right[] = {
    {0, 8, S, 0, 0}, {0, 24, L, 0, 0}, {16, 24, L, 1, 1}, {16, 40, L, 0, 0}, {32, 40, S, 0, 1}};
// Starts and ends with an unturned small segment, as the piece leaves in the direction it came.
constexpr TrestleEntry kF48Left[] = {{0, 8, S, 0, 0}, {0, 24, L, 1, 0}, {-16, 24, L, 1, 2}, {-16, 40, S, 0, 0}};
constexpr TrestleEntry kF48Right[] = {{0, 8, S, 0, 0}, {0, 24, L, 0, 0}, {16, 24, L, 0, 2}, {16, 40, S, 0, 0}};
constexpr TrestleEntry kHalf48Left[] = {{0, 8, L, 1, 0},   {-16, 8, L, 0, 3}, {-16, 24, L, 1, 0},
                                        {-32, 24, L, 1, 3}, {-32, 8, L, 0, 2}, {-48, 8, L, 1, 3}};
constexpr TrestleEntry kHalf48Right[] = {{0, 8, L, 0, 0},  {16, 8, L, 1, 1}, {16, 24, L, 0, 0},
                                         {32, 24, L, 0, 1}, {32, 8, L, 1, 2}, {48, 8, L, 0, 1}};
// Runs out to z = 40, across on two small segments turned by one quarter, and back to z = 8, where
// the last one is turned by two.
constexpr TrestleEntry kHalf80Left[] = {{0, 8, S, 0, 0},    {0, 24, L, 1, 0},   {-16, 24, L, 0, 3},
                                        {-16, 40, L, 1, 0}, {-32, 40, S, 0, 1}, {-48, 40, S, 0, 1},
                                        {-64, 40, L, 1, 3}, {-64, 24, L, 0, 2}, {-80, 24, L, 1, 3},
                                        {-80, 8, S, 0, 2}};
constexpr TrestleEntry kHalf80Right[] = {{0, 8, S, 0, 0},   {0, 24, L, 0, 0},  {16, 24, L, 1, 1},
                                         {16, 40, L, 0, 0}, {32, 40, S, 0, 1}, {48, 40, S, 0, 1},
                                         {64, 40, L, 0, 1}, {64, 24, L, 1, 2}, {80, 24, L, 0, 1},
                                         {80, 8, S, 0, 2}};

// N is deduced from the array, so the count follows when entries are added. The pointer stays
// valid, as the tables have static storage.
template <std::size_t N>
constexpr TrestlePattern Pattern(const TrestleEntry (&entries)[N]) {
  return TrestlePattern{entries, N};
}

}  // namespace

TrestlePattern FindTrestlePattern(int forward, int lateral) {
  if (lateral == 0) return {};
  // The sign of lateral runs against the x of the entries: a positive lateral picks the tables
  // whose x goes negative.
  const bool left = lateral > 0;
  switch (forward) {
    case 8:
      return left ? Pattern(kF8Left) : Pattern(kF8Right);
    case 24:
      return left ? Pattern(kF24Left) : Pattern(kF24Right);
    case 40:
      return left ? Pattern(kF40Left) : Pattern(kF40Right);
    case 48:
      return left ? Pattern(kF48Left) : Pattern(kF48Right);
    case 0:
      // forward is 0 for both sizes of half turn, so the exact lateral decides.
      if (lateral == 48) return Pattern(kHalf48Left);
      if (lateral == -48) return Pattern(kHalf48Right);
      if (lateral == 80) return Pattern(kHalf80Left);
      if (lateral == -80) return Pattern(kHalf80Right);
      return {};
    default:
      return {};
  }
}
