// Small .x models for the mesh tests, written as text (and one as binary tokens).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xfix {

// A unit quad (two triangles) in the z = 0 plane with normals and texture coordinates, inside a
// frame that moves it by (10, 0, 0). One material per triangle, named by the two texture names
// (empty: no TextureFilename).
std::string Quad(const std::string& texture0, const std::string& texture1, float alpha1 = 1.0f);

// A mesh of `materials` triangles side by side, triangle i with material i, each material's
// texture name and alpha from the lists.
std::string Strip(const std::vector<std::string>& textures, const std::vector<float>& alphas);

// The text of `text` with the header replaced.
inline std::string WithHeader(const std::string& header, const std::string& text) {
    return header + text.substr(16);
}

// The binary encoding of the quad of Quad("a.bmp", "") without normals or texture coordinates.
std::vector<uint8_t> BinaryQuad();

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace xfix
