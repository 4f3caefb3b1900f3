/*
 * Finds a named block of bytes, first as a file on disk and then in a table held in memory. The
 * resource lookups all go through ResourceTable(), so a change of table takes effect at the next
 * call. They return views of the entries' own memory; LoadNamedData alone copies the bytes out.
 */
#include "platform/win32/Resources.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace plat {
namespace {

std::span<const ResourceEntry> g_override;
// The shared table followed by the program's added resources; empty when it adds none.
std::vector<ResourceEntry> g_program;

// Folds only ASCII letters, so the result does not depend on the locale: "Grass.DDS" equals
// "grass.dds", while bytes above 127 must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return true;
}

}  // namespace

// An empty span counts as not set, so an override without entries falls through to the next table.
std::span<const ResourceEntry> ResourceTable() {
  if (!g_override.empty()) return g_override;
  if (!g_program.empty()) return g_program;
  return BuiltInResourceTable();
}

void SetProgramResources(std::span<const ResourceEntry> added) {
  // Clearing first makes a second call replace the earlier additions. Spans taken from
  // ResourceTable() while g_program was in use are invalid afterwards.
  g_program.clear();
  if (added.empty()) return;
  const std::span<const ResourceEntry> shared = BuiltInResourceTable();
  g_program.reserve(shared.size() + added.size());
  g_program.assign(shared.begin(), shared.end());
  g_program.insert(g_program.end(), added.begin(), added.end());
}

void SetResourceTable(std::span<const ResourceEntry> table) { g_override = table; }

std::span<const uint8_t> FindResourceData(ResourceType type, std::string_view name) {
  for (const ResourceEntry& e : ResourceTable()) {
    // The null test must come before the comparison, because a string_view cannot be built from a
    // null pointer.
    if (e.type == type && e.name != nullptr && EqualNoCase(e.name, name)) {
      return {e.data, e.size};
    }
  }
  return {};
}

std::span<const uint8_t> FindResourceData(std::string_view name) {
  return FindResourceData(ResourceType::RcData, name);
}

std::span<const uint8_t> FindBitmapResource(unsigned id) {
  return FindResourceData(ResourceType::Bitmap, std::to_string(id));
}

std::optional<std::filesystem::path> FindInstallFile(std::string_view installDir,
                                                     std::string_view name) {
  namespace fs = std::filesystem;
  std::string joined;
  joined.reserve(installDir.size() + name.size());
  joined.append(installDir);
  joined.append(name);
  std::replace(joined.begin(), joined.end(), '\\', '/');
  if (joined.empty()) return std::nullopt;

  // With an error_code, a folder that cannot be read counts as a failed match instead of throwing.
  std::error_code ec;
  fs::path exact(joined);
  if (fs::is_regular_file(exact, ec)) return exact;

  // Match the path one component at a time, without regard to case where the exact name is
  // missing. Empty components (doubled slashes) and "." are kept as they stand.
  fs::path current = exact.is_absolute() ? exact.root_path() : fs::path(".");
  // current is the path probed on disk and starts at "." for relative names, so that there is a
  // folder to list; result leaves that "." out. If the disk holds data/grass.dds, "Data\Grass.DDS"
  // probes "./data/grass.dds" and returns "data/grass.dds".
  fs::path result = exact.is_absolute() ? exact.root_path() : fs::path();
  for (const fs::path& part : exact.relative_path()) {
    const std::string comp = part.string();
    if (comp.empty() || comp == "." || comp == "..") {
      current /= part;
      result /= part;
      continue;
    }
    fs::path candidate = current / part;
    if (!fs::exists(candidate, ec)) {
      bool found = false;
      if (fs::is_directory(current, ec)) {
        for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
          if (EqualNoCase(it->path().filename().string(), comp)) {
            candidate = it->path();
            found = true;
            break;
          }
        }
      }
      if (!found) return std::nullopt;
    }
    current = candidate;
    result /= candidate.filename();
  }
  if (fs::is_regular_file(current, ec)) return result;
  return std::nullopt;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, which would become a huge size in the cast below.
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  out.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    out.clear();
    return false;
  }
  return true;
}

DataSource LoadNamedData(std::string_view installDir, std::string_view name,
                         std::vector<uint8_t>& out) {
  out.clear();
  if (auto path = FindInstallFile(installDir, name)) {
    // An empty file still counts as found and hides the resource; one that cannot be read falls
    // through to it.
    if (ReadWholeFile(*path, out)) return DataSource::File;
  }
  std::span<const uint8_t> res = FindResourceData(name);
  if (!res.empty()) {
    out.assign(res.begin(), res.end());
    return DataSource::Resource;
  }
  out.clear();
  return DataSource::None;
}

}  // namespace plat
