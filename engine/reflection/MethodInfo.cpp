#include "engine/reflection/MethodInfo.h"

#include "engine/reflection/ReflectionException.h"

namespace Engine {
namespace Reflection {

CValue& CMethodInfo::Invoke(CValue&, const CValue&, const std::vector<CValue>&) const
{
    throw CInvokeNotImplementedException();
}

CValue& CMethodInfo::InvokeConst(CValue&, const CValue&, const std::vector<CValue>&) const
{
    throw CInvokeNotImplementedException();
}

} // namespace Reflection
} // namespace Engine
