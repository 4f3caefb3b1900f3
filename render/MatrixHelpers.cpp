#include "render/MatrixHelpers.h"

#include <cmath>

#include "render/DirectionTables.h"

D3DXMATRIX* MatrixIdentity(D3DXMATRIX* out) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = i == j ? 1.0f : 0.0f;
  return out;
}

D3DXMATRIX* MatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  MatrixIdentity(out);
  out->m[1][1] = c;
  out->m[1][2] = -s;
  out->m[2][1] = s;
  out->m[2][2] = c;
  return out;
}

D3DXMATRIX* MatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  MatrixIdentity(out);
  out->m[0][0] = c;
  out->m[0][2] = s;
  out->m[2][0] = -s;
  out->m[2][2] = c;
  return out;
}

D3DXMATRIX* MatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  MatrixIdentity(out);
  out->m[0][0] = c;
  out->m[0][1] = -s;
  out->m[1][0] = s;
  out->m[1][1] = c;
  return out;
}

D3DXMATRIX* MatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  MatrixIdentity(out);
  out->m[3][0] = x;
  out->m[3][1] = y;
  out->m[3][2] = z;
  return out;
}

D3DXMATRIX* MatrixTranslationVector(D3DXMATRIX* out, const D3DXVECTOR3* v) {
  return MatrixTranslation(out, v->x, v->y, v->z);
}

D3DXMATRIX* MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // Built in a local so that out may be a or b.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = b->m[i][0] * a->m[0][j] + b->m[i][1] * a->m[1][j] + b->m[i][2] * a->m[2][j] +
                  b->m[i][3] * a->m[3][j];
  *out = r;
  return out;
}

D3DXVECTOR3* TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* in, const D3DXMATRIX* m) {
  return D3DXVec3TransformCoord(out, in, m);
}

D3DXMATRIX* MatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

D3DXMATRIX* MatrixInverse(D3DXMATRIX* out, const D3DXMATRIX* m) {
  constexpr int n = 4;
  constexpr float kTiny = 1.0e-20f;
  float a[n][n];
  float scale[n];
  int permutation[n];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i][j] = m->m[i][j];

  // Implicit pivoting: each row is weighed by the reciprocal of its largest element. A row of
  // zeros keeps the weight 1 so that the pivot search stays finite.
  for (int i = 0; i < n; ++i) {
    float big = 0.0f;
    for (int j = 0; j < n; ++j) {
      const float v = std::fabs(a[i][j]);
      if (v > big) big = v;
    }
    scale[i] = big > 0.0f ? 1.0f / big : 1.0f;
  }

  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      float sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    float big = 0.0f;
    int pivot = j;
    for (int i = j; i < n; ++i) {
      float sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const float weighed = scale[i] * std::fabs(sum);
      if (weighed >= big) {  // the last of equal rows wins
        big = weighed;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int k = 0; k < n; ++k) {
        const float t = a[pivot][k];
        a[pivot][k] = a[j][k];
        a[j][k] = t;
      }
      scale[pivot] = scale[j];
    }
    permutation[j] = pivot;
    if (a[j][j] == 0.0f) a[j][j] = kTiny;
    if (j != n - 1) {
      const float inv = 1.0f / a[j][j];
      for (int i = j + 1; i < n; ++i) a[i][j] *= inv;
    }
  }

  D3DXMATRIX r;
  for (int c = 0; c < n; ++c) {
    float b[n] = {0.0f, 0.0f, 0.0f, 0.0f};
    b[c] = 1.0f;
    // Forward substitution through the unit lower triangle, starting at the first nonzero
    // element of the permuted right-hand side.
    int first = -1;
    for (int i = 0; i < n; ++i) {
      const int p = permutation[i];
      float sum = b[p];
      b[p] = b[i];
      if (first >= 0) {
        for (int k = first; k < i; ++k) sum -= a[i][k] * b[k];
      } else if (sum != 0.0f) {
        first = i;
      }
      b[i] = sum;
    }
    // Back substitution through the upper triangle.
    for (int i = n - 1; i >= 0; --i) {
      float sum = b[i];
      for (int k = i + 1; k < n; ++k) sum -= a[i][k] * b[k];
      b[i] = sum / a[i][i];
    }
    for (int i = 0; i < n; ++i) r.m[i][c] = b[i];
  }
  *out = r;
  return out;
}

D3DXVECTOR3* NormalizeVector(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  if (len > 0.0f) {
    const float inv = 1.0f / len;
    *out = D3DXVECTOR3(v->x * inv, v->y * inv, v->z * inv);
  } else {
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  }
  return out;
}

namespace {

// Unit length in double precision, so that the large values a nearly singular matrix gives do
// not overflow; a zero or non-finite result becomes the zero vector.
D3DXVECTOR3 UnitOrZero(double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  if (!(len > 0.0) || !std::isfinite(len)) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return D3DXVECTOR3(float(x / len), float(y / len), float(z / len));
}

}  // namespace

SceneVertex* TransformVertices(int count, SceneVertex* out, const SceneVertex* in, const D3DXMATRIX* m) {
  // Normals follow the inverse transpose of the linear (upper 3 x 3) part alone: the translation
  // row and the projective column are left out so that they cannot scale or flip a normal.
  D3DXMATRIX linear = *m;
  for (int i = 0; i < 3; ++i) {
    linear.m[3][i] = 0.0f;
    linear.m[i][3] = 0.0f;
  }
  linear.m[3][3] = 1.0f;
  D3DXMATRIX inverse, normalMatrix;
  MatrixInverse(&inverse, &linear);
  MatrixTranspose(&normalMatrix, &inverse);
  const auto& t = normalMatrix.m;

  for (int i = 0; i < count; ++i) {
    const SceneVertex v = in[i];  // read whole before writing: out may be in
    SceneVertex r;
    TransformCoord(&r.position, &v.position, m);
    const D3DXVECTOR3 n = v.normal;
    r.normal = UnitOrZero(double(n.x) * t[0][0] + double(n.y) * t[1][0] + double(n.z) * t[2][0],
                          double(n.x) * t[0][1] + double(n.y) * t[1][1] + double(n.z) * t[2][1],
                          double(n.x) * t[0][2] + double(n.y) * t[1][2] + double(n.z) * t[2][2]);
    r.u = v.u;
    r.v = v.v;
    out[i] = r;
  }
  return out;
}

const D3DXMATRIX* DirectionMatrix(int direction) { return &direction_tables::kMatrices[direction & 3]; }

const D3DXQUATERNION* DirectionQuaternion(int direction) {
  return &direction_tables::kQuaternions[direction & 3];
}

SceneVertex* MakeVertex(SceneVertex* vertex, const D3DXVECTOR3* position, const D3DXVECTOR3* normal,
                        float u, float v) {
  vertex->position = *position;
  NormalizeVector(&vertex->normal, normal);
  vertex->u = u;
  vertex->v = v;
  return vertex;
}
