/*
 * Enters the built-in number types, bool and two string classes in the type registry, with the
 * helpers that compare, calculate, format and parse their values. An entry is one statement:
 * ReflectValue registers the type and its pointer forms, then ValueType hands over the helpers,
 * which the type owns from then on. RegisterNumber is the shared form for numbers; bool and the
 * strings are spelled out because they take other calculators.
 */
#include "engine/reflection/CoreRegistration.h"

#include "engine/core/String.h"
#include "engine/reflection/BoolOrderCalculator.h"
#include "engine/reflection/BoolTypeFormatter.h"
#include "engine/reflection/BoolTypeParser.h"
#include "engine/reflection/DoubleTypeFormatter.h"
#include "engine/reflection/FloatTypeFormatter.h"
#include "engine/reflection/FloatTypeParser.h"
#include "engine/reflection/IntTypeFormatter.h"
#include "engine/reflection/IntTypeParser.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/StringTypeFormatter.h"
#include "engine/reflection/StringTypeParser.h"
#include "engine/reflection/TotalOrderCalculator.h"
#include "engine/reflection/VoidCalculator.h"

#include <string>

namespace Engine {
namespace Reflection {
namespace {

template <class T>
void RegisterNumber(const char* name, CTypeFormatter* formatter = nullptr, CTypeParser* parser = nullptr)
{
    // A null formatter or parser means the type gets no such helper: double, for instance, is
    // given a formatter but no parser.
    ReflectValue<T>(name).ValueType(new CTotalOrderComparator<T>, new CTotalOrderCalculator<T>, formatter, parser);
}

} // namespace

void RegisterPrimitiveTypes()
{
    using namespace Formatters;
    // The three char types are distinct in C++, as are int and long even where their sizes match,
    // so each needs its own entry.
    RegisterNumber<char>("char");
    RegisterNumber<signed char>("signed char");
    RegisterNumber<unsigned char>("unsigned char");
    RegisterNumber<int>("int", new CIntTypeFormatter, new CIntTypeParser);
    RegisterNumber<unsigned int>("unsigned int");
    RegisterNumber<long>("long int");
    RegisterNumber<long long>("long long int");
    RegisterNumber<unsigned long>("unsigned long int");
    RegisterNumber<unsigned long long>("unsigned long long int");
    RegisterNumber<short>("short int");
    RegisterNumber<unsigned short>("unsigned short int");
    ReflectValue<bool>("bool").ValueType(new CTotalOrderComparator<bool>, new CBoolOrderCalculator,
                                         new CBoolTypeFormatter, new CBoolTypeParser);
    RegisterNumber<float>("float", new CFloatTypeFormatter, new CFloatTypeParser);
    RegisterNumber<double>("double", new CDoubleTypeFormatter);
    RegisterNumber<long double>("long double");
    ReflectValue<std::string>("std::string")
        .ValueType(new CTotalOrderComparator<std::string>, new CVoidCalculator<std::string>, nullptr, nullptr);
    ReflectValue<CString>("Engine::CString")
        .ValueType(new CTotalOrderComparator<CString>, new CVoidCalculator<CString>, new CStringTypeFormatter,
                   new CStringTypeParser);
}

} // namespace Reflection
} // namespace Engine
