#pragma once
// CSupport: the support structure of a ride (its columns or its own support set), as the track
// mesh sees it. The track mesh writes the structure's index pattern after the track patterns in
// the ride's shared index buffer and asks it for one column under each support point of a piece.

#include <cstdint>

class CGeometryBatch;
struct TrackSegment;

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
};
