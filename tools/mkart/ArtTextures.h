// The programs' own textures, bitmaps and cursor images, drawn from code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct ArtFile {
  std::string name;  // the resource name ("grass.dds", "Tree01S.tga", "lrud.jpg") or bitmap number
  bool bitmap;       // a numbered bitmap resource rather than RCDATA
  std::vector<uint8_t> data;
};

std::vector<ArtFile> MakeAllArt();

}  // namespace art
