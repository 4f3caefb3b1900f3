#include <gtest/gtest.h>

#include <cmath>

#include "render/MatrixHelpers.h"
#include "render/MatrixStack.h"
#include "tests/render_math/MathTestUtil.h"

using namespace mathtest;

namespace {

using Rotation = D3DXMATRIX* (*)(D3DXMATRIX*, float);

SceneVertex Vertex(D3DXVECTOR3 p, D3DXVECTOR3 n, float u = 0.25f, float v = 0.75f) {
  SceneVertex r;
  r.position = p;
  r.normal = n;
  r.u = u;
  r.v = v;
  return r;
}

float Length(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

TEST(MatrixHelpers, RotationsTurnOppositeToTheD3dxRotationOfTheSameAxis) {
  const struct {
    Rotation ours, d3dx;
  } axes[] = {{MatrixRotationX, D3DXMatrixRotationX},
              {MatrixRotationY, D3DXMatrixRotationY},
              {MatrixRotationZ, D3DXMatrixRotationZ}};
  for (const auto& axis : axes) {
    for (float a : {0.0f, 0.3f, -1.2f, kPi / 2, 2.5f}) {
      D3DXMATRIX ours, negated, transposed;
      axis.ours(&ours, a);
      axis.d3dx(&negated, -a);
      axis.d3dx(&transposed, a);
      D3DXMatrixTranspose(&transposed, &transposed);
      EXPECT_TRUE(Near(ours, negated, 1e-6f));
      EXPECT_TRUE(Near(ours, transposed, 0.0f));
    }
  }
  // A quarter turn about z: ours takes x to -y, D3DX's to +y.
  D3DXMATRIX ours, d3dx;
  MatrixRotationZ(&ours, kPi / 2);
  D3DXMatrixRotationZ(&d3dx, kPi / 2);
  EXPECT_TRUE(Near(Apply(ours, {1, 0, 0}), {0, -1, 0}));
  EXPECT_TRUE(Near(Apply(d3dx, {1, 0, 0}), {0, 1, 0}));
  // About y, ours takes x to +z; about x, y to -z.
  MatrixRotationY(&ours, kPi / 2);
  EXPECT_TRUE(Near(Apply(ours, {1, 0, 0}), {0, 0, 1}));
  MatrixRotationX(&ours, kPi / 2);
  EXPECT_TRUE(Near(Apply(ours, {0, 1, 0}), {0, 0, -1}));
}

TEST(MatrixHelpers, MultiplyAppliesTheSecondOperandFirst) {
  D3DXMATRIX a, b, out, d3dx;
  MatrixTranslation(&a, 5, 0, 0);
  MatrixRotationY(&b, kPi / 2);
  MatrixMultiply(&out, &a, &b);
  // (1, 0, 0) turned by b to (0, 0, 1), then moved by a.
  EXPECT_TRUE(Near(Apply(out, {1, 0, 0}), {5, 0, 1}));
  D3DXMatrixMultiply(&d3dx, &b, &a);
  EXPECT_TRUE(Near(out, d3dx, 0.0f));

  D3DXMATRIX alias = a;
  MatrixMultiply(&alias, &alias, &b);
  EXPECT_TRUE(Near(alias, out, 0.0f));
  alias = b;
  MatrixMultiply(&alias, &a, &alias);
  EXPECT_TRUE(Near(alias, out, 0.0f));
  // Both operands the output.
  D3DXMATRIX square, expected;
  MatrixRotationZ(&square, 0.4f);
  MatrixRotationZ(&expected, 0.8f);
  MatrixMultiply(&square, &square, &square);
  EXPECT_TRUE(Near(square, expected, 1e-6f));
}

TEST(MatrixHelpers, TranslationAndTransformCoord) {
  D3DXMATRIX t, tv;
  MatrixTranslation(&t, 1, -2, 3);
  const D3DXVECTOR3 offset(1, -2, 3);
  MatrixTranslationVector(&tv, &offset);
  EXPECT_TRUE(Near(t, tv, 0.0f));
  EXPECT_EQ(t._41, 1.0f);
  EXPECT_EQ(t._42, -2.0f);
  EXPECT_EQ(t._43, 3.0f);
  D3DXVECTOR3 p(10, 10, 10);
  TransformCoord(&p, &p, &t);
  EXPECT_TRUE(Near(p, {11, 8, 13}, 0.0f));
  // The fourth column (0, 0, 1, 0) makes w = z: the result is divided by it.
  const D3DXMATRIX projective(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  const D3DXVECTOR3 q(4, 6, 2);
  D3DXVECTOR3 r;
  TransformCoord(&r, &q, &projective);
  EXPECT_TRUE(Near(r, {4, 6, 1}));
}

TEST(MatrixHelpers, InverseTimesMatrixIsIdentity) {
  D3DXMATRIX rx, ry, t, s, affine, tmp;
  MatrixRotationX(&rx, 0.7f);
  MatrixRotationY(&ry, -2.2f);
  MatrixTranslation(&t, 100, -50, 25);
  D3DXMatrixScaling(&s, 2, 0.5f, 3);
  MatrixMultiply(&tmp, &ry, &rx);
  MatrixMultiply(&tmp, &s, &tmp);
  MatrixMultiply(&affine, &t, &tmp);
  const D3DXMATRIX cases[] = {
      IdentityMatrix(), rx, t, s, affine,
      D3DXMATRIX(2, 1, 0, 0.5f, -1, 3, 1, 0, 0.5f, 0, 4, 1, 1, -2, 3, 5),
      D3DXMATRIX(0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0),  // zero diagonal: needs pivoting
      D3DXMATRIX(1e-3f, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
  };
  for (const D3DXMATRIX& m : cases) {
    D3DXMATRIX inv, reference, product;
    MatrixInverse(&inv, &m);
    ASSERT_NE(D3DXMatrixInverse(&reference, nullptr, &m), nullptr);
    EXPECT_TRUE(Near(inv, reference, 1e-4f));
    D3DXMatrixMultiply(&product, &m, &inv);
    EXPECT_TRUE(Near(product, IdentityMatrix(), 1e-4f));
  }
  // A rotation's inverse is its transpose; the output may be the input.
  D3DXMATRIX inv = affine, transposed;
  MatrixInverse(&inv, &inv);
  D3DXMatrixMultiply(&tmp, &affine, &inv);
  EXPECT_TRUE(Near(tmp, IdentityMatrix(), 1e-4f));
  inv = rx;
  MatrixInverse(&inv, &inv);
  MatrixTranspose(&transposed, &rx);
  EXPECT_TRUE(Near(inv, transposed, 1e-6f));
}

TEST(MatrixHelpers, InverseOfSingularMatricesStaysFinite) {
  // First column all zero: the zero pivot becomes 1e-20. Every row weighs 0 in the first
  // column, so the last row becomes the pivot; the result, worked through the decomposition by
  // hand, pins that choice (taking the first row would give another matrix).
  const D3DXMATRIX zeroColumn(0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1);
  D3DXMATRIX inv;
  MatrixInverse(&inv, &zeroColumn);
  EXPECT_TRUE(AllFinite(inv));
  const D3DXMATRIX expected(-1e20f, -1e20f, -1e20f, 1e20f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(inv.m[i][j], expected.m[i][j], std::fabs(expected.m[i][j]) * 1e-6f) << i << j;

  // All zero, rows included: still finite.
  const D3DXMATRIX zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  MatrixInverse(&inv, &zero);
  EXPECT_TRUE(AllFinite(inv));
}

TEST(MatrixHelpers, NormalizeAndMakeVertex) {
  const D3DXVECTOR3 v(0, 3, 4), zero(0, 0, 0);
  D3DXVECTOR3 n;
  EXPECT_TRUE(Near(*NormalizeVector(&n, &v), {0, 0.6f, 0.8f}));
  EXPECT_TRUE(Near(*NormalizeVector(&n, &zero), zero, 0.0f));

  SceneVertex vertex;
  const D3DXVECTOR3 position(1, 2, 3), normal(0, 0, -5);
  EXPECT_EQ(MakeVertex(&vertex, &position, &normal, 0.5f, 2.0f), &vertex);
  EXPECT_TRUE(Near(vertex.position, position, 0.0f));
  EXPECT_TRUE(Near(vertex.normal, {0, 0, -1}, 0.0f));
  EXPECT_EQ(vertex.u, 0.5f);
  EXPECT_EQ(vertex.v, 2.0f);
  MakeVertex(&vertex, &position, &zero, 0, 0);
  EXPECT_TRUE(Near(vertex.normal, zero, 0.0f));
}

TEST(MatrixHelpers, TransformVerticesMovesPositionsAndTurnsNormals) {
  // Scale by 2, turn a quarter about y (this module's sense: x goes to +z), move far away.
  D3DXMATRIX scale, rotation, translation, m, tmp;
  D3DXMatrixScaling(&scale, 2, 2, 2);
  MatrixRotationY(&rotation, kPi / 2);
  MatrixTranslation(&translation, 100, 5, -40);
  MatrixMultiply(&tmp, &rotation, &scale);
  MatrixMultiply(&m, &translation, &tmp);

  const SceneVertex in[] = {Vertex({1, 0, 0}, {1, 0, 0}, 0.1f, 0.2f), Vertex({0, 1, 0}, {0, 1, 0}),
                            Vertex({0, 0, 3}, {0, 0, 1}), Vertex({1, 1, 0}, {1, 1, 0})};
  SceneVertex out[4];
  EXPECT_EQ(TransformVertices(4, out, in, &m), out);
  EXPECT_TRUE(Near(out[0].position, {100, 5, -38}));
  EXPECT_TRUE(Near(out[1].position, {100, 7, -40}));
  EXPECT_TRUE(Near(out[2].position, {94, 5, -40}));
  // The translation neither flips nor scales a normal; the scale does not lengthen it.
  EXPECT_TRUE(Near(out[0].normal, {0, 0, 1}));
  EXPECT_TRUE(Near(out[1].normal, {0, 1, 0}));
  EXPECT_TRUE(Near(out[2].normal, {-1, 0, 0}));
  EXPECT_TRUE(Near(out[3].normal, {0, std::sqrt(0.5f), std::sqrt(0.5f)}));
  EXPECT_EQ(out[0].u, 0.1f);
  EXPECT_EQ(out[0].v, 0.2f);
  for (const SceneVertex& v : out) EXPECT_NEAR(Length(v.normal), 1.0f, 1e-6f);

  // In place gives the same.
  SceneVertex same[4] = {in[0], in[1], in[2], in[3]};
  TransformVertices(4, same, same, &m);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(same[i].position, out[i].position, 0.0f));
    EXPECT_TRUE(Near(same[i].normal, out[i].normal, 0.0f));
  }
}

TEST(MatrixHelpers, TransformVerticesKeepsNormalsPerpendicularAndFinite) {
  // Stretching x by 2 turns the plane x + y = 1 into x / 2 + y = 1: its normal goes to (1, 2, 0)
  // made unit, not to the stretched (2, 1, 0).
  D3DXMATRIX stretch, translation, m;
  D3DXMatrixScaling(&stretch, 2, 1, 1);
  MatrixTranslation(&translation, 1, 0, 0);
  MatrixMultiply(&m, &translation, &stretch);
  const float h = std::sqrt(0.5f);
  SceneVertex v[2] = {Vertex({1, 0, 0}, {h, h, 0}), Vertex({0, 0, 0}, {0, 0, 0})};
  TransformVertices(2, v, v, &m);
  const float k = 1.0f / std::sqrt(5.0f);
  EXPECT_TRUE(Near(v[0].normal, {k, 2 * k, 0}));
  EXPECT_TRUE(Near(v[0].position, {3, 0, 0}));
  EXPECT_TRUE(Near(v[1].normal, {0, 0, 0}, 0.0f));  // a zero normal stays zero

  // A matrix that flattens x away has no inverse: positions still follow it and normals stay
  // finite (unit or zero), never NaN.
  D3DXMATRIX flatten;
  D3DXMatrixScaling(&flatten, 0, 1, 1);
  SceneVertex f[3] = {Vertex({4, 1, 2}, {1, 0, 0}), Vertex({4, 1, 2}, {0, 1, 0}), Vertex({4, 1, 2}, {h, h, 0})};
  TransformVertices(3, f, f, &flatten);
  for (const SceneVertex& x : f) {
    EXPECT_TRUE(Near(x.position, {0, 1, 2}, 0.0f));
    EXPECT_TRUE(std::isfinite(x.normal.x) && std::isfinite(x.normal.y) && std::isfinite(x.normal.z));
    const float len = Length(x.normal);
    EXPECT_TRUE(len == 0.0f || std::fabs(len - 1.0f) < 1e-5f) << len;
  }
}

TEST(MatrixHelpers, DirectionMatricesAndQuaternions) {
  const float angles[4] = {-kPi / 2, 0, kPi / 2, kPi};  // the same turns as D3DX about y
  for (int d = 0; d < 4; ++d) {
    D3DXMATRIX expected, fromQuaternion;
    D3DXMatrixRotationY(&expected, angles[d]);
    EXPECT_TRUE(Near(*DirectionMatrix(d), expected, 1e-6f)) << d;
    D3DXMatrixRotationQuaternion(&fromQuaternion, DirectionQuaternion(d));
    EXPECT_TRUE(Near(fromQuaternion, *DirectionMatrix(d), 1e-6f)) << d;
    // Only the low two bits count, and the data is shared.
    EXPECT_EQ(DirectionMatrix(d + 4), DirectionMatrix(d));
    EXPECT_EQ(DirectionQuaternion(d + 8), DirectionQuaternion(d));
  }
  EXPECT_EQ(DirectionMatrix(5), DirectionMatrix(1));
  EXPECT_TRUE(Near(*DirectionMatrix(1), IdentityMatrix(), 0.0f));
  // Direction 0 takes +z (the entry heading of a piece) to -x.
  EXPECT_TRUE(Near(Apply(*DirectionMatrix(0), {0, 0, 1}), {-1, 0, 0}, 0.0f));
  EXPECT_TRUE(Near(Apply(*DirectionMatrix(2), {0, 0, 1}), {1, 0, 0}, 0.0f));
  EXPECT_TRUE(Near(Apply(*DirectionMatrix(3), {0, 0, 1}), {0, 0, -1}, 0.0f));
}

TEST(MatrixStack, StartsAsOneIdentityMatrixThatNothingMoves) {
  CMatrixStack stack;
  const D3DXMATRIX* first = stack.top;
  EXPECT_EQ(stack.depth, 0);
  EXPECT_TRUE(Near(*stack.top, IdentityMatrix(), 0.0f));
  stack.RotateZ(0.5f);
  stack.Translate(1, 2, 3);
  EXPECT_EQ(stack.top, first);
  EXPECT_EQ(stack.depth, 0);
}

TEST(MatrixStack, OperationsActInTheFrameThatTheTopAlreadyDefines) {
  CMatrixStack stack;
  stack.RotateZ(kPi / 2);
  stack.Translate(16, 0, 0);
  // The point is moved 16 along x first, then turned: x goes to -y.
  EXPECT_TRUE(Near(Apply(*stack.top, {0, 0, 0}), {0, -16, 0}));
  EXPECT_TRUE(Near(Apply(*stack.top, {1, 0, 0}), {0, -17, 0}));

  MatrixIdentity(stack.top);
  stack.RotateZ(0.7f);
  stack.Translate(0, 0, 16);
  EXPECT_TRUE(Near(Apply(*stack.top, {0, 0, 0}), {0, 0, 16}));

  // Builders compose on the top directly: identity, then the turn of a direction, then a move.
  MatrixIdentity(stack.top);
  MatrixMultiply(stack.top, stack.top, DirectionMatrix(2));
  stack.Translate(0, 0, 8);
  EXPECT_TRUE(Near(Apply(*stack.top, {0, 0, 0}), {8, 0, 0}));
}

TEST(MatrixStack, TheGlobalInstanceIsReadyAtStartUp) {
  EXPECT_EQ(theMatrixStack.depth, 0);
  ASSERT_NE(theMatrixStack.top, nullptr);
  const D3DXMATRIX saved = *theMatrixStack.top;
  MatrixIdentity(theMatrixStack.top);
  theMatrixStack.Translate(1, 2, 3);
  EXPECT_TRUE(Near(Apply(*theMatrixStack.top, {0, 0, 0}), {1, 2, 3}, 0.0f));
  *theMatrixStack.top = saved;
}
