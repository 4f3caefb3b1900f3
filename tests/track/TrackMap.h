#pragma once
// A small hand-built park map for the track walk: per tile a surface element followed by the track
// elements placed on it, laid out in one buffer the way a loaded park holds them.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"

struct TrackPiece {
  int column, row;
  int type;       // track type byte
  int direction;  // 0-3
  int height;     // stored base height byte
  int sequence = 0;
  int ride = 0;
  int quadrants = 0x0F;  // low bits of byte 1
};

inline MapElement MakeTrackElement(const TrackPiece& p) {
  MapElement e{};
  e.b[0] = static_cast<uint8_t>((MapElement::TYPE_TRACK << 2) | (p.direction & 3));
  e.b[1] = static_cast<uint8_t>(p.quadrants & 0x0F);
  e.b[2] = static_cast<uint8_t>(p.height);
  e.b[3] = static_cast<uint8_t>(p.height + 4);
  e.b[4] = static_cast<uint8_t>(p.type);
  e.b[5] = static_cast<uint8_t>(p.sequence & 0x0F);
  e.b[7] = static_cast<uint8_t>(p.ride);
  return e;
}

class TrackMap {
 public:
  TrackMap(int columns, int rows, int parkFormat = 0)
      : m_columns(columns), m_rows(rows), m_format(parkFormat) {}

  // Adds a piece to its tile after the elements already there; returns its index for Element().
  int Add(const TrackPiece& p) {
    m_tiles[{p.row, p.column}].push_back(MakeTrackElement(p));
    m_order.push_back({{p.row, p.column}, static_cast<int>(m_tiles[{p.row, p.column}].size()) - 1});
    return static_cast<int>(m_order.size()) - 1;
  }

  // Lays the tiles out and fills the document's grid.
  CMovakDoc& Build() {
    m_storage.clear();
    m_start.clear();
    for (int r = 0; r < m_rows; ++r) {
      for (int c = 0; c < m_columns; ++c) {
        m_start[{r, c}] = m_storage.size();
        MapElement surface{};
        surface.b[2] = 2;
        m_storage.push_back(surface);
        auto it = m_tiles.find({r, c});
        if (it != m_tiles.end())
          for (const MapElement& e : it->second) m_storage.push_back(e);
        m_storage.back().b[1] |= 0x80;  // last element of the tile
      }
    }
    m_doc = std::make_unique<CMovakDoc>();
    m_doc->m_parkFormat = m_format;
    m_doc->m_maxX = m_columns - 1;
    m_doc->m_maxY = m_rows - 1;
    m_doc->m_tileRows.assign(static_cast<size_t>(m_rows),
                             std::vector<MapElement*>(static_cast<size_t>(m_columns)));
    for (int r = 0; r < m_rows; ++r)
      for (int c = 0; c < m_columns; ++c)
        m_doc->m_tileRows[r][c] = &m_storage[m_start[{r, c}]];
    return *m_doc;
  }

  // The element of the piece that Add() returned `index` for (after Build()).
  MapElement* Element(int index) {
    const auto& [tile, slot] = m_order[static_cast<size_t>(index)];
    return &m_storage[m_start[tile] + 1 + static_cast<size_t>(slot)];
  }

 private:
  int m_columns, m_rows, m_format;
  std::map<std::pair<int, int>, std::vector<MapElement>> m_tiles;
  std::vector<std::pair<std::pair<int, int>, int>> m_order;
  std::vector<MapElement> m_storage;
  std::map<std::pair<int, int>, size_t> m_start;
  std::unique_ptr<CMovakDoc> m_doc;
};
