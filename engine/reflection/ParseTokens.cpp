/*
 * Reads whitespace, integers, floats and fixed literals out of a text, one token at a time, for
 * parsers that chain the calls on one shared position. A reader starts where the previous one
 * stopped, so a caller can give up at the first refusal. CharAt turns a read outside the text into
 * a zero character, which ends the digit loops without a separate length check.
 * IsAtEndAfterWhitespace closes such a chain.
 */
#include "engine/reflection/ParseTokens.h"

#include <cstdint>

namespace Engine {
namespace Reflection {
namespace {

char CharAt(const CString& text, int position)
{
    return position >= 0 && position < text.GetLength() ? text.GetAt(position) : '\0';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

} // namespace

int SkipWhitespace(const CString& text, int& position)
{
    const int start = position;
    while (position >= 0 && position < text.GetLength() && IsWhitespace(text.GetAt(position)))
        ++position;
    return position - start;
}

bool ParseIntToken(const CString& text, int& position, int& value)
{
    value = 0;
    if (position < 0 || position >= text.GetLength())
        return false;
    const int start = position;
    const bool negative = text.GetAt(position) == '-';
    if (negative)
        ++position;
    // For a lone "-" the position now equals the length; CharAt yields zero and the token is
    // refused.
    if (!IsDigit(CharAt(text, position))) {
        position = start;
        return false;
    }
    // Unsigned, so that overlong numbers wrap instead of overflowing.
    uint32_t magnitude = 0;
    for (char c = CharAt(text, position); IsDigit(c); c = CharAt(text, ++position))
        magnitude = magnitude * 10u + uint32_t(c - '0');
    // Negating while still unsigned lets "-2147483648" through: its magnitude does not fit a
    // positive int, but 0u minus it converts to the smallest int.
    value = int(negative ? 0u - magnitude : magnitude);
    return true;
}

bool MatchLiteral(const CString& text, int& position, const CString& literal)
{
    const int length = literal.GetLength();
    if (position < 0 || position >= text.GetLength() || length > text.GetLength() - position)
        return false;
    for (int i = 0; i < length; ++i) {
        if (text.GetAt(position + i) != literal.GetAt(i))
            return false;
    }
    // Moved only after the whole literal compared equal, so after a partial match the caller can
    // try another literal at the same place.
    position += length;
    return true;
}

bool IsAtEndAfterWhitespace(const CString& text, int position)
{
    SkipWhitespace(text, position);
    return position == text.GetLength();
}

bool ParseFloatToken(const CString& text, int& position, float& value)
{
    value = 0.0f;
    if (position < 0 || position >= text.GetLength())
        return false;
    const int start = position;
    float sign = 1.0f;
    if (CharAt(text, position) == '-') {
        sign = -1.0f;
        ++position;
    }
    bool integerDigits = false;
    for (char c = CharAt(text, position); IsDigit(c); c = CharAt(text, ++position)) {
        value = value * 10.0f + float(c - '0');
        integerDigits = true;
    }
    if (CharAt(text, position) == '.') {
        if (!integerDigits && !IsDigit(CharAt(text, position + 1))) {
            position = start;
            return false;
        }
        float weight = 1.0f;
        for (char c = CharAt(text, ++position); IsDigit(c); c = CharAt(text, ++position)) {
            // For "1.25" the value goes 1, 1.2, 1.25 as the weight falls to 0.1 and 0.01, within
            // float rounding.
            weight *= 0.1f;
            value += weight * float(c - '0');
        }
    }
    value *= sign;
    return true;
}

} // namespace Reflection
} // namespace Engine
