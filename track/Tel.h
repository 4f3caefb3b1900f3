#pragma once
// CTel: one track piece type of the games (displacements, pitches, flags, path resolution and
// support points), with the virtual operations that walk, measure and build the piece.

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

class CD3DView;
class CMovakDoc;
class CRide;
struct MapElement;
struct PathNode;
struct TrackSegment;

// Flag bits of CTel::m_flags.
enum : std::uint32_t {
  TF_STATION = 0x2,              // station platform piece
  TF_SPEED = 0x4,                // the element's sequence byte carries a speed setting (high nibble)
  TF_START_ROLL_NEG = 0x8,       // starts banked at -45 degrees
  TF_END_ROLL_NEG = 0x10,        // ends banked at -45 degrees
  TF_START_ROLL_POS = 0x20,      // starts banked at +45 degrees
  TF_END_ROLL_POS = 0x40,        // ends banked at +45 degrees
  TF_START_INVERTED = 0x80,      // starts upside down
  TF_END_INVERTED = 0x100,       // ends upside down
  TF_START_DIAGONAL = 0x400,     // starts on a diagonal heading
  TF_END_DIAGONAL = 0x800,       // ends on a diagonal heading
  TF_MIRROR = 0x1000,            // mirror-image variant whose displacements do not show its hand
  TF_U_TURN = 0x2000,            // turns through 180 degrees
  TF_DESCENDING_CURVE = 0x4000,  // descending sloped curve stored between its entry and exit heights
  TF_END_VERTICAL = 0x40000,     // ends at +-90 degrees pitch
  TF_START_VERTICAL = 0x80000,   // starts at +-90 degrees; its position is the tile centre
};

// Any of the four roll bits: a piece with one of them is banked somewhere along its length.
inline constexpr std::uint32_t TF_ROLL_MASK = 0x78;

// Declares the run-time class name of one CTel class.
#define QV_TEL_CLASS(name)                                  \
 public:                                                    \
  static constexpr const char* kClassName = #name;          \
  const char* GetClassName() const override { return kClassName; }

// One support point of a piece: before the piece's path is known, x holds the fraction (0..1) of
// the path length where the support stands; afterwards (x, y, z) is the point in the element frame.
struct TelFraction {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

class CTel {
 public:
  CTel(std::uint8_t type, std::int8_t forward, std::int8_t lateral, std::int8_t heightChange,
       std::int8_t startPitch, std::int8_t endPitch, std::uint8_t segmentCount, std::uint32_t flags,
       std::uint8_t sequence);
  virtual ~CTel();
  CTel(const CTel&) = delete;
  CTel& operator=(const CTel&) = delete;

  // Run-time class name ("CTelFlat", "CTelStation", ...).
  virtual const char* GetClassName() const = 0;

  // The walk from this piece (element `current`, entry point `position` in world units) to the
  // piece that continues it. On success returns the next piece's first element, writes its type to
  // *next and `current` to *previous; on failure returns null and writes neither. `position` is
  // moved to the exit point in any case once the displacement has been applied.
  MapElement* FindNextElement(const CMovakDoc* document, int position[2], MapElement** previous,
                              MapElement* current, CTel** next) const;

  // Height of the piece's exit (atEntry false) or entry (atEntry true) relative to the element's
  // stored height, in height units. A negative entry value means the entry lies that far above it.
  virtual int HeightOffset(const MapElement* element, bool atEntry) const;

  // Turns a map direction (0-3) from the piece's entry heading to its exit heading; true when the
  // piece's implementation turns.
  virtual bool TurnDirection(std::uint8_t* direction) const;

  // Speed change (ft/s) the piece adds to a train for one simulation step of dt seconds. `speed` is
  // the train's speed (ft/s, signed; the drop brake may set it), `distance` how far the train's
  // front has run into the piece (ft), `speedSetting` the placed piece's setting (0-15) and
  // `length` its length (ft).
  virtual double ExtraAcceleration(float& speed, float dt, float distance, int speedSetting,
                                   float length) const;

  // A second path through the piece (only the reverser has one); null otherwise. The caller owns
  // the returned array (delete[]).
  virtual PathNode* BuildAltPath(int* count, float railOffset, bool noBank, bool inverted);

  // Hooks of the track mesh builder, asked for every placed piece; nothing overrides them. The
  // mesh context belongs to the ride geometry and is passed through untouched.
  virtual bool PlaceOwnSupports(CD3DView* view, void* meshContext, TrackSegment* segment, CRide* ride);
  virtual void AddSegmentExtras(CD3DView* view, void* meshContext, TrackSegment* segment, CRide* ride);

  // The piece's path in its own frame (origin at the entry, +z forward, +y up). The caller owns the
  // returned array (delete[]). The base builds nothing: *count is set to 0 and null returned.
  virtual PathNode* BuildPath(int* count, float railOffset, bool noBank, bool inverted);

  // Number of path segments the piece is built from (the path has one node more).
  virtual int SegmentCount() const;

  // Sets the support points to the given fractions of the path length, marking them pending.
  void SetFractions(std::initializer_list<float> fractions);
  // Replaces the pending fractions by points on the built path (defined with the path builders).
  void ComputeFractionPoints(const PathNode* nodes, int count);

  // Nominal pitch (-90, -60, -25, 0, 25, 60, 90) to the real pitch in degrees.
  static float PitchAngle(int nominalPitch);

  std::uint8_t m_type;
  std::int8_t m_forward;
  std::int8_t m_lateral;
  std::int8_t m_heightChange;
  std::int8_t m_startPitch;
  std::int8_t m_endPitch;
  float m_startAngle;
  float m_endAngle;
  std::uint32_t m_flags;
  std::uint8_t m_segmentCount;
  std::uint8_t m_lastSequence;
  std::uint32_t m_fractionCount = 0;
  std::vector<TelFraction> m_fractions;
  bool m_fractionsPending = false;
};

// Run-time kind test: true when `tel` is of class T or a class derived from it.
template <class T>
bool IsTelKind(const CTel* tel) {
  static_assert(std::is_base_of_v<CTel, T>);
  return dynamic_cast<const T*>(tel) != nullptr;
}
