#pragma once
// The integer keys of the "Options" section, each with the option field that it holds and its
// default, in the order in which the settings are read.
#include <span>

#include "app/core/MovakApp.h"

struct OptionKey {
    const char* key;
    int CMovakApp::*field;
    int defaultValue;
};

std::span<const OptionKey> OptionKeys();
