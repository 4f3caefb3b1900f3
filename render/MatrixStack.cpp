/*
 * Each call puts its new matrix before the current one: after Translate then RotateZ, a point is
 * rotated first, then moved.
 */
#include "render/MatrixStack.h"

#include "render/MatrixHelpers.h"

constinit CMatrixStack theMatrixStack;

void CMatrixStack::RotateZ(float angle) {
  D3DXMATRIX rotation;
  MatrixRotationZ(&rotation, angle);
  MatrixMultiply(top, top, &rotation);
}

void CMatrixStack::Translate(float x, float y, float z) {
  D3DXMATRIX translation;
  MatrixTranslation(&translation, x, y, z);
  MatrixMultiply(top, top, &translation);
}
