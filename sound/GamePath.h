#pragma once
// Finds a file under the game's folder. Copies of the game on Linux may spell folder and file names
// in any case ("DATA/CSS1.DAT"), so each component is matched without regard to case when no entry
// of exactly that name exists.

#include <string>
#include <vector>

// The path of folder/components[0]/components[1]/..., each component matched exactly or else
// case-insensitively among the entries of its parent; an empty string when a component is missing
// or the folder is empty. Components are plain names (no separators, no "." or "..").
std::string FindInGameFolder(const std::string& folder, const std::vector<std::string>& components);
