// Token readers shared by the reflection parsers. A position is an index
// into the text that the caller owns and the readers advance; the character
// at the length (the terminator) counts as "no character". Characters are
// bytes.
#pragma once

#include "engine/core/String.h"

namespace Engine {
namespace Reflection {

// Advances over tab, line feed, carriage return and space; returns the
// number of characters skipped (0 at or past the end).
int SkipWhitespace(const CString& text, int& position);

// An optional '-' and at least one decimal digit; no '+'. Digits beyond the
// 32-bit range wrap around (computed unsigned, so "4294967297" gives 1).
// A refused token leaves the position where it was (a '-' is given back);
// an accepted one leaves it on the first character after the digits.
bool ParseIntToken(const CString& text, int& position, int& value);

// True, with the position moved past the literal, when the literal stands
// exactly at the position. An empty literal matches without moving at any
// position below the length, and never at the end of the text.
bool MatchLiteral(const CString& text, int& position, const CString& literal);

// An optional '-', decimal digits, an optional '.' with more digits, read in
// single-precision arithmetic. No exponent and no '+'. A point needs a digit
// before or after it: a lone "." is refused (and a '-' taken before it given
// back). A token without any digit ("-", or a character that is neither
// digit nor point) is accepted as 0; the caller decides by what follows.
bool ParseFloatToken(const CString& text, int& position, float& value);

// The frame of every strict parser: true when only whitespace follows the
// position.
bool IsAtEndAfterWhitespace(const CString& text, int position);

} // namespace Reflection
} // namespace Engine
