#pragma once
// TelCatalogue: the table of the 256 track piece types, indexed by a track element's type byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class CTel;
struct TelRow;

class TelCatalogue {
 public:
  static constexpr std::size_t kSize = 256;

  TelCatalogue() = default;
  ~TelCatalogue();
  TelCatalogue(const TelCatalogue&) = delete;
  TelCatalogue& operator=(const TelCatalogue&) = delete;

  // Deletes every type and creates those of the park's game: 190 for a first-game park, 243 for a
  // second-game park. Also resets the per-park state kept in the types (highest tile sequence,
  // pending support points), since every type is made anew.
  void BuildCatalogue(bool secondGame);
  // As above, with each row of overrides taking the place of the row of its id (a variant of the
  // catalogue that builds some types with other arguments).
  void BuildCatalogue(bool secondGame, std::span<const TelRow> overrides);

  // Puts `tel` (owned from now on; may be null) in the place of the type with this id, deleting
  // the one there: an edition's own class of a piece type. Nothing for an id outside the table.
  void Replace(std::size_t id, CTel* tel);

  // Deletes every type; every entry is null afterwards.
  void DeleteAll();

  // The type with this id, or null where the park's game has none.
  CTel* operator[](std::size_t id) const { return id < kSize ? m_entries[id] : nullptr; }

  // Number of non-null entries.
  int Count() const;

 private:
  std::array<CTel*, kSize> m_entries{};
};

// The one catalogue of the program. Its types are destroyed at process exit.
extern TelCatalogue theTelCatalogue;
