/*
 * Fills numbers into locale texts with one scan, written as a template so that wide and narrow
 * strings follow the same rules.
 */
#include "game/app/LocaleText.h"

#include <string>

namespace Game {

namespace {

// With the single number 3, "%d/%d 50%%" becomes "3/%d 50%": the second "%d" finds no number left
// and is copied as it stands.
template <class TChar, class TString> TString Format(const TChar* text, int length, std::initializer_list<int> numbers)
{
    std::basic_string<TChar> out;
    const int* next = numbers.begin();
    for (int i = 0; i < length; ++i) {
        const TChar c = text[i];
        // The zero after the last character makes a trailing '%' fall through to the plain copy.
        const TChar following = i + 1 < length ? text[i + 1] : TChar(0);
        if (c == TChar('%') && following == TChar('%')) {
            out += TChar('%');
            ++i;
        } else if (c == TChar('%') && following == TChar('d') && next != numbers.end()) {
            for (char digit : std::to_string(*next++))
                out += TChar(digit);
            ++i;
        } else {
            out += c;
        }
    }
    return TString(out.c_str());
}

} // namespace

Engine::CWString FormatLocaleText(const Engine::CWString& text, std::initializer_list<int> numbers)
{
    return Format<char16_t, Engine::CWString>(text.c_str(), text.GetLength(), numbers);
}

Engine::CString FormatLocaleText(const Engine::CString& text, std::initializer_list<int> numbers)
{
    return Format<char, Engine::CString>(text.c_str(), text.GetLength(), numbers);
}

} // namespace Game
