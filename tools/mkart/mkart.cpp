// mkart: writes the programs' art into a folder and a C++ source that embeds every resource file
// (the art and any committed files) as the resource table that plat::FindResourceData searches.
//
//   mkart OUT_DIR OUT_CPP [rcdata:NAME=PATH | bitmap:ID=PATH]...
//
// A committed file replaces the generated art of the same type and name (names compare without
// regard to case). The source embeds the files with the assembler's .incbin, so the build does
// not compile megabytes of array initialisers.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ArtTextures.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: mkart OUT_DIR OUT_CPP [rcdata:NAME=PATH | bitmap:ID=PATH]...\n";
    return 2;
  }
  const fs::path outDir = fs::absolute(argv[1]);
  const fs::path outCpp = argv[2];
  std::error_code ec;
  fs::create_directories(outDir, ec);

  std::vector<Entry> entries;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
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

  std::ofstream cpp(outCpp, std::ios::trunc);
  cpp << "// Made by mkart at build time: the programs' resource table.\n"
         "#include <cstddef>\n#include <cstdint>\n\n#include \"platform/win32/Resources.h\"\n\n"
         "__asm__(\".pushsection .rodata.qv_resources,\\\"a\\\",@progbits\\n\"\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string sym = "qv_resource_" + std::to_string(i);
    const std::string line = ".balign 16\n.globl " + sym + "\n.hidden " + sym + "\n" + sym +
                             ":\n.incbin " + Quote(entries[i].path.string()) + "\n";
    cpp << "        " << CxxLiteral(line) << "\n";
  }
  cpp << "        \".popsection\\n\");\n\n";
  cpp << "extern \"C\" {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    cpp << "__attribute__((visibility(\"hidden\"))) extern const uint8_t qv_resource_" << i << "[];\n";
  }
  cpp << "}\n\nnamespace plat {\n\nextern const ResourceEntry kBuiltInResources[] = {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    cpp << "    {ResourceType::" << (entries[i].bitmap ? "Bitmap" : "RcData") << ", "
        << Quote(entries[i].name) << ", qv_resource_" << i << ", " << entries[i].size << "u},\n";
  }
  if (entries.empty()) cpp << "    {ResourceType::RcData, nullptr, nullptr, 0u},\n";
  cpp << "};\nextern const size_t kBuiltInResourceCount = " << entries.size() << ";\n\n}  // namespace plat\n";
  if (!cpp) {
    std::cerr << "mkart: cannot write " << outCpp << "\n";
    return 1;
  }
  return 0;
}
