/*
 * Stores an exception's message as a heap copy that each object owns alone, so copies and
 * assignments duplicate the text and the destructor frees it.
 */
#include "particles/LumoException.h"

#include "engine/core/Exception.h"

#include <cstring>

namespace LumoParticles {

namespace {
char* CopyMessage(const char* message)
{
    if (message == nullptr)
        return nullptr;
    // The extra byte holds the terminator: "abc" takes 4 bytes.
    const size_t size = std::strlen(message) + 1;
    char* copy = new char[size];
    std::memcpy(copy, message, size);
    return copy;
}
} // namespace

CLumoException::CLumoException(const char* message) : m_message(CopyMessage(message)) {}

CLumoException::CLumoException(const CLumoException& other) : m_message(CopyMessage(other.m_message)) {}

CLumoException& CLumoException::operator=(const CLumoException& other)
{
    if (this != &other) {
        // Copied before the old text is freed, so a failed allocation leaves this object
        // unchanged.
        char* copy = CopyMessage(other.m_message);
        delete[] m_message;
        m_message = copy;
    }
    return *this;
}

CLumoException::~CLumoException()
{
    delete[] m_message;
}

CLumoException CLumoException::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const Engine::CString text = Engine::FormatStringV(format, args);
    va_end(args);
    // text dies on return; the constructor copies it first.
    return CLumoException(text.c_str());
}

} // namespace LumoParticles
