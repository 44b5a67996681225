#include "engine/scene/Controller.h"

#include "engine/core/Archive.h"
#include "engine/scene/SceneFile.h"

#include "engine/core/Exception.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/EvaluationPass.h"

#include <typeinfo>
#include <utility>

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

void CController::GetValueInPass(double time, Reflection::CValue& out)
{
    CEvaluationPass pass(time, CEvaluationPass::EJoin::AnyTime);
    if (m_valuePass != pass.GetId() || !CEvaluationPass::SameTime(m_valueTime, time)) {
        // Noted before it is found: a ring of curves that leads back here at
        // this time finds no value instead of asking without end.
        m_value = Reflection::CValue();
        m_valuePass = pass.GetId();
        m_valueTime = time;
        Reflection::CValue value;
        GetValue(time, value);
        m_value = std::move(value);
        m_valuePass = pass.GetId();
        m_valueTime = time;
    }
    if (!m_value.IsEmpty())
        out = m_value;
}

bool CController::IsConstantInPass() const
{
    CEvaluationPass pass(0.0, CEvaluationPass::EJoin::AnyTime);
    if (m_constantPass != pass.GetId()) {
        m_bConstant = IsConstant();
        m_constantPass = pass.GetId();
    }
    return m_bConstant;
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
