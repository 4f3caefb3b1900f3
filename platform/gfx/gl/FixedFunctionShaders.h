// The GLSL 330 program that reproduces the fixed-function pipeline our drawing code relies on:
// transforms, per-vertex lighting (directional, point, spot), material colour sources, four texture
// stages with their operations and coordinate transforms, specular add, vertex and table fog, alpha
// test and point size. Uniform-driven branches keep it to one program.
#pragma once

namespace plat::gfx {

constexpr int kShaderStages = 4;
constexpr int kShaderLights = 8;

// Attribute locations.
enum ShaderAttribute {
  kAttrPosition = 0,
  kAttrNormal = 1,
  kAttrDiffuse = 2,
  kAttrSpecular = 3,
  kAttrTex0 = 4,  // 4 to 7: the coordinates each stage reads
  kAttrPointSize = 8,
};

// The shader bodies. A program is made for each combination of the switches in force (lighting,
// light types, stage operations, fog modes, ...), given as a block of #define lines placed after
// the #version line, so that llvmpipe runs only the code a draw needs.
extern const char* const kFixedFunctionVertexShader;
extern const char* const kFixedFunctionFragmentShader;

}  // namespace plat::gfx
