// The engine's exception: one formatted message naming the class and method,
// then " : FAILED : " and the reason. Thrown and caught by value.
#pragma once

#include "engine/core/String.h"

#include <cstdarg>
#include <exception>

namespace Engine {

class CException : public std::exception
{
public:
    explicit CException(const CString& message) : m_message(message) {}
    explicit CException(const char* message) : m_message(message) {}

    const CString& GetMessage() const { return m_message; }
    // Never null, so it can go straight to a log or a message box.
    const char* what() const noexcept override;

private:
    CString m_message;
};

// A new string formatted printf-style.
CString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

} // namespace Engine
