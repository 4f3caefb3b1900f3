/*
 * Draws for a Direct3D 8 device on OpenGL: recorded state becomes GL calls at the moment of a
 * draw, and frames go to an off-screen framebuffer that presenting copies to a second one. DoDraw
 * first tries to append to the held-back draws; otherwise it flushes them, lets ApplyState pick a
 * shader variant and upload what the dirty bits name, then specifies the vertex layout. Held-back
 * draws keep no copy of their GL state, so code that alters state, buffers or targets has to call
 * FlushDraws first. GlObjects remembers what was last given to GL, so a GL call that bypasses it
 * must invalidate the matching entry.
 */
#include "platform/gfx/gl/GlDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlContext.h"
#include "platform/gfx/gl/FixedFunctionShaders.h"

namespace plat::gfx {

// BuildShaderKey bounds its writes by kShaderLights and kShaderStages, so key arrays of another
// length would be overrun or partly unused.
static_assert(sizeof(ShaderKey::lightType) / sizeof(uint32_t) == kShaderLights);
static_assert(sizeof(ShaderKey::stage) / sizeof(ShaderKey::Stage) == kShaderStages);

namespace {

// Float-valued states are stored as the bit pattern in a DWORD: 0x3F800000 reads as 1.0. A numeric
// cast would give about a billion instead.
float AsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

// Splits A8R8G8B8 into r, g, b, a from 0 to 1: 0x80FF0000 gives 1, 0, 0 and 128 / 255, about
// 0.502.
void ColourOf(D3DCOLOR c, float out[4]) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

// GL names of a resource, deleted with it while the device's context lives.
class GlName final : public GpuObject {
 public:
  enum Kind { kTexture, kBuffer };
  // `deleted` (textures only) counts the textures deleted, so the device knows its record of
  // the units' bindings may name a texture that is gone. `device` names the device while it
  // lives: draws it holds back may still read this resource, so they go to GL first.
  GlName(Kind kind, GLuint name, std::shared_ptr<bool> alive, GlContext* context,
         std::shared_ptr<GlDevice*> device, std::shared_ptr<uint64_t> deleted = nullptr)
      : kind_(kind), name_(name), alive_(std::move(alive)), context_(context),
        device_(std::move(device)), deleted_(std::move(deleted)) {}
  // The order matters. The deletion is counted even when GL is out of reach. The alive flag is
  // tested before the raw context pointer is touched, because the context goes with the device.
  // Held-back draws are flushed while the name still exists, since they may read it.
  ~GlName() override {
    if (deleted_) ++*deleted_;
    if (!*alive_ || !context_->MakeCurrent()) return;
    if (device_ && *device_) (*device_)->FlushDraws();
    if (kind_ == kTexture)
      glDeleteTextures(1, &name_);
    else
      glDeleteBuffers(1, &name_);
  }
  GLuint Name() const { return name_; }

 private:
  Kind kind_;
  GLuint name_;
  std::shared_ptr<bool> alive_;
  // Not owned; it may be used only while *alive_ is true.
  GlContext* context_;
  // A shared cell holding the device pointer. The device's destructor sets it to null, so a
  // resource that outlives the device sees that there is nothing left to flush.
  std::shared_ptr<GlDevice*> device_;
  std::shared_ptr<uint64_t> deleted_;
};

// A sampler's parameters as last set, so that only changes reach GL.
struct SamplerParams {
  // The starting values lie outside what ApplyTextures computes for filters, wrap modes and
  // border, so the first comparison differs and the real value is sent to GL.
  GLint mag = -1, min = -1, wrapS = -1, wrapT = -1;
  float border[4] = {-1, -1, -1, -1};
  float lodBias = -1e30f, minLod = -1e30f;
};

// The two BOTH... factors set source and destination together, so ApplyRenderStates replaces them
// before calling this. A value not listed blends with a factor of one.
GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// D3DCMP_ALWAYS takes the default branch, as does a value outside the enumeration, so an unknown
// function lets the fragment pass.
GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The names cross over between the two APIs: the saturating Direct3D operations are GL's plain
// INCR and DECR, and the plain Direct3D ones wrap around. On an 8-bit stencil of 255, INCRSAT
// stays at 255 and INCR gives 0.
GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// MIRRORONCE uses the repeating mirror, which gives the same picture for coordinates from -1 to 1.
// Wrapping is the default.
GLenum AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
  switch (t) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

// Whether a stage operation reads its first and second arguments.
bool ReadsArg1(DWORD op) { return op != D3DTOP_DISABLE && op != D3DTOP_SELECTARG2; }
// Just the disable and select operations are told apart; any other operation counts as reading
// both arguments.
bool ReadsArg2(DWORD op) { return op != D3DTOP_DISABLE && op != D3DTOP_SELECTARG1; }
// The two blend operations take the texture's alpha as their factor even when neither argument
// names the texture. The mask strips modifiers such as complement, so an inverted texture argument
// (0x12) still compares equal to D3DTA_TEXTURE (2).
bool ReadsTexture(DWORD op, DWORD a1, DWORD a2) {
  if (op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM) return true;
  return (ReadsArg1(op) && (a1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
         (ReadsArg2(op) && (a2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE);
}

// The inverse transpose of a matrix's upper 3 x 3 (row-vector convention), for normals. A
// singular matrix gives its own upper 3 x 3, so normals never become NaN.
void NormalMatrix(const D3DMATRIX& m, float out[9]) {
  // Scaling x by 2 shows the result: the determinant is 2, the first entry of the inverse is 0.5,
  // so a normal's x is halved while y and z stay. Non-uniformly scaled surfaces thus keep
  // perpendicular normals, though not unit ones.
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31,
              h = m._32, i = m._33;
  // Cofactors of the first row. They give the determinant by expansion and are used again as the
  // first column of the inverse.
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  if (std::fabs(det) < 1e-20f) {
    const float copy[9] = {a, b, c, d, e, f, g, h, i};
    // Column-major upload of the transpose of the row-vector matrix: GLSL sees N * n = n * M.
    std::memcpy(out, copy, sizeof copy);
    return;
  }
  const float inv = 1.0f / det;
  // Inverse (row-major) entries.
  const float r[9] = {A * inv, -(b * i - c * h) * inv, (b * f - c * e) * inv,
                      B * inv, (a * i - c * g) * inv,  -(a * f - c * d) * inv,
                      C * inv, -(a * h - b * g) * inv, (a * e - b * d) * inv};
  // Normals transform as n' = n * (M^-1)^T. With row-major storage read column-major by GL,
  // GLSL's N * n equals n * stored; so store (M^-1)^T row-major: its rows are r's columns.
  const float t[9] = {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
  std::memcpy(out, t, sizeof t);
}

}  // namespace

// One variant of the fixed-function program and its uniform locations.
struct ShaderProgram {
  GLuint name = 0;
  // Locations are -1 for uniforms the variant does not use. GL ignores writes to -1, so most
  // setters in ApplyUniforms need no test.
  struct {
    GLint targetSize, worldView, projection, normalMatrix, matDiffuse, matAmbient, matSpecular,
        matEmissive, matPower, globalAmbient, lightDiffuse, lightSpecular, lightAmbient,
        lightPosition, lightDirection, lightAttenuation, lightSpot, texMatrix, fogStart, fogEnd,
        fogDensity, pointSize, textureFactor, fogColor, alphaRef;
  } u{};
};

// The device's GL names together with its record of what GL currently holds. The record saves
// redundant calls, and it is right just as long as the code that changes GL directly also updates
// or invalidates it.
struct GlObjects {
  GLuint vao = 0, streamVbo = 0, streamIbo = 0;
  GLuint samplers[kShaderStages] = {};
  SamplerParams samplerParams[kShaderStages];
  // The texture bound to each stage's unit (0 none), valid while no texture was deleted since.
  GLuint boundTextures[kShaderStages] = {};
  bool boundValid = false;
  // Shared with the textures' GlName objects, which may outlive the device and still count their
  // deletion.
  std::shared_ptr<uint64_t> deletedTextures = std::make_shared<uint64_t>(0);
  // The deletion count when boundTextures was last checked; a difference means a recorded name may
  // no longer stand for the same texture.
  uint64_t deletedSeen = 0;
  GLuint fbo = 0, colour = 0, depth = 0;         // the back buffer (maybe multisampled)
  GLuint resolveFbo = 0, resolveColour = 0;      // single-sample copy for read-back
  GLuint frontFbo = 0, frontColour = 0;          // the last presented frame
  std::vector<uint8_t> readRows;                 // a read-back frame, bottom row first
  bool packInvert = false;                       // GL can give read-backs top row first
  GLint samples = 0;
  // Scales the depth bias in ApplyRenderStates. It keeps a usable value, 24, even when the device
  // has no depth buffer.
  int depthBits = 24;
  // Cache of the vertex input last specified.
  GLuint inputBuffer = 0;
  DWORD inputFvf = 0;
  UINT inputStride = 0;
  DWORD inputCoordSets[kShaderStages] = {};
  bool inputValid = false;
  // The element buffer bound in the vertex array. BufferName for index buffers changes that
  // binding as part of an upload and so must keep this field in step.
  GLuint boundElements = 0;
  std::unordered_map<ShaderKey, std::unique_ptr<ShaderProgram>, ShaderKeyHash> programs;
  // Points into `programs`, which owns the variants; entries are not removed before the device is
  // destroyed, so the pointer stays valid.
  ShaderProgram* current = nullptr;
  ShaderKey currentKey;
  // The device while it lives, for the resources' names (see GlName).
  std::shared_ptr<GlDevice*> self;
  // Draws from buffers held back so that the next ones, when nothing GL sees changed in between,
  // join them in one multi-draw. They were made in the GL state still in force: whatever changes
  // that state, the buffers or the target gives them to GL first.
  struct Pending {
    bool indexed = false;
    GLenum mode = 0, indexType = 0;
    UINT indexSize = 0;
    GLuint elements = 0;
    // One entry per held draw; empty means nothing is pending. Indexed draws fill offsets and
    // bases in parallel with it, plain draws fill firsts.
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;  // indexed: byte offsets of the first indices
    std::vector<GLint> bases;          // indexed: base vertices
    std::vector<GLint> firsts;         // plain: first vertices
  } pending;
};

namespace {

// Returns 0 on failure, with the compiler's log in `error` when the caller passed one. The shader
// object is deleted here in that case, so the caller has nothing to free.
GLuint CompileShader(GLenum type, const char* source, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zero-filled and offered to GL one byte short, so the text stays terminated even if GL writes
    // nothing.
    char log[4096] = {};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    if (error) *error = std::string("shader compilation failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Takes over the context, whichever way it ends. The caller gets a device that is ready to draw,
// or null with the reason in `error`.
GlDevice* GlDevice::Create(std::unique_ptr<GlContext> context, const D3DPRESENT_PARAMETERS& pp,
                           const D3DCAPS8& caps, const D3DDISPLAYMODE& mode, std::string* error) {
  if (!context || !context->MakeCurrent()) {
    if (error) *error = "no OpenGL context";
    return nullptr;
  }
  auto* device = new GlDevice(std::move(context), pp, caps, mode);
  if (!device->Init(error)) {
    // The destructor copes with a half-initialised device: GL skips names that are still zero.
    device->Release();
    return nullptr;
  }
  return device;
}

GlDevice::GlDevice(std::unique_ptr<GlContext> context, const D3DPRESENT_PARAMETERS& pp,
                   const D3DCAPS8& caps, const D3DDISPLAYMODE& mode)
    : BaseDevice(pp, caps, mode),
      context_(std::move(context)),
      contextAlive_(std::make_shared<bool>(true)),
      gl_(std::make_unique<GlObjects>()) {
  // Filled before any resource can exist, so each GlName made later shares this one cell.
  gl_->self = std::make_shared<GlDevice*>(this);
}

GlDevice::~GlDevice() {
  // Held-back draws would only reach a target that goes now.
  *gl_->self = nullptr;
  // FlushDraws judges by `counts` alone, so emptying it is enough to drop the held draws.
  gl_->pending.counts.clear();
  if (context_ && context_->MakeCurrent()) {
    DeleteFramebuffers();
    for (auto& [key, program] : gl_->programs) glDeleteProgram(program->name);
    if (gl_->vao) glDeleteVertexArrays(1, &gl_->vao);
    glDeleteBuffers(1, &gl_->streamVbo);
    glDeleteBuffers(1, &gl_->streamIbo);
    glDeleteSamplers(kShaderStages, gl_->samplers);
  }
  // Resources that outlive the device keep their memory and no longer touch GL. The state's
  // references are released by the base class; their GL names go with the context.
  *contextAlive_ = false;
}

bool GlDevice::Init(std::string* error) {
  // The common variant (lit, one modulating stage) must build: that proves the program sound.
  if (!ProgramFor(BuildShaderKey(false), error)) return false;
  glGenVertexArrays(1, &gl_->vao);
  glBindVertexArray(gl_->vao);
  glGenBuffers(1, &gl_->streamVbo);
  glGenBuffers(1, &gl_->streamIbo);
  glGenSamplers(kShaderStages, gl_->samplers);
  // Sampler s stays on unit s; this file does not bind samplers again. Filter and wrap changes
  // therefore go to the sampler objects, whose settings take precedence over the texture's own.
  for (int s = 0; s < kShaderStages; ++s) glBindSampler(GLuint(s), gl_->samplers[s]);
  glDisable(GL_DITHER);
  // Lets the vertex shader write the point size; without it GL would use its fixed one.
  glEnable(GL_PROGRAM_POINT_SIZE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GLint extensions = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  // A core profile has no single extension string, so the names are fetched one by one.
  for (GLint i = 0; i < extensions; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && std::strcmp(name, "GL_MESA_pack_invert") == 0) gl_->packInvert = true;
  }
  if (!MakeFramebuffers(error)) return false;
  MarkDirty(kDirtyAll);
  return glGetError() == GL_NO_ERROR || true;
}

// Makes the back buffer, a resolve copy when multisampling, and the front buffer, at the size in
// the present parameters. On failure the names made so far stay in GlObjects, where
// DeleteFramebuffers finds them.
bool GlDevice::MakeFramebuffers(std::string* error) {
  const GLsizei w = GLsizei(BackBufferWidth()), h = GLsizei(BackBufferHeight());
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const D3DMULTISAMPLE_TYPE ms = PresentParameters().MultiSampleType;
  // The sample count is honoured as asked or dropped altogether: a request for 4 with a limit of 8
  // gives 4, a request for 16 gives a plain buffer. Zero means no multisampling in the rest of the
  // code.
  gl_->samples = (ms >= 2 && GLint(ms) <= maxSamples) ? GLint(ms) : 0;
  const D3DFORMAT df = PresentParameters().AutoDepthStencilFormat;
  const bool wantDepth = PresentParameters().EnableAutoDepthStencil != 0;
  // A format with stencil bits becomes the packed 24/8 format, D16 stays 16 bits, and any other
  // gets 24 bits without stencil. The attachment point chosen below must match this choice, or the
  // framebuffer is incomplete.
  const GLenum depthFormat = df == D3DFMT_D16 ? GL_DEPTH_COMPONENT16
                             : (df == D3DFMT_D24S8 || df == D3DFMT_D24X4S4 || df == D3DFMT_D15S1)
                                 ? GL_DEPTH24_STENCIL8
                                 : GL_DEPTH_COMPONENT24;
  gl_->depthBits = depthFormat == GL_DEPTH_COMPONENT16 ? 16 : 24;

  glGenFramebuffers(1, &gl_->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
  glGenRenderbuffers(1, &gl_->colour);
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->colour);
  if (gl_->samples)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, gl_->samples, GL_RGBA8, w, h);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl_->colour);
  if (wantDepth) {
    glGenRenderbuffers(1, &gl_->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, gl_->depth);
    if (gl_->samples)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, gl_->samples, depthFormat, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                 : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, gl_->depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    if (error) *error = "the back buffer cannot be made";
    return false;
  }
  // Makes a single-sample colour target and leaves it bound. The front buffer is made last, so the
  // clear to black further down lands on it.
  auto single = [&](GLuint& fbo, GLuint& rb) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  };
  if ((gl_->samples && !single(gl_->resolveFbo, gl_->resolveColour)) ||
      !single(gl_->frontFbo, gl_->frontColour)) {
    if (error) *error = "the presentation buffers cannot be made";
    return false;
  }
  // The front buffer starts black.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Back to the back buffer, which the rest of the device expects to find bound.
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
  MarkDirty(kDirtyViewport | kDirtyRender);
  return true;
}

// Zero names are ignored, so this also works after a partial MakeFramebuffers. Clearing the fields
// keeps a second call from deleting names GL may have given out again, and lets the read-back
// methods see that there is no buffer.
void GlDevice::DeleteFramebuffers() {
  GLuint fbos[] = {gl_->fbo, gl_->resolveFbo, gl_->frontFbo};
  GLuint rbs[] = {gl_->colour, gl_->depth, gl_->resolveColour, gl_->frontColour};
  glDeleteFramebuffers(3, fbos);
  glDeleteRenderbuffers(4, rbs);
  gl_->fbo = gl_->resolveFbo = gl_->frontFbo = 0;
  gl_->colour = gl_->depth = gl_->resolveColour = gl_->frontColour = 0;
}

// ---- state -----------------------------------------------------------------------------------------

void GlDevice::ApplyRenderStates() {
  const auto& rs = state_.renderStates;
  // A device without a depth buffer turns the test off whatever the state says. GL writes no depth
  // while the test is off, so the mask set next has no effect then.
  if (rs[D3DRS_ZENABLE] != D3DZB_FALSE && gl_->depth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  if (rs[D3DRS_ALPHABLENDENABLE]) {
    glEnable(GL_BLEND);
    DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    // BOTHSRCALPHA overrides the destination factor as well, so both are replaced at once. The
    // second test cannot match a value the first one produced.
    if (src == D3DBLEND_BOTHSRCALPHA) src = D3DBLEND_SRCALPHA, dst = D3DBLEND_INVSRCALPHA;
    if (src == D3DBLEND_BOTHINVSRCALPHA) src = D3DBLEND_INVSRCALPHA, dst = D3DBLEND_SRCALPHA;
    glBlendFunc(BlendFactor(src), BlendFactor(dst));
    switch (rs[D3DRS_BLENDOP]) {
      case D3DBLENDOP_SUBTRACT: glBlendEquation(GL_FUNC_SUBTRACT); break;
      case D3DBLENDOP_REVSUBTRACT: glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); break;
      case D3DBLENDOP_MIN: glBlendEquation(GL_MIN); break;
      case D3DBLENDOP_MAX: glBlendEquation(GL_MAX); break;
      default: glBlendEquation(GL_FUNC_ADD); break;
    }
  } else {
    glDisable(GL_BLEND);
  }
  // The apparent winding is the same in both APIs (both put +y at the top of the picture), so
  // culling counter-clockwise triangles keeps the clockwise ones as front faces.
  switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_NONE:
      glDisable(GL_CULL_FACE);
      break;
    // Culling clockwise triangles means treating counter-clockwise ones as the front and dropping
    // the back faces.
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    default:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      break;
  }
  const DWORD fill = rs[D3DRS_FILLMODE];
  glPolygonMode(GL_FRONT_AND_BACK,
                fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  // One depth-bias step is one unit of a 16-bit depth buffer; a higher bias draws nearer.
  const DWORD bias = rs[D3DRS_ZBIAS];
  if (bias) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glEnable(GL_POLYGON_OFFSET_POINT);
    // GL counts offsets in steps of the actual depth buffer, so a 16-bit step is scaled up: with
    // 24 bits a factor of 1 << 8 = 256, so a bias of 2 gives -512. The sign is negative because
    // smaller depths are nearer.
    glPolygonOffset(0.0f, -float(bias) * float(1 << (gl_->depthBits - 16)));
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_POLYGON_OFFSET_POINT);
  }
  if (rs[D3DRS_STENCILENABLE]) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF]),
                  rs[D3DRS_STENCILMASK]);
    glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                StencilOp(rs[D3DRS_STENCILPASS]));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  const DWORD cw = rs[D3DRS_COLORWRITEENABLE];
  // The bits are red 1, green 2, blue 4 and alpha 8: a value of 7 writes colour and leaves the
  // target's alpha alone.
  glColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 4 ? GL_TRUE : GL_FALSE,
              cw & 8 ? GL_TRUE : GL_FALSE);
  if (gl_->samples) {
    if (rs[D3DRS_MULTISAMPLEANTIALIAS])
      glEnable(GL_MULTISAMPLE);
    else
      glDisable(GL_MULTISAMPLE);
  }
}

// Gives the texture's GL name, uploading the levels when the resource's version differs from the
// one last sent. The name is kept across uploads, so bindings recorded by ApplyTextures stay
// right. The caller must have flushed held-back draws, since an upload would change what they
// sample.
unsigned GlDevice::TextureName(Texture* t) {
  auto* obj = static_cast<GlName*>(t->core.gpu.get());
  if (obj && obj->version == t->core.version) return obj->Name();
  GLuint name = obj ? obj->Name() : 0;
  if (!obj) {
    glGenTextures(1, &name);
    t->core.gpu = std::make_unique<GlName>(GlName::kTexture, name, contextAlive_, context_.get(),
                                           gl_->self, gl_->deletedTextures);
    obj = static_cast<GlName*>(t->core.gpu.get());
  }
  // Uploading through a unit of its own keeps the bindings of the stages' units as boundTextures
  // records them.
  glActiveTexture(GL_TEXTURE0 + kShaderStages);  // a unit no stage samples from
  glBindTexture(GL_TEXTURE_2D, name);
  const auto& levels = t->Levels();
  std::vector<uint8_t> bgra;
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& l = levels[i];
    // Whatever the source format, each level is converted to 32-bit BGRA. The buffer starts
    // zeroed, so pixels the conversion leaves unwritten are transparent black.
    bgra.assign(size_t(l.width) * l.height * 4, 0);
    LevelToBgra8(t->Format(), l.data.data(), l.data.size(), l.width, l.height, bgra.data());
    glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
  }
  // GL assumes a full mipmap chain unless told where it ends. A texture with 3 levels gets a
  // maximum level of 2; without this a short chain would be incomplete and could not be sampled
  // with a mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
  glBindTexture(GL_TEXTURE_2D, 0);
  obj->version = t->core.version;
  return name;
}

// As TextureName does, uploads only when the version moved on, and then replaces the whole
// contents under the same name. A vertex layout already specified for that name therefore goes on
// applying to the new data.
unsigned GlDevice::BufferName(VertexBuffer* vb) {
  auto* obj = static_cast<GlName*>(vb->core.gpu.get());
  if (obj && obj->version == vb->core.version) return obj->Name();
  GLuint name = obj ? obj->Name() : 0;
  if (!obj) {
    glGenBuffers(1, &name);
    vb->core.gpu =
        std::make_unique<GlName>(GlName::kBuffer, name, contextAlive_, context_.get(), gl_->self);
    obj = static_cast<GlName*>(vb->core.gpu.get());
  }
  glBindBuffer(GL_ARRAY_BUFFER, name);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb->Data().size()), vb->Data().data(),
               (vb->Usage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  obj->version = vb->core.version;
  return name;
}

// An upload binds the buffer as a side effect, while a current buffer is returned without binding.
// DoDraw therefore compares boundElements afterwards and binds when needed.
unsigned GlDevice::BufferName(IndexBuffer* ib) {
  auto* obj = static_cast<GlName*>(ib->core.gpu.get());
  if (obj && obj->version == ib->core.version) return obj->Name();
  GLuint name = obj ? obj->Name() : 0;
  if (!obj) {
    glGenBuffers(1, &name);
    ib->core.gpu =
        std::make_unique<GlName>(GlName::kBuffer, name, contextAlive_, context_.get(), gl_->self);
    obj = static_cast<GlName*>(ib->core.gpu.get());
  }
  // The element binding belongs to the vertex array; bind, upload and remember it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
  gl_->boundElements = name;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib->Data().size()), ib->Data().data(),
               (ib->Usage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  obj->version = ib->core.version;
  return name;
}

// Runs for each draw that is not joined to held ones, even with no dirty bits, because TextureName
// is what notices changed texture contents. Sampler parameters are looked at only when stages or
// textures were marked.
void GlDevice::ApplyTextures(uint32_t dirty) {
  // A deleted texture leaves its units unbound, and GL may give its name to the next texture.
  if (*gl_->deletedTextures != gl_->deletedSeen) {
    gl_->deletedSeen = *gl_->deletedTextures;
    gl_->boundValid = false;
  }
  for (int s = 0; s < kShaderStages; ++s) {
    // A null or non-matching texture gives name 0, which leaves the unit unbound.
    auto* t = dynamic_cast<Texture*>(state_.textures[size_t(s)]);
    const GLuint name = t ? TextureName(t) : 0;
    if (!gl_->boundValid || gl_->boundTextures[s] != name) {
      glActiveTexture(GLenum(GL_TEXTURE0 + s));
      glBindTexture(GL_TEXTURE_2D, name);
      gl_->boundTextures[s] = name;
    }
    if (!(dirty & (kDirtyStages | kDirtyTextures))) continue;
    const auto& st = state_.stageStates[size_t(s)];
    const GLuint sampler = gl_->samplers[s];
    // Filters from linear upwards, anisotropic included, are treated as linear.
    const bool magLinear = st[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool minLinear = st[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
    const DWORD mip = st[D3DTSS_MIPFILTER];
    // Mipmap filters are used only for a texture that has more than one level; a single-level
    // texture keeps the plain filter whatever the mip state says.
    const bool hasMips = t && t->Levels().size() > 1;
    GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mip != D3DTEXF_NONE && hasMips) {
      if (mip == D3DTEXF_POINT)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
      else
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    // Only the parameters that differ from the sampler's own are set.
    SamplerParams& last = gl_->samplerParams[s];
    auto seti = [sampler](GLenum pname, GLint value, GLint& was) {
      if (was != value) glSamplerParameteri(sampler, pname, value), was = value;
    };
    auto setf = [sampler](GLenum pname, float value, float& was) {
      // Compares bits, not values: a NaN is unequal to itself, so a plain comparison would send it
      // again on each call.
      if (std::memcmp(&was, &value, sizeof value) != 0) glSamplerParameterf(sampler, pname, value), was = value;
    };
    seti(GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST, last.mag);
    seti(GL_TEXTURE_MIN_FILTER, GLint(minFilter), last.min);
    seti(GL_TEXTURE_WRAP_S, GLint(AddressMode(st[D3DTSS_ADDRESSU])), last.wrapS);
    seti(GL_TEXTURE_WRAP_T, GLint(AddressMode(st[D3DTSS_ADDRESSV])), last.wrapT);
    float border[4];
    ColourOf(st[D3DTSS_BORDERCOLOR], border);
    if (std::memcmp(border, last.border, sizeof border) != 0) {
      glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
      std::memcpy(last.border, border, sizeof border);
    }
    setf(GL_TEXTURE_LOD_BIAS, AsFloat(st[D3DTSS_MIPMAPLODBIAS]), last.lodBias);
    setf(GL_TEXTURE_MIN_LOD, float(st[D3DTSS_MAXMIPLEVEL]), last.minLod);
  }
  // Reached after the units were all brought in line, so the record may be trusted until something
  // resets this flag.
  gl_->boundValid = true;
}

namespace {

// Two bits per coordinate set, from bit 16 on: set 1 is read from bits 18 and 19. The code for two
// components is 0, which falls to the default; a set the vertices do not have counts as two as
// well.
GLint CoordComponents(DWORD fvf, UINT set) {
  const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (set >= sets) return 2;
  switch ((fvf >> (16 + 2 * set)) & 3) {
    case D3DFVF_TEXTUREFORMAT1: return 1;
    case D3DFVF_TEXTUREFORMAT3: return 3;
    case D3DFVF_TEXTUREFORMAT4: return 4;
    default: return 2;
  }
}

}  // namespace

// The switches of the program variant the current state needs: plain integers, compared and
// hashed as one block of words on every state change, turned into #define lines only when a new
// variant is compiled.
ShaderKey GlDevice::BuildShaderKey(bool pre) const {
  const auto& rs = state_.renderStates;
  const DWORD fvf = state_.fvf;
  ShaderKey k;
  k.pretransformed = pre;
  // Pretransformed vertices are not lit. In an unlit key the light and material-source fields keep
  // their defaults, so changing those states does not lead to another variant.
  const bool lighting = !pre && rs[D3DRS_LIGHTING] != 0;
  k.lighting = lighting;
  if (lighting) {
    uint32_t n = 0;
    // Takes the first eight enabled lights in the container's order and skips the rest.
    // ApplyUniforms walks the same container with the same tests, so light n in the shader's types
    // and light n in its arrays are the same light.
    for (const auto& [index, slot] : state_.lights) {
      if (!slot.enabled || n >= uint32_t(kShaderLights)) continue;
      k.lightType[n] = uint32_t(slot.light.Type);
      ++n;
    }
    k.lightCount = n;
    k.specular = rs[D3DRS_SPECULARENABLE] != 0;
    k.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    k.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    // A source naming a vertex colour the vertices lack takes the material's.
    auto source = [&](D3DRENDERSTATETYPE state) -> uint32_t {
      const DWORD src = rs[state];
      // 0 stands for the material, 1 for the diffuse and 2 for the specular vertex colour. With
      // vertex colours switched off, the material is used whatever the source states say.
      if (!rs[D3DRS_COLORVERTEX]) return 0;
      if (src == D3DMCS_COLOR1 && (fvf & D3DFVF_DIFFUSE)) return 1;
      if (src == D3DMCS_COLOR2 && (fvf & D3DFVF_SPECULAR)) return 2;
      return 0;
    };
    k.diffuseSource = source(D3DRS_DIFFUSEMATERIALSOURCE);
    k.ambientSource = source(D3DRS_AMBIENTMATERIALSOURCE);
    k.specularSource = source(D3DRS_SPECULARMATERIALSOURCE);
    k.emissiveSource = source(D3DRS_EMISSIVEMATERIALSOURCE);
  }
  // Texture stages up to the first disabled colour operation. A stage whose operation reads a
  // texture that is not there passes the previous result on (at stage 0, the diffuse colour),
  // for colour and alpha separately.
  uint32_t stages = 0;
  while (stages < uint32_t(kShaderStages) &&
         state_.stageStates[stages][D3DTSS_COLOROP] != D3DTOP_DISABLE)
    ++stages;
  k.stageCount = stages;
  for (uint32_t s = 0; s < stages; ++s) {
    const auto& st = state_.stageStates[s];
    const bool hasTexture = state_.textures[s] != nullptr;
    DWORD cop = st[D3DTSS_COLOROP], c1 = st[D3DTSS_COLORARG1], c2 = st[D3DTSS_COLORARG2];
    DWORD aop = st[D3DTSS_ALPHAOP], a1 = st[D3DTSS_ALPHAARG1], a2 = st[D3DTSS_ALPHAARG2];
    // The whole operation becomes "select the current result", so a modulate with a missing
    // texture does not multiply by anything.
    if (!hasTexture && ReadsTexture(cop, c1, c2)) cop = D3DTOP_SELECTARG1, c1 = D3DTA_CURRENT;
    if (!hasTexture && ReadsTexture(aop, a1, a2)) aop = D3DTOP_SELECTARG1, a1 = D3DTA_CURRENT;
    ShaderKey::Stage& ks = k.stage[s];
    ks.colorOp = cop, ks.colorArg1 = c1, ks.colorArg2 = c2;
    ks.alphaOp = aop, ks.alphaArg1 = a1, ks.alphaArg2 = a2;
    ks.sample = hasTexture;
    const DWORD flags = st[D3DTSS_TEXTURETRANSFORMFLAGS];
    // The high half of the coordinate index carries generation flags, so the mask leaves just the
    // set number.
    const GLint comps = CoordComponents(fvf, st[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    ks.transform = !pre && (flags & 0xFF) != 0;
    ks.components = uint32_t(comps);
    const uint32_t count = flags & 0xFF;
    // The number of components in play, with 0 meaning no projection. PROJECTED with a count of 3
    // gives 3; PROJECTED without a count falls back on the components stored in the vertex, such
    // as 2.
    ks.projected = (flags & D3DTTFF_PROJECTED) ? (count ? count : uint32_t(comps)) : 0;
  }
  k.specularAdd = rs[D3DRS_SPECULARENABLE] != 0;
  // Fog: table fog when a table mode is set, else vertex fog when a vertex mode is set (and the
  // vertices are not pretransformed), else the factor in the specular alpha.
  const bool fog = rs[D3DRS_FOGENABLE] != 0;
  const DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
  // Exp, exp2 and linear are consecutive values, so a range test picks out the real modes and
  // leaves out "none".
  const bool tableFog = fog && table >= D3DFOG_EXP && table <= D3DFOG_LINEAR;
  // 0 is no fog, 1 a factor worked out per vertex, 2 table fog. With fog on, table mode none and
  // vertex mode linear this gives 1 and a fogVertexMode of 3; setting a table mode as well would
  // give 2 and drop the vertex mode.
  k.fogMode = !fog ? 0 : tableFog ? 2 : 1;
  k.fogTableMode = tableFog ? table : 0;
  k.fogVertexMode =
      (fog && !tableFog && !pre && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR) ? vertex : 0;
  k.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
  k.hasPointSize = (fvf & D3DFVF_PSIZE) != 0;
  const DWORD func = rs[D3DRS_ALPHAFUNC];
  // A disabled test is stored as "always", and so is an out-of-range function, so that all the
  // states without an alpha test share a variant.
  k.alphaFunc = (rs[D3DRS_ALPHATESTENABLE] && func >= D3DCMP_NEVER && func < D3DCMP_ALWAYS)
                    ? func
                    : uint32_t(D3DCMP_ALWAYS);
  return k;
}

namespace {

// The variant's switches as the #define lines that open both of its shaders.
std::string KeyText(const ShaderKey& k) {
  std::string text;
  // Booleans arrive as 0 or 1, so the shader text can test them with the preprocessor.
  auto def = [&](const std::string& name, long value) {
    text += "#define " + name + ' ' + std::to_string(value) + '\n';
  };
  def("PRETRANSFORMED", k.pretransformed);
  def("LIGHTING", k.lighting);
  if (k.lighting) {
    for (uint32_t n = 0; n < k.lightCount; ++n) def("LIGHT_TYPE" + std::to_string(n), k.lightType[n]);
    def("LIGHT_COUNT", k.lightCount);
    def("SPECULAR", k.specular);
    def("NORMALIZE", k.normalize);
    def("LOCAL_VIEWER", k.localViewer);
    def("DIFFUSE_SOURCE", k.diffuseSource);
    def("AMBIENT_SOURCE", k.ambientSource);
    def("SPECULAR_SOURCE", k.specularSource);
    def("EMISSIVE_SOURCE", k.emissiveSource);
  } else {
    def("LIGHT_COUNT", 0);
    def("SPECULAR", 0);
  }
  def("STAGE_COUNT", k.stageCount);
  // The fragment shader reads the specular colour only where a stage selects it or it is added.
  bool usesSpecular = k.specularAdd != 0;
  for (uint32_t s = 0; s < k.stageCount; ++s) {
    const ShaderKey::Stage& st = k.stage[s];
    const std::string n = std::to_string(s);
    // One macro expands to six comma-separated values: colour operation and arguments, then the
    // same for alpha. Modulating texture by current, with alpha selected from the texture, reads
    // "4, 2, 1, 2, 2, 1".
    text += "#define STAGE" + n + ' ' + std::to_string(st.colorOp) + ", " + std::to_string(st.colorArg1) +
            ", " + std::to_string(st.colorArg2) + ", " + std::to_string(st.alphaOp) + ", " +
            std::to_string(st.alphaArg1) + ", " + std::to_string(st.alphaArg2) + '\n';
    text += "#define TEX_SAMPLE" + n + ' ' + (st.sample ? "true" : "false") + '\n';
    def("TEX_TRANSFORM" + n, st.transform);
    def("TEX_COMPONENTS" + n, st.components);
    def("TEX_PROJECTED" + n, st.projected);
    for (uint32_t arg : {st.colorArg1, st.colorArg2, st.alphaArg1, st.alphaArg2})
      usesSpecular = usesSpecular || (arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR;
  }
  // With no stages the loop above defines nothing for stage 0, so this one macro is supplied here.
  if (k.stageCount == 0) def("TEX_TRANSFORM0", 0);
  // A stage's coordinates are passed on only where it samples its texture.
  for (uint32_t s = 0; s < uint32_t(kShaderStages); ++s)
    def("TEX_COORDS" + std::to_string(s), s < k.stageCount && k.stage[s].sample);
  def("SPECULAR_ADD", k.specularAdd);
  def("USES_SPECULAR", usesSpecular);
  def("FOG_MODE", k.fogMode);
  def("FOG_TABLE_MODE", k.fogTableMode);
  def("FOG_VERTEX_MODE", k.fogVertexMode);
  def("RANGE_FOG", k.rangeFog);
  def("HAS_POINT_SIZE", k.hasPointSize);
  def("ALPHA_FUNC", k.alphaFunc);
  return text;
}

}  // namespace

// Looks the variant up by key and builds it on first use. Returns null when a shader does not
// compile or link, with the log in `error` if one was passed. The returned pointer is owned by the
// cache.
ShaderProgram* GlDevice::ProgramFor(const ShaderKey& key, std::string* error) {
  auto it = gl_->programs.find(key);
  if (it != gl_->programs.end()) return it->second.get();
  // The #version line has to come first in GLSL, so the defines go between it and the shader body.
  const std::string header = "#version 330 core\n" + KeyText(key);
  const std::string vsSource = header + kFixedFunctionVertexShader;
  const std::string fsSource = header + kFixedFunctionFragmentShader;
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vsSource.c_str(), error);
  if (!vs) return nullptr;
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fsSource.c_str(), error);
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096] = {};
    glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
    if (error) *error = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return nullptr;
  }
  auto program = std::make_unique<ShaderProgram>();
  program->name = p;
  auto& u = program->u;
  auto loc = [&](const char* name) { return glGetUniformLocation(p, name); };
  u.targetSize = loc("uTargetSize");
  u.worldView = loc("uWorldView");
  u.projection = loc("uProjection");
  u.normalMatrix = loc("uNormalMatrix");
  u.matDiffuse = loc("uMatDiffuse");
  u.matAmbient = loc("uMatAmbient");
  u.matSpecular = loc("uMatSpecular");
  u.matEmissive = loc("uMatEmissive");
  u.matPower = loc("uMatPower");
  u.globalAmbient = loc("uGlobalAmbient");
  u.lightDiffuse = loc("uLightDiffuse");
  u.lightSpecular = loc("uLightSpecular");
  u.lightAmbient = loc("uLightAmbient");
  u.lightPosition = loc("uLightPosition");
  u.lightDirection = loc("uLightDirection");
  u.lightAttenuation = loc("uLightAttenuation");
  u.lightSpot = loc("uLightSpot");
  u.texMatrix = loc("uTexMatrix");
  u.fogStart = loc("uFogStart");
  u.fogEnd = loc("uFogEnd");
  u.fogDensity = loc("uFogDensity");
  u.pointSize = loc("uPointSize");
  u.textureFactor = loc("uTextureFactor");
  u.fogColor = loc("uFogColor");
  u.alphaRef = loc("uAlphaRef");
  // Uniforms are set on the program in use, so the new one is activated to tie texture sampler s
  // to unit s. That binding lasts as long as the program, so it is done once.
  glUseProgram(p);
  const char* texNames[kShaderStages] = {"uTex0", "uTex1", "uTex2", "uTex3"};
  for (int s = 0; s < kShaderStages; ++s) glUniform1i(loc(texNames[s]), s);
  // Puts the previous program back, since ApplyState has yet to decide on the switch. During Init
  // there is none, and the new program stays in use.
  if (gl_->current) glUseProgram(gl_->current->name);
  ShaderProgram* raw = program.get();
  gl_->programs.emplace(key, std::move(program));
  return raw;
}

// Sends the groups of values that the dirty bits name to the current program. The values belong to
// that program, which is why ApplyState marks everything dirty when it switches to another one.
void GlDevice::ApplyUniforms(uint32_t dirty) {
  const auto& u = gl_->current->u;
  const auto& rs = state_.renderStates;
  // Sent whenever anything is dirty, as the back buffer may have been resized; MakeFramebuffers
  // marks state dirty after a resize, so the new size arrives with the next draw.
  glUniform2f(u.targetSize, float(BackBufferWidth()), float(BackBufferHeight()));
  const D3DMATRIX& world = state_.transforms[size_t(TransformSlot(D3DTS_WORLD))];
  const D3DMATRIX& view = state_.transforms[size_t(TransformSlot(D3DTS_VIEW))];
  if (dirty & kDirtyTransforms) {
    // World comes first because vertices are row vectors. The matrices go up untransposed: rows
    // read as columns turn v * M into the M * v of GLSL.
    const D3DMATRIX wv = MultiplyMatrices(world, view);
    glUniformMatrix4fv(u.worldView, 1, GL_FALSE, &wv._11);
    glUniformMatrix4fv(u.projection, 1, GL_FALSE,
                       &state_.transforms[size_t(TransformSlot(D3DTS_PROJECTION))]._11);
    float nm[9];
    NormalMatrix(wv, nm);
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, nm);
    // Array elements follow the first one's location; a variant without texture transforms
    // has none.
    for (int s = 0; s < kShaderStages && u.texMatrix >= 0; ++s)
      glUniformMatrix4fv(u.texMatrix + s, 1, GL_FALSE,
                         &state_.transforms[size_t(TransformSlot(
                              D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + uint32_t(s))))]._11);
  }
  if (dirty & kDirtyMaterial) {
    const D3DMATERIAL8& m = state_.material;
    glUniform4fv(u.matDiffuse, 1, &m.Diffuse.r);
    glUniform4fv(u.matAmbient, 1, &m.Ambient.r);
    glUniform4fv(u.matSpecular, 1, &m.Specular.r);
    glUniform4fv(u.matEmissive, 1, &m.Emissive.r);
    glUniform1f(u.matPower, m.Power);
  }
  // Transforms count too: light positions and directions are stored in view space and go stale
  // when the view matrix changes.
  if (dirty & (kDirtyLights | kDirtyTransforms)) {
    int n = 0;
    float dif[kShaderLights][4], spe[kShaderLights][4], amb[kShaderLights][4];
    float pos[kShaderLights][3], dir[kShaderLights][3], att[kShaderLights][4],
        spot[kShaderLights][3];
    for (const auto& [index, slot] : state_.lights) {
      if (!slot.enabled || n >= kShaderLights) continue;
      const D3DLIGHT8& l = slot.light;
      std::memcpy(dif[n], &l.Diffuse, 16);
      std::memcpy(spe[n], &l.Specular, 16);
      std::memcpy(amb[n], &l.Ambient, 16);
      // Lights are given in world space; the program lights in view space.
      const auto& v = view;
      const D3DVECTOR p = l.Position, d = l.Direction;
      pos[n][0] = p.x * v._11 + p.y * v._21 + p.z * v._31 + v._41;
      pos[n][1] = p.x * v._12 + p.y * v._22 + p.z * v._32 + v._42;
      pos[n][2] = p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43;
      // A direction takes no translation, so the fourth row of the view matrix is left out, unlike
      // for the position above.
      float dx = d.x * v._11 + d.y * v._21 + d.z * v._31;
      float dy = d.x * v._12 + d.y * v._22 + d.z * v._32;
      float dz = d.x * v._13 + d.y * v._23 + d.z * v._33;
      const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
      // A scaled view matrix would change the length, so it is brought back to 1. A zero direction
      // stays zero, as dividing would give NaN.
      if (len > 0) dx /= len, dy /= len, dz /= len;
      dir[n][0] = dx, dir[n][1] = dy, dir[n][2] = dz;
      // A directional light has no range, so it gets one that no distance in a scene reaches.
      att[n][0] = l.Type == D3DLIGHT_DIRECTIONAL ? 1e30f : l.Range;
      att[n][1] = l.Attenuation0, att[n][2] = l.Attenuation1, att[n][3] = l.Attenuation2;
      // Theta and Phi are the full cone angles, while the angle to the axis is measured from the
      // middle, hence the halves: a 60 degree cone is compared against cos 30, about 0.866.
      spot[n][0] = std::cos(l.Theta / 2), spot[n][1] = std::cos(l.Phi / 2), spot[n][2] = l.Falloff;
      ++n;
    }
    if (n) {
      glUniform4fv(u.lightDiffuse, n, &dif[0][0]);
      glUniform4fv(u.lightSpecular, n, &spe[0][0]);
      glUniform4fv(u.lightAmbient, n, &amb[0][0]);
      glUniform3fv(u.lightPosition, n, &pos[0][0]);
      glUniform3fv(u.lightDirection, n, &dir[0][0]);
      glUniform4fv(u.lightAttenuation, n, &att[0][0]);
      glUniform3fv(u.lightSpot, n, &spot[0][0]);
    }
  }
  if (dirty & kDirtyRender) {
    float ambient[4];
    ColourOf(rs[D3DRS_AMBIENT], ambient);
    glUniform4fv(u.globalAmbient, 1, ambient);
    float tf[4];
    ColourOf(rs[D3DRS_TEXTUREFACTOR], tf);
    glUniform4fv(u.textureFactor, 1, tf);
    glUniform1f(u.fogStart, AsFloat(rs[D3DRS_FOGSTART]));
    glUniform1f(u.fogEnd, AsFloat(rs[D3DRS_FOGEND]));
    glUniform1f(u.fogDensity, AsFloat(rs[D3DRS_FOGDENSITY]));
    float fc[4];
    ColourOf(rs[D3DRS_FOGCOLOR], fc);
    glUniform4fv(u.fogColor, 1, fc);
    // Kept as an integer from 0 to 255, not scaled to the range 0 to 1 like the colours.
    glUniform1i(u.alphaRef, GLint(rs[D3DRS_ALPHAREF] & 0xFF));
    const float ps = AsFloat(rs[D3DRS_POINTSIZE]);
    // Held between one pixel and the largest size the device's caps announce.
    glUniform1f(u.pointSize, std::clamp(ps, 1.0f, caps_.MaxPointSize));
  }
}

// Brings GL in line with the recorded state before a draw. The program is chosen first, because
// switching widens the dirty set that the later steps act on. TakeDirty hands over the marks, so
// whatever they name has to be dealt with in this call.
void GlDevice::ApplyState(bool pre) {
  uint32_t dirty = TakeDirty();
  // Going between transformed and pretransformed vertices changes the viewport and the shader key
  // without the caller touching any state, so the marks are added here.
  if (pre != lastPretransformed_) dirty |= kDirtyViewport | kDirtyStages;
  lastPretransformed_ = pre;
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
  glBindVertexArray(gl_->vao);
  // The marks listed are those that can change the key. New transforms or material values alone
  // skip building and hashing it.
  if (!gl_->current || (dirty & (kDirtyRender | kDirtyStages | kDirtyTextures | kDirtyLights |
                                 kDirtyVertexInput))) {
    const ShaderKey key = BuildShaderKey(pre);
    if (!gl_->current || !(key == gl_->currentKey)) {
      ShaderProgram* program = ProgramFor(key, nullptr);
      if (program) {
        if (program != gl_->current) dirty = kDirtyAll;  // its uniforms hold older values
        gl_->current = program;
        gl_->currentKey = key;
        glUseProgram(program->name);
      }
    }
  }
  if (dirty & kDirtyRender) ApplyRenderStates();
  if (dirty & kDirtyViewport) {
    // Pretransformed vertices are in pixels of the whole target, whatever the viewport.
    const D3DVIEWPORT8& vp = state_.viewport;
    const GLint H = GLint(BackBufferHeight());
    if (pre) {
      glViewport(0, 0, GLsizei(BackBufferWidth()), H);
      glDepthRange(0.0, 1.0);
    } else {
      // Direct3D measures Y from the top, GL from the bottom: on a 600-pixel target, Y = 100 with
      // a height of 200 starts at 600 - 100 - 200 = 300.
      glViewport(GLint(vp.X), H - GLint(vp.Y) - GLint(vp.Height), GLsizei(vp.Width),
                 GLsizei(vp.Height));
      glDepthRange(vp.MinZ, vp.MaxZ);
    }
  }
  ApplyTextures(dirty);  // cheap when nothing changed; picks up new texture contents
  if (dirty && gl_->current) ApplyUniforms(dirty);
}

// Describes the vertices to GL by walking the vertex format in its fixed order: position, normal,
// point size, diffuse, specular, coordinate sets. Attributes the format lacks get a constant
// instead. The matching program attributes are the kAttr values.
void GlDevice::SetupVertexInput(const DrawRequest& r, unsigned buffer, size_t baseOffset) {
  const DWORD fvf = state_.fvf;
  DWORD coordSets[kShaderStages];
  for (int s = 0; s < kShaderStages; ++s)
    coordSets[s] = state_.stageStates[size_t(s)][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
  // The same buffer, format, stride and coordinate sets as last time leave the vertex array as it
  // is. A non-zero base offset always goes through the full setup, since the record does not hold
  // it.
  if (gl_->inputValid && gl_->inputBuffer == buffer && gl_->inputFvf == fvf &&
      gl_->inputStride == r.stride && baseOffset == 0 &&
      std::equal(coordSets, coordSets + kShaderStages, gl_->inputCoordSets))
    return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei stride = GLsizei(r.stride);
  // Runs through one vertex as fields are found. For position, normal, diffuse and one coordinate
  // pair: normal at 12, diffuse at 24, coordinates at 28, 36 bytes in all.
  size_t off = baseOffset;
  auto at = [](size_t o) { return reinterpret_cast<const void*>(o); };
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  glEnableVertexAttribArray(kAttrPosition);
  if (position == D3DFVF_XYZRHW) {
    glVertexAttribPointer(kAttrPosition, 4, GL_FLOAT, GL_FALSE, stride, at(off));
    off += 16;
  } else {
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, at(off));
    off += 12;
    if (position >= D3DFVF_XYZB1) off += 4 * ((position - D3DFVF_XYZ) / 2);
  }
  // Advances `off` when the field is present, so the calls below must stay in vertex-format order;
  // swapping two would make both read the wrong bytes.
  auto optional = [&](GLuint loc, bool present, GLint size, GLenum type, GLboolean norm,
                      size_t bytes, const float* fallback) {
    if (present) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, size, type, norm, stride, at(off));
      off += bytes;
    } else {
      glDisableVertexAttribArray(loc);
      glVertexAttrib4fv(loc, fallback);
    }
  };
  static const float zero[4] = {0, 0, 0, 0}, white[4] = {1, 1, 1, 1}, one[4] = {1, 0, 0, 1};
  optional(kAttrNormal, fvf & D3DFVF_NORMAL, 3, GL_FLOAT, GL_FALSE, 12, zero);
  optional(kAttrPointSize, fvf & D3DFVF_PSIZE, 1, GL_FLOAT, GL_FALSE, 4, one);
  // D3DCOLOR is B, G, R, A in memory: GL's BGRA size reads it as such.
  optional(kAttrDiffuse, fvf & D3DFVF_DIFFUSE, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4, white);
  optional(kAttrSpecular, fvf & D3DFVF_SPECULAR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4, zero);
  const UINT sets = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  size_t setOffset[8] = {};
  GLint setSize[8] = {};
  for (UINT i = 0; i < sets; ++i) {
    switch ((fvf >> (16 + 2 * i)) & 3) {
      case D3DFVF_TEXTUREFORMAT1: setSize[i] = 1; break;
      case D3DFVF_TEXTUREFORMAT3: setSize[i] = 3; break;
      case D3DFVF_TEXTUREFORMAT4: setSize[i] = 4; break;
      default: setSize[i] = 2; break;
    }
    // Offsets are gathered for all the sets first, because stages pick sets by index, in any
    // order, and two stages may read the same one.
    setOffset[i] = off;
    off += size_t(setSize[i]) * 4;
  }
  static const float texDefault[4] = {0, 0, 0, 1};
  for (int s = 0; s < kShaderStages; ++s) {
    const GLuint loc = GLuint(kAttrTex0 + s);
    const DWORD set = coordSets[s];
    if (set < sets) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, setSize[set], GL_FLOAT, GL_FALSE, stride, at(setOffset[set]));
    } else {
      glDisableVertexAttribArray(loc);
      glVertexAttrib4fv(loc, texDefault);
    }
  }
  // Only a layout with a zero base offset may be reused by the early return above.
  gl_->inputValid = baseOffset == 0;
  gl_->inputBuffer = buffer;
  gl_->inputFvf = fvf;
  gl_->inputStride = r.stride;
  std::copy(coordSets, coordSets + kShaderStages, gl_->inputCoordSets);
}

// ---- operations -------------------------------------------------------------------------------------

// Whether a draw from buffers can join the held-back ones: nothing GL sees changed since them
// (no state but the vertex input was marked, and that names the same buffer and layout), its
// buffers and the stages' textures need no upload, and it draws the same kind of primitives.
bool GlDevice::CanJoinPending(const DrawRequest& r) {
  // Relies on the GL state left by the held draws, so the tests go by what GL has, not by what was
  // requested. A false answer costs nothing but a separate draw call.
  const GlObjects::Pending& p = gl_->pending;
  if (p.counts.empty() || r.indexed != p.indexed || PrimitiveMode(r.type) != p.mode) return false;
  // The vertex input mark is tolerated because the buffer, format and stride are compared directly
  // below; setting the same buffer again should not break up a batch.
  if ((PeekDirty() & ~uint32_t(kDirtyVertexInput)) != 0) return false;
  if (*gl_->deletedTextures != gl_->deletedSeen) return false;
  // A version mismatch means the contents changed since the upload. Joining would need a new
  // upload, and that would alter the data the held draws read.
  const auto* vb = static_cast<const GlName*>(r.vertexBuffer->core.gpu.get());
  if (!vb || vb->version != r.vertexBuffer->core.version || !gl_->inputValid ||
      gl_->inputBuffer != vb->Name() || gl_->inputFvf != state_.fvf || gl_->inputStride != r.stride)
    return false;
  if (r.indexed) {
    const auto* ib = static_cast<const GlName*>(r.indexBuffer->core.gpu.get());
    if (!ib || ib->version != r.indexBuffer->core.version || ib->Name() != p.elements ||
        r.indexSize != p.indexSize)
      return false;
  }
  // Texture contents can change without any state being marked, so the versions are compared here
  // as well. A stage without a texture has nothing to check.
  for (int s = 0; s < kShaderStages; ++s) {
    auto* t = dynamic_cast<Texture*>(state_.textures[size_t(s)]);
    if (!t) continue;
    const auto* name = static_cast<const GlName*>(t->core.gpu.get());
    if (!name || name->version != t->core.version) return false;
  }
  return true;
}

// Issues the held draws in the order they came, using the program, vertex array and framebuffer
// still bound. Call it before changing any of those. When the context cannot be made current, the
// draws are dropped and the list is emptied all the same.
void GlDevice::FlushDraws() {
  GlObjects::Pending& p = gl_->pending;
  if (p.counts.empty()) return;
  const GLsizei n = GLsizei(p.counts.size());
  if (context_->MakeCurrent()) {
    if (p.indexed) {
      // A lone draw uses the plain call. Several go out as one multi-draw; each keeps its own
      // range, so strips and fans do not run into one another.
      if (n == 1)
        glDrawElementsBaseVertex(p.mode, p.counts[0], p.indexType, p.offsets[0], p.bases[0]);
      else
        glMultiDrawElementsBaseVertex(p.mode, p.counts.data(), p.indexType, p.offsets.data(), n,
                                      p.bases.data());
    } else {
      if (n == 1)
        glDrawArrays(p.mode, p.firsts[0], p.counts[0]);
      else
        glMultiDrawArrays(p.mode, p.firsts.data(), p.counts.data(), n);
    }
    // Counts calls to GL, not draws requested: ten joined draws add one.
    ++glDrawCalls_;
  }
  p.counts.clear();
  p.offsets.clear();
  p.bases.clear();
  p.firsts.clear();
}

// Draws from buffers are only recorded here and reach GL with the next FlushDraws. Draws from
// caller memory are issued at once, because that memory may change after the return; the flush
// ahead of them keeps the drawing order.
HRESULT GlDevice::DoDraw(const DrawRequest& r) {
  if (!context_->MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  GlObjects::Pending& p = gl_->pending;
  auto hold = [&] {
    p.counts.push_back(GLsizei(r.elementCount));
    if (r.indexed) {
      // GL wants a byte offset into the element buffer, passed as a pointer: start index 30 with
      // 2-byte indices becomes 60.
      p.offsets.push_back(reinterpret_cast<const void*>(size_t(r.startIndex) * r.indexSize));
      p.bases.push_back(r.baseVertex);
    } else {
      p.firsts.push_back(GLint(r.startVertex));
    }
  };
  if (r.vertexBuffer && CanJoinPending(r)) {
    TakeDirty();  // only the vertex input was marked, and it is the one in force
    hold();
    return D3D_OK;
  }
  // From here on GL state and buffers change, so the earlier draws must be out first.
  FlushDraws();
  const bool pre = (state_.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  ApplyState(pre);
  const GLenum mode = PrimitiveMode(r.type);
  if (r.vertexBuffer) {
    SetupVertexInput(r, BufferName(r.vertexBuffer), 0);
    p.indexed = r.indexed;
    p.mode = mode;
    if (r.indexed) {
      // May upload and bind in the element slot of the vertex array, which ApplyState has bound by
      // now.
      const GLuint ib = BufferName(r.indexBuffer);
      if (gl_->boundElements != ib) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib);
        gl_->boundElements = ib;
      }
      p.elements = ib;
      p.indexSize = r.indexSize;
      p.indexType = r.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    }
    hold();
  } else {
    // Caller memory: stream it through the device's own buffers.
    glBindBuffer(GL_ARRAY_BUFFER, gl_->streamVbo);
    // Giving the buffer new storage on each draw lets GL keep the old contents for draws still
    // under way, so there is no wait.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r.verticesSize), r.vertices, GL_STREAM_DRAW);
    gl_->inputValid = false;
    SetupVertexInput(r, gl_->streamVbo, 0);
    // SetupVertexInput has just marked the layout as reusable. That is taken back, so the next
    // draw from a buffer specifies its own layout.
    gl_->inputValid = false;
    if (r.indexed) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->streamIbo);
      gl_->boundElements = gl_->streamIbo;
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(r.elementCount) * r.indexSize),
                   r.indices, GL_STREAM_DRAW);
      glDrawElements(mode, GLsizei(r.elementCount),
                     r.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    } else {
      glDrawArrays(mode, 0, GLsizei(r.elementCount));
    }
    ++glDrawCalls_;
  }
  return D3D_OK;
}

// Clears colour, depth and stencil as flagged. Depth and stencil flags are passed over on a device
// without a depth buffer. The held draws go first, otherwise they would land on top of the clear.
HRESULT GlDevice::DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) {
  if (!context_->MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  FlushDraws();
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float c[4];
    ColourOf(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    // glClear obeys the write masks, so each one is opened for the part being cleared. A colour
    // write mask left over from drawing would otherwise leave channels untouched.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) && gl_->depth) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_STENCIL) && gl_->depth) {
    glClearStencil(GLint(stencil));
    glStencilMask(0xFFFFFFFFu);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // Clears stay within the viewport, and within each rectangle when some are given.
  const D3DVIEWPORT8& vp = state_.viewport;
  const int64_t H = BackBufferHeight();
  glEnable(GL_SCISSOR_TEST);
  auto clearRect = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // Worked out in 64 bits: rectangles may have negative corners while the viewport's fields are
    // unsigned, and X + Width could wrap in 32 bits. An empty intersection clears nothing.
    x1 = std::max<int64_t>(x1, vp.X), y1 = std::max<int64_t>(y1, vp.Y);
    x2 = std::min<int64_t>(x2, int64_t(vp.X) + vp.Width);
    y2 = std::min<int64_t>(y2, int64_t(vp.Y) + vp.Height);
    if (x2 <= x1 || y2 <= y1) return;
    // The scissor box counts from the bottom: on a 600-pixel target, a rectangle from y 100 to 300
    // starts at 600 - 300 = 300 and is 200 high.
    glScissor(GLint(x1), GLint(H - y2), GLsizei(x2 - x1), GLsizei(y2 - y1));
    glClear(mask);
  };
  if (count == 0)
    clearRect(0, 0, BackBufferWidth(), H);
  else
    for (DWORD i = 0; i < count; ++i) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  glDisable(GL_SCISSOR_TEST);
  MarkDirty(kDirtyRender);  // the masks changed above
  return D3D_OK;
}

// Copies the back buffer to the front buffer and has the context show that copy. The back buffer
// keeps its contents, and the front buffer can be read later while the next frame is being drawn.
HRESULT GlDevice::DoPresent() {
  if (!context_->MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  FlushDraws();
  const GLint w = GLint(BackBufferWidth()), h = GLint(BackBufferHeight());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl_->frontFbo);
  // Source and target have the same size, which is required when the source is multisampled; the
  // blit then resolves the samples.
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  const UINT interval = PresentParameters().FullScreen_PresentationInterval;
  // An immediate interval gives 0; any other value, the default included, waits for one vertical
  // sync.
  const bool shown = context_->ShowFrame(gl_->frontFbo, w, h,
                                         interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
  MarkDirty(kDirtyViewport | kDirtyRender);  // the context may have used its own state
  // The context may also have bound a texture of its own, so the stages' units are bound afresh at
  // the next draw.
  gl_->boundValid = false;
  glFlush();
  return shown ? D3D_OK : D3DERR_DEVICELOST;
}

// Replaces the framebuffers and keeps the programs, samplers and uploaded resources. Held draws
// still go to the old target before it is deleted.
HRESULT GlDevice::DoReset(const D3DPRESENT_PARAMETERS&) {
  if (!context_->MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  FlushDraws();
  DeleteFramebuffers();
  gl_->inputValid = false;
  gl_->boundElements = 0;
  gl_->boundValid = false;
  // The new parameters are already in force: build the buffers for them.
  std::string error;
  return MakeFramebuffers(&error) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

void GlDevice::ReadFramebuffer(unsigned fbo, std::vector<uint8_t>& bgra) {
  bgra.resize(size_t(BackBufferWidth()) * BackBufferHeight() * 4);
  ReadFramebufferInto(fbo, bgra.data());
}

// Fills `bgra`, which must hold width * height * 4 bytes, with the top row first. The source has
// to be single-sampled, as GL cannot read pixels from a multisampled framebuffer. The caller
// flushes held draws first.
void GlDevice::ReadFramebufferInto(unsigned fbo, uint8_t* bgra) {
  const UINT w = BackBufferWidth(), h = BackBufferHeight();
  const size_t pitch = size_t(w) * 4;
  // GL gives the bottom row first, surfaces are top row first: read into the device's own
  // buffer, then turn the rows over on the way out (a flipped copy on the GPU would cost a
  // program of its own in every new context). A back buffer without alpha reads as opaque.
  constexpr GLenum kPackInvert = 0x8758;  // GL_PACK_INVERT_MESA
  // Where GL can turn the rows over itself, the frame goes straight into the caller's memory.
  const bool opaque = PresentParameters().BackBufferFormat != D3DFMT_A8R8G8B8;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  if (gl_->packInvert) {
    glPixelStorei(kPackInvert, GL_TRUE);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    // Switched off again at once, so that later reads through GL are not turned over.
    glPixelStorei(kPackInvert, GL_FALSE);
  } else {
    gl_->readRows.resize(pitch * h);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, gl_->readRows.data());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
  if (gl_->packInvert && !opaque) return;
  for (UINT y = 0; y < h; ++y) {
    uint8_t* dst = bgra + size_t(y) * pitch;
    // On the inverted path the pixels are already in place and the loop only sets alpha, with
    // source and target the same. Otherwise rows are taken from the far end: of 600 rows, output
    // row 0 is read-back row 599.
    const uint8_t* src = gl_->packInvert ? dst : &gl_->readRows[size_t(h - 1 - y) * pitch];
    if (!opaque) {
      std::memcpy(dst, src, pitch);
      continue;
    }
    // B, G, R, A in memory: alpha is the high byte of each pixel, two pixels to a word.
    size_t x = 0;
    // A pitch is a multiple of 4, so at most one pixel is left over: 3 pixels are 12 bytes, one
    // 8-byte word and a 4-byte tail. Going through memcpy avoids any demand on the alignment of
    // the caller's memory.
    for (; x + 8 <= pitch; x += 8) {
      uint64_t p;
      std::memcpy(&p, src + x, 8);
      p |= 0xFF000000FF000000ull;
      std::memcpy(dst + x, &p, 8);
    }
    if (x < pitch) {
      uint32_t p;
      std::memcpy(&p, src + x, 4);
      p |= 0xFF000000u;
      std::memcpy(dst + x, &p, 4);
    }
  }
}

// Returns false, leaving `bgra` alone, without a usable context or back buffer. Held draws are
// flushed so that the picture includes them.
bool GlDevice::ReadBackBuffer(std::vector<uint8_t>& bgra) {
  if (!context_->MakeCurrent() || !gl_->fbo) return false;
  FlushDraws();
  GLuint source = gl_->fbo;
  // Multisampled pixels cannot be read directly, so they are resolved into the single-sample copy,
  // and that is read instead.
  if (gl_->samples) {
    const GLint w = GLint(BackBufferWidth()), h = GLint(BackBufferHeight());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl_->resolveFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = gl_->resolveFbo;
  }
  ReadFramebuffer(source, bgra);
  return true;
}

// Gives the last presented frame, or black before the first present. The front buffer is
// single-sampled, so no resolve is needed.
bool GlDevice::ReadFrontBuffer(std::vector<uint8_t>& bgra) {
  if (!context_->MakeCurrent() || !gl_->frontFbo) return false;
  FlushDraws();
  ReadFramebuffer(gl_->frontFbo, bgra);
  return true;
}

// Spares the copy through a vector; the caller's memory must have room for the whole frame at 4
// bytes a pixel.
bool GlDevice::ReadFrontBufferInto(uint8_t* bgra) {
  if (!context_->MakeCurrent() || !gl_->frontFbo) return false;
  FlushDraws();
  ReadFramebufferInto(gl_->frontFbo, bgra);
  return true;
}

// Flushing comes first: glFinish waits just for work GL has been given, and held draws have not
// reached it yet.
void GlDevice::Finish() {
  FlushDraws();
  if (context_->MakeCurrent()) glFinish();
}

// Returns the stored depth, from 0 to 1, of a pixel counted from the top left. -1 lies outside
// that range and means there is nothing to read: no context, no depth buffer, or a multisampled
// one.
float GlDevice::ReadDepth(UINT x, UINT y) {
  if (!context_->MakeCurrent() || gl_->samples || !gl_->depth) return -1.0f;
  FlushDraws();
  float d = -1.0f;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
  // GL's row 0 is the bottom one, so on a 600-pixel target y = 0 reads row 599.
  glReadPixels(GLint(x), GLint(BackBufferHeight() - 1 - y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
  return d;
}

}  // namespace plat::gfx
