// The exception of the document libraries (place documents, maps, sprite
// libraries): a CException made from a printf-style message.
//
// Header-only on purpose: the sprite-library and map documents sit below the
// place documents and throw it too, so it must not need a link to this
// folder's library.
#pragma once

#include "engine/core/Exception.h"

#include <cstdarg>

namespace PlaceSDK {

class CPlaceException : public Engine::CException
{
public:
    CPlaceException() : Engine::CException("") {}
    explicit CPlaceException(const char* format, ...) __attribute__((format(printf, 2, 3))) : Engine::CException("")
    {
        va_list args;
        va_start(args, format);
        SetFormatted(format, args);
        va_end(args);
    }

private:
    // A variadic list cannot reach a base constructor: the base is given the
    // formatted text afterwards.
    void SetFormatted(const char* format, va_list args)
    {
        if (format)
            static_cast<Engine::CException&>(*this) = Engine::CException(Engine::FormatStringV(format, args));
    }
};

} // namespace PlaceSDK
