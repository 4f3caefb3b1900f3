#pragma once
// The first edition's own resources and settings keys, installed at start-up in place of the
// program's: its document template (".sv4" parks only), its menu, its ride view form and the
// "Options" keys without "Imperial" and "ShowPhysics"; and, added to the shared resource table,
// its JPEG image of every DDS texture.
#include <span>

#include "app/core/OptionKeys.h"
#include "resources/ResourceOverrides.h"

// Installs them all; the first edition's main calls it before the application starts.
void InstallE1Resources();
