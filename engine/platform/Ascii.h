// Case folding of the ASCII letters only, as the C locale folds them: file
// and pack names, profile names, registry keys and URL schemes compare
// without regard to case whatever the user's locale, and characters past
// 'z' (UTF-8 bytes, UTF-16 units) stay as they are.
#pragma once

namespace Engine::Platform {

template <class T> constexpr T ToLowerAscii(T c)
{
    return c >= T('A') && c <= T('Z') ? T(c - T('A') + T('a')) : c;
}

template <class T> constexpr T ToUpperAscii(T c)
{
    return c >= T('a') && c <= T('z') ? T(c - T('a') + T('A')) : c;
}

} // namespace Engine::Platform
