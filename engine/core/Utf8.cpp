// UTF-8 <-> UTF-16 conversion between CString and CWString.
#include "engine/core/String.h"

namespace Engine {

namespace {

// Takes one UTF-16 unit or three UTF-8 bytes, so a substitution fits the space both converters
// reserve.
constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Writes one to four bytes and returns the position after them. The caller provides the room, and
// no terminator is added. U+20AC becomes E2 82 AC.
char* EncodeCodePoint(uint32_t cp, char* out)
{
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

// Decodes one sequence starting at p; returns the code point, or U+FFFD for a
// malformed, overlong, surrogate or truncated sequence, and advances p past
// the bytes it consumed (at least one).
uint32_t DecodeOne(const unsigned char*& p)
{
    const unsigned char b0 = *p++;
    if (b0 < 0x80)
        return b0;
    int extra;
    uint32_t cp;
    uint32_t minimum;
    // C0 and C1 could only begin overlong forms, F5 and above would exceed U+10FFFF, and 80 to BF
    // are continuation bytes, so none of them may lead.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed, so decoding resumes with it: C3 41 gives U+FFFD and
        // then "A".
        if ((*p & 0xC0) != 0x80)
            return kReplacement; // the terminator is never a continuation byte
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    // The minimum catches overlong forms the lead byte lets through, such as E0 80 80, which
    // decodes to 0 but needs at least 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

} // namespace

CString EncodeUTF8(const char16_t* text)
{
    CString result;
    if (text == nullptr || text[0] == 0)
        return result;
    int length = 0;
    while (text[length])
        ++length;
    // A single unit needs at most three bytes, and a surrogate pair needs four for its two units.
    result.Reserve(3 * length + 4);
    char* out = result.GetBuffer();
    for (int i = 0; i < length; ++i) {
        uint32_t u = text[i];
        // For the last unit, the lookahead reads the terminator, which is not a low surrogate, so
        // an unpaired high one is replaced.
        if (IsHighSurrogate(u) && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            u = kReplacement;
        }
        out = EncodeCodePoint(u, out);
    }
    result.SetDataLength(int(out - result.GetBuffer()));
    return result;
}

CString EncodeUTF8(const CWString& text)
{
    return EncodeUTF8(text.GetChars());
}

CWString DecodeUTF8(const char* text)
{
    CWString result;
    if (text == nullptr || text[0] == 0)
        return result;
    int length = 0;
    while (text[length])
        ++length;
    // Every byte yields at most one unit; four bytes yield two.
    result.Reserve(length);
    char16_t* out = result.GetBuffer();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // DecodeOne always advances, so even malformed input reaches the terminator.
    while (*p) {
        const uint32_t cp = DecodeOne(p);
        if (cp >= 0x10000) {
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *out++ = char16_t(cp);
        }
    }
    result.SetDataLength(int(out - result.GetBuffer()));
    return result;
}

CWString DecodeUTF8(const CString& text)
{
    return DecodeUTF8(text.GetChars());
}

} // namespace Engine
