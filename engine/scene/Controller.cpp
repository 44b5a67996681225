#include "engine/scene/Controller.h"

#include "engine/core/Archive.h"
#include "engine/scene/SceneFile.h"

#include "engine/core/Exception.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"

#include <typeinfo>

namespace Engine {
namespace Scene {

CString CController::GetName() const
{
    return CString("Controller");
}

void CController::AddEaseCurve(ControllerPtr) {}

float CController::GetMultiplier(double)
{
    return 1.0f;
}

SAnimType CController::GetValueType() const
{
    const Reflection::CTypeInfo* own = Reflection::GetTypeRegistry().GetType(typeid(*this));
    Reflection::CTypeInfo* valueType = CClassDir::FindValueType(own);
    if (!valueType)
        throw CException(
            FormatString("Controller \"%s\" Value Type Attribute not Defined", own->GetFullName().c_str()));
    return SAnimType{valueType, true};
}

SKeyRange CController::GetKeyRange(int) const
{
    return SKeyRange();
}

void CController::SetOutOfRangeType(int type, int side)
{
    if (side == kBefore)
        m_outOfRangeBefore = type;
    else if (side == kAfter)
        m_outOfRangeAfter = type;
}

int CController::GetOutOfRangeType(int side) const
{
    if (side == kBefore)
        return m_outOfRangeBefore;
    if (side == kAfter)
        return m_outOfRangeAfter;
    return -1;
}

bool CController::Serialize(CArchive& archive, int version)
{
    if (!CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring()) {
        archive.BeginChunk(0x1080, 1);
        archive.WriteInt32(m_outOfRangeBefore);
        archive.WriteInt32(m_outOfRangeAfter);
        archive.EndChunk();
        return true;
    }
    ExpectChunk(archive, 0x1080, "controller");
    m_outOfRangeBefore = archive.ReadInt32();
    m_outOfRangeAfter = archive.ReadInt32();
    return true;
}

} // namespace Scene
} // namespace Engine
