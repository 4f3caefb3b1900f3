/*
 * Renders one fixed indexed mesh through bare OpenGL. Create sets up a context of its own, a
 * minimal shader, an off-screen colour and depth target and the uploaded mesh; DrawFrame then
 * replays that setup with a single draw call. The GL names belong to that context, so DrawFrame
 * and the destructor make it current before they use them. Create must have succeeded before
 * DrawFrame runs, since DrawFrame uses the context unchecked.
 */
#include "platform/gfx/gl/GlBaseline.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstring>

#include "platform/gfx/gl/EglContext.h"

namespace plat::gfx {

namespace {
// Direct3D clip depth runs from 0 to w and GL's from -w to w, hence 2z - w: with w = 10, z = 0
// becomes -10 and z = 10 stays 10.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() {
  vec4 c = uMvp * vec4(aPos, 1.0);
  c.z = 2.0 * c.z - c.w;
  gl_Position = c;
}
)";
const char* const kFragment = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(0.5, 0.6, 0.7, 1.0); }
)";
}  // namespace

std::unique_ptr<GlBaseline> GlBaseline::Create(uint32_t width, uint32_t height,
                                               const std::vector<float>& positions,
                                               const std::vector<uint32_t>& indices,
                                               const float matrix[16], std::string* error) {
  return Create(width, height, positions, 12, indices, matrix, error);
}

std::unique_ptr<GlBaseline> GlBaseline::Create(uint32_t width, uint32_t height,
                                               const std::vector<float>& positions,
                                               uint32_t strideBytes,
                                               const std::vector<uint32_t>& indices,
                                               const float matrix[16], std::string* error) {
  std::unique_ptr<GlBaseline> b(new GlBaseline);
  b->context_ = EglContext::Create(error);
  if (!b->context_) return nullptr;
  b->width_ = width;
  b->height_ = height;
  b->count_ = uint32_t(indices.size());
  // sizeof names the member, 64 bytes; the parameter is a pointer, whose own size would copy too
  // little.
  std::memcpy(b->matrix_, matrix, sizeof b->matrix_);

  GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(vs, 1, &kVertex, nullptr);
  glShaderSource(fs, 1, &kFragment, nullptr);
  glCompileShader(vs);
  glCompileShader(fs);
  b->program_ = glCreateProgram();
  glAttachShader(b->program_, vs);
  glAttachShader(b->program_, fs);
  glLinkProgram(b->program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  // The compile status is not queried: a shader that failed to compile makes the link fail and is
  // reported here.
  GLint ok = 0;
  glGetProgramiv(b->program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "the baseline shader does not link";
    return nullptr;
  }
  b->mvp_ = glGetUniformLocation(b->program_, "uMvp");

  glGenFramebuffers(1, &b->fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, b->fbo_);
  glGenRenderbuffers(1, &b->colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, b->colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b->colour_);
  glGenRenderbuffers(1, &b->depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, b->depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(width), GLsizei(height));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b->depth_);

  glGenVertexArrays(1, &b->vao_);
  glBindVertexArray(b->vao_);
  glGenBuffers(1, &b->vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, b->vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * 4), positions.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GLsizei(strideBytes), nullptr);
  glGenBuffers(1, &b->ibo_);
  // The vertex array records this binding along with the attribute layout, so DrawFrame needs to
  // bind just the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(),
               GL_STATIC_DRAW);
  return b;
}

GlBaseline::~GlBaseline() {
  // The context is null when Create stopped early. GL ignores names that are still zero, so a
  // partly built object is released the same way.
  if (!context_ || !context_->MakeCurrent()) return;
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  glDeleteRenderbuffers(1, &colour_);
  glDeleteRenderbuffers(1, &depth_);
  glDeleteFramebuffers(1, &fbo_);
}

void GlBaseline::DrawFrame() {
  context_->MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, GLsizei(width_), GLsizei(height_));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program_);
  // No transpose is asked for: a row-vector matrix stored by rows and read by columns gives the
  // matrix-times-column form the shader uses.
  glUniformMatrix4fv(mvp_, 1, GL_FALSE, matrix_);
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, GLsizei(count_), GL_UNSIGNED_INT, nullptr);
  // Blocks until GL has completed the draw, so timing this method covers the rendering and not
  // just the queueing.
  glFinish();
}

}  // namespace plat::gfx
