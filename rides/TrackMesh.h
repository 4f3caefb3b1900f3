#pragma once
// What the track mesh needs of the scene it is built into, and the ring transform it places
// cross sections with.

#include <bitset>

#include "render/SceneVertex.h"
#include "scene/Support.h"

class CAlphaBatch;
class CD3DEnvironment;
class CMovakDoc;

// The scene a ride's track mesh is built into: the 3D environment that owns the batches and the
// device, the park document whose tiles the support columns look at, and the rides selected for
// riding (by ride index), whose track on a tile can stand in the way of a column; and the view's
// transparent batch ("AlphaMesh"), into which the support sets emit their faces.
struct TrackMeshScene {
  CD3DEnvironment* environment = nullptr;
  const CMovakDoc* document = nullptr;
  std::bitset<256> selectedRides;
  CAlphaBatch* alphaMesh = nullptr;
};

// What the ride's support structures (and the station supports) build into, from the scene.
inline SupportContext SupportContextOf(const TrackMeshScene& scene) {
  return SupportContext{scene.environment, scene.document, scene.alphaMesh};
}

// For each of count vertices: position transformed by `matrix` (as a point) plus `offset`,
// normal transformed by its 3 x 3 part without renormalising (the matrices are rotations), u and
// v copied. out may be in.
void TransformVerticesWithOffset(int count, SceneVertex* out, const SceneVertex* in,
                                 const D3DXMATRIX* matrix, const D3DXVECTOR3* offset);
