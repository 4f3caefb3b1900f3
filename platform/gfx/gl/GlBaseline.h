// The least work this machine's OpenGL needs to draw a set of triangles: one vertex array, one
// draw call, a shader that only transforms and writes a constant colour, into a framebuffer of
// the given size. Benchmarks set the device's frame time beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::gfx {

class EglContext;

class GlBaseline {
 public:
  // positions: x, y, z per vertex; indices: three per triangle; matrix: the world-view-projection
  // in Direct3D's row-vector layout. Null, with the reason in `error`, without GL.
  static std::unique_ptr<GlBaseline> Create(uint32_t width, uint32_t height,
                                            const std::vector<float>& positions,
                                            const std::vector<uint32_t>& indices,
                                            const float matrix[16], std::string* error);
  // The same with vertices of `strideBytes` bytes each (a multiple of 4) whose first three floats
  // are the position; the rest is in the buffer but not read, as a scene's normals and
  // coordinates would be.
  static std::unique_ptr<GlBaseline> Create(uint32_t width, uint32_t height,
                                            const std::vector<float>& vertices, uint32_t strideBytes,
                                            const std::vector<uint32_t>& indices,
                                            const float matrix[16], std::string* error);
  ~GlBaseline();
  // Clears, draws every triangle in one call and waits for the result.
  void DrawFrame();

 private:
  GlBaseline() = default;
  std::unique_ptr<EglContext> context_;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0, program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  int mvp_ = -1;
  float matrix_[16] = {};
  uint32_t width_ = 0, height_ = 0, count_ = 0;
};

}  // namespace plat::gfx
