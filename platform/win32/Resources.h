// Resources compiled into the program, and the "InstallDir" file lookup that overrides them.
//
// The programs carry their textures, bitmaps, cursors and models as a table of named byte blocks
// (built from resources/ at build time). Names are found without regard to case, as Windows finds
// resource names. Two kinds are told apart: RCDATA blocks found by name ("grass.dds",
// "Tree01S.tga", "lrud.jpg") and bitmaps found by number (198, 208 to 214), each a complete
// 8-bit BMP file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class ResourceType { RcData, Bitmap };

// One entry of a resource table. Bitmaps are named by their number in decimal ("198").
struct ResourceEntry {
  ResourceType type;
  const char* name;
  const uint8_t* data;
  size_t size;
};

// The RCDATA resource of that name, compared without regard to case; an empty span when there is
// none.
std::span<const uint8_t> FindResourceData(std::string_view name);

// The resource of that type and name (bitmaps: the number in decimal), without regard to case.
std::span<const uint8_t> FindResourceData(ResourceType type, std::string_view name);

// The bitmap resource of that number; an empty span when there is none.
std::span<const uint8_t> FindBitmapResource(unsigned id);

// Every entry of the table in use (the program's own, with its added resources, unless a test
// replaced it).
std::span<const ResourceEntry> ResourceTable();

// Replaces the table that the lookups search; an empty span restores the program's own. For tests
// that need a small store of their own. The entries must outlive their use.
void SetResourceTable(std::span<const ResourceEntry> table);

// The program's own table, made by the build from resources/ and the generated art.
std::span<const ResourceEntry> BuiltInResourceTable();

// Adds resources that one program carries beyond the shared table (the first edition's JPEG
// images); they follow the shared entries in ResourceTable(), so a shared name is found first. An
// empty span removes them. Called at start-up, before any lookup runs; the entries must outlive
// their use.
void SetProgramResources(std::span<const ResourceEntry> added);

// The path of the file named by `installDir` followed directly by `name` (no separator is added;
// an empty prefix means the current folder). Backslashes become slashes. When that path does not
// exist as it stands, each component is matched without regard to case in its folder, since the
// games' files and the names in models come in any case. Returns nothing when no file is found.
std::optional<std::filesystem::path> FindInstallFile(std::string_view installDir,
                                                     std::string_view name);

// Reads a whole file. False (and `out` empty) when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

// Where LoadNamedData found its bytes.
enum class DataSource { None, File, Resource };

// The lookup of models and textures: the file "InstallDir" + name first, then the RCDATA resource
// of that name. Returns where the bytes came from (None: found nowhere, `out` empty).
DataSource LoadNamedData(std::string_view installDir, std::string_view name,
                         std::vector<uint8_t>& out);

}  // namespace plat
