/*
 * Converts attribute text to numbers through strtol and strtod. The Try methods do the checking
 * and report failure as false; the Get methods call them and turn that into an exception quoting
 * the text. Float reads go through the double read and add a range check.
 */
#include "engine/core/XMLAttr.h"

#include "engine/core/Exception.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Engine {

bool CXMLAttr::TryGetIntValue(int& out) const
{
    if (m_value.GetLength() == 0)
        return false;
    const char* text = m_value.c_str();
    char* end = nullptr;
    // The conversion sets errno on overflow but does not clear it on success, so a stale ERANGE
    // would reject a valid number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // long is 64 bits here, so the int range needs its own check.
    if (end == text || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool CXMLAttr::TryGetDoubleValue(double& out) const
{
    if (m_value.GetLength() == 0)
        return false;
    const char* text = m_value.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    // Underflow to a tiny value is harmless; overflow to infinity is not a
    // number anybody wrote on purpose.
    if (end == text || *end != '\0' || (errno == ERANGE && std::isinf(value)))
        return false;
    out = value;
    return true;
}

bool CXMLAttr::TryGetFloatValue(float& out) const
{
    double value = 0.0;
    if (!TryGetDoubleValue(value))
        return false;
    // Rejects finite doubles too large for float, such as 1e39, before the cast. Infinity or NaN
    // spelled out in the text passes, as it does in the double read.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return false;
    out = static_cast<float>(value);
    return true;
}

int CXMLAttr::GetIntValue() const
{
    int value = 0;
    if (!TryGetIntValue(value))
        throw CException(
            FormatString("CXMLAttr : GetIntValue() : FAILED : Can't parse '%s' as int value", m_value.c_str()));
    return value;
}

float CXMLAttr::GetFloatValue() const
{
    float value = 0.0f;
    if (!TryGetFloatValue(value))
        throw CException(
            FormatString("CXMLAttr : GetFloatValue() : FAILED : Can't parse '%s' as float value", m_value.c_str()));
    return value;
}

double CXMLAttr::GetDoubleValue() const
{
    double value = 0.0;
    if (!TryGetDoubleValue(value))
        throw CException(
            FormatString("CXMLAttr : GetDoubleValue() : FAILED : Can't parse '%s' as double value", m_value.c_str()));
    return value;
}

} // namespace Engine
