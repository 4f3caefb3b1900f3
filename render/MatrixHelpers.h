#pragma once

// The render core's own matrix helpers beside D3DX. Matrices have the Direct3D layout (row-major,
// points as row vectors on the left, translation in the fourth row), so they pass unchanged to
// the device and to D3DX. Two conventions differ from D3DX and builders rely on both:
// - MatrixRotationX/Y/Z turn the opposite way: each is the D3DX rotation by the negative angle;
// - MatrixMultiply(out, a, b) is b x a: a point is transformed by b first, then by a.
// Every function writes its result through its first argument and returns that pointer; the
// output may be one of the inputs. None allocates.

#include "platform/gfx/D3DX8Math.h"
#include "render/SceneVertex.h"

D3DXMATRIX* MatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* MatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* MatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* MatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* MatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* MatrixTranslationVector(D3DXMATRIX* out, const D3DXVECTOR3* v);
// out = b x a.
D3DXMATRIX* MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// (x, y, z, 1) x m with x, y, z divided by w, as D3DXVec3TransformCoord.
D3DXVECTOR3* TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* in, const D3DXMATRIX* m);
D3DXMATRIX* MatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Crout LU decomposition with implicit partial pivoting. A singular matrix still gives a finite
// result: a zero pivot is replaced by 1e-20.
D3DXMATRIX* MatrixInverse(D3DXMATRIX* out, const D3DXMATRIX* m);
// v scaled to unit length; a zero vector stays zero.
D3DXVECTOR3* NormalizeVector(D3DXVECTOR3* out, const D3DXVECTOR3* v);

// Transforms count vertices: positions as TransformCoord, normals by the inverse transpose of the
// upper 3 x 3 part of m (translation and projective parts do not touch them), then made unit
// length; u and v are copied. out may be in. A zero normal stays zero.
SceneVertex* TransformVertices(int count, SceneVertex* out, const SceneVertex* in, const D3DXMATRIX* m);

// The constant rotation about y of a map direction (only its low two bits count): 0 turns like
// the D3DX rotation by -90 degrees, 1 is the identity, 2 +90 degrees, 3 180 degrees.
const D3DXMATRIX* DirectionMatrix(int direction);
// The same rotations as quaternions.
const D3DXQUATERNION* DirectionQuaternion(int direction);

// Fills a vertex: position, u and v copied, normal made unit length (a zero normal stays zero).
SceneVertex* MakeVertex(SceneVertex* vertex, const D3DXVECTOR3* position, const D3DXVECTOR3* normal,
                        float u, float v);
