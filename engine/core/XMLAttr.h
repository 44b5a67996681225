// One attribute of an XML start tag: a name and a value, both the UTF-8 that
// expat delivered, with typed reads of the value.
//
// A typed read succeeds only when the whole value is a number: leading white
// space and a sign are allowed (strtol/strtod rules), anything after the
// digits fails, and so does an empty value or a number outside the target
// type. Numbers use the '.' decimal point.
#pragma once

#include "engine/core/String.h"

#include <utility>

namespace Engine {

class CXMLAttr
{
public:
    CXMLAttr() = default;
    CXMLAttr(const CString& name, const CString& value) : m_name(name), m_value(value) {}
    CXMLAttr(const CString& name, CString&& value) : m_name(name), m_value(std::move(value)) {}

    const CString& GetName() const { return m_name; }
    const CString& GetValue() const { return m_value; }

    // On failure out is left unchanged.
    [[nodiscard]] bool TryGetIntValue(int& out) const;
    [[nodiscard]] bool TryGetFloatValue(float& out) const;
    [[nodiscard]] bool TryGetDoubleValue(double& out) const;

    // The same reads, throwing CException with the value when they fail.
    int GetIntValue() const;
    float GetFloatValue() const;
    double GetDoubleValue() const;

private:
    friend class CXMLTreeBuilder;

    CString m_name;
    CString m_value;
};

} // namespace Engine
