#pragma once
// CrossSection: one two-dimensional profile of a ride's track (a rail, the spine, a tie, a brace,
// or the tunnel's square tube). The ring lies in the frame of a path node: x to the right of the
// direction of travel, y up, z along the track. The track mesh places rings of it along the path
// and draws each placed ring through the section's one index pattern.

#include <cstdint>
#include <vector>

#include "render/SceneVertex.h"

// Material codes of a section beside plain material indices.
enum : std::uint32_t {
  kTrackColourMain = 1000,        // the main track colour of the piece's colour scheme
  kTrackColourAdditional = 1001,  // the additional track colour of the piece's colour scheme
  kTunnelProfile = 1002,          // the tunnel's profile, never placed as track
};

struct CrossSection {
  // The ring's vertices in the profile frame.
  std::vector<SceneVertex> m_ring;
  // Three floats per ring vertex, zeroed when the ring is set: scratch of the tunnel builder.
  std::vector<float> m_previous;
  std::uint32_t m_vertexCount = 0;
  // Triangle list; an index i < n names vertex i of this ring, i >= n vertex i - n of the next.
  std::vector<std::uint16_t> m_indices;
  std::uint32_t m_triangleCount = 0;
  // 1 when every index is below n (each placed ring is a closed piece of its own), 0 when the
  // pattern joins a ring to the next one.
  int m_oneRing = 0;
  std::uint32_t m_material = 0;
  // 0: a ring at every path node; > 0: rings at this distance (world units) along the path.
  float m_spacing = 0.0f;
  // Where the pattern starts in the ride's shared track index buffer, and the vertices one drawn
  // instance covers (n for a one-ring section, else 2n); both written by the track mesh.
  std::uint32_t m_firstIndex = 0;
  std::uint32_t m_vertexSpan = 0;

  // Copies the ring, zeroes the scratch and sets the count, material and spacing.
  void SetRing(const SceneVertex* vertices, std::uint32_t count, std::uint32_t material, float spacing);
  // Copies a triangle list pattern (indexCount a multiple of 3; a remainder is dropped). Call it
  // after SetRing: m_oneRing is cleared by any index >= m_vertexCount.
  void SetIndices(std::uint32_t indexCount, const std::uint16_t* indices);
  // Converts stripCount triangle strips of stripLength indices each, stored one after another,
  // into the triangle list pattern. Strips shorter than three indices add nothing.
  void StripsToList(std::uint32_t stripCount, std::uint32_t stripLength, const std::uint16_t* strips);
  // Frees the ring, the scratch and the pattern.
  void Release();
};

// Appends the triangles of one strip of `length` indices to `out` as a triangle list, flipping
// every second triangle so that all keep the strip's winding: 3, 0, 2, 1 gives (3, 0, 2) and
// (0, 1, 2). Returns the number of triangles appended.
std::uint32_t AppendStripTriangles(const std::uint16_t* strip, std::uint32_t length,
                                   std::vector<std::uint16_t>& out);
