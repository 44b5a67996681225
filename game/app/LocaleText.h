// Locale texts with numbers in them. The texts are data: they are never
// used as printf formats. Only "%d" (the next number) and "%%" (a percent
// sign) are replaced; every other '%' stays as written, and a "%d" without
// a number left stays as well.
#pragma once

#include "engine/core/String.h"

#include <initializer_list>

namespace Game {

Engine::CWString FormatLocaleText(const Engine::CWString& text, std::initializer_list<int> numbers);
Engine::CString FormatLocaleText(const Engine::CString& text, std::initializer_list<int> numbers);

} // namespace Game
