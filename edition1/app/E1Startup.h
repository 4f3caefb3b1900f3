#pragma once
// How zyk3d starts and rides: its document, its name, no device capabilities, its instruments,
// and the ride view of the first edition (its environment and draw records, its train rules, fog,
// cull distance, camera limit and ride music place).
#include "app/MovakAppStartup.h"

MovakStartupProfile E1StartupProfile();
