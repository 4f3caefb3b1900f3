#pragma once
// CSupport: the interface of every support structure (trestles, columns, blocks). A ride holds one
// as its support builder and one for the blocks under its station buildings; the footpaths hold
// one for the whole park. Two families implement it: column shapes, whose index pattern joins the
// ride's shared track index buffer and which the track mesh asks for one column under each support
// point, and support sets, which emit textured quads into the view's transparent batch.
//
// The supports know the ride view only through SupportContext and the ride only through
// SupportedRide, so this library sits below the rides, which create their builders, and below the
// view, which owns the batches.

#include <cstdint>

class CAlphaBatch;
class CD3DEnvironment;
class CGeometryBatch;
class CMovakDoc;
class CRideRecord;
struct TrackSegment;

// What a support structure builds into: the environment (render states, batches, device), the
// park whose tiles the supports stand on, and the view's transparent batch ("AlphaMesh") into
// which support sets emit their faces. Any of them may be null: a structure then emits nothing
// that needs it.
struct SupportContext {
  CD3DEnvironment* environment = nullptr;
  const CMovakDoc* document = nullptr;
  CAlphaBatch* alphaMesh = nullptr;
};

// What a support structure reads of the ride it stands under: the pieces of the ride's circuit in
// running order and the ride's record (its colours). CRide provides it.
class SupportedRide {
 public:
  virtual int SupportPieceCount() const = 0;
  // Piece i of the running order, 0 <= i < SupportPieceCount().
  virtual TrackSegment* SupportPiece(int i) const = 0;
  virtual const CRideRecord* SupportRecord() const = 0;

 protected:
  ~SupportedRide() = default;
};

class CSupport {
 public:
  virtual ~CSupport() = default;

  // Number of 16-bit indices the structure adds to its ride's shared track index buffer.
  virtual std::uint32_t GetIndexCount() { return 0; }
  // Those indices (GetIndexCount of them), or null when there are none.
  virtual const std::uint16_t* GetIndices() { return nullptr; }
  // Emits one column into `batch` under a support point at world (x, z), from the ground height
  // groundY up to the track height trackY. baseIndex is where the structure's indices begin in the
  // shared index buffer; segment is the piece the point belongs to.
  virtual void AddTrackColumn(CGeometryBatch* batch, std::uint32_t baseIndex, float x, float z,
                              float groundY, float trackY, TrackSegment* segment,
                              std::uint32_t primitiveCount) = 0;
  // Non-zero when the structure builds its supports itself rather than as track columns.
  virtual int BuildsOwnSupports() = 0;
  // Records what the structure builds into and the ride it supports (null for path and station
  // supports). The styles build their geometry here.
  virtual void Build(const SupportContext& owner, const SupportedRide* ride);
  // Geometry a structure would draw itself; none of ours keeps any (their faces lie in the track
  // pieces or in the transparent batch).
  virtual void Render(float /*distance*/) {}
  // Frees built geometry and children.
  virtual void Release() {}

  // The height on which a post that comes down from world (x, y, z) stands: the top of the first
  // element of the tile below height y (hit set), or the tile's surface when the walk from the
  // top reaches it with nothing in between (hit clear). A point off the park's tiles answers y
  // itself, so that nothing is built there.
  float GetGroundHeight(float x, float y, float z, int* hit) const;

  const SupportContext& Owner() const { return m_owner; }
  const SupportedRide* Ride() const { return m_ride; }

 protected:
  SupportContext m_owner;
  const SupportedRide* m_ride = nullptr;
};
