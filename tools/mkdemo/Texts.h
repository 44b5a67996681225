// The texts and settings of the demo content, shared by the generator and
// the lint (which checks that every one of them reached the pack).
#pragma once

#include "tools/mkdemo/Content.h"

#include <string>
#include <utility>
#include <vector>

namespace Demo {

// Every locale string the screens read, as (id, text).
std::vector<std::pair<std::string, std::string>> ScreenStrings(const SBuildOptions& options);
// The strings the dialogs name through "text_id".
std::vector<std::pair<std::string, std::string>> DialogTexts();
// Every game setting as (key, value text); a value with '.' is a float.
std::vector<std::pair<std::string, std::string>> Settings();

} // namespace Demo
