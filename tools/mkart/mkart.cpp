// mkart: writes the programs' art into a folder and a C++ source that embeds every resource file
// (the art and any committed files) as the resource table that plat::FindResourceData searches.
//
//   mkart OUT_DIR OUT_CPP [--jpeg-twins TWINS_CPP] [rcdata:NAME=PATH | bitmap:ID=PATH]...
//
// A committed file replaces the generated art of the same type and name (names compare without
// regard to case). The source embeds the files with the assembler's .incbin, so the build does
// not compile megabytes of array initialisers.
//
// With --jpeg-twins it also writes, for every "NAME.dds" resource of the table, a "NAME.jpg" image
// of the DDS's top level, and a second source embedding them as the table of the first edition's
// JPEG images (plat::JpegTwinResourceTable), which that program adds to the shared table for
// adapters without DXT1. A name the shared table already holds as ".jpg" gets no twin.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ArtTextures.h"
#include "platform/gfx/ImageCodec.h"

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

struct Entry {
  bool bitmap;
  std::string name;
  fs::path path;
  uintmax_t size;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A string as a C++ or assembler string literal.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Any text as a C++ string literal.
std::string CxxLiteral(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

bool ReadFile(const fs::path& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && Lower(s.substr(s.size() - suffix.size())) == suffix;
}

// Baseline JPEG of BGRA8 pixels, alpha dropped, chroma at full resolution. A colour-keyed texture
// (a DDS with transparent texels, which decode as black) is loaded with opaque black as its key,
// which matches exactly: it gets the finest quantisation, so that as much of its black surround
// as the format allows decodes as black again rather than as a dark fringe.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t height,
                                bool keyed) {
  const int kQuality = keyed ? 100 : 92;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);  // a codec failure ends the tool with libjpeg's message
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* from = bgra.data() + size_t(cinfo.next_scanline) * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      row[x * 3] = from[x * 4 + 2];
      row[x * 3 + 1] = from[x * 4 + 1];
      row[x * 3 + 2] = from[x * 4];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Writes the source that embeds `entries` as the table `table` (with `count`), the blocks under
// the assembler symbols `prefix`N in the section `section`; `accessor`, when given, is the
// signature of a function (declared in `header`) that returns the table.
bool WriteTable(const fs::path& outCpp, const std::vector<Entry>& entries, const std::string& what,
                const std::string& prefix, const std::string& table, const std::string& count,
                const std::string& section, const std::string& header, const std::string& accessor) {
  std::ofstream cpp(outCpp, std::ios::trunc);
  cpp << "// Made by mkart at build time: " << what << ".\n"
         "#include <cstddef>\n#include <cstdint>\n\n#include \"" << header << "\"\n\n"
         "__asm__(\".pushsection .rodata." << section << ",\\\"a\\\",@progbits\\n\"\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string sym = prefix + std::to_string(i);
    const std::string line = ".balign 16\n.globl " + sym + "\n.hidden " + sym + "\n" + sym +
                             ":\n.incbin " + Quote(entries[i].path.string()) + "\n";
    cpp << "        " << CxxLiteral(line) << "\n";
  }
  cpp << "        \".popsection\\n\");\n\n";
  cpp << "extern \"C\" {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    cpp << "__attribute__((visibility(\"hidden\"))) extern const uint8_t " << prefix << i << "[];\n";
  }
  cpp << "}\n\nnamespace plat {\n\nextern const ResourceEntry " << table << "[] = {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    cpp << "    {ResourceType::" << (entries[i].bitmap ? "Bitmap" : "RcData") << ", "
        << Quote(entries[i].name) << ", " << prefix << i << ", " << entries[i].size << "u},\n";
  }
  if (entries.empty()) cpp << "    {ResourceType::RcData, nullptr, nullptr, 0u},\n";
  cpp << "};\nextern const size_t " << count << " = " << entries.size() << ";\n";
  if (!accessor.empty()) {
    cpp << "\n" << accessor << " {\n    return {" << table << ", " << count << "};\n}\n";
  }
  cpp << "\n}  // namespace plat\n";
  if (!cpp) {
    std::cerr << "mkart: cannot write " << outCpp << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: mkart OUT_DIR OUT_CPP [--jpeg-twins TWINS_CPP] "
                 "[rcdata:NAME=PATH | bitmap:ID=PATH]...\n";
    return 2;
  }
  const fs::path outDir = fs::absolute(argv[1]);
  const fs::path outCpp = argv[2];
  std::error_code ec;
  fs::create_directories(outDir, ec);

  std::vector<Entry> entries;
  fs::path twinsCpp;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--jpeg-twins") {
      if (i + 1 >= argc) {
        std::cerr << "mkart: --jpeg-twins needs the source to write\n";
        return 2;
      }
      twinsCpp = argv[++i];
      continue;
    }
    const size_t colon = arg.find(':'), eq = arg.find('=');
    if (colon == std::string::npos || eq == std::string::npos || eq < colon) {
      std::cerr << "mkart: bad resource argument " << arg << "\n";
      return 2;
    }
    const std::string kind = arg.substr(0, colon);
    if (kind != "rcdata" && kind != "bitmap") {
      std::cerr << "mkart: unknown resource type " << kind << "\n";
      return 2;
    }
    const fs::path path = fs::absolute(arg.substr(eq + 1));
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
      std::cerr << "mkart: cannot read " << path << "\n";
      return 1;
    }
    entries.push_back({kind == "bitmap", arg.substr(colon + 1, eq - colon - 1), path, size});
  }

  for (art::ArtFile& f : art::MakeAllArt()) {
    const bool replaced = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
      return e.bitmap == f.bitmap && Lower(e.name) == Lower(f.name);
    });
    if (replaced) continue;
    const fs::path path = outDir / (f.bitmap ? "bitmap" + f.name + ".bmp" : f.name);
    if (!WriteFile(path, f.data)) {
      std::cerr << "mkart: cannot write " << path << "\n";
      return 1;
    }
    entries.push_back({f.bitmap, f.name, path, f.data.size()});
  }

  if (!WriteTable(outCpp, entries, "the programs' resource table", "qv_resource_", "kBuiltInResources",
                  "kBuiltInResourceCount", "qv_resources", "platform/win32/Resources.h", ""))
    return 1;

  if (twinsCpp.empty()) return 0;
  const fs::path twinDir = outDir / "jpeg";
  fs::create_directories(twinDir, ec);
  std::vector<Entry> twins;
  for (const Entry& e : entries) {
    if (e.bitmap || !EndsWithNoCase(e.name, ".dds")) continue;
    const std::string twinName = e.name.substr(0, e.name.size() - 4) + ".jpg";
    const bool shared = std::any_of(entries.begin(), entries.end(), [&](const Entry& other) {
      return !other.bitmap && Lower(other.name) == Lower(twinName);
    });
    if (shared) continue;
    std::vector<uint8_t> bytes;
    plat::gfx::DecodedImage image;
    std::string error;
    if (!ReadFile(e.path, bytes) || !plat::gfx::DecodeImage(bytes.data(), bytes.size(), image, &error) ||
        !plat::gfx::DecompressImage(image) || image.levels.empty()) {
      std::cerr << "mkart: cannot decode " << e.path << (error.empty() ? "" : ": " + error) << "\n";
      return 1;
    }
    const plat::gfx::ImageLevel& top = image.levels.front();
    const std::vector<uint8_t> jpeg = EncodeJpeg(top.data, top.width, top.height, image.hasAlpha);
    const fs::path path = twinDir / twinName;
    if (!WriteFile(path, jpeg)) {
      std::cerr << "mkart: cannot write " << path << "\n";
      return 1;
    }
    twins.push_back({false, twinName, path, jpeg.size()});
  }
  if (!WriteTable(twinsCpp, twins, "the first edition's JPEG images of its DDS textures", "qv_jpeg_twin_",
                  "kJpegTwinResources", "kJpegTwinResourceCount", "qv_jpeg_twins",
                  "resources/JpegTwins.h", "std::span<const ResourceEntry> JpegTwinResourceTable()"))
    return 1;
  return 0;
}
