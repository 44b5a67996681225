#include "engine/reflection/StringOrder.h"

#include <algorithm>
#include <cstring>

namespace Engine {

bool operator<=(const CString& a, const CString& b)
{
    if (a.IsEmpty())
        return true;
    if (b.IsEmpty())
        return false;
    const int common = std::min(a.GetLength(), b.GetLength());
    // memcmp compares unsigned bytes, whatever the signedness of char.
    const int order = std::memcmp(a.c_str(), b.c_str(), size_t(common));
    if (order != 0)
        return order < 0;
    return a.GetLength() <= b.GetLength();
}

} // namespace Engine
