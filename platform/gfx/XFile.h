// The DirectX .x file reader: text and uncompressed binary files, 32- or 64-bit floats, parsed into
// a tree of data objects that the mesh loader interprets by template name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/D3D8Types.h"

namespace plat::gfx {

// One data object: `Mesh Box01 { ... }`. Values are the object's own numbers and strings in file
// order (separators dropped, since the loader reads each template by its counts); children are the
// nested data objects and the `{ Name }` references, in file order. A reference is a child with
// `isReference` set and the referenced object's name in `name`.
struct XObject {
  std::string templateName;
  std::string name;
  bool isReference = false;
  std::vector<double> numbers;
  std::vector<std::string> strings;
  std::vector<XObject> children;
};

// Parses a whole file (header included). The top-level data objects become the root's children;
// template declarations are skipped. D3DXERR_INVALIDDATA for a bad header, a compressed file,
// unbalanced braces, a malformed token or nesting deeper than the reader allows.
HRESULT ParseXFile(std::span<const uint8_t> bytes, XObject& root);

}  // namespace plat::gfx
