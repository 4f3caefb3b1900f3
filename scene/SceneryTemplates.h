#pragma once
// The three built-in shapes that bases, walls and roofs are scaled copies of, in local units:
// x and z from -1 to 1, y from 0 to 1; and their shared index buffer.
#include <cstddef>
#include <cstdint>

struct SceneryTemplateVertex {
    // Which normal the vertex takes: its own, or one of the slope normals worked out from the
    // shape's height.
    enum : uint8_t { FIXED = 0, LEANTO_SLOPE = 1, GABLE_SLOPE_1 = 2, GABLE_SLOPE_2 = 3 };
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    uint8_t normal;
};

constexpr size_t kBoxVertexCount = 24;
constexpr size_t kRoofVertexCount = 18;
constexpr size_t kSceneryTemplateIndexCount = 84;

extern const SceneryTemplateVertex kBoxTemplate[kBoxVertexCount];
extern const SceneryTemplateVertex kLeanToTemplate[kRoofVertexCount];
extern const SceneryTemplateVertex kGabledTemplate[kRoofVertexCount];
// Indices relative to a shape's first vertex: the box at 0, the lean-to roof at 36, the gabled
// roof at 60.
extern const uint16_t kSceneryTemplateIndices[kSceneryTemplateIndexCount];
