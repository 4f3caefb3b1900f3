/*
 * Direct3D's fixed-function pipeline as GLSL: the vertex shader transforms, lights and prepares
 * texture coordinates and fog, and the fragment shader runs up to four texture stages, then
 * specular, fog and the alpha test. Both texts are templates without a #version line, testing
 * macros such as LIGHT_COUNT and FOG_MODE that they do not define, so both must be put in front
 * before compiling. USES_SPECULAR, TEX_COORDS0 to TEX_COORDS3 and FOG_MODE must agree between the
 * two, because they decide which outputs and matching inputs exist. The fog uniforms declared in
 * both share one value in a linked program.
 */
#include "platform/gfx/gl/FixedFunctionShaders.h"

namespace plat::gfx {

// Pretransformed vertices carry 1/w in aPos.w; multiplying by w cancels the later perspective
// divide. Adding 0.5 moves Direct3D's whole-number pixel centres to GL's, and y is flipped: on a
// 640 x 480 target, (0, 0) becomes pixel position (0.5, 479.5). A light beyond its range adds
// nothing, while one behind the surface still adds its ambient part. Between the spot cones the
// light fades: with cosines 0.9 and 0.7, rho 0.8 and falloff 1, it is halved. Two-component
// coordinates become (u, v, 1, 0), so the matrix's third row translates them.
const char* const kFixedFunctionVertexShader = R"GLSL(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec4 aTex0;
layout(location = 5) in vec4 aTex1;
layout(location = 6) in vec4 aTex2;
layout(location = 7) in vec4 aTex3;
layout(location = 8) in float aPointSize;

uniform vec2 uTargetSize;
uniform mat4 uWorldView;   // Direct3D row-vector matrices, read column-major: M * v is v * M
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;

uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];
uniform vec3 uLightPosition[8];   // view space
uniform vec3 uLightDirection[8];  // view space, unit length, pointing away from the light
uniform vec4 uLightAttenuation[8];  // range, constant, linear, quadratic
uniform vec3 uLightSpot[8];         // cos(theta / 2), cos(phi / 2), falloff
uniform mat4 uTexMatrix[4];
uniform float uFogStart, uFogEnd, uFogDensity;
uniform float uPointSize;

// Only what the variant's fragment shader reads is passed on and interpolated.
out vec4 vDiffuse;
#if USES_SPECULAR
out vec4 vSpecular;
#endif
#if TEX_COORDS0
out vec4 vTex0;
#endif
#if TEX_COORDS1
out vec4 vTex1;
#endif
#if TEX_COORDS2
out vec4 vTex2;
#endif
#if TEX_COORDS3
out vec4 vTex3;
#endif
#if FOG_MODE == 1
out float vFogFactor;
#endif
#if FOG_MODE == 2
out float vFogDepth;
#endif

// Colour sources: 0 material, 1 vertex diffuse, 2 vertex specular (already resolved to the
// material where the vertex lacks that colour).
vec4 sourceColour(int source, vec4 material) {
  if (source == 1) return aDiffuse;
  if (source == 2) return aSpecular;
  return material;
}

float fogFactor(int mode, float d) {
  if (mode == 3) return (uFogEnd - d) / (uFogEnd - uFogStart);
  if (mode == 1) return exp(-uFogDensity * d);
  float x = uFogDensity * d;
  return exp(-x * x);
}

// The coordinate set extended as Direct3D does before the texture matrix: the component after
// the last present one is 1, the rest 0; then multiplied by the stage's matrix.
vec4 transformed(int s, vec4 raw, int n) {
  vec4 v = n == 1 ? vec4(raw.x, 1.0, 0.0, 0.0)
         : n == 2 ? vec4(raw.xy, 1.0, 0.0)
         : n == 3 ? vec4(raw.xyz, 1.0)
                  : raw;
  return uTexMatrix[s] * v;
}

vec3 gN, gP, gV, gAmbient, gDiff, gSpec;

void addLight(int i, int type) {
  vec3 L;
  float att = 1.0;
  if (type == 3) {
    L = -uLightDirection[i];
  } else {
    vec3 toLight = uLightPosition[i] - gP;
    float d = length(toLight);
    if (d > uLightAttenuation[i].x) return;
    L = d > 0.0 ? toLight / d : vec3(0.0);
    float denom = uLightAttenuation[i].y + uLightAttenuation[i].z * d +
                  uLightAttenuation[i].w * d * d;
    att = denom > 0.0 ? 1.0 / denom : 1.0;
    if (type == 2) {
      float rho = dot(-L, uLightDirection[i]);
      float cosTheta = uLightSpot[i].x, cosPhi = uLightSpot[i].y;
      if (rho <= cosPhi) att = 0.0;
      else if (rho <= cosTheta) {
        float t = (rho - cosPhi) / max(cosTheta - cosPhi, 1e-6);
        att *= uLightSpot[i].z == 1.0 ? t : pow(t, uLightSpot[i].z);
      }
    }
  }
  gAmbient += uLightAmbient[i].rgb * att;
  float nl = dot(gN, L);
  if (nl > 0.0) {
    gDiff += uLightDiffuse[i].rgb * nl * att;
#if SPECULAR
    vec3 H = normalize(L + gV);
    float nh = max(dot(gN, H), 0.0);
    gSpec += uLightSpecular[i].rgb * (uMatPower > 0.0 ? pow(nh, uMatPower) : 1.0) * att;
#endif
  }
}

void main() {
  vec4 viewPos;
#if PRETRANSFORMED
  float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
  vec2 pix = vec2(aPos.x + 0.5, uTargetSize.y - (aPos.y + 0.5));
  vec2 ndc = 2.0 * pix / uTargetSize - 1.0;
  gl_Position = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);
  viewPos = vec4(0.0, 0.0, w, 1.0);
#else
  viewPos = uWorldView * vec4(aPos.xyz, 1.0);
  vec4 clip = uProjection * viewPos;
  clip.z = 2.0 * clip.z - clip.w;  // Direct3D's 0..w depth to GL's -w..w
  gl_Position = clip;
#endif

  vec4 diffuse = aDiffuse;    // white when the vertex has no diffuse colour
  vec4 specular = aSpecular;  // transparent black when it has no specular colour
#if LIGHTING
  gN = uNormalMatrix * aNormal;
#if NORMALIZE
  float len = length(gN);
  if (len > 0.0) gN /= len;
#endif
  gP = viewPos.xyz;
#if LOCAL_VIEWER
  gV = length(gP) > 0.0 ? -normalize(gP) : vec3(0.0, 0.0, -1.0);
#else
  gV = vec3(0.0, 0.0, -1.0);
#endif
  gAmbient = uGlobalAmbient.rgb;
  gDiff = vec3(0.0);
  gSpec = vec3(0.0);
#if LIGHT_COUNT > 0
  addLight(0, LIGHT_TYPE0);
#endif
#if LIGHT_COUNT > 1
  addLight(1, LIGHT_TYPE1);
#endif
#if LIGHT_COUNT > 2
  addLight(2, LIGHT_TYPE2);
#endif
#if LIGHT_COUNT > 3
  addLight(3, LIGHT_TYPE3);
#endif
#if LIGHT_COUNT > 4
  addLight(4, LIGHT_TYPE4);
#endif
#if LIGHT_COUNT > 5
  addLight(5, LIGHT_TYPE5);
#endif
#if LIGHT_COUNT > 6
  addLight(6, LIGHT_TYPE6);
#endif
#if LIGHT_COUNT > 7
  addLight(7, LIGHT_TYPE7);
#endif
  vec4 md = sourceColour(DIFFUSE_SOURCE, uMatDiffuse);
  vec4 ma = sourceColour(AMBIENT_SOURCE, uMatAmbient);
  vec4 ms = sourceColour(SPECULAR_SOURCE, uMatSpecular);
  vec4 me = sourceColour(EMISSIVE_SOURCE, uMatEmissive);
  diffuse = vec4(clamp(me.rgb + ma.rgb * gAmbient + md.rgb * gDiff, 0.0, 1.0), clamp(md.a, 0.0, 1.0));
  specular = vec4(clamp(ms.rgb * gSpec, 0.0, 1.0), aSpecular.a);
#endif
  vDiffuse = diffuse;
#if USES_SPECULAR
  vSpecular = specular;
#endif
  vec4 vTex[4];

#if TEX_TRANSFORM0
  vTex[0] = transformed(0, aTex0, TEX_COMPONENTS0);
#else
  vTex[0] = aTex0;
#endif
#if STAGE_COUNT > 1
#if TEX_TRANSFORM1
  vTex[1] = transformed(1, aTex1, TEX_COMPONENTS1);
#else
  vTex[1] = aTex1;
#endif
#else
  vTex[1] = vec4(0.0);
#endif
#if STAGE_COUNT > 2
#if TEX_TRANSFORM2
  vTex[2] = transformed(2, aTex2, TEX_COMPONENTS2);
#else
  vTex[2] = aTex2;
#endif
#else
  vTex[2] = vec4(0.0);
#endif
#if STAGE_COUNT > 3
#if TEX_TRANSFORM3
  vTex[3] = transformed(3, aTex3, TEX_COMPONENTS3);
#else
  vTex[3] = aTex3;
#endif
#else
  vTex[3] = vec4(0.0);
#endif

  // Fog: a vertex fog mode computes the factor from the view-space depth (or the distance with
  // range fog); otherwise the vertex's specular alpha carries it.
#if TEX_COORDS0
  vTex0 = vTex[0];
#endif
#if TEX_COORDS1
  vTex1 = vTex[1];
#endif
#if TEX_COORDS2
  vTex2 = vTex[2];
#endif
#if TEX_COORDS3
  vTex3 = vTex[3];
#endif
#if FOG_MODE == 2
  vFogDepth = viewPos.z;
#endif
#if FOG_MODE == 1
#if FOG_VERTEX_MODE != 0
#if RANGE_FOG
  vFogFactor = clamp(fogFactor(FOG_VERTEX_MODE, length(viewPos.xyz)), 0.0, 1.0);
#else
  vFogFactor = clamp(fogFactor(FOG_VERTEX_MODE, viewPos.z), 0.0, 1.0);
#endif
#else
  vFogFactor = aSpecular.a;
#endif
#endif
#if HAS_POINT_SIZE
  gl_PointSize = aPointSize;
#else
  gl_PointSize = uPointSize;
#endif
}
)GLSL";

// STAGE0 to STAGE3 each expand to six integers: colour operation, its two arguments, alpha
// operation, its two arguments. An argument's low four bits pick the source, 16 inverts it and 32
// then spreads its alpha, so 50 (2 + 16 + 32) gives 1 - tex.a in every channel. Each stage clamps
// its result before the next reads it: operation 5 on 0.75 and 0.8 gives 1.2, kept as 1. Fog
// factor 1 means no fog: linear fog from 10 to 50 at depth 20 keeps 0.75 of the colour. The alpha
// test compares 0..255 integers, 0.5 becoming 128.
const char* const kFixedFunctionFragmentShader = R"GLSL(
in vec4 vDiffuse;
#if USES_SPECULAR
in vec4 vSpecular;
#else
const vec4 vSpecular = vec4(0.0);  // no stage selects it and it is not added
#endif
#if TEX_COORDS0
in vec4 vTex0;
#endif
#if TEX_COORDS1
in vec4 vTex1;
#endif
#if TEX_COORDS2
in vec4 vTex2;
#endif
#if TEX_COORDS3
in vec4 vTex3;
#endif
#if FOG_MODE == 1
in float vFogFactor;
#endif
#if FOG_MODE == 2
in float vFogDepth;
#endif

uniform sampler2D uTex0, uTex1, uTex2, uTex3;
uniform vec4 uTextureFactor;
uniform float uFogStart, uFogEnd, uFogDensity;
uniform vec4 uFogColor;
uniform int uAlphaRef;

out vec4 fragColour;

vec4 projected(vec4 t, int p) {
  if (p == 0) return t;
  float q = p == 1 ? t.x : p == 2 ? t.y : p == 3 ? t.z : t.w;
  return q != 0.0 ? vec4(t.xy / q, t.zw) : t;
}

vec4 argument(int a, vec4 current, vec4 tex) {
  int sel = a & 15;
  vec4 v = sel == 0 ? vDiffuse
         : sel == 2 ? tex
         : sel == 3 ? uTextureFactor
         : sel == 4 ? vSpecular
         : current;
  if ((a & 16) != 0) v = vec4(1.0) - v;
  if ((a & 32) != 0) v = vec4(v.a);
  return v;
}

vec4 operate(int op, vec4 a1, vec4 a2, vec4 current, vec4 tex) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 5) return 2.0 * a1 * a2;
  if (op == 6) return 4.0 * a1 * a2;
  if (op == 7) return a1 + a2;
  if (op == 8) return a1 + a2 - 0.5;
  if (op == 9) return 2.0 * (a1 + a2 - 0.5);
  if (op == 10) return a1 - a2;
  if (op == 11) return a1 + a2 - a1 * a2;
  if (op == 12) return mix(a2, a1, vDiffuse.a);
  if (op == 13) return mix(a2, a1, tex.a);
  if (op == 14) return mix(a2, a1, uTextureFactor.a);
  if (op == 15) return a1 + a2 * (1.0 - tex.a);
  if (op == 16) return mix(a2, a1, current.a);
  if (op == 18) return vec4(a1.rgb + a1.a * a2.rgb, a1.a);
  if (op == 19) return vec4(a1.rgb * a2.rgb, a1.a + a2.a);
  if (op == 20) return vec4(a1.rgb + (1.0 - a1.a) * a2.rgb, a1.a);
  if (op == 21) return vec4((1.0 - a1.rgb) * a2.rgb, a1.a + a2.a);
  if (op == 24) {
    float d = clamp(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5), 0.0, 1.0);
    return vec4(d);
  }
  return a1 * a2;  // MODULATE, and the operations this program does not model
}

// One texture stage: colour and alpha run separately; alpha operation 1 (disable) passes the
// current alpha on.
vec4 stage(vec4 current, vec4 tex, int cop, int c1, int c2, int aop, int a1, int a2) {
  vec3 rgb = operate(cop, argument(c1, current, tex), argument(c2, current, tex), current, tex).rgb;
  float alpha = aop == 1 ? current.a
                         : operate(aop, argument(a1, current, tex), argument(a2, current, tex),
                                   current, tex).a;
  return clamp(vec4(rgb, alpha), 0.0, 1.0);
}

float tableFog(float d) {
#if FOG_TABLE_MODE == 3
  return (uFogEnd - d) / (uFogEnd - uFogStart);
#elif FOG_TABLE_MODE == 1
  return exp(-uFogDensity * d);
#else
  float x = uFogDensity * d;
  return exp(-x * x);
#endif
}

bool passes(int func, int a, int ref) {
  if (func == 1) return false;
  if (func == 2) return a < ref;
  if (func == 3) return a == ref;
  if (func == 4) return a <= ref;
  if (func == 5) return a > ref;
  if (func == 6) return a != ref;
  if (func == 7) return a >= ref;
  return true;
}

void main() {
  vec4 current = vDiffuse;
#if STAGE_COUNT > 0
#if TEX_COORDS0
  current = stage(current, texture(uTex0, projected(vTex0, TEX_PROJECTED0).xy), STAGE0);
#else
  current = stage(current, vec4(0.0), STAGE0);
#endif
#endif
#if STAGE_COUNT > 1
#if TEX_COORDS1
  current = stage(current, texture(uTex1, projected(vTex1, TEX_PROJECTED1).xy), STAGE1);
#else
  current = stage(current, vec4(0.0), STAGE1);
#endif
#endif
#if STAGE_COUNT > 2
#if TEX_COORDS2
  current = stage(current, texture(uTex2, projected(vTex2, TEX_PROJECTED2).xy), STAGE2);
#else
  current = stage(current, vec4(0.0), STAGE2);
#endif
#endif
#if STAGE_COUNT > 3
#if TEX_COORDS3
  current = stage(current, texture(uTex3, projected(vTex3, TEX_PROJECTED3).xy), STAGE3);
#else
  current = stage(current, vec4(0.0), STAGE3);
#endif
#endif
#if SPECULAR_ADD
  current.rgb = min(current.rgb + vSpecular.rgb, vec3(1.0));
#endif
#if FOG_MODE == 1
  current.rgb = mix(uFogColor.rgb, current.rgb, clamp(vFogFactor, 0.0, 1.0));
#elif FOG_MODE == 2
  current.rgb = mix(uFogColor.rgb, current.rgb, clamp(tableFog(vFogDepth), 0.0, 1.0));
#endif
#if ALPHA_FUNC != 8
  int a = int(floor(current.a * 255.0 + 0.5));
  if (!passes(ALPHA_FUNC, a, uAlphaRef)) discard;
#endif
  fragColour = current;
}
)GLSL";

}  // namespace plat::gfx
