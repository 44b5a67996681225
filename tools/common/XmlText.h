// Text written into an XML document by the tools that write locale files.
#pragma once

#include <string>

namespace Tools {

// The text with & < > " written as entities, so that it stands as element
// content or as an attribute value in double quotes; with apostrophe, '
// too (for a value that may be quoted either way).
inline std::string EscapeXmlText(const std::string& text, bool apostrophe = false)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            if (apostrophe)
                out += "&apos;";
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace Tools
