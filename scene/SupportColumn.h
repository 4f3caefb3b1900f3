#pragma once
// Support columns: vertical tubes of one cross-section between two heights, drawn from a template
// ring at height 0 and one index pattern that joins an upper copy of the ring to a lower one. One
// template and one pattern serve every column of a structure; each column costs its two rings of
// vertices and one indexed draw. The inverted coaster's supports (a box column beside the track
// with an arm over it) join their pattern to the ride's shared track index buffer; the footpath
// supports draw plain box and square columns into batches of their own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/SceneVertex.h"
#include "scene/Support.h"

class CSupportColumn : public CSupport {
 public:
  std::uint32_t GetIndexCount() override { return static_cast<std::uint32_t>(m_pattern.size()); }
  const std::uint16_t* GetIndices() override { return m_pattern.empty() ? nullptr : m_pattern.data(); }
  // A column from groundY up to trackY under a support point, in the ride's support colour of the
  // piece, drawn from baseIndex of the shared buffer; nothing on a piece ridden upside down.
  void AddTrackColumn(CGeometryBatch* batch, std::uint32_t baseIndex, float x, float z, float groundY,
                      float trackY, TrackSegment* segment, std::uint32_t primitiveCount) override;
  int BuildsOwnSupports() override { return 0; }
  // The columns drawn since the structure was made or last released (for the inspection tools).
  void Release() override { m_columnCount = 0; }
  std::size_t m_columnCount = 0;

  // One whole column from bottomY up to topY at (x, z) into a batch whose index pool holds this
  // column's pattern from position 0.
  virtual void AddColumn(CGeometryBatch* batch, float x, float z, float bottomY, float topY,
                         int material);

  // Appends the triangles of `count` strips of `length` indices each to the pattern as a list,
  // every second triangle turned so that all keep the strip's winding.
  void StripsToList(int count, int length, const std::uint16_t* indices);

  // The template ring at height 0, and the pattern: below the ring size an index names a vertex of
  // the upper ring, from there to twice the ring size one of the lower ring.
  std::vector<SceneVertex> m_ring;
  std::vector<std::uint16_t> m_pattern;

 protected:
  // Two rings (upper then lower) at (x, z) and one indexed list group of `triangles` from `start`.
  void DrawColumn(CGeometryBatch* batch, float upper, float lower, float x, float z,
                  std::uint32_t start, std::uint32_t triangles, int material);
  // The ride's support colour of the piece, or no material without a ride record.
  int SupportMaterial(const TrackSegment* segment) const;
};

// A column of half size h with four shared corners and diagonal normals.
class CSquareTubeColumn : public virtual CSupportColumn {
 public:
  explicit CSquareTubeColumn(float h);
};

// A column of half size h with flat sides (two vertices per face).
class CBoxColumn : public virtual CSupportColumn {
 public:
  explicit CBoxColumn(float h);
};

// A horizontal arm, 8 long and 2t thick, from above the track point outward, its underside c
// above the point; the column under it stands 7 to the side of the track.
class CArmColumn : public virtual CSupportColumn {
 public:
  CArmColumn(float halfThickness, float clearance);
  // The column beside the track up to the arm, then the arm over the track; nothing at all on a
  // station piece, and no arm on a piece ridden upside down.
  void AddTrackColumn(CGeometryBatch* batch, std::uint32_t baseIndex, float x, float z, float groundY,
                      float trackY, TrackSegment* segment, std::uint32_t primitiveCount) override;

  float m_armClearance = 0.0f;
  float m_armHalfThickness = 0.0f;
  std::vector<SceneVertex> m_armVertices;  // 24: six faces of four, in strip order
};

// The inverted coaster's supports: a box column of half size a with the arm (t, c). Both share one
// store: the box ring, then the box pattern (24 indices) and the arm's (36).
class CInvertedSupportColumn : public CBoxColumn, public CArmColumn {
 public:
  CInvertedSupportColumn(float a, float t, float c);
  void AddTrackColumn(CGeometryBatch* batch, std::uint32_t baseIndex, float x, float z, float groundY,
                      float trackY, TrackSegment* segment, std::uint32_t primitiveCount) override {
    CArmColumn::AddTrackColumn(batch, baseIndex, x, z, groundY, trackY, segment, primitiveCount);
  }
};
