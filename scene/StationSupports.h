#pragma once
// CStationSupports: a wooden box block under each entrance and exit building of a ride, from the
// building's floor down to the ground under the tile's centre. The station builder creates one per
// ride the first time it places a building, builds it with the ride's scene and then calls
// AddEntranceSupport for every entrance or exit tile it furnishes.

#include <memory>

#include "scene/BoxSupports.h"

struct MapElement;

class CStationSupports : public CSupportSet {
 public:
  ~CStationSupports() override;
  // Releases, records the owner (never a ride) and makes the block child.
  void Build(const SupportContext& owner, const SupportedRide* ride) override;
  // Deletes the block child.
  void Release() override;
  // The block under the building of entrance or exit element e on tile (column, row), turned to
  // the building's direction; nothing when the ground there is not below its floor, or when the
  // structure is not built.
  void AddEntranceSupport(const int* column, const int* row, const MapElement* e);

  std::unique_ptr<CBoxSupports> m_blocks;
};
