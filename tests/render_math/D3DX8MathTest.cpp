/*
 * Checks the D3DX maths functions on matrices, vectors, quaternions, planes, vertex bounds and
 * packed colours, mainly with inputs small enough to work by hand. Points are row vectors, so a
 * matrix product applies its left factor first, and the quaternion product keeps the same order.
 * The small helpers return matrices and quaternions by value so that expectations can be written
 * as expressions. Quaternions are usually compared as rotations, since q and -q turn space alike.
 * A tolerance of zero marks places where two ways of asking must give identical floats. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/D3DX8Math.h"
#include "tests/render_math/MathTestUtil.h"

using namespace mathtest;

namespace {

// The D3DX functions return their output pointer, so dereferencing it copies the local matrix into
// the return value before the local goes out of scope. The helpers below work the same way.
D3DXMATRIX RotX(float a) { D3DXMATRIX m; return *D3DXMatrixRotationX(&m, a); }
D3DXMATRIX RotY(float a) { D3DXMATRIX m; return *D3DXMatrixRotationY(&m, a); }
D3DXMATRIX RotZ(float a) { D3DXMATRIX m; return *D3DXMatrixRotationZ(&m, a); }
D3DXMATRIX Translate(float x, float y, float z) { D3DXMATRIX m; return *D3DXMatrixTranslation(&m, x, y, z); }
D3DXMATRIX Scale(float x, float y, float z) { D3DXMATRIX m; return *D3DXMatrixScaling(&m, x, y, z); }
D3DXMATRIX FromQuaternion(const D3DXQUATERNION& q) { D3DXMATRIX m; return *D3DXMatrixRotationQuaternion(&m, &q); }
// The axis need not have unit length, because D3DXQuaternionRotationAxis normalises it; the tests
// pass axes such as (1, 2, 3) as they are.
D3DXQUATERNION AxisAngle(float x, float y, float z, float a) {
  D3DXQUATERNION q;
  const D3DXVECTOR3 axis(x, y, z);
  return *D3DXQuaternionRotationAxis(&q, &axis, a);
}

}  // namespace

TEST(D3DXMatrix, RotationsTurnLeftHandedAsDocumented) {
  struct Case {
    D3DXMATRIX m;
    D3DXVECTOR3 in, out;
  };
  // With row vectors, a unit axis as input picks out one row of the matrix. The second row of
  // RotX(a) is (0, cos a, sin a), so a quarter turn takes +y to +z. A transposed matrix would give
  // -z and fail.
  const Case cases[] = {
      {RotX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
      {RotX(kPi / 2), {0, 0, 1}, {0, -1, 0}},
      {RotY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
      {RotY(kPi / 2), {1, 0, 0}, {0, 0, -1}},
      {RotZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
      {RotZ(kPi), {1, 2, 3}, {-1, -2, 3}},
      {Translate(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
      {Scale(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(Apply(c.m, c.in), c.out));
}

TEST(D3DXMatrix, MultiplyAppliesTheFirstOperandFirst) {
  D3DXMATRIX product;
  // The order matters for this pair: turning first would leave the origin in place, and the move
  // would then end at (5, 0, 0) instead of (0, 5, 0).
  const D3DXMATRIX t = Translate(5, 0, 0), r = RotZ(kPi / 2);
  D3DXMatrixMultiply(&product, &t, &r);
  // Translated to (5, 0, 0) first, then turned onto +y.
  EXPECT_TRUE(Near(Apply(product, {0, 0, 0}), {0, 5, 0}));
  EXPECT_TRUE(Near(t * r, product, 0.0f));
  D3DXMATRIX acc = t;
  acc *= r;
  EXPECT_TRUE(Near(acc, product, 0.0f));
  // Output aliasing an input.
  D3DXMATRIX alias = t;
  // The output is tried as the left and then as the right operand. A product written element by
  // element straight into the output would read values it had already replaced.
  D3DXMatrixMultiply(&alias, &alias, &r);
  EXPECT_TRUE(Near(alias, product, 0.0f));
  alias = r;
  D3DXMatrixMultiply(&alias, &t, &alias);
  EXPECT_TRUE(Near(alias, product, 0.0f));
}

TEST(D3DXMatrix, InverseTimesMatrixIsIdentityAndDeterminantIsReported) {
  // Expansion along the first row gives 2 * 49 + 18.5 + 0.75 = 117.25; the zero in the third
  // column drops out.
  const D3DXMATRIX general(2, 1, 0, 0.5f, -1, 3, 1, 0, 0.5f, 0, 4, 1, 1, -2, 3, 5);
  struct Case {
    D3DXMATRIX m;
    float det;
  };
  // Scaling multiplies the determinant by 2 * 3 * 4 = 24, while rotations and translations leave
  // it at 1. The permutation has zeros on its diagonal, so an elimination that never swaps rows
  // would divide by zero. For the general matrix the loop only shows that the inverse and the
  // determinant function agree; its value is checked after the loop.
  const Case cases[] = {
      {IdentityMatrix(), 1.0f},
      {Scale(2, 3, 4), 24.0f},
      {Translate(7, -3, 2), 1.0f},
      {RotX(0.3f) * RotY(-1.1f) * RotZ(2.0f) * Translate(10, 20, 30), 1.0f},
      {D3DXMATRIX(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0), 1.0f},  // two row swaps
      {general, D3DXMatrixDeterminant(&general)},
  };
  for (const Case& c : cases) {
    D3DXMATRIX inv;
    float det = 0.0f;
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &c.m), nullptr);
    EXPECT_NEAR(det, c.det, 1e-4f);
    EXPECT_TRUE(Near(c.m * inv, IdentityMatrix(), 1e-5f));
    EXPECT_TRUE(Near(inv * c.m, IdentityMatrix(), 1e-5f));
  }
  // The general matrix's determinant, worked by cofactor expansion along the first row.
  EXPECT_NEAR(D3DXMatrixDeterminant(&general), 117.25f, 1e-4f);
}

TEST(D3DXMatrix, InverseOfSingularMatrixFailsAndLeavesOutputAlone) {
  // The scale of 0 in y makes a whole row zero, so the determinant is exactly 0.
  const D3DXMATRIX singular = Scale(1, 0, 1);
  // Both outputs start with recognisable values: the 5 shows that the determinant is written even
  // on failure, and the translation shows that the matrix is not.
  D3DXMATRIX out = Translate(1, 2, 3);
  float det = 5.0f;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &singular), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_TRUE(Near(out, Translate(1, 2, 3), 0.0f));
}

TEST(D3DXMatrix, TransposeSwapsRowsAndColumns) {
  const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  // The source counts 1 to 16 along its rows, so each value tells where it came from: 5 was _21, 4
  // was _14 and 15 was _43.
  EXPECT_EQ(t._12, 5.0f);
  EXPECT_EQ(t._41, 4.0f);
  EXPECT_EQ(t._34, 15.0f);
  // Transposing in place must not lose the half that is overwritten first. Two transposes only
  // move values, so the comparison can be exact.
  D3DXMatrixTranspose(&t, &t);
  EXPECT_TRUE(t == m);
}

TEST(D3DXMatrix, PerspectiveFovLhMapsNearToZeroAndFarToOne) {
  D3DXMATRIX p;
  // With near 1 and far 100, depth z maps to (100 z / 99 - 100 / 99) / z, which is 0 at z = 1 and
  // 1 at z = 100.
  D3DXMatrixPerspectiveFovLH(&p, kPi / 2, 2.0f, 1.0f, 100.0f);
  // cot(45 deg) = 1: y scale 1, x scale 1 / aspect.
  EXPECT_NEAR(p._11, 0.5f, 1e-6f);
  EXPECT_NEAR(p._22, 1.0f, 1e-6f);
  // These two entries put the view depth into w, so the division by w makes distant points
  // smaller. The point (20, 10, 10) used below gives x = 20 * 0.5 / 10 = 1 and y = 10 / 10 = 1.
  EXPECT_EQ(p._34, 1.0f);
  EXPECT_EQ(p._44, 0.0f);
  EXPECT_NEAR(Apply(p, {0, 0, 1}).z, 0.0f, 1e-6f);
  EXPECT_NEAR(Apply(p, {0, 0, 100}).z, 1.0f, 1e-6f);
  // A point on the upper right edge of the view lands on the corner of the clip square.
  EXPECT_TRUE(Near(Apply(p, {20, 10, 10}), {1, 1, Apply(p, {0, 0, 10}).z}));
}

TEST(D3DXMatrix, LookAtLhBringsTheTargetOntoTheViewAxis) {
  // The view's z axis is (-1, 0, 0), and up x z = (0, 0, 1) becomes its x axis. The target lies 10
  // units ahead of the eye, hence the depth of 10 in the results.
  const D3DXVECTOR3 eye(10, 0, 0), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX v;
  D3DXMatrixLookAtLH(&v, &eye, &at, &up);
  EXPECT_TRUE(Near(Apply(v, at), {0, 0, 10}));
  EXPECT_TRUE(Near(Apply(v, {0, 1, 0}), {0, 1, 10}));
  // Looking along -x with y up, +z lies to the right.
  EXPECT_TRUE(Near(Apply(v, {0, 0, 1}), {1, 0, 10}));
}

TEST(D3DXMatrix, YawPitchRollIsRollThenPitchThenYaw) {
  D3DXMATRIX m;
  // The arguments come as yaw, pitch, roll but are applied in reverse, as RotZ(roll) * RotX(pitch)
  // * RotY(yaw). One angle alone cannot show the order, so the later cases combine two. With yaw
  // first, the x axis in the next case would end at +y instead of -z.
  D3DXMatrixRotationYawPitchRoll(&m, kPi / 2, 0, 0);
  EXPECT_TRUE(Near(m, RotY(kPi / 2)));
  D3DXMatrixRotationYawPitchRoll(&m, kPi / 2, kPi / 2, 0);
  // x: pitch leaves it, yaw turns it to -z.  y: pitch turns it to +z, yaw to +x.
  EXPECT_TRUE(Near(Apply(m, {1, 0, 0}), {0, 0, -1}));
  EXPECT_TRUE(Near(Apply(m, {0, 1, 0}), {1, 0, 0}));
  D3DXMatrixRotationYawPitchRoll(&m, 0, kPi / 2, kPi / 2);
  // x: roll turns it to +y, pitch to +z.
  EXPECT_TRUE(Near(Apply(m, {1, 0, 0}), {0, 0, 1}));
}

TEST(D3DXVector, BasicOperations) {
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXVECTOR3 r;
  EXPECT_TRUE(Near(*D3DXVec3Cross(&r, &x, &y), {0, 0, 1}, 0.0f));
  // 9 + 16 + 144 = 169, so the length is exactly 13 and can be compared without a tolerance.
  const D3DXVECTOR3 v(3, 4, 12);
  EXPECT_EQ(D3DXVec3Length(&v), 13.0f);
  EXPECT_EQ(D3DXVec3Dot(&v, &x), 3.0f);
  EXPECT_TRUE(Near(*D3DXVec3Normalize(&r, &v), {3.0f / 13, 4.0f / 13, 12.0f / 13}));
  const D3DXVECTOR3 zero(0, 0, 0);
  // A zero vector has no direction; it stays zero instead of turning into NaN through a division
  // by its length.
  D3DXVec3Normalize(&r, &zero);
  EXPECT_TRUE(Near(r, zero, 0.0f));
  EXPECT_TRUE(Near(v * 2.0f - v / 1.0f + (-v), zero, 0.0f));
}

TEST(D3DXVector, TransformCoordDividesByWAndTransformNormalIgnoresTranslation) {
  // w = 2 for every point: the fourth column is (0, 0, 0, 2).
  const D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 6, 8, 2);
  // The sums are (2 + 4, 2 + 6, 2 + 8, 2) = (6, 8, 10, 2), and dividing by w gives (3, 4, 5).
  // D3DXVec3Transform below skips the division and hands w back.
  const D3DXVECTOR3 p(2, 2, 2);
  EXPECT_TRUE(Near(Apply(m, p), {3, 4, 5}));
  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, &p, &m);
  EXPECT_EQ(h.w, 2.0f);
  D3DXVECTOR3 n;
  // The quarter turn takes (2, 2, 2) to (-2, 2, 2). If the normal picked up the translation, its x
  // would be 98.
  const D3DXMATRIX tr = RotZ(kPi / 2) * Translate(100, 0, 0);
  D3DXVec3TransformNormal(&n, &p, &tr);
  EXPECT_TRUE(Near(n, {-2, 2, 2}));
}

TEST(D3DXQuaternion, MatrixOfAxisRotationEqualsTheAxisMatrices) {
  // The angles cover no turn, a negative turn and one just short of a half turn.
  for (float a : {0.0f, 0.4f, -1.3f, kPi / 2, 3.0f}) {
    EXPECT_TRUE(Near(FromQuaternion(AxisAngle(1, 0, 0, a)), RotX(a)));
    EXPECT_TRUE(Near(FromQuaternion(AxisAngle(0, 1, 0, a)), RotY(a)));
    EXPECT_TRUE(Near(FromQuaternion(AxisAngle(0, 0, 5, a)), RotZ(a)));  // axis normalised
    // This axis has length 3, so the matrix version must normalise it too; otherwise the axis
    // would not map to itself.
    const D3DXVECTOR3 axis(1, 2, 2);
    D3DXMATRIX m;
    D3DXMatrixRotationAxis(&m, &axis, a);
    // The axis itself stays where it is.
    EXPECT_TRUE(Near(Apply(m, axis), axis));
  }
}

TEST(D3DXQuaternion, YawPitchRollMatchesTheMatrixOfTheSameName) {
  // The first three triples use one angle each, so a failure there names the wrong axis or sign;
  // the last two also check the order in which the angles combine.
  const float triples[][3] = {{0.3f, 0, 0}, {0, 0.7f, 0}, {0, 0, -1.2f}, {0.5f, -0.4f, 2.5f}, {3, 1.5f, -0.2f}};
  for (const auto& t : triples) {
    D3DXQUATERNION q;
    D3DXMATRIX m;
    D3DXQuaternionRotationYawPitchRoll(&q, t[0], t[1], t[2]);
    D3DXMatrixRotationYawPitchRoll(&m, t[0], t[1], t[2]);
    EXPECT_TRUE(Near(FromQuaternion(q), m));
    EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, 1e-6f);
  }
}

// The D3DX product q1 * q2 means q1 first and q2 second, the reverse of the usual mathematical
// notation but the same as the matrix product. In the hand-worked case y goes to z about x, then
// to x about y; the other order would leave y alone at first and end at z.
TEST(D3DXQuaternion, MultiplyIsTheFirstRotationFollowedByTheSecond) {
  const D3DXQUATERNION q1 = AxisAngle(1, 2, 3, 0.8f), q2 = AxisAngle(-2, 0, 1, 2.1f);
  D3DXQUATERNION q;
  D3DXQuaternionMultiply(&q, &q1, &q2);
  EXPECT_TRUE(Near(FromQuaternion(q), FromQuaternion(q1) * FromQuaternion(q2)));
  EXPECT_TRUE(SameRotation(q1 * q2, q, 0.0f));
  D3DXQUATERNION acc = q1;
  acc *= q2;
  EXPECT_TRUE(SameRotation(acc, q, 0.0f));
  // Hand-worked: a quarter turn about x followed by a quarter turn about y takes y to x.
  const D3DXQUATERNION qx = AxisAngle(1, 0, 0, kPi / 2), qy = AxisAngle(0, 1, 0, kPi / 2);
  EXPECT_TRUE(Near(Apply(FromQuaternion(qx * qy), {0, 1, 0}), {1, 0, 0}));
}

TEST(D3DXQuaternion, InverseUndoesAndNormaliseScales) {
  // A length other than 1 makes the inverse divide by the squared length, here 4. The conjugate
  // alone would give a product of (0, 0, 0, 4).
  const D3DXQUATERNION q = AxisAngle(0.3f, -1, 0.5f, 1.7f) * 2.0f;  // length 2
  D3DXQUATERNION inv, n;
  D3DXQuaternionInverse(&inv, &q);
  EXPECT_TRUE(SameRotation(q * inv, {0, 0, 0, 1}));
  EXPECT_TRUE(SameRotation(inv * q, {0, 0, 0, 1}));
  D3DXQuaternionNormalize(&n, &q);
  EXPECT_NEAR(D3DXQuaternionLength(&n), 1.0f, 1e-6f);
  // A zero quaternion can be neither normalised nor inverted; both functions return zero, without
  // a division by zero.
  const D3DXQUATERNION zero(0, 0, 0, 0);
  D3DXQuaternionNormalize(&n, &zero);
  EXPECT_TRUE(n == zero);
  D3DXQuaternionInverse(&inv, &zero);
  EXPECT_TRUE(inv == zero);
}

TEST(D3DXQuaternion, RotationMatrixRecoversTheQuaternionOnEveryBranch) {
  // A small angle takes the trace branch; half turns about each axis take the other three.
  const D3DXQUATERNION cases[] = {AxisAngle(1, 2, 3, 0.5f), AxisAngle(1, 0.1f, 0.1f, 3.1f),
                                  AxisAngle(0.1f, 1, 0.1f, 3.1f), AxisAngle(0.1f, 0.1f, 1, 3.1f),
                                  AxisAngle(0, 1, 0, kPi)};
  // The trace is 1 + 2 cos a: about 2.76 for an angle of 0.5 but about -1 near a half turn. There
  // w is close to 0 and cannot serve as divisor, so the largest component has to be used instead.
  // The recovered quaternion may have the other sign, hence SameRotation.
  for (const D3DXQUATERNION& q : cases) {
    const D3DXMATRIX m = FromQuaternion(q);
    D3DXQUATERNION back;
    D3DXQuaternionRotationMatrix(&back, &m);
    EXPECT_TRUE(SameRotation(back, q));
  }
}

TEST(D3DXQuaternion, SlerpRunsAlongTheShorterArc) {
  // The keys are 0 and 90 degrees about z, so the fraction t should give a turn of 90 t degrees:
  // 45 at 0.5 and 22.5 at 0.25.
  const D3DXQUATERNION a = AxisAngle(0, 0, 1, 0), b = AxisAngle(0, 0, 1, kPi / 2);
  D3DXQUATERNION r;
  EXPECT_TRUE(SameRotation(*D3DXQuaternionSlerp(&r, &a, &b, 0), a));
  EXPECT_TRUE(SameRotation(*D3DXQuaternionSlerp(&r, &a, &b, 1), b));
  EXPECT_TRUE(SameRotation(*D3DXQuaternionSlerp(&r, &a, &b, 0.5f), AxisAngle(0, 0, 1, kPi / 4)));
  EXPECT_TRUE(SameRotation(*D3DXQuaternionSlerp(&r, &a, &b, 0.25f), AxisAngle(0, 0, 1, kPi / 8)));
  // The other sign of b is the same rotation and gives the same path.
  const D3DXQUATERNION nb = -b;
  // Without choosing the nearer sign, the path to nb would run the long way round and reach a turn
  // of -135 degrees half way, instead of 45.
  EXPECT_TRUE(SameRotation(*D3DXQuaternionSlerp(&r, &a, &nb, 0.5f), AxisAngle(0, 0, 1, kPi / 4)));
  // Equal keys stay finite.
  D3DXQuaternionSlerp(&r, &a, &a, 0.3f);
  // The angle between equal keys is 0, so the usual weights, which divide by its sine, would be 0
  // / 0.
  EXPECT_TRUE(SameRotation(r, a));
}

TEST(D3DXQuaternion, SquadThroughEvenKeysTurnsAtConstantRate) {
  // Keys every quarter turn about z: the spline between Q1 and Q2 is the plain arc.
  const D3DXQUATERNION q0 = AxisAngle(0, 0, 1, 0), q1 = AxisAngle(0, 0, 1, kPi / 4);
  // Going by the angles, the keys lie pi / 4 apart, so between q1 and q2 the expected turn is pi /
  // 4 * (1 + t): 45 degrees at t = 0, 67.5 at 0.5 and 90 at 1.
  const D3DXQUATERNION q2 = AxisAngle(0, 0, 1, kPi / 2), q3 = AxisAngle(0, 0, 1, 3 * kPi / 4);
  // The last key given with the other sign must not change the curve.
  const D3DXQUATERNION q3neg = -q3;
  for (const D3DXQUATERNION* last : {&q3, &q3neg}) {
    D3DXQUATERNION a, b, c, r;
    // Setup yields the two inner control points a and b and the end key c. Squad must be given
    // this c and not q2, because setup may have changed its sign to keep neighbouring keys on the
    // same side.
    D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, last);
    EXPECT_TRUE(SameRotation(c, q2));
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
      D3DXQuaternionSquad(&r, &q1, &a, &b, &c, t);
      EXPECT_TRUE(SameRotation(r, AxisAngle(0, 0, 1, kPi / 4 * (1 + t)), 1e-5f)) << "t " << t;
    }
  }
}

TEST(D3DXQuaternion, LnAndExpAreInverse) {
  // The angle is 1.2, so the logarithm's vector part has length 0.6 and its w is 0.
  const D3DXQUATERNION q = AxisAngle(1, -2, 0.5f, 1.2f);
  D3DXQUATERNION l, e;
  D3DXQuaternionLn(&l, &q);
  EXPECT_EQ(l.w, 0.0f);
  // ln of a unit quaternion is half the angle times the unit axis.
  EXPECT_NEAR(std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z), 0.6f, 1e-5f);
  D3DXQuaternionExp(&e, &l);
  EXPECT_TRUE(SameRotation(e, q));
  // The identity has no axis, and the sine of its half angle is 0. The logarithm must come out as
  // exactly zero instead of dividing by that sine.
  const D3DXQUATERNION identity(0, 0, 0, 1);
  D3DXQuaternionLn(&l, &identity);
  EXPECT_TRUE(l == D3DXQUATERNION(0, 0, 0, 0));
}

TEST(D3DXPlane, FromPointsAndPointNormalAndDistances) {
  const D3DXVECTOR3 p1(0, 0, 5), p2(2, 0, 5), p3(0, 3, 5);
  D3DXPLANE plane;
  D3DXPlaneFromPoints(&plane, &p1, &p2, &p3);
  // (p2 - p1) x (p3 - p1) = (0, 0, 6), made unit.
  EXPECT_TRUE(plane == D3DXPLANE(0, 0, 1, -5));
  const D3DXVECTOR3 q(4, 4, 7);
  // The distance is 7 - 5 = 2, while D3DXPlaneDotNormal leaves out d and gives 7. The order of the
  // points decides which side counts as positive.
  EXPECT_EQ(D3DXPlaneDotCoord(&plane, &q), 2.0f);
  EXPECT_EQ(D3DXPlaneDotNormal(&plane, &q), 7.0f);
  D3DXPlaneFromPoints(&plane, &p1, &p3, &p2);  // reversed order, reversed normal
  EXPECT_EQ(D3DXPlaneDotCoord(&plane, &q), -2.0f);

  const D3DXVECTOR3 point(1, 2, 3), normal(0, 2, 0);
  // Here d = -(2 * 2) = -4, so distances from this plane come out doubled until it is normalised.
  // Normalising must divide d along with the normal, giving -2. The last product then is 5 - 2 * 1
  // = 3.
  D3DXPlaneFromPointNormal(&plane, &point, &normal);
  EXPECT_TRUE(plane == D3DXPLANE(0, 2, 0, -4));  // the normal is used as given
  D3DXPlaneNormalize(&plane, &plane);
  EXPECT_TRUE(plane == D3DXPLANE(0, 1, 0, -2));
  const D3DXVECTOR4 h(0, 5, 0, 1);
  EXPECT_EQ(D3DXPlaneDot(&plane, &h), 3.0f);
}

TEST(D3DXBounds, SphereAndBoxOfVerticesWithTheirFormatStride) {
  // 32-byte vertices: position, normal, one texture coordinate pair.
  struct Vertex {
    float p[3], n[3], uv[2];
  };
  // The nines in the normal and texture fields are larger than the positions' coordinates, so a
  // wrong stride or offset would pull them into the centre or the box.
  const std::vector<Vertex> vs = {{{1, 0, 0}, {9, 9, 9}, {9, 9}},
                                  {{-1, 0, 0}, {9, 9, 9}, {9, 9}},
                                  {{0, 3, 0}, {9, 9, 9}, {9, 9}},
                                  {{0, -3, 4}, {9, 9, 9}, {9, 9}}};
  constexpr uint32_t kFvf = 0x112;  // XYZ | NORMAL | TEX1
  ASSERT_EQ(D3DXGetFVFVertexSize(kFvf), sizeof(Vertex));
  D3DXVECTOR3 centre, lo, hi;
  float radius = 0;
  ASSERT_EQ(D3DXComputeBoundingSphere(vs.data(), uint32_t(vs.size()), kFvf, &centre, &radius), 0);
  // The mean of the points; the farthest point is (0, -3, 4), at distance sqrt(9 + 9) from it.
  EXPECT_TRUE(Near(centre, {0, 0, 1}));
  EXPECT_NEAR(radius, std::sqrt(18.0f), 1e-5f);
  ASSERT_EQ(D3DXComputeBoundingBox(vs.data(), uint32_t(vs.size()), kFvf, &lo, &hi), 0);
  EXPECT_TRUE(Near(lo, {-1, -3, 0}, 0.0f));
  EXPECT_TRUE(Near(hi, {1, 3, 4}, 0.0f));

  // This is D3DERR_INVALIDCALL as a signed value. It is the answer to an empty vertex list, a null
  // pointer and a format without a position.
  constexpr int32_t kInvalidCall = static_cast<int32_t>(0x8876086Cu);
  EXPECT_EQ(D3DXComputeBoundingSphere(vs.data(), 0, kFvf, &centre, &radius), kInvalidCall);
  EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 4, kFvf, &centre, &radius), kInvalidCall);
  EXPECT_EQ(D3DXComputeBoundingSphere(vs.data(), 4, 0x010, &centre, &radius), kInvalidCall);
  EXPECT_EQ(D3DXComputeBoundingBox(vs.data(), 0, kFvf, &lo, &hi), kInvalidCall);
}

TEST(D3DXBounds, VertexSizeOfFlexibleFormats) {
  struct Case {
    uint32_t fvf, size;
  };
  // Sizes add up by field: XYZRHW 16, diffuse 4 and one pair of coordinates 8 make 28. From bit 16
  // up, two bits per texture set give its coordinate count: 0 means two, 1 means three and 3 means
  // one. XYZB1 adds one blend weight to the 12 bytes of position, and point size adds 4 more,
  // making 20.
  const Case cases[] = {
      {0x002, 12},                 // XYZ
      {0x004 | 0x040 | 0x100, 28},  // XYZRHW | DIFFUSE | TEX1
      {0x112, 32},                 // XYZ | NORMAL | TEX1
      {0x0C2 | 0x200, 36},         // XYZ | DIFFUSE | SPECULAR | TEX2
      {0x102 | (1u << 16), 24},    // XYZ | TEX1 with three coordinates
      {0x102 | (3u << 16), 16},    // XYZ | TEX1 with one coordinate
      {0x006 | 0x020, 20},         // XYZB1 | PSIZE
      {0x010, 0},                  // no position
  };
  for (const Case& c : cases) EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST(D3DXColor, PacksAndUnpacksArgb) {
  // The bytes are alpha, red, green and blue from the top: 0x80 is 128, 0x40 is 64.
  const D3DXCOLOR c(0x80FF4000u);
  EXPECT_EQ(c.a, 128.0f / 255.0f);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 64.0f / 255.0f);
  EXPECT_EQ(c.b, 0.0f);
  // Packing rounds to nearest: in the clamping case below, 0.5 * 255 = 127.5 becomes 0x80, where
  // truncation would give 0x7F.
  EXPECT_EQ(uint32_t(c), 0x80FF4000u);
  // Out-of-range channels are clamped.
  EXPECT_EQ(uint32_t(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);
}

TEST(D3DXQuaternion, SquadSegmentsMeetAtTheirKeysWithMatchingTangents) {
  const D3DXQUATERNION keys[5] = {AxisAngle(0, 1, 0, 0), AxisAngle(1, 1, 0, 0.6f), AxisAngle(0, 1, 1, 1.3f),
                                  AxisAngle(1, 0, 1, 1.9f), AxisAngle(1, 2, 3, 2.4f)};
  D3DXQUATERNION a1, b1, c1, a2, b2, c2;
  // A segment needs the key before and the key after it, so the two setups use overlapping windows
  // of four keys. The first curve runs from keys[1] to keys[2], the second from keys[2] to
  // keys[3].
  D3DXQuaternionSquadSetup(&a1, &b1, &c1, &keys[0], &keys[1], &keys[2], &keys[3]);
  D3DXQuaternionSquadSetup(&a2, &b2, &c2, &keys[1], &keys[2], &keys[3], &keys[4]);
  // The lambdas capture the control points by reference, so they may be called only after both
  // setups have filled them.
  auto first = [&](float t) { D3DXQUATERNION r; return *D3DXQuaternionSquad(&r, &keys[1], &a1, &b1, &c1, t); };
  auto second = [&](float t) { D3DXQUATERNION r; return *D3DXQuaternionSquad(&r, &keys[2], &a2, &b2, &c2, t); };
  EXPECT_TRUE(SameRotation(first(0), keys[1]));
  EXPECT_TRUE(SameRotation(first(1), keys[2]));
  EXPECT_TRUE(SameRotation(second(0), keys[2]));
  // The rate of turn leaving the first segment equals the rate entering the second.
  const float h = 1e-3f;
  D3DXQUATERNION end = first(1), before = first(1 - h), start = second(0), after = second(h);
  // Each setup chooses signs for itself, so the segments may meet at q and -q. Turning both
  // samples of the second one keeps its difference quotient intact and makes it comparable;
  // otherwise equal rates would seem opposite.
  if (D3DXQuaternionDot(&end, &start) < 0) {
    start = -start;
    after = -after;
  }
  // One difference looks back from the join and the other forward, so neither crosses it.
  const D3DXQUATERNION d1 = (end - before) / h, d2 = (after - start) / h;
  // A sign flip between two samples of one segment would give a rate of about 2 / h = 2000, which
  // this bound catches.
  EXPECT_LT(D3DXQuaternionLength(&d1), 2.0f);
  const D3DXQUATERNION diff = d1 - d2;
  // The tolerance leaves room for the error of one-sided differences over a step of 0.001 and for
  // float rounding, which the division by h magnifies a thousandfold.
  EXPECT_LT(D3DXQuaternionLength(&diff), 0.02f) << D3DXQuaternionLength(&d1);
}
