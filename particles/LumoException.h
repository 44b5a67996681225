// The particle library's exception: a message only, thrown by value by the
// library's loading and creation code.
#pragma once

namespace LumoParticles {

class CLumoException
{
public:
    CLumoException() = default;
    explicit CLumoException(const char* message);
    CLumoException(const CLumoException& other);
    CLumoException& operator=(const CLumoException& other);
    ~CLumoException();

    // printf-style message.
    static CLumoException Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The message, or null when there is none.
    const char* GetExceptionMessage() const { return m_message; }

private:
    char* m_message = nullptr;
};

} // namespace LumoParticles
