#pragma once
// One entry of a train: a car, or one of the two invisible end points half a car before the first
// car and after the last.

#include "platform/gfx/D3DX8Math.h"

class CMeshObject;
class CTrain;
struct PathNode;
struct TrackSegment;

struct TrainCar {
  PathNode* node = nullptr;  // the path node the entry is in
  float distance = 0.0f;     // world units into that node
  D3DXMATRIX world{};        // rotation of the orientation, translated to the entry's position
  D3DXQUATERNION orientation{0.0f, 0.0f, 0.0f, 0.0f};
  // Pose of a second moving part; no vehicle class has one.
  D3DXMATRIX secondWorld{};
  D3DXQUATERNION secondOrientation{0.0f, 0.0f, 0.0f, 0.0f};
  float secondExtra[4] = {};
  CMeshObject* model = nullptr;        // the vehicle owns it; null for the end points
  CMeshObject* secondModel = nullptr;  // null
  int seat = 0;                        // 1 for the cars between the end points

  // The entry's position, the translation of its world matrix.
  D3DXVECTOR3 Position() const { return D3DXVECTOR3(world._41, world._42, world._43); }
};

// What a ride's per-car hook receives after a car has moved; the hook may set an offset (turned by
// the car's orientation) and ask, through `reply`, to be called once more.
struct CarMoveParams {
  CTrain* train = nullptr;
  float dt = 0.0f;
  int carIndex = 0;         // 0 for the first car
  float pieceFraction = 0;  // how much of its piece the car has covered
  TrackSegment* segment = nullptr;
  D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
  D3DXQUATERNION orientation{0.0f, 0.0f, 0.0f, 1.0f};
  D3DXQUATERNION* secondOrientation = nullptr;
  D3DXVECTOR3* secondPosition = nullptr;
  int first = 1;  // 1 on the first call for the car, 0 on the repeat
  float slope = 0.0f;
  int reply = 0;
};
