/*
 * Builds formatted strings for exception messages and guarantees that what() yields readable text,
 * falling back to an empty string when the message has no characters.
 */
#include "engine/core/Exception.h"

namespace Engine {

const char* CException::what() const noexcept
{
    const char* chars = m_message.GetChars();
    return chars ? chars : "";
}

CString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString result = FormatStringV(format, args);
    va_end(args);
    return result;
}

CString FormatStringV(const char* format, va_list args)
{
    CString result;
    result.FormatV(format, args);
    return result;
}

} // namespace Engine
