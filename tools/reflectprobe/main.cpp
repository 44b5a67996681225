// reflectprobe: shows what the reflection registry holds.
//
//   reflectprobe list
//
// One line per registered type, in registration order (a type registered
// twice appears twice): its full name, a tab, then its capabilities, each
// either its word or "-": comparator, calculator, formatter, parser, and the
// number of constructors. Only the registrations of the libraries the tool
// links are shown: the reflection module's core types first, then those of
// the engine modules the game's UI module builds on, then the game's dialog
// and control classes.
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "tools/common/ToolSupport.h"

#include <cstdio>
#include <cstring>

using Engine::Reflection::CTypeInfo;

namespace {

using Tools::Usage;

const char kUsage[] = "usage: reflectprobe list\n";

const char* Capability(bool present, const char* word)
{
    return present ? word : "-";
}

int List()
{
    for (const CTypeInfo* type : Engine::Reflection::GetTypeRegistry().GetRegisteredTypes()) {
        std::printf("%s\t%s %s %s %s constructors=%zu\n", type->GetFullName().c_str(),
                    Capability(type->GetComparator() != nullptr, "comparator"),
                    Capability(type->GetCalculator() != nullptr, "calculator"),
                    Capability(type->FindFormatter() != nullptr, "formatter"),
                    Capability(type->FindParser() != nullptr, "parser"), type->GetConstructors().size());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("reflectprobe", kUsage);
    if (argc != 2 || std::strcmp(argv[1], "list") != 0)
        return Usage();
    return Tools::RunGuarded(List);
}
