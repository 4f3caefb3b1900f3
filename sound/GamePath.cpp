/*
 * Resolves a path below a folder one component at a time, trying the exact name before scanning
 * the directory for one that differs only in case.
 */
#include "sound/GamePath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, hence the casts to unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

std::string FindInGameFolder(const std::string& folder, const std::vector<std::string>& components) {
  if (folder.empty()) return {};
  fs::path current(folder);
  std::error_code ec;
  for (const std::string& name : components) {
    if (!IsPlainName(name)) return {};
    fs::path exact = current / name;
    // With both "Data" and "DATA" present, the spelling asked for wins.
    if (fs::exists(exact, ec)) {
      current = exact;
      continue;
    }
    fs::path found;
    // A directory that cannot be read sets ec, which ends the scan and gives an empty result.
    for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
      if (SameIgnoringCase(it->path().filename().string(), name)) {
        found = it->path();
        break;
      }
    }
    if (found.empty()) return {};
    current = found;
  }
  return current.string();
}
