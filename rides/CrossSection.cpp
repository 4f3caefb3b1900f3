/*
 * Stores a track profile's ring and turns its index pattern, given as triangles or as strips, into
 * one triangle list. SetRing comes first, because both pattern methods compare indices with
 * m_vertexCount to decide whether the pattern stays within one ring.
 */
#include "rides/CrossSection.h"

#include <algorithm>

void CrossSection::SetRing(const SceneVertex* vertices, std::uint32_t count, std::uint32_t material,
                           float spacing) {
  m_ring.assign(vertices, vertices + count);
  m_previous.assign(static_cast<std::size_t>(count) * 3, 0.0f);
  m_vertexCount = count;
  m_material = material;
  m_spacing = spacing;
}

void CrossSection::SetIndices(std::uint32_t indexCount, const std::uint16_t* indices) {
  // Keeps whole triangles only: 8 indices become 6, giving 2 triangles.
  indexCount -= indexCount % 3;
  m_indices.assign(indices, indices + indexCount);
  m_triangleCount = indexCount / 3;
  // An empty pattern also gives 1, since all_of is true for an empty range.
  m_oneRing = std::all_of(m_indices.begin(), m_indices.end(),
                          [this](std::uint16_t i) { return i < m_vertexCount; })
                  ? 1
                  : 0;
}

void CrossSection::StripsToList(std::uint32_t stripCount, std::uint32_t stripLength,
                                const std::uint16_t* strips) {
  m_indices.clear();
  m_triangleCount = 0;
  // The lengths are unsigned, so without this test a strip length of 1 would wrap to a huge
  // reservation.
  if (stripLength > 2) m_indices.reserve(static_cast<std::size_t>(stripCount) * (stripLength - 2) * 3);
  for (std::uint32_t s = 0; s < stripCount; ++s)
    m_triangleCount += AppendStripTriangles(strips + static_cast<std::size_t>(s) * stripLength,
                                            stripLength, m_indices);
  m_oneRing = std::all_of(m_indices.begin(), m_indices.end(),
                          [this](std::uint16_t i) { return i < m_vertexCount; })
                  ? 1
                  : 0;
}

void CrossSection::Release() {
  m_ring = {};
  m_previous = {};
  m_indices = {};
}

std::uint32_t AppendStripTriangles(const std::uint16_t* strip, std::uint32_t length,
                                   std::vector<std::uint16_t>& out) {
  // Also keeps length - 2 from wrapping below zero.
  if (length < 3) return 0;
  bool flipped = false;
  for (std::uint32_t k = 0; k + 2 < length; ++k) {
    out.push_back(strip[k]);
    out.push_back(strip[flipped ? k + 2 : k + 1]);
    out.push_back(strip[flipped ? k + 1 : k + 2]);
    flipped = !flipped;
  }
  return length - 2;
}
