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

// The keys in use: the program's own unless a program built from this tree installed its set.
std::span<const OptionKey> OptionKeys();
// The program's keys, whatever is installed.
std::span<const OptionKey> DefaultOptionKeys();
// Installs keys (an empty span restores the program's); the table must live as long as the program.
void SetOptionKeys(std::span<const OptionKey> keys);
