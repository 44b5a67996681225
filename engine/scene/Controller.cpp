/*
 * Gives controllers their shared base: values looked up once per evaluation pass, a constancy
 * answer kept per pass, and the out-of-range settings with their storage. GetValueInPass joins a
 * pass, searches the values noted for it and otherwise runs LookUp, which finds what a controller
 * depends on before the controller itself. Notes are tied to a pass id and are dropped when the
 * controller is first looked up in another pass. Both graph walks keep their own stack, so long
 * chains do not use up the call stack.
 */
#include "engine/scene/Controller.h"

#include "engine/core/Archive.h"
#include "engine/scene/SceneFile.h"

#include "engine/core/Exception.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/EvaluationPass.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace Engine {
namespace Scene {

CString CController::GetName() const
{
    return CString("Controller");
}

void CController::AddEaseCurve(ControllerPtr) {}

// The neutral factor: a controller that does not override this leaves a value unscaled.
float CController::GetMultiplier(double)
{
    return 1.0f;
}

// The out value stays as it was if nothing was found, for example when a ring leads back to a
// lookup still under way and its note is empty.
void CController::GetValueInPass(double time, Reflection::CValue& out)
{
    CEvaluationPass pass(time, CEvaluationPass::EJoin::AnyTime);
    if (!FoundValue(pass.GetId(), time))
        LookUp(pass.GetId(), time);
    const Reflection::CValue* value = FoundValue(pass.GetId(), time);
    if (value && !value->IsEmpty())
        out = *value;
}

// The pointer leads into m_found and holds only until the next lookup is noted, which may move the
// entries.
const Reflection::CValue* CController::FoundValue(uint64_t pass, double time) const
{
    CEvaluationPass::NoteSearch();
    if (m_foundPass != pass)
        return nullptr;
    const SFound* found = FindFound(time);
    return found ? &found->value : nullptr;
}

namespace {

// Up to this many times a controller's noted values are searched in turn.
constexpr size_t kUnindexedTimes = 8;

} // namespace

// A few times are compared one by one; beyond eight, the map built by BeginLookup answers instead.
// Both ways must agree on which times count as the same.
const CController::SFound* CController::FindFound(double time) const
{
    if (m_found.size() <= kUnindexedTimes) {
        for (const SFound& found : m_found) {
            if (CEvaluationPass::SameTime(found.time, time))
                return &found;
        }
        return nullptr;
    }
    const auto at = m_foundIndex.find(CEvaluationPass::TimeKey(time));
    return at == m_foundIndex.end() ? nullptr : &m_found[at->second];
}

// False tells LookUp that nothing has to be found first, so GetValue is called at once.
bool CController::FindUnfoundLookup(uint64_t, SLookupCursor&, SLookup&) const
{
    return false;
}

void CController::BeginLookup(uint64_t pass, double time)
{
    const bool firstInPass = m_foundPass != pass;
    if (!CEvaluationPass::NoteLookup(firstInPass, m_documentControllers)) {
        // A local copy, adjusted for the message only. On a first lookup m_found still holds the
        // notes of an older pass, which is why the message then reports 0 for this controller.
        CEvaluationPass::SWork work = CEvaluationPass::GetWork();
        work.asked += firstInPass ? 1 : 0;
        work.document = std::max<uint64_t>(work.document, m_documentControllers);
        const Reflection::CTypeInfo* type = Reflection::GetTypeRegistry().GetType(typeid(*this));
        throw CException(FormatString(
            "Scene evaluation error: controller %u of class \"%s\" is asked at more times than the "
            "document allows: %llu lookups in one evaluation of %llu controllers, %llu of them of "
            "this one",
            unsigned(GetObjectId()), type ? type->GetFullName().c_str() : typeid(*this).name(),
            static_cast<unsigned long long>(work.lookups), static_cast<unsigned long long>(work.Controllers()),
            static_cast<unsigned long long>(firstInPass ? 0 : m_found.size())));
    }
    if (firstInPass) {
        m_found.clear();
        m_foundIndex.clear();
        m_foundPass = pass;
    }
    // Noted before it is found: a ring of curves that leads back here at
    // this time finds no value instead of asking without end.
    m_found.push_back(SFound{time, Reflection::CValue()});
    // The ninth note enters all nine into the index, and later ones are added singly. Changing one
    // branch without the other would leave times that FindFound cannot see.
    if (m_found.size() == kUnindexedTimes + 1) {
        for (size_t i = 0; i < m_found.size(); ++i)
            m_foundIndex.emplace(CEvaluationPass::TimeKey(m_found[i].time), i);
    } else if (m_found.size() > kUnindexedTimes + 1) {
        m_foundIndex.emplace(CEvaluationPass::TimeKey(time), m_found.size() - 1);
    }
}

// For A eased by B and B eased by C, the stack grows to A, B, C; then C is evaluated first, B next
// and A last, each finding the value it needs already noted.
void CController::LookUp(uint64_t pass, double time)
{
    // The controllers a lookup asks are found first, deepest first, on a
    // stack of their own: a chain of curves, each easing the next, is as
    // deep as it is long. GetValue then finds each value it asks noted.
    struct SStep
    {
        CController* controller;
        ControllerPtr keep;
        double time;
        SLookupCursor cursor;
    };
    BeginLookup(pass, time);
    std::vector<SStep> way{SStep{this, ControllerPtr(), time, SLookupCursor{0, time}}};
    while (!way.empty()) {
        // The controller and time are taken out of the step because the push below may move the
        // stack's entries. The cursor stays in the step, so the search can go on from there when
        // this step is on top again.
        CController& controller = *way.back().controller;
        const double at = way.back().time;
        SLookup next;
        if (controller.FindUnfoundLookup(pass, way.back().cursor, next)) {
            next.controller->BeginLookup(pass, next.time);
            way.push_back(
                SStep{next.controller, ControllerPtr(next.controller), next.time, SLookupCursor{0, next.time}});
            continue;
        }
        Reflection::CValue value;
        controller.GetValue(at, value);
        // The note is searched for again after GetValue, since further lookups of the same
        // controller may have moved the entries.
        if (SFound* found = controller.FindFound(at))
            found->value = std::move(value);
        way.pop_back();
    }
}

// Joining a pass gives the id under which the answer is kept, so the walk runs once per pass and
// controller. The time 0.0 plays no part in the answer.
bool CController::IsConstantInPass() const
{
    CEvaluationPass pass(0.0, CEvaluationPass::EJoin::AnyTime);
    if (m_constantPass != pass.GetId())
        FindConstancy(pass.GetId());
    return m_bConstant;
}

void CController::FindConstancy(uint64_t pass) const
{
    // A controller's constancy asks its components': theirs are found
    // first, on a stack of their own. One met again on its own way (a ring)
    // answers that it changes.
    struct SStep
    {
        const CController* controller;
        ControllerPtr keep;
        int next;
    };
    m_constantPass = pass;
    m_bConstant = false;
    std::vector<SStep> way{SStep{this, ControllerPtr(), 0}};
    while (!way.empty()) {
        // This reference is invalid after the push below, so the loop goes straight on without
        // touching it again.
        SStep& step = way.back();
        if (step.next < step.controller->GetPairCount()) {
            ControllerPtr component = step.controller->GetController(step.next++);
            // A component already marked for this pass is either finished or still on the stack.
            // Skipping it means a shared one is worked out once and a ring comes to an end.
            if (component.IsValid() && component->m_constantPass != pass) {
                component->m_constantPass = pass;
                component->m_bConstant = false;
                const CController* raw = component.get_raw();
                way.push_back(SStep{raw, std::move(component), 0});
            }
            continue;
        }
        // Reached when all components have been visited, so IsConstant can rely on their noted
        // answers.
        step.controller->m_bConstant = step.controller->IsConstant();
        way.pop_back();
    }
}

// typeid gives the class of the actual object, so a derived controller answers with the value type
// found for its own class.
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

// A side other than before or after is ignored here, and the getter answers -1 for it.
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

// The base class's data comes first, then one chunk with the two rules. Reading must keep the
// order of writing, before and then after, as nothing in the chunk tells them apart.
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
