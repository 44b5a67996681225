// Token readers shared by the reflection parsers. A position is an index
// into the text that the caller owns and the readers advance; the character
// at the length (the terminator) counts as "no character".
#pragma once

#include "engine/core/String.h"

namespace Engine {
namespace Reflection {

// Advances over tab, line feed, carriage return and space; returns the
// number of characters skipped (0 at or past the end).
int SkipWhitespace(const CString& text, int& position);

// An optional '-', decimal digits, an optional '.' with more digits, read in
// single-precision arithmetic. No exponent and no '+'. A point needs a digit
// before or after it: a lone "." is refused (and a '-' taken before it given
// back). A token without any digit ("-", or a character that is neither
// digit nor point) is accepted as 0; the caller decides by what follows.
bool ParseFloatToken(const CString& text, int& position, float& value);

} // namespace Reflection
} // namespace Engine
