#pragma once
// The first edition's JPEG images of every DDS texture, for adapters that cannot use DXT1
// textures: "NAME.jpg" showing the top level of "NAME.dds". Drawn at build time by tools/mkart and
// compiled into the first edition only; it adds them to its resource table at start-up.
#include <span>

#include "platform/win32/Resources.h"

namespace plat {

std::span<const ResourceEntry> JpegTwinResourceTable();

}  // namespace plat
