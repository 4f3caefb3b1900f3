#pragma once
// The rectangles of one station platform, in the station frame: x across the track (-8 to 8),
// y up from the track height, z along the platform from 0 to the exit end at 16 L.

#include <array>

namespace StationTables {

// One coordinate as a + w * W + l * 16 L, where W is the walkway width and L the station length.
struct Term {
  float a;
  float w;
  float l;
};

struct Vec {
  Term x, y, z;
};

// Origin, edge A, edge B and normal of one rectangle.
struct Rectangle {
  Vec origin;
  Vec edgeA;
  Vec edgeB;
  Vec normal;
};

// The five runs of rectangles that share a look, in drawing order.
enum Group { kDeck, kWalkway, kFence, kLamp, kBox, kGroupCount };

struct GroupRange {
  int first;
  int count;
};

constexpr int kRectangleCount = 28;
constexpr int kVerticesPerStation = kRectangleCount * 6;

const std::array<Rectangle, kRectangleCount>& PlatformRectangles();
const std::array<GroupRange, kGroupCount>& PlatformGroups();

// The fixed materials of the deck, fence, lamp and box groups and the deck's and walkway's
// texture slots (the others draw their material's own).
constexpr int kDeckMaterial = 65;
constexpr int kDeckTexture = 15;
constexpr int kWalkwayTexture = 16;
constexpr int kFenceMaterial = 76;
constexpr int kLampMaterial = 74;
constexpr int kBoxMaterial = 66;

}  // namespace StationTables
