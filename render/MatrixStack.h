#pragma once

#include <cstdint>

#include "platform/gfx/D3DX8Math.h"

// The running transform of the path, cross-section, tunnel and station builders. It has room for
// eight matrices but only the first is used: nothing moves `top` or changes `depth`. Builders also
// write *top directly (identity, products through MatrixMultiply) and read it to transform points.
class CMatrixStack {
public:
  // The top matrix starts as the identity. Constant initialisation, so that the global instance
  // is ready before any other object of the program is constructed.
  constexpr CMatrixStack()
      : m_matrices{kIdentity, kIdentity, kIdentity, kIdentity,
                   kIdentity, kIdentity, kIdentity, kIdentity},
        top(&m_matrices[0]) {}
  CMatrixStack(const CMatrixStack&) = delete;
  CMatrixStack& operator=(const CMatrixStack&) = delete;
  ~CMatrixStack() = default;

  // top := MatrixRotationZ(angle) x top: the rotation acts in the frame that top already defines.
  void RotateZ(float angle);
  // top := MatrixTranslation(x, y, z) x top.
  void Translate(float x, float y, float z);

private:
  static constexpr D3DXMATRIX kIdentity{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  D3DXMATRIX m_matrices[8];

public:
  D3DXMATRIX* top;
  int32_t depth = 0;
};

// The one transform stack of the process; it lives from start-up to exit.
extern constinit CMatrixStack theMatrixStack;
