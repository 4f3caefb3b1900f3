#include "platform/win32/Resources.h"

namespace plat {

// Written by tools/mkart at build time.
extern const ResourceEntry kBuiltInResources[];
extern const size_t kBuiltInResourceCount;

std::span<const ResourceEntry> BuiltInResourceTable() {
  return {kBuiltInResources, kBuiltInResourceCount};
}

}  // namespace plat
