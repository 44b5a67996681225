/*
 * Drives an object's reflected properties from controllers, one property and controller pair at a
 * time. Evaluation goes down through the sub-anims with an explicit stack and then writes
 * controller values into the target value; recording runs the other way and pushes the properties'
 * current values into the controllers. Saving stores the pairs by property name, and loading
 * matches them by name again, so the pairs must exist before a current-form record is read. All
 * objects share the ID counter, the table of live IDs and the forced-evaluation flag. The key
 * methods are defaults for an object without keys.
 */
#include "engine/scene/Animatable.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/PropertyInfo.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/ValueOperations.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/Controller.h"
#include "engine/scene/CreateInstanceAs.h"
#include "engine/scene/CurveList.h"
#include "engine/scene/EvaluationPass.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/KeyControl.h"
#include "engine/scene/SceneTypes.h"

#include <algorithm>
#include <map>
#include <typeinfo>

namespace Engine {
namespace Scene {

using Reflection::CPropertyInfo;
using Reflection::CTypeInfo;
using Reflection::CValue;

namespace {

// Holds the next ID to hand out, not the last one given.
uint32_t s_objectCounter = CAnimatable::kFirstObjectId;
bool s_bForcedEvaluation = false;

// How many live animatables hold each ID. Never destroyed: animatables in
// static storage may go after it at exit.
std::map<uint32_t, int>& LiveIds()
{
    // Built on first use, so an animatable constructed during static initialisation already finds
    // the table.
    static auto* s_ids = new std::map<uint32_t, int>;
    return *s_ids;
}

// A count is kept because SetObjectId can give two live objects the same ID. A new entry starts at
// 0, so the first holder makes it 1.
void EnterLiveId(uint32_t id)
{
    ++LiveIds()[id];
}

void LeaveLiveId(uint32_t id)
{
    auto& ids = LiveIds();
    auto it = ids.find(id);
    // An entry goes as soon as its count reaches 0. GetHighestLiveObjectId relies on this: each
    // key left in the map has at least one live holder. An unknown ID is ignored.
    if (it != ids.end() && --it->second == 0)
        ids.erase(it);
}

} // namespace

uint32_t CAnimatable::GetHighestLiveObjectId(const CAnimatable* except)
{
    const auto& ids = LiveIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        // The excepted object's ID is skipped only when nobody else holds it. With live IDs 1001
        // and 1005 and the exception holding 1005, the result is 1001; if a second object also
        // holds 1005, the result stays 1005.
        if (except && it->first == except->m_objectId && it->second == 1)
            continue;
        return it->first;
    }
    return 0;
}

void CAnimatable::SetObjectId(uint32_t id)
{
    // The old ID has to be given up before m_objectId is overwritten, or its count would never go
    // down. The shared counter is not moved here, so a caller that sets high IDs has to raise it
    // separately.
    LeaveLiveId(m_objectId);
    m_objectId = id;
    EnterLiveId(id);
}

uint32_t CAnimatable::GetObjectCounter()
{
    return s_objectCounter;
}

void CAnimatable::SetObjectCounter(uint32_t value)
{
    s_objectCounter = value;
}

bool CAnimatable::IsForcedEvaluation()
{
    return s_bForcedEvaluation;
}

void CAnimatable::SetForcedEvaluation(bool forced)
{
    s_bForcedEvaluation = forced;
}

CAnimatable::CAnimatable() : m_objectId(s_objectCounter++)
{
    EnterLiveId(m_objectId);
}

CAnimatable::~CAnimatable()
{
    LeaveLiveId(m_objectId);
    // The pairs are still filled while dependents are told; they are emptied only afterwards.
    if (GetDependentCount() != 0)
        Broadcast(Self(), kMessageDropped, false);
    m_properties.clear();
}

int CAnimatable::OnNotify(Ptr, int message)
{
    if (message == kMessageValueChanged) {
        // The dirty bit is set before the hold test, so a held object still remembers that
        // something below it changed.
        m_flags |= kFlagDirty;
        if (m_flags & kFlagHold)
            return kNotifyStop;
    }
    return kNotifyContinue;
}

void CAnimatable::ReleaseControllers()
{
    // Holds a reference to this object for the whole call, since dropping the links could
    // otherwise release the last one while m_properties is still in use.
    Ptr keep = Self();
    DropAllReferences();
    for (SPropertyPair& pair : m_properties)
        pair.controller.Reset();
    m_properties.clear();
}

CString CAnimatable::GetName() const
{
    // Objects whose names are being asked for right now: a target chain that
    // comes back to one of them has no name.
    static std::vector<const CAnimatable*> s_asking;
    if (m_targetValue.IsEmpty())
        return CString();
    CTypeInfo* own = Reflection::GetTypeRegistry().GetType(typeid(*this));
    if (!own->IsDerivedFrom(Reflection::GetType<IReflectionAnimObject>()))
        return CString();
    IReflectionAnimObject* target = nullptr;
    // A target value that holds some other type makes the cast throw, which here simply means
    // there is no name.
    try {
        target = Reflection::CastValue<IReflectionAnimObject*>(m_targetValue);
    } catch (const CException&) {
        return CString();
    }
    // Two animatables A and B that target each other: A enters the list and asks B, B enters and
    // asks A, and A finds itself listed and returns an empty name, which both pass back.
    if (!target || target == this || std::find(s_asking.begin(), s_asking.end(), this) != s_asking.end())
        return CString();
    s_asking.push_back(this);
    struct SPop
    {
        // Taking the entry off in a destructor keeps the list right even when the target's GetName
        // throws. Calls nest, so the last entry is this object's.
        ~SPop() { s_asking.pop_back(); }
    } pop;
    return target->GetName();
}

bool CAnimatable::Serialize(CArchive& archive, int version)
{
    // The top bit of the stored flags word carries the inverse of m_bStored and is masked out of
    // m_flags both ways. Flags 0x4 on an object that is not stored are written as 0x80000004.
    constexpr int32_t kNotStoredBit = int32_t(0x80000000u);
    CTypeInfo* own = Reflection::GetTypeRegistry().GetType(typeid(*this));
    if (archive.IsStoring()) {
        // Registered before the header is written: a renumbered object must
        // be stored under its final ID, or a reader aliases another object.
        const bool written = RegisterObject(m_objectId, this);
        archive.WriteString(CString(own->GetFullName().c_str()));
        archive.WriteUInt32(m_objectId);
        // An object already written leaves only its class name and ID, which a reader resolves to
        // the earlier record. This also ends the recursion when controllers refer back to it.
        if (written)
            return false;
        archive.BeginChunk(kAnimatableChunkId, kAnimatableChunkVersion);
        archive.WriteInt32((m_flags & ~kNotStoredBit) | (m_bStored ? 0 : kNotStoredBit));
        archive.WriteString(CString(own->GetFullName().c_str()));
        // The count must match the records that follow, because the reader loops exactly that
        // often. Empty pairs are therefore left out of both: three pairs with one empty store 2.
        int32_t live = 0;
        for (const SPropertyPair& pair : m_properties)
            live += pair.controller.IsValid() ? 1 : 0;
        archive.WriteInt32(live);
        for (int i = 0; i < int(m_properties.size()); ++i) {
            ControllerPtr controller = m_properties[i].controller;
            if (!controller.IsValid())
                continue;
            archive.WriteString(GetSubAnimName(i));
            controller->Serialize(archive, version);
        }
        archive.EndChunk();
        return true;
    }

    // The class name and ID at the head of the record are not read here; the caller has consumed
    // them, and m_objectId must already be the ID under which the object is to be registered.
    if (RegisterObject(m_objectId, this))
        return false;
    const uint32_t chunkVersion = ExpectChunk(archive, kAnimatableChunkId, "animatable");
    const int32_t flags = archive.ReadInt32();
    m_bStored = (flags & kNotStoredBit) == 0;
    m_flags = flags & ~kNotStoredBit;
    if (chunkVersion >= kAnimatableChunkVersion) {
        // The class name is read only to move past it; the current form matches by sub-anim name
        // alone.
        archive.ReadString();
        const int32_t count = archive.ReadInt32();
        CheckCount(archive, count, 6);
        for (int32_t n = 0; n < count; ++n) {
            const CString name = archive.ReadString();
            // The controller is read before its name is looked up, so the archive stands at the
            // next entry even when no pair has that name.
            ControllerPtr controller = ReadAnimatableRefAs<CController>(archive, version);
            const int i = IndexOfSubAnimName(name.c_str(), true);
            if (i >= 0)
                ReplaceReadController(*this, i, controller);
            else
                NoteDroppedObject(controller);
        }
        return true;
    }
    // The old form: only the classes with reflected properties store it.
    if (dynamic_cast<CSubScene*>(this) || dynamic_cast<CCurveList*>(this))
        return true;
    ExpectChunk(archive, kOldAnimatableChunkId, "old animatable");
    // A clear low bit means that no property list follows.
    if ((archive.ReadByte() & 1) == 0)
        return true;
    const CString className = archive.ReadString();
    const int32_t count = archive.ReadInt32();
    CheckCount(archive, count, 6);
    std::vector<CPropertyInfo*> properties;
    // With an unregistered class name the list stays empty. The loop below still reads each entry
    // to keep its place, and drops the controllers.
    if (CTypeInfo* named = Reflection::GetTypeRegistry().FindType(className.c_str()))
        named->GetAllProperties(properties);
    for (int32_t n = 0; n < count; ++n) {
        const CString name = archive.ReadString();
        ControllerPtr controller = ReadAnimatableRefAs<CController>(archive, version);
        auto found = std::find_if(properties.begin(), properties.end(),
                                  [&](CPropertyInfo* property) { return property->GetName() == name.c_str(); });
        // The end test comes first, so the iterator is not dereferenced without a match. An empty
        // controller passes whatever the property's type; a live one must produce exactly that
        // type.
        if (found == properties.end() ||
            (controller.IsValid() && controller->GetValueType().type != (*found)->GetValueType())) {
            NoteDroppedObject(controller);
            continue;
        }
        CPropertyInfo* property = *found;
        // Unlike the current form, the old form can add a pair the object does not have yet.
        const int i = IndexOfProperty(property);
        if (i >= 0)
            ReplaceReadController(*this, i, controller);
        else
            AddProperty(controller, property);
    }
    return true;
}

CAnimatable::ControllerPtr CAnimatable::GetController(int i) const
{
    if (i < 0 || i >= int(m_properties.size()))
        return ControllerPtr();
    return m_properties[i].controller;
}

void CAnimatable::SetController(ControllerPtr controller, int i)
{
    // An index outside the pairs is ignored without any error.
    if (i >= 0 && i < int(m_properties.size()))
        m_properties[i].controller = controller;
}

void CAnimatable::RebuildProperties()
{
    std::vector<CPropertyInfo*> properties;
    Reflection::GetTypeRegistry().GetType(typeid(*this))->GetAllProperties(properties);
    m_properties.clear();
    for (CPropertyInfo* property : properties)
        AddProperty(ControllerPtr(), property);
    // The fresh pairs hold no controllers, so Record finds nothing to store and the call serves to
    // tell the dependents.
    Record(0.0, true);
}

void CAnimatable::Evaluate(double time)
{
    CEvaluationPass pass(time);
    if (m_evaluatedIn == pass.GetId())
        return;
    // Marked before the walk starts, so a sub-anim chain that leads back here finds the current
    // pass ID and stops.
    m_evaluatedIn = pass.GetId();
    // Each object's extra sub-anims go before its own pairs, depth first.
    // The walk keeps its own stack, so that a long chain of curves takes
    // none; the first step holds no reference (the caller holds the object).
    struct SStep
    {
        CAnimatable* object;
        AnimatablePtr keep;
        int count;
        int pairs;
        int next;
    };
    // Both counts are taken when an object goes on the stack. Sub-anims that appear during its
    // walk are not visited through this step.
    std::vector<SStep> way{SStep{this, AnimatablePtr(), GetControllerCount(), int(m_properties.size()), 0}};
    while (!way.empty()) {
        SStep& step = way.back();
        // All sub-anims of this object are finished, so its own pairs can now read controllers
        // that are up to date.
        if (step.next == step.count) {
            step.object->EvaluatePairs(time);
            way.pop_back();
            continue;
        }
        const int i = step.next++;
        // Pairs with a controller are left to EvaluatePairs. With 3 filled pairs and 5 sub-anims,
        // only indices 3 and 4 are walked here. An empty pair still goes on to GetSubAnim, which a
        // derived class may override.
        if (i < step.pairs && step.object->m_properties[size_t(i)].controller.IsValid())
            continue;
        AnimatablePtr sub = step.object->GetSubAnim(i);
        if (!sub.IsValid() || sub->m_evaluatedIn == pass.GetId())
            continue;
        // Marked when pushed, not when evaluated, so a sub-anim shared by two parents goes on the
        // stack once.
        sub->m_evaluatedIn = pass.GetId();
        // The raw pointer is taken first because the move in the next statement empties sub. That
        // push may also reallocate the vector, so step must not be used after it.
        CAnimatable* raw = sub.get_raw();
        way.push_back(SStep{raw, std::move(sub), raw->GetControllerCount(), int(raw->m_properties.size()), 0});
    }
}

void CAnimatable::EvaluatePairs(double time)
{
    // The pairs are read by index each step: a setter may change the list.
    for (int i = 0; i < int(m_properties.size()); ++i) {
        // A copy of the reference keeps the controller alive even if the setter below removes its
        // pair.
        ControllerPtr controller = m_properties[i].controller;
        if (!controller.IsValid() || controller->IsConstantInPass())
            continue;
        CValue value;
        controller->GetValueInPass(time, value);
        CPropertyInfo* property = GetProperty(i);
        // An empty value means the controller has nothing to say at this time, and the property
        // keeps what it has.
        if (!value.IsEmpty() && property)
            property->SetValue(m_targetValue, value);
    }
}

void CAnimatable::RemoveController(int i)
{
    ControllerPtr controller = GetController(i);
    if (!controller.IsValid())
        return;
    // The controller lets go of its own controllers while the local reference and the pair still
    // hold it; only then is the pair emptied.
    controller->ReleaseControllers();
    SetController(ControllerPtr(), i);
}

int CAnimatable::GetControllerCount() const
{
    return int(m_properties.size());
}

CAnimatable::AnimatablePtr CAnimatable::GetSubAnim(int i) const
{
    return AnimatablePtr(GetController(i));
}

CString CAnimatable::GetSubAnimName(int i) const
{
    // The qualified call bypasses overrides of GetProperty, so the name is that of the pair's own
    // property. GetSubAnimType does the same.
    CPropertyInfo* property = CAnimatable::GetProperty(i);
    return property ? CString(property->GetName().c_str()) : CString();
}

CPropertyInfo* CAnimatable::GetProperty(int i) const
{
    if (i < 0 || i >= int(m_properties.size()))
        return nullptr;
    return m_properties[i].property;
}

CString CAnimatable::GetClassName() const
{
    return CString(Reflection::GetTypeRegistry().GetType(typeid(*this))->GetName().c_str());
}

SAnimType CAnimatable::GetSubAnimType(int i) const
{
    CPropertyInfo* property = CAnimatable::GetProperty(i);
    if (!property)
        return SAnimType();
    return SAnimType{property->GetValueType(), true};
}

// Controllers are asked first, then the forced flag, then the keys. An object with 0 or 1 keys is
// constant, one with 2 is not. This class reports 0 keys, so without the flag its controllers
// decide.
bool CAnimatable::IsConstant() const
{
    for (const SPropertyPair& pair : m_properties) {
        if (pair.controller.IsValid() && !pair.controller->IsConstantInPass())
            return false;
    }
    if (s_bForcedEvaluation)
        return false;
    return GetKeyCount() <= 1;
}

bool CAnimatable::Record(double time, bool absolute)
{
    {
        // The inner block ends the forced scope before the dependents are notified, so their
        // reactions run under the previous flag.
        CForcedEvaluationScope forced;
        const int count = GetControllerCount();
        // The count is taken once, while the list size is tested on each round in case a getter or
        // controller shortens the list.
        for (int i = 0; i < count && i < int(m_properties.size()); ++i) {
            CPropertyInfo* property = GetProperty(i);
            ControllerPtr controller = m_properties[i].controller;
            if (!property || !controller.IsValid() || !property->GetGetter())
                continue;
            CValue current;
            property->GetValue(current, m_targetValue);
            CValue value;
            controller->GetValue(time, value);
            if (!absolute) {
                // A controller without a value at this time has no curve to shift.
                if (value.IsEmpty())
                    continue;
                // With a property at 7 and a curve giving 5, the delta is 2, and all keys move by
                // it, selected or not, so the curve keeps its shape and passes through 7 at this
                // time.
                CValue delta;
                Reflection::SubtractValues(delta, current, value);
                controller->OffsetKeyValues(delta, false);
                continue;
            }
            const auto* keys = dynamic_cast<const IKeyControl*>(controller.get_raw());
            // A controller without keys gets its first key even when the values are equal, since
            // otherwise the recorded value would exist nowhere as a key. In other cases an equal
            // value is skipped and adds nothing.
            const bool firstKey = keys && keys->GetKeyCount() == 0;
            if (!firstKey && Reflection::ValuesEqual(current, value))
                continue;
            controller->SetValue(time, current, 1);
        }
    }
    NotifyDependents(kMessageValueChanged, true);
    return true;
}

// From here on, the defaults describe an object with no keys: lookups find nothing and edits do
// nothing. A class with a key table has to override GetKeyCount and IsKeySelected for the two
// selection loops to work.
IKey* CAnimatable::NewKey(double, int)
{
    return nullptr;
}

int CAnimatable::GetSelectedKeyCount() const
{
    int selected = 0;
    for (int i = 0, count = GetKeyCount(); i < count; ++i)
        selected += IsKeySelected(i) ? 1 : 0;
    return selected;
}

int CAnimatable::GetKeyCount() const
{
    return 0;
}

double CAnimatable::GetKeyTime(int) const
{
    return 0.0;
}

IKey* CAnimatable::GetKey(int) const
{
    return nullptr;
}

int CAnimatable::GetNextSelectedKey(int i) const
{
    // Passing -1 starts at key 0, so a caller can begin with -1 and feed each result back until -1
    // returns. Lower values are also raised to 0.
    for (int k = std::max(i + 1, 0), count = GetKeyCount(); k < count; ++k) {
        if (IsKeySelected(k))
            return k;
    }
    return -1;
}

int CAnimatable::FindKey(double) const
{
    return -1;
}

bool CAnimatable::GetNeighbourKeyTime(double, int, double&) const
{
    return false;
}

void CAnimatable::DeleteKeysAt(double) {}

bool CAnimatable::HasKeyAt(double, int) const
{
    return false;
}

void CAnimatable::SetKeyValue(int, float) {}
void CAnimatable::SetKeyTime(int, double) {}
void CAnimatable::DeleteKeys(int) {}
void CAnimatable::DeleteKey(int) {}

int CAnimatable::HitTestKeys(std::vector<SKeyHit>&, double, double, float, float, int)
{
    return 2;
}

bool CAnimatable::IsKeySelected(int) const
{
    return false;
}

void CAnimatable::SelectKey(int, bool) {}
void CAnimatable::SelectKeys(int, const std::vector<SKeyHit>&) {}
void CAnimatable::OffsetKeyValues(const CValue&, bool) {}
void CAnimatable::TransformKeyTimes(const KeyTimeTransform&, int) {}
void CAnimatable::SnapKeyValues(bool) {}

void CAnimatable::AddProperty(ControllerPtr controller, CPropertyInfo* property)
{
    // Only a live controller is linked; an empty one still gets its pair, to be filled later
    // through ReplaceController.
    if (controller.IsValid())
        AddReference(controller, 0);
    m_properties.push_back(SPropertyPair{property, controller});
}

int CAnimatable::IndexOfProperty(const CPropertyInfo* property) const
{
    for (int i = 0; i < int(m_properties.size()); ++i) {
        // Properties are compared by address, so the argument must be the registered object
        // itself, not an equal description.
        if (GetProperty(i) == property)
            return i;
    }
    return -1;
}

bool CAnimatable::ReplaceController(int i, ControllerPtr controller)
{
    // The old controller must go first: RemoveController acts on whatever the pair holds, and
    // after SetController that would be the new one. The index should name an existing pair.
    RemoveController(i);
    SetController(controller, i);
    if (controller.IsValid())
        AddReference(controller, i);
    return true;
}

int CAnimatable::IndexOfSubAnimName(const char* name, bool pairsOnly) const
{
    const CString wanted(name);
    // Where a derived class reports extra sub-anims, pairsOnly keeps the search away from them, so
    // the result can be used as a pair index. Serialize depends on this when it puts controllers
    // back.
    const int count = pairsOnly ? int(m_properties.size()) : GetControllerCount();
    for (int i = 0; i < count; ++i) {
        if (GetSubAnimName(i) == wanted)
            return i;
    }
    return -1;
}

void CAnimatable::CreateDefaultControllers()
{
    // Every class is looked up before anything is linked, so that a missing
    // one leaves the object as it was (a constructor may be running).
    std::vector<CTypeInfo*> classes;
    for (const SPropertyPair& pair : m_properties) {
        CTypeInfo* valueType = pair.property->GetValueType();
        CTypeInfo* controllerClass = CClassDir::Get().FindDefaultController(valueType);
        if (!controllerClass)
            throw CException(
                FormatString("Can't find default controller for type '%s'", valueType->GetFullName().c_str()));
        classes.push_back(controllerClass);
    }
    // The cast gives the value the target interface's pointer type, so the constructor argument is
    // a typed null that stands for no target.
    const std::vector<CValue> arguments{CValue(static_cast<IAnimatableTarget*>(nullptr))};
    // Entry i of classes belongs to pair i, since the first loop added one class per pair in
    // order.
    for (int i = 0; i < int(classes.size()); ++i)
        ReplaceController(i, dynamic_ref_cast<CController>(CreateInstanceAs<CAnimatable>(classes[i], arguments)));
    // The new controllers take over the properties' present values at time 0, so that evaluating
    // there gives back what the object already had.
    Record(0.0, true);
}

} // namespace Scene
} // namespace Engine
