#include "platform/gfx/gl/FixedFunctionShaders.h"

namespace plat::gfx {

const char* const kFixedFunctionVertexShader = R"GLSL(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec4 aTex0;
layout(location = 5) in vec4 aTex1;
layout(location = 6) in vec4 aTex2;
layout(location = 7) in vec4 aTex3;
layout(location = 8) in float aPointSize;

uniform bool uPretransformed;
uniform vec2 uTargetSize;
uniform mat4 uWorldView;   // Direct3D row-vector matrices, read column-major: M * v is v * M
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uHasNormal, uHasDiffuse, uHasSpecular, uHasPointSize;

uniform bool uLighting, uSpecularEnable, uLocalViewer, uNormalize, uColorVertex;
uniform int uDiffuseSource, uAmbientSource, uSpecularSource, uEmissiveSource;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];
uniform vec3 uLightPosition[8];   // view space
uniform vec3 uLightDirection[8];  // view space, unit length, pointing away from the light
uniform vec4 uLightAttenuation[8];  // range, constant, linear, quadratic
uniform vec3 uLightSpot[8];         // cos(theta / 2), cos(phi / 2), falloff

uniform int uTexTransform[4];  // D3DTTFF flags per stage
uniform mat4 uTexMatrix[4];
uniform int uTexComponents[4];  // components of the coordinate set each stage reads

uniform int uFogVertexMode;  // 0 none; else the vertex fog mode in force
uniform bool uRangeFog;
uniform float uFogStart, uFogEnd, uFogDensity;
uniform float uPointSize;

out vec4 vDiffuse;
out vec4 vSpecular;
out vec4 vTex[4];
out float vFogFactor;
out float vFogDepth;

vec4 sourceColour(int source, vec4 material) {
  if (uColorVertex) {
    if (source == 1 && uHasDiffuse) return aDiffuse;
    if (source == 2 && uHasSpecular) return aSpecular;
  }
  return material;
}

float fogFactor(int mode, float d) {
  if (mode == 3) return (uFogEnd - d) / (uFogEnd - uFogStart);
  if (mode == 1) return exp(-uFogDensity * d);
  if (mode == 2) { float x = uFogDensity * d; return exp(-x * x); }
  return 1.0;
}

vec4 stageCoordinates(int s, vec4 raw) {
  int n = uTexComponents[s];
  int flags = uTexTransform[s];
  if ((flags & 0xFF) == 0) return raw;
  // The coordinate set extended as Direct3D does before the texture matrix: the missing
  // component after the last present one is 1, the rest 0.
  vec4 v = vec4(raw.x, n >= 2 ? raw.y : 1.0, n >= 3 ? raw.z : (n == 2 ? 1.0 : 0.0),
                n >= 4 ? raw.w : (n == 3 ? 1.0 : 0.0));
  if (n == 1) v = vec4(raw.x, 1.0, 0.0, 0.0);
  return uTexMatrix[s] * v;
}

void main() {
  vec4 viewPos = vec4(0.0);
  if (uPretransformed) {
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 gl = vec2(aPos.x + 0.5, uTargetSize.y - (aPos.y + 0.5));
    vec2 ndc = 2.0 * gl / uTargetSize - 1.0;
    gl_Position = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);
    viewPos = vec4(0.0, 0.0, w, 1.0);
  } else {
    viewPos = uWorldView * vec4(aPos.xyz, 1.0);
    vec4 clip = uProjection * viewPos;
    clip.z = 2.0 * clip.z - clip.w;  // Direct3D's 0..w depth to GL's -w..w
    gl_Position = clip;
  }

  vec4 diffuse = uHasDiffuse ? aDiffuse : vec4(1.0);
  vec4 specular = uHasSpecular ? aSpecular : vec4(0.0);
  if (uLighting && !uPretransformed) {
    vec3 N = uHasNormal ? uNormalMatrix * aNormal : vec3(0.0);
    float len = length(N);
    if (uNormalize && len > 0.0) N /= len;
    vec3 P = viewPos.xyz;
    vec3 V = uLocalViewer ? (length(P) > 0.0 ? -normalize(P) : vec3(0.0, 0.0, -1.0))
                          : vec3(0.0, 0.0, -1.0);
    vec4 md = sourceColour(uDiffuseSource, uMatDiffuse);
    vec4 ma = sourceColour(uAmbientSource, uMatAmbient);
    vec4 ms = sourceColour(uSpecularSource, uMatSpecular);
    vec4 me = sourceColour(uEmissiveSource, uMatEmissive);
    vec3 ambient = uGlobalAmbient.rgb;
    vec3 diff = vec3(0.0);
    vec3 spec = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
      if (i >= uLightCount) break;
      vec3 L;
      float att = 1.0;
      if (uLightType[i] == 3) {
        L = -uLightDirection[i];
      } else {
        vec3 toLight = uLightPosition[i] - P;
        float d = length(toLight);
        if (d > uLightAttenuation[i].x) continue;
        L = d > 0.0 ? toLight / d : vec3(0.0);
        float denom = uLightAttenuation[i].y + uLightAttenuation[i].z * d +
                      uLightAttenuation[i].w * d * d;
        att = denom > 0.0 ? 1.0 / denom : 1.0;
        if (uLightType[i] == 2) {
          float rho = dot(-L, uLightDirection[i]);
          float cosTheta = uLightSpot[i].x, cosPhi = uLightSpot[i].y;
          if (rho <= cosPhi) att = 0.0;
          else if (rho <= cosTheta) {
            float t = (rho - cosPhi) / max(cosTheta - cosPhi, 1e-6);
            att *= uLightSpot[i].z == 1.0 ? t : pow(t, uLightSpot[i].z);
          }
        }
      }
      ambient += uLightAmbient[i].rgb * att;
      float nl = dot(N, L);
      if (nl > 0.0) {
        diff += uLightDiffuse[i].rgb * nl * att;
        if (uSpecularEnable) {
          vec3 H = normalize(L + V);
          float nh = max(dot(N, H), 0.0);
          spec += uLightSpecular[i].rgb * (uMatPower > 0.0 ? pow(nh, uMatPower) : 1.0) * att;
        }
      }
    }
    diffuse = vec4(clamp(me.rgb + ma.rgb * ambient + md.rgb * diff, 0.0, 1.0), clamp(md.a, 0.0, 1.0));
    specular = vec4(clamp(ms.rgb * spec, 0.0, 1.0), uHasSpecular ? aSpecular.a : 0.0);
  }
  vDiffuse = diffuse;
  vSpecular = specular;

  vTex[0] = stageCoordinates(0, aTex0);
  vTex[1] = stageCoordinates(1, aTex1);
  vTex[2] = stageCoordinates(2, aTex2);
  vTex[3] = stageCoordinates(3, aTex3);

  // Fog: a vertex fog mode computes the factor from the view-space depth (or the distance with
  // range fog); otherwise the vertex's specular alpha carries it.
  vFogDepth = viewPos.z;
  if (uFogVertexMode != 0 && !uPretransformed) {
    float d = uRangeFog ? length(viewPos.xyz) : viewPos.z;
    vFogFactor = clamp(fogFactor(uFogVertexMode, d), 0.0, 1.0);
  } else {
    vFogFactor = uHasSpecular ? aSpecular.a : 0.0;
  }
  gl_PointSize = uHasPointSize ? aPointSize : uPointSize;
}
)GLSL";

const char* const kFixedFunctionFragmentShader = R"GLSL(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec4 vTex[4];
in float vFogFactor;
in float vFogDepth;

uniform sampler2D uTex0, uTex1, uTex2, uTex3;
uniform int uStageCount;  // stages before the first disabled colour operation
uniform int uColorOp[4], uColorArg1[4], uColorArg2[4];
uniform int uAlphaOp[4], uAlphaArg1[4], uAlphaArg2[4];
uniform int uTexProjected[4];  // 0, or the component (1 to 4) to divide by
uniform vec4 uTextureFactor;
uniform bool uSpecularAdd;
uniform int uFogMode;  // 0 off, 1 the interpolated factor, 2 table fog
uniform int uFogTableMode;
uniform float uFogStart, uFogEnd, uFogDensity;
uniform vec4 uFogColor;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform int uAlphaRef;

out vec4 fragColour;

vec4 sampleStage(int s) {
  vec4 t = vTex[s];
  vec2 uv = t.xy;
  int p = uTexProjected[s];
  if (p > 0) {
    float q = p == 1 ? t.x : p == 2 ? t.y : p == 3 ? t.z : t.w;
    uv = q != 0.0 ? uv / q : uv;
  }
  if (s == 0) return texture(uTex0, uv);
  if (s == 1) return texture(uTex1, uv);
  if (s == 2) return texture(uTex2, uv);
  return texture(uTex3, uv);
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

float tableFog(float d) {
  if (uFogTableMode == 3) return (uFogEnd - d) / (uFogEnd - uFogStart);
  if (uFogTableMode == 1) return exp(-uFogDensity * d);
  float x = uFogDensity * d;
  return exp(-x * x);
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
  for (int s = 0; s < 4; ++s) {
    if (s >= uStageCount) break;
    vec4 tex = sampleStage(s);
    vec4 c1 = argument(uColorArg1[s], current, tex);
    vec4 c2 = argument(uColorArg2[s], current, tex);
    vec3 rgb = operate(uColorOp[s], c1, c2, current, tex).rgb;
    float alpha = current.a;
    if (uAlphaOp[s] != 1) {
      vec4 a1 = argument(uAlphaArg1[s], current, tex);
      vec4 a2 = argument(uAlphaArg2[s], current, tex);
      alpha = operate(uAlphaOp[s], a1, a2, current, tex).a;
    }
    current = clamp(vec4(rgb, alpha), 0.0, 1.0);
  }
  if (uSpecularAdd) current.rgb = min(current.rgb + vSpecular.rgb, vec3(1.0));
  if (uFogMode != 0) {
    float f = uFogMode == 2 ? tableFog(vFogDepth) : vFogFactor;
    current.rgb = mix(uFogColor.rgb, current.rgb, clamp(f, 0.0, 1.0));
  }
  if (uAlphaTest) {
    int a = int(floor(current.a * 255.0 + 0.5));
    if (!passes(uAlphaFunc, a, uAlphaRef)) discard;
  }
  fragColour = current;
}
)GLSL";

}  // namespace plat::gfx
