#include "platform/win32/Resources.h"

namespace plat {

std::span<const ResourceEntry> BuiltInResourceTable() { return {}; }

}  // namespace plat
