// Parses the input as an XML document, from memory and through a stream
// (both must agree), walks the tree reading every attribute as each number
// kind, and hands the root to the locale reader, whose only way to refuse
// input is CException.
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"

#include <cstdint>
#include <vector>

using Engine::CXMLElement;

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Counts the elements, reading every attribute on the way, without recursion.
int Walk(const CXMLElement* root)
{
    int count = 0;
    std::vector<const CXMLElement*> pending{root};
    while (!pending.empty()) {
        const CXMLElement* element = pending.back();
        pending.pop_back();
        ++count;
        for (int i = 0; i < element->GetAttrCount(); ++i) {
            const Engine::CXMLAttr& attr = element->GetAttrList().GetAt(i);
            int n = 0;
            float f = 0;
            double d = 0;
            (void)attr.TryGetIntValue(n);
            (void)attr.TryGetFloatValue(f);
            (void)attr.TryGetDoubleValue(d);
            (void)element->GetAttrList().GetWideValueAt(i);
        }
        (void)element->FindChild(nullptr, "locale");
        for (int i = 0; i < element->GetChildCount(); ++i)
            pending.push_back(element->GetChild(i));
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (Engine::CLog::GetInstance().SetPath(Engine::CString()), true);
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    Engine::CXMLFile fromMemory;
    const bool okMemory = fromMemory.LoadFromMemory(data, size);

    Engine::CMemoryFile stream(data, int32_t(size));
    Engine::CXMLFile fromStream;
    const bool okStream = fromStream.Load(stream);
    Check(okMemory == okStream);
    Check((fromMemory.GetRoot() == nullptr) == (fromStream.GetRoot() == nullptr));
    if (!fromMemory.GetRoot())
        return 0;
    Check(Walk(fromMemory.GetRoot()) == Walk(fromStream.GetRoot()));

    Engine::CLocaleManager locales;
    try {
        locales.LoadFromXML(fromMemory.GetRoot());
    } catch (const Engine::CException&) {}
    for (int i = 0; i < locales.GetLocaleCount(); ++i)
        for (const auto& entry : locales.GetLocale(i)->GetStrings())
            Check(locales.GetLocale(i)->HasString(entry.first));
    return 0;
}
