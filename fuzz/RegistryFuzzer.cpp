// The registry file's reader on any text, and the round trip: what it keeps
// must be written and read back unchanged (escaping must not lose or add a
// line break or a backslash).
#include "engine/platform/Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>> ValuesOf(const Engine::Platform::CRegistry& registry)
{
    std::vector<std::pair<std::string, std::string>> values;
    registry.ForEachValue([&](const std::string& key, const std::string& value) { values.emplace_back(key, value); });
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::Platform::CRegistry first("unused");
    first.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string text = first.SaveToText();

    Engine::Platform::CRegistry second("unused");
    second.LoadFromText(text);
    if (ValuesOf(first) != ValuesOf(second) || second.SaveToText() != text)
        std::abort();
    return 0;
}
