/*
 * Implements the vector, matrix, quaternion, colour, plane and bounding-volume arithmetic behind
 * the D3DX-style interface, on plain values with no shared state. Vectors are rows multiplied on
 * the left of a matrix, so in a product the left factor acts first and translation sits in the
 * fourth row; quaternion products follow the same left-to-right order. The operators and the
 * pointer functions share a few helpers: Product for matrices, Hamilton for quaternions and
 * Adjugate for determinants and inverses. The pointer functions that build a result return their
 * output pointer so that calls can be nested. Degenerate input mostly gives a zero result, while a
 * singular matrix gives null and bad bounds arguments give an error code.
 */
#include "platform/gfx/D3DX8Math.h"

#include <cmath>
#include <cstring>

namespace {

// Direct3D result codes returned by the bounds functions.
constexpr int32_t kOk = 0;
// The cast makes the code negative, so a sign test on the result recognises it as a failure.
constexpr int32_t kInvalidCall = static_cast<int32_t>(0x8876086Cu);  // D3DERR_INVALIDCALL

// Entry (i, j) is row i of a times column j of b, so a row vector meets a first and b second. The
// result is built in a local, which lets callers assign it over either operand.
D3DXMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

D3DXMATRIX Identity() {
  D3DXMATRIX r;
  D3DXMatrixIdentity(&r);
  return r;
}

// The Hamilton product a b (the rotation b followed by a for column vectors).
D3DXQUATERNION Hamilton(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
  // The cross terms carry the order: with a = (1,0,0,0) and b = (0,1,0,0) only a.x * b.y survives
  // in z, giving (0,0,1,0), and swapping the operands gives (0,0,-1,0).
  return D3DXQUATERNION(a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y,
                        a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
                        a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x,
                        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

}  // namespace

// ---- Matrix and quaternion operators ---------------------------------------------------------

D3DXMATRIX::D3DXMATRIX(const float* f) { std::memcpy(&_11, f, sizeof(float) * 16); }

// Appends mat after the transform already held. Squaring a matrix with m *= m works because
// Product finishes before the assignment.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) { return *this = Product(*this, mat); }

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] += mat.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] -= mat.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] *= f;
  return *this;
}

// Multiplies by the reciprocal, so results can differ in the last bit from dividing each entry. A
// zero f turns nonzero entries into infinities and zero entries into NaN.
D3DXMATRIX& D3DXMATRIX::operator/=(float f) { return *this *= 1.0f / f; }

D3DXMATRIX D3DXMATRIX::operator-() const { return *this * -1.0f; }
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const { return Product(*this, mat); }
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const { D3DXMATRIX r = *this; return r += mat; }
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const { D3DXMATRIX r = *this; return r -= mat; }
D3DXMATRIX D3DXMATRIX::operator*(float f) const { D3DXMATRIX r = *this; return r *= f; }
D3DXMATRIX D3DXMATRIX::operator/(float f) const { D3DXMATRIX r = *this; return r /= f; }

// Exact comparison with no tolerance: a matrix that went through rounding may fail it, and one
// holding a NaN is unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != mat.m[i][j]) return false;
  return true;
}

// This object is both the output and the first factor, which works because the product is complete
// before it is stored. The old rotation is applied first, then q.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
  D3DXQuaternionMultiply(this, this, &q);
  return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
  D3DXQUATERNION r;
  return *D3DXQuaternionMultiply(&r, this, &q);
}

// Unpacks alpha from the top byte, then red, green and blue: 0x80FF0000 gives a = 128/255, about
// 0.502, r = 1 and g = b = 0.
D3DXCOLOR::D3DXCOLOR(uint32_t argb)
    : r(float((argb >> 16) & 0xFF) / 255.0f),
      g(float((argb >> 8) & 0xFF) / 255.0f),
      b(float(argb & 0xFF) / 255.0f),
      a(float((argb >> 24) & 0xFF) / 255.0f) {}

D3DXCOLOR::operator uint32_t() const {
  auto channel = [](float f) -> uint32_t {
    if (!(f > 0.0f)) return 0;  // also NaN
    if (f >= 1.0f) return 255;
    return uint32_t(f * 255.0f + 0.5f);
  };
  return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// ---- Vectors ------------------------------------------------------------------------------------

float D3DXVec3LengthSq(const D3DXVECTOR3* pV) { return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z; }
float D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(D3DXVec3LengthSq(pV)); }

float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  // All three components are computed before the store, so pOut may be one of the inputs, as
  // D3DXPlaneFromPoints and D3DXMatrixLookAtLH rely on for the neighbouring normalise step too.
  // Order sets the sign: x cross y is +z, y cross x is -z.
  const D3DXVECTOR3 r(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
  *pOut = r;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = *pV1 + *pV2;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = *pV1 - *pV2;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, float s) {
  *pOut = *pV * s;
  return pOut;
}

// s is not clamped, so values outside 0..1 extrapolate along the line through the two points.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, float s) {
  *pOut = *pV1 + (*pV2 - *pV1) * s;
  return pOut;
}

// A zero vector, or one so short that its squares underflow to zero, gives the zero vector instead
// of a division by zero. Callers that need a unit result have to allow for that case.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  const float len = D3DXVec3Length(pV);
  if (len > 0.0f)
    *pOut = *pV * (1.0f / len);
  else
    *pOut = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return pOut;
}

// Treats the input as a point with w = 1, which is why the fourth row is added whole. The result
// keeps its w undivided.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;
  const auto& m = pM->m;
  *pOut = D3DXVECTOR4(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
                      v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
                      v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2],
                      v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3]);
  return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  D3DXVECTOR4 r;
  D3DXVec3Transform(&r, pV, pM);
  // The perspective divide. For an affine matrix w is 1 and this changes nothing; after a
  // projection, a point with w = 0 gives infinities or NaN, so clip such points beforehand.
  const float inv = 1.0f / r.w;
  *pOut = D3DXVECTOR3(r.x * inv, r.y * inv, r.z * inv);
  return pOut;
}

// Treats the input as a direction with w = 0, so translation has no effect. The result is not
// renormalised, and under non-uniform scaling a surface normal needs the inverse transpose of the
// matrix to stay perpendicular.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;
  const auto& m = pM->m;
  *pOut = D3DXVECTOR3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                      v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                      v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
  return pOut;
}

float D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM) {
  // The input is copied because pOut may be the same vector.
  const D3DXVECTOR4 v = *pV;
  const auto& m = pM->m;
  float r[4];
  for (int j = 0; j < 4; ++j) r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + v.w * m[3][j];
  *pOut = D3DXVECTOR4(r);
  return pOut;
}

// ---- Matrices -----------------------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pOut->m[i][j] = i == j ? 1.0f : 0.0f;
  return pOut;
}

// Uses the exact comparison, so an identity reached through rounded arithmetic can be reported as
// different.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* pM) { return *pM == Identity(); }

namespace {

// Cofactor expansion in double precision: returns the determinant and, when adj is given, the
// adjugate (transpose of the cofactor matrix).
double Adjugate(const D3DMATRIX& a, double adj[4][4]) {
  // Flat row-major copy: m[4 * row + column]. Widening to double reduces the cancellation error in
  // the differences of products below.
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = a.m[i / 4][i % 4];
  // 2 x 2 minors of the lower two rows and of the upper two rows.
  const double s0 = m[0] * m[5] - m[4] * m[1], s1 = m[0] * m[6] - m[4] * m[2];
  const double s2 = m[0] * m[7] - m[4] * m[3], s3 = m[1] * m[6] - m[5] * m[2];
  const double s4 = m[1] * m[7] - m[5] * m[3], s5 = m[2] * m[7] - m[6] * m[3];
  const double c5 = m[10] * m[15] - m[14] * m[11], c4 = m[9] * m[15] - m[13] * m[11];
  const double c3 = m[9] * m[14] - m[13] * m[10], c2 = m[8] * m[15] - m[12] * m[11];
  const double c1 = m[8] * m[14] - m[12] * m[10], c0 = m[8] * m[13] - m[12] * m[9];
  // Laplace expansion along the upper two rows: each upper minor is paired with the lower minor of
  // the two remaining columns, with alternating sign by column pair. For the identity only s0 * c5
  // = 1 remains.
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (adj) {
    // Indices are already transposed here, so dividing by the determinant gives the inverse
    // directly. For diag(2, 4, 5, 1), s0 = 8 and c5 = 5 give a determinant of 40, this entry is 4
    // * 5 = 20, and 20 / 40 = 0.5 is the inverse of 2.
    adj[0][0] = m[5] * c5 - m[6] * c4 + m[7] * c3;
    adj[0][1] = -m[1] * c5 + m[2] * c4 - m[3] * c3;
    adj[0][2] = m[13] * s5 - m[14] * s4 + m[15] * s3;
    adj[0][3] = -m[9] * s5 + m[10] * s4 - m[11] * s3;
    adj[1][0] = -m[4] * c5 + m[6] * c2 - m[7] * c1;
    adj[1][1] = m[0] * c5 - m[2] * c2 + m[3] * c1;
    adj[1][2] = -m[12] * s5 + m[14] * s2 - m[15] * s1;
    adj[1][3] = m[8] * s5 - m[10] * s2 + m[11] * s1;
    adj[2][0] = m[4] * c4 - m[5] * c2 + m[7] * c0;
    adj[2][1] = -m[0] * c4 + m[1] * c2 - m[3] * c0;
    adj[2][2] = m[12] * s4 - m[13] * s2 + m[15] * s0;
    adj[2][3] = -m[8] * s4 + m[9] * s2 - m[11] * s0;
    adj[3][0] = -m[4] * c3 + m[5] * c1 - m[6] * c0;
    adj[3][1] = m[0] * c3 - m[1] * c1 + m[2] * c0;
    adj[3][2] = -m[12] * s3 + m[13] * s1 - m[14] * s0;
    adj[3][3] = m[8] * s3 - m[9] * s1 + m[10] * s0;
  }
  return det;
}

}  // namespace

// The null adjugate skips the sixteen cofactors, which a determinant alone doesn't need.
float D3DXMatrixDeterminant(const D3DXMATRIX* pM) { return float(Adjugate(*pM, nullptr)); }

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  *pOut = Product(*pM1, *pM2);
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  // The local copy allows transposing in place; writing directly would overwrite entries before
  // their mirror is read.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *pOut = r;
  return pOut;
}

// Returns null for a singular or non-finite determinant and then leaves pOut as it was, though the
// determinant is still stored when asked for. Callers must test the return value before using
// pOut. The cofactors are held apart, so pOut may equal pM.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM) {
  double adj[4][4];
  const double det = Adjugate(*pM, adj);
  if (pDeterminant) *pDeterminant = float(det);
  // Only an exact zero counts as singular; a nearly singular matrix passes and yields very large
  // entries.
  if (det == 0.0 || !std::isfinite(det)) return nullptr;
  const double inv = 1.0 / det;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pOut->m[i][j] = float(adj[i][j] * inv);
  return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
  D3DXMatrixIdentity(pOut);
  pOut->_11 = sx;
  pOut->_22 = sy;
  pOut->_33 = sz;
  return pOut;
}

// The offsets go in the fourth row, where a row vector with w = 1 picks them up.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
  D3DXMatrixIdentity(pOut);
  pOut->_41 = x;
  pOut->_42 = y;
  pOut->_43 = z;
  return pOut;
}

// Angles are in radians. Row 2 is where +y goes: at 90 degrees it is (0, 0, 1), so +y turns into
// +z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(pOut);
  pOut->_22 = c;
  pOut->_23 = s;
  pOut->_32 = -s;
  pOut->_33 = c;
  return pOut;
}

// The signs are mirrored compared with the x and z rotations so that the cycle holds: at 90
// degrees +z turns into +x, and +x into -z.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(pOut);
  pOut->_11 = c;
  pOut->_13 = -s;
  pOut->_31 = s;
  pOut->_33 = c;
  return pOut;
}

// At 90 degrees +x turns into +y and +y into -x.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(pOut);
  pOut->_11 = c;
  pOut->_12 = s;
  pOut->_21 = -s;
  pOut->_22 = c;
  return pOut;
}

// The axis needn't be unit length, as the quaternion step normalises it. A zero axis leaves x = y
// = z = 0 and so gives the identity for any angle.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, float angle) {
  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, pV, angle);
  return D3DXMatrixRotationQuaternion(pOut, &q);
}

// Expects a unit quaternion; another length gives a matrix that is not a pure rotation. For 90
// degrees about z, z = w = 0.7071, so _11 = 1 - 2 * 0.5 = 0 and _12 = 2 * 0.5 = 1, matching
// D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ) {
  const float x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
  D3DXMatrixIdentity(pOut);
  pOut->_11 = 1.0f - 2.0f * (y * y + z * z);
  pOut->_12 = 2.0f * (x * y + z * w);
  pOut->_13 = 2.0f * (x * z - y * w);
  pOut->_21 = 2.0f * (x * y - z * w);
  pOut->_22 = 1.0f - 2.0f * (x * x + z * z);
  pOut->_23 = 2.0f * (y * z + x * w);
  pOut->_31 = 2.0f * (x * z + y * w);
  pOut->_32 = 2.0f * (y * z - x * w);
  pOut->_33 = 1.0f - 2.0f * (x * x + y * y);
  return pOut;
}

// Roll acts first, then pitch, then yaw. Changing the order of the product changes the
// orientation, and D3DXQuaternionRotationYawPitchRoll must stay in step with it.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll) {
  D3DXMATRIX rz, rx, ry;
  D3DXMatrixRotationZ(&rz, roll);
  D3DXMatrixRotationX(&rx, pitch);
  D3DXMatrixRotationY(&ry, yaw);
  *pOut = rz * rx * ry;
  return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  // Builds the camera's axes: forward from eye to target, right as up cross forward, then the true
  // up. The last cross product needs no normalising because its factors are perpendicular unit
  // vectors. If eye equals target, or up is parallel to the view direction, axes collapse to zero
  // and the matrix is singular.
  D3DXVECTOR3 zaxis = *pAt - *pEye, xaxis, yaxis;
  D3DXVec3Normalize(&zaxis, &zaxis);
  D3DXVec3Cross(&xaxis, pUp, &zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  // The axes fill the columns, and the fourth row moves the eye to the origin. With eye (0,0,-5)
  // looking at the origin, the last dot product gives +5, so the origin lands 5 units in front of
  // the camera.
  const D3DXVECTOR3 eye = *pEye;
  *pOut = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f,
                     xaxis.y, yaxis.y, zaxis.y, 0.0f,
                     xaxis.z, yaxis.z, zaxis.z, 0.0f,
                     -D3DXVec3Dot(&xaxis, &eye), -D3DXVec3Dot(&yaxis, &eye), -D3DXVec3Dot(&zaxis, &eye), 1.0f);
  return pOut;
}

// fovy is the full vertical angle in radians and aspect is width over height. The 1 in the third
// row copies view z into w, and depth then runs from 0 at zn to 1 at zf: with zn = 1 and zf = 101,
// q = 1.01, so z = 1 gives 0 and z = 101 gives (102.01 - 1.01) / 101 = 1. Equal planes or a zero
// aspect divide by zero.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf) {
  const float ys = 1.0f / std::tan(fovy * 0.5f);
  const float xs = ys / aspect;
  const float q = zf / (zf - zn);
  *pOut = D3DXMATRIX(xs, 0.0f, 0.0f, 0.0f,
                     0.0f, ys, 0.0f, 0.0f,
                     0.0f, 0.0f, q, 1.0f,
                     0.0f, 0.0f, -zn * q, 0.0f);
  return pOut;
}

// ---- Quaternions --------------------------------------------------------------------------------

float D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2) {
  return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

float D3DXQuaternionLength(const D3DXQUATERNION* pQ) { return std::sqrt(D3DXQuaternionDot(pQ, pQ)); }

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut) {
  *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w);
  return pOut;
}

// Composes in the same order as the matrix product: pQ1 first, then pQ2.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2) {
  // For row vectors the rotation q1 followed by q2 is the Hamilton product q2 q1.
  *pOut = Hamilton(*pQ2, *pQ1);
  return pOut;
}

// The conjugate divided by the squared length, so it also inverts non-unit quaternions: (0,0,0,2)
// has n = 4 and gives w = 2 / 4 = 0.5. A zero quaternion gives zero.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const float n = D3DXQuaternionDot(pQ, pQ);
  D3DXQuaternionConjugate(pOut, pQ);
  if (n > 0.0f)
    *pOut *= 1.0f / n;
  else
    *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
  return pOut;
}

// A zero quaternion stays zero rather than becoming the identity.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const float len = D3DXQuaternionLength(pQ);
  if (len > 0.0f)
    *pOut = *pQ * (1.0f / len);
  else
    *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, float angle) {
  D3DXVECTOR3 axis;
  D3DXVec3Normalize(&axis, pV);
  // Half the angle, because the rotation applies the quaternion twice. With a zero axis only w is
  // left, and the result is not unit length unless that cosine is 1 or -1.
  const float s = std::sin(angle * 0.5f);
  *pOut = D3DXQUATERNION(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
  return pOut;
}

// Expects a pure rotation; scale in the matrix is not removed. Each branch takes a component that
// is well away from zero from the diagonal and divides by four times it. For 180 degrees about x,
// diag(1,-1,-1), the trace is -1 and w is 0, so the first formula would divide by zero; the x
// branch has s = 4 and gives (1,0,0,0).
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM) {
  const auto& m = pM->m;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  D3DXQUATERNION q;
  if (trace > 0.0f) {
    // The trace of a rotation is 4w² - 1, so the root is 2w and s is 4w. The off-diagonal
    // differences are 4xw, 4yw and 4zw, which leaves x, y and z after the division.
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4 w
    q = D3DXQUATERNION((m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s);
  } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
    const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;  // 4 x
    q = D3DXQUATERNION(0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s);
  } else if (m[1][1] >= m[2][2]) {
    const float s = std::sqrt(1.0f - m[0][0] + m[1][1] - m[2][2]) * 2.0f;  // 4 y
    q = D3DXQUATERNION((m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s);
  } else {
    const float s = std::sqrt(1.0f - m[0][0] - m[1][1] + m[2][2]) * 2.0f;  // 4 z
    q = D3DXQUATERNION((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s);
  }
  *pOut = q;
  return pOut;
}

// The three half-angle quaternions multiplied out. With pitch and roll zero it reduces to (0, sy,
// 0, cy), a plain turn about y.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float yaw, float pitch,
                                                   float roll) {
  // Roll about z, then pitch about x, then yaw about y, as the matrix of the same name.
  const float cy = std::cos(yaw * 0.5f), sy = std::sin(yaw * 0.5f);
  const float cp = std::cos(pitch * 0.5f), sp = std::sin(pitch * 0.5f);
  const float cr = std::cos(roll * 0.5f), sr = std::sin(roll * 0.5f);
  *pOut = D3DXQUATERNION(cy * sp * cr + sy * cp * sr,
                         sy * cp * cr - cy * sp * sr,
                         cy * cp * sr - sy * sp * cr,
                         cy * cp * cr + sy * sp * sr);
  return pOut;
}

// Either output may be null. The axis is the raw vector part, whose length for a unit quaternion
// is the sine of half the angle, so normalise it if a unit axis is needed.
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, float* pAngle) {
  if (pAxis) *pAxis = D3DXVECTOR3(pQ->x, pQ->y, pQ->z);
  if (pAngle) {
    // Rounding can push w just past 1, where acos returns NaN; the clamp prevents that. The angle
    // lies between 0 and 2 pi.
    const float w = pQ->w < -1.0f ? -1.0f : (pQ->w > 1.0f ? 1.0f : pQ->w);
    *pAngle = 2.0f * std::acos(w);
  }
}

// For a unit quaternion (axis * sin theta, cos theta) this gives axis * theta with w = 0, theta
// being half the rotation angle.
D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const float w = pQ->w < -1.0f ? -1.0f : (pQ->w > 1.0f ? 1.0f : pQ->w);
  const float theta = std::acos(w);
  const float s = std::sin(theta);
  // Near the identity theta / sin theta tends to 1, so that limit replaces a 0 / 0.
  const float k = s > 1e-7f ? theta / s : 1.0f;
  *pOut = D3DXQUATERNION(pQ->x * k, pQ->y * k, pQ->z * k, 0.0f);
  return pOut;
}

// Undoes D3DXQuaternionLn: the vector part is read as axis * theta and the input's w is ignored. A
// zero vector gives the identity.
D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const float theta = std::sqrt(pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z);
  const float k = theta > 1e-7f ? std::sin(theta) / theta : 1.0f;
  *pOut = D3DXQUATERNION(pQ->x * k, pQ->y * k, pQ->z * k, std::cos(theta));
  return pOut;
}

// Expects unit inputs, since their dot product is used as the cosine of the angle between them. t
// is not clamped, and the result is not renormalised. Both inputs are copied, so pOut may be
// either.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pQ2, float t) {
  const D3DXQUATERNION a = *pQ1;
  D3DXQUATERNION b = *pQ2;
  float c = D3DXQuaternionDot(&a, &b);
  if (c < 0.0f) {  // the other sign of q2 is the same rotation, nearer to q1
    b = -b;
    c = -c;
  }
  float s0 = 1.0f - t, s1 = t;
  if (c < 0.9999f) {  // near-equal rotations interpolate linearly
    // Here c is in 0..0.9999, so the sine is at least about 0.014 and the division is well
    // behaved. At c = 0 and t = 0.5 both weights are sin 45 degrees = 0.7071.
    const float theta = std::acos(c);
    const float inv = 1.0f / std::sin(theta);
    s0 = std::sin((1.0f - t) * theta) * inv;
    s1 = std::sin(t * theta) * inv;
  }
  *pOut = a * s0 + b * s1;
  return pOut;
}

// Blends the direct path from pQ1 to pC with the path between the inner points pA and pB, which
// D3DXQuaternionSquadSetup supplies. The blend weight is 0 at t = 0 and t = 1, so the curve meets
// both end rotations, and it peaks at 0.5 halfway.
D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pA, const D3DXQUATERNION* pB,
                                    const D3DXQUATERNION* pC, float t) {
  D3DXQUATERNION outer, inner;
  D3DXQuaternionSlerp(&outer, pQ1, pC, t);
  D3DXQuaternionSlerp(&inner, pA, pB, t);
  return D3DXQuaternionSlerp(pOut, &outer, &inner, 2.0f * t * (1.0f - t));
}

// Prepares the segment from pQ1 to pQ2, with pQ0 and pQ3 as the keys on either side. Pass pCOut to
// the squad in place of pQ2, because its sign may have been flipped. Outputs are stored last and
// may overlap the inputs.
void D3DXQuaternionSquadSetup(D3DXQUATERNION* pAOut, D3DXQUATERNION* pBOut, D3DXQUATERNION* pCOut,
                              const D3DXQUATERNION* pQ0, const D3DXQUATERNION* pQ1,
                              const D3DXQUATERNION* pQ2, const D3DXQUATERNION* pQ3) {
  auto len = [](const D3DXQUATERNION& q) { return D3DXQuaternionLength(&q); };
  const D3DXQUATERNION q1 = *pQ1;
  // Neighbours taken on the same side of the sphere as the key before them.
  const D3DXQUATERNION q0 = len(*pQ0 + q1) < len(*pQ0 - q1) ? -*pQ0 : *pQ0;
  // A sum shorter than the difference means a negative dot product, so the negated form of the
  // same rotation is nearer. For q1 = (0,0,0,1) and (0,0,0,-1) the lengths are 0 and 2, and the
  // second is negated.
  const D3DXQUATERNION q2 = len(q1 + *pQ2) < len(q1 - *pQ2) ? -*pQ2 : *pQ2;
  // Compares with the already adjusted q2, so this must follow the line above; the signs then
  // agree along the whole chain.
  const D3DXQUATERNION q3 = len(q2 + *pQ3) < len(q2 - *pQ3) ? -*pQ3 : *pQ3;

  // Inner point of key k between its neighbours p and n:
  // k * exp(-(ln(k^-1 * n) + ln(k^-1 * p)) / 4).
  auto inner = [](const D3DXQUATERNION& p, const D3DXQUATERNION& k, const D3DXQUATERNION& n) {
    D3DXQUATERNION inv, tn, tp, ln, lp;
    D3DXQuaternionInverse(&inv, &k);
    // Both neighbours are expressed relative to k. The sign choices above keep w of these products
    // non-negative, away from -1 where the logarithm is ill-defined.
    tn = inv * n;
    tp = inv * p;
    D3DXQuaternionLn(&ln, &tn);
    D3DXQuaternionLn(&lp, &tp);
    // For keys evenly spaced about one axis the two logarithms cancel, e is zero and the inner
    // point is k itself.
    D3DXQUATERNION e = (ln + lp) * -0.25f, ex;
    D3DXQuaternionExp(&ex, &e);
    return k * ex;
  };
  const D3DXQUATERNION a = inner(q0, q1, q2);
  const D3DXQUATERNION b = inner(q1, q2, q3);
  *pAOut = a;
  *pBOut = b;
  *pCOut = q2;
}

// ---- Planes -------------------------------------------------------------------------------------

float D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}

// Treats the point as having w = 1. With a unit normal this is the signed distance, positive on
// the side the normal points to.
float D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d;
}

// Leaves d out, as a direction has no position.
float D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

// The normal is used as given, so distances are scaled unless it is unit length. For normal
// (0,1,0) through (0,3,0), d = -3 and the point (0,5,0) then evaluates to 2.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal) {
  const D3DXVECTOR3 n = *pNormal;
  *pOut = D3DXPLANE(n.x, n.y, n.z, -D3DXVec3Dot(&n, pPoint));
  return pOut;
}

// The order of the points picks the side: (0,0,0), (1,0,0), (0,1,0) gives a normal of +z, and
// swapping two points flips it. Collinear or repeated points give an all-zero plane.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3) {
  const D3DXVECTOR3 p1 = *pV1, e1 = *pV2 - p1, e2 = *pV3 - p1;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &e1, &e2);
  D3DXVec3Normalize(&n, &n);
  return D3DXPlaneFromPointNormal(pOut, &p1, &n);
}

// d is scaled with the normal so that the plane stays where it is: (0,2,0,-6) becomes (0,1,0,-3).
// A zero normal clears d as well.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP) {
  const float len = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
  if (len > 0.0f) {
    const float inv = 1.0f / len;
    *pOut = D3DXPLANE(pP->a * inv, pP->b * inv, pP->c * inv, pP->d * inv);
  } else {
    *pOut = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
  }
  return pOut;
}

// ---- Bounds -------------------------------------------------------------------------------------

uint32_t D3DXGetFVFVertexSize(uint32_t fvf) {
  // Adds up the fields that the format's bits select; for example 0x112 is position 12, normal 12
  // and one set of two floats 8, in all 32 bytes. Without a recognised position the result is 0,
  // which the bounds functions treat as an invalid call.
  uint32_t size;
  switch (fvf & 0x00E) {  // position kind
    case 0x002: size = 12; break;  // XYZ
    case 0x004: size = 16; break;  // XYZRHW
    case 0x006: size = 16; break;  // XYZB1
    case 0x008: size = 20; break;  // XYZB2
    case 0x00A: size = 24; break;  // XYZB3
    case 0x00C: size = 28; break;  // XYZB4
    case 0x00E: size = 32; break;  // XYZB5
    default: return 0;
  }
  if (fvf & 0x010) size += 12;  // normal
  if (fvf & 0x020) size += 4;   // point size
  if (fvf & 0x040) size += 4;   // diffuse
  if (fvf & 0x080) size += 4;   // specular
  const uint32_t sets = (fvf >> 8) & 0xF;
  // The count field can hold up to 15, but the size bits cover eight sets; a ninth would shift a
  // 32-bit value by 32, which is undefined.
  for (uint32_t i = 0; i < sets && i < 8; ++i) {
    // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static constexpr uint32_t kFloats[4] = {2, 3, 4, 1};
    size += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
  }
  return size;
}

namespace {

// Reads the three floats at the start of vertex i, where each accepted position kind keeps x, y
// and z. Copying bytes avoids any alignment demand on the caller's memory, and widening i first
// keeps the offset from wrapping at 32 bits where size_t is 64. The index is not checked.
D3DXVECTOR3 PointAt(const void* points, uint32_t stride, uint32_t i) {
  float f[3];
  std::memcpy(f, static_cast<const unsigned char*>(points) + size_t(i) * stride, sizeof f);
  return D3DXVECTOR3(f[0], f[1], f[2]);
}

}  // namespace

// Centres the sphere on the average of the points and takes the farthest one as the radius. It
// encloses them up to rounding but is not the smallest: for x = 0, 0, 0, 4 the centre is 1 and the
// radius 3, where 2 would do.
int32_t D3DXComputeBoundingSphere(const void* pPoints, uint32_t numVertices, uint32_t fvf,
                                  D3DXVECTOR3* pCenter, float* pRadius) {
  const uint32_t stride = D3DXGetFVFVertexSize(fvf);
  if (!pPoints || !pCenter || !pRadius || numVertices == 0 || stride == 0) return kInvalidCall;
  // Sums in double, so that large vertex counts lose little precision.
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (uint32_t i = 0; i < numVertices; ++i) {
    const D3DXVECTOR3 p = PointAt(pPoints, stride, i);
    sx += p.x;
    sy += p.y;
    sz += p.z;
  }
  const D3DXVECTOR3 centre(float(sx / numVertices), float(sy / numVertices), float(sz / numVertices));
  // Squared distances are compared, so a single square root at the end is enough.
  float maxSq = 0.0f;
  for (uint32_t i = 0; i < numVertices; ++i) {
    const D3DXVECTOR3 d = PointAt(pPoints, stride, i) - centre;
    const float sq = D3DXVec3LengthSq(&d);
    if (sq > maxSq) maxSq = sq;
  }
  *pCenter = centre;
  *pRadius = std::sqrt(maxSq);
  return kOk;
}

int32_t D3DXComputeBoundingBox(const void* pPoints, uint32_t numVertices, uint32_t fvf,
                               D3DXVECTOR3* pMin, D3DXVECTOR3* pMax) {
  const uint32_t stride = D3DXGetFVFVertexSize(fvf);
  if (!pPoints || !pMin || !pMax || numVertices == 0 || stride == 0) return kInvalidCall;
  // Starting from the first vertex avoids artificial extremes and is valid because an empty set
  // was rejected above.
  D3DXVECTOR3 lo = PointAt(pPoints, stride, 0), hi = lo;
  for (uint32_t i = 1; i < numVertices; ++i) {
    const D3DXVECTOR3 p = PointAt(pPoints, stride, i);
    // fmin and fmax return the other operand when one is NaN, so a NaN coordinate is passed over
    // if that axis has a number elsewhere.
    lo = D3DXVECTOR3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
    hi = D3DXVECTOR3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
  }
  *pMin = lo;
  *pMax = hi;
  return kOk;
}
