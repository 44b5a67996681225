#include "engine/scene/SceneFile.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/Controller.h"
#include "engine/scene/CreateInstanceAs.h"
#include "engine/scene/CurveList.h"
#include "engine/scene/ReferenceTarget.h"
#include "engine/scene/SceneContainer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <map>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine {
namespace Scene {

namespace {

std::map<uint32_t, ref_ptr<CAnimatable>>& ObjectMap()
{
    static std::map<uint32_t, ref_ptr<CAnimatable>> s_objects;
    return s_objects;
}

// The objects whose records are being read right now, outermost first.
std::vector<CAnimatable*>& ReadingStack()
{
    static std::vector<CAnimatable*> s_reading;
    return s_reading;
}

bool IsExactly(const CAnimatable& object, Reflection::CTypeInfo* type)
{
    return Reflection::GetTypeRegistry().GetType(typeid(object)) == type;
}

struct SReadingScope
{
    explicit SReadingScope(CAnimatable* object) { ReadingStack().push_back(object); }
    ~SReadingScope() { ReadingStack().pop_back(); }
    SReadingScope(const SReadingScope&) = delete;
    SReadingScope& operator=(const SReadingScope&) = delete;
};

std::vector<ref_ptr<CAnimatable>>& Dropped()
{
    static std::vector<ref_ptr<CAnimatable>> s_dropped;
    return s_dropped;
}

// A name read from a file, fit for a one-line message: bytes that are not
// printable ASCII are shown as \xNN.
std::string Printable(const CString& name)
{
    std::string text;
    for (const char* c = name.c_str(); *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += char(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", unsigned(byte));
            text += escaped;
        }
    }
    return text;
}

// Releases the graphs below the roots (ReleaseSceneGraph) in one walk, so
// that what several roots share is walked once. What a holder outside the
// graphs still links (another scene's member, say) is left as it is, with
// all it holds: only the links to it go. Curve lists are emptied when the
// graphs go whole, so that rings of curves are freed; a part of a graph
// that lives on keeps them, as a curve in one may be the curve of an
// object that stays.
void ReleaseGraphs(const std::vector<CReferenceTarget*>& roots, bool emptyCurveLists);

// Releases, in one walk, the graphs of the objects that nothing links to.
void ReleaseUnlinked(const std::vector<ref_ptr<CAnimatable>>& objects)
{
    std::vector<CReferenceTarget*> roots;
    for (const ref_ptr<CAnimatable>& object : objects) {
        if (object.IsValid() && object->GetDependentCount() == 0)
            roots.push_back(object.Get());
    }
    ReleaseGraphs(roots, false);
}

} // namespace

std::string UnknownClassMessage(const CString& className)
{
    return "Scene serialization error: unknown class \"" + Printable(className) + "\"";
}

void ClearObjectMap()
{
    // A dropped object that nothing links to would keep itself alive through
    // its own curve lists, whose links hold both ways.
    std::vector<ref_ptr<CAnimatable>> dropped;
    dropped.swap(Dropped());
    ReleaseUnlinked(dropped);
    ObjectMap().clear();
}

void ReleaseUnlinkedObjects()
{
    std::vector<ref_ptr<CAnimatable>> objects;
    for (const auto& entry : ObjectMap())
        objects.push_back(entry.second);
    ReleaseUnlinked(objects);
}

void NoteDroppedObject(ref_ptr<CAnimatable> object)
{
    if (object.IsValid())
        Dropped().push_back(object);
}

void ReplaceReadController(CAnimatable& object, int i, ref_ptr<CController> controller)
{
    NoteDroppedObject(ref_ptr<CAnimatable>(object.GetController(i).Get()));
    object.ReplaceController(i, controller);
}

std::vector<uint32_t> GetObjectMapIds()
{
    std::vector<uint32_t> ids;
    for (const auto& entry : ObjectMap())
        ids.push_back(entry.first);
    return ids;
}

bool RegisterObject(uint32_t id, CAnimatable* object)
{
    auto& objects = ObjectMap();
    auto found = objects.find(id);
    if (found == objects.end()) {
        objects[id] = ref_ptr<CAnimatable>(object);
        return false;
    }
    if (found->second.Get() == object)
        return true;
    uint32_t fresh = CAnimatable::GetObjectCounter();
    while (objects.count(fresh) != 0)
        ++fresh;
    CAnimatable::SetObjectCounter(fresh + 1);
    object->SetObjectId(fresh);
    objects[fresh] = ref_ptr<CAnimatable>(object);
    return false;
}

ref_ptr<CAnimatable> ReadAnimatableRef(CArchive& archive, int version, IAnimatableTarget* target)
{
    if (archive.IsStoring())
        return ref_ptr<CAnimatable>();
    const CString className = archive.ReadString();
    if (className == "NULL")
        return ref_ptr<CAnimatable>();
    Reflection::CTypeInfo* type = Reflection::GetTypeRegistry().FindType(className.c_str());
    if (!type)
        throw CSceneFileException(CString(UnknownClassMessage(className).c_str()));
    const uint32_t id = archive.ReadUInt32();
    std::vector<CAnimatable*>& reading = ReadingStack();
    auto& objects = ObjectMap();
    auto found = objects.find(id);
    if (found != objects.end() && found->second.IsValid() && IsExactly(*found->second.Get(), type)) {
        // An object inside its own record (as its member, curve or
        // controller) would make every broadcast and evaluation recurse.
        if (std::find(reading.begin(), reading.end(), found->second.Get()) != reading.end())
            throw CSceneFileException(
                FormatString("Scene serialization error: object %u of class \"%s\" is part of itself", unsigned(id),
                             Printable(className).c_str()));
        return found->second;
    }
    if (int(reading.size()) >= kMaxRecordDepth)
        throw CSceneFileException("Scene serialization error: objects nested too deeply");
    std::vector<Reflection::CValue> arguments{Reflection::CValue(target)};
    ref_ptr<CAnimatable> object = CreateInstanceAs<CAnimatable>(type, arguments);
    if (object.IsValid()) {
        object->SetObjectId(id);
        ReadObjectBody(archive, version, object.Get());
    }
    return object;
}

void ReadObjectBody(CArchive& archive, int version, CAnimatable* object)
{
    try {
        if (int(ReadingStack().size()) >= kMaxRecordDepth)
            throw CSceneFileException("Scene serialization error: objects nested too deeply");
        SReadingScope scope(object);
        object->Serialize(archive, version);
    } catch (...) {
        // The release after a failed read finds the objects of the map; one
        // whose record failed before it entered there (a class that maps
        // itself only in newer forms) goes as a dropped record, or the
        // links it made (its members, the parts its constructor linked)
        // would keep it alive.
        const auto found = ObjectMap().find(object->GetObjectId());
        if (found == ObjectMap().end() || found->second.Get() != object)
            NoteDroppedObject(ref_ptr<CAnimatable>(object));
        throw;
    }
}

void WriteAnimatableRef(CArchive& archive, int version, CAnimatable* object)
{
    if (!object) {
        archive.WriteString(CString("NULL"));
        return;
    }
    object->Serialize(archive, version);
}

namespace {

// What an object of the graph holds below it: its sub-anims (members,
// property controllers, the curves of its lists) and the objects it links
// (the curve lists themselves, records of a modifier list that no slot
// names any more).
std::vector<CReferenceTarget::Ptr> PartsBelow(CReferenceTarget& object)
{
    std::vector<CReferenceTarget::Ptr> parts;
    if (auto* animatable = dynamic_cast<CAnimatable*>(&object)) {
        for (int i = 0; i < animatable->GetControllerCount(); ++i)
            parts.emplace_back(animatable->GetSubAnim(i).Get());
    }
    for (int i = 0; i < object.GetReferenceCount(); ++i)
        parts.push_back(object.GetReference(i));
    return parts;
}

// The objects below some roots: `order` holds each once, every object
// before the objects it holds (where the graph has no cycle), and `members`
// the same objects, to tell what is of the graph.
struct SGraph
{
    std::vector<CReferenceTarget::Ptr> order;
    std::unordered_set<CReferenceTarget*> members;
};

// The order is the reverse of a depth-first post-order, walked without
// recursion.
SGraph GraphFromTheTop(const std::vector<CReferenceTarget*>& roots)
{
    struct SStep
    {
        CReferenceTarget::Ptr object;
        std::vector<CReferenceTarget::Ptr> left;
    };
    SGraph graph;
    std::unordered_set<CReferenceTarget*>& seen = graph.members;
    std::vector<CReferenceTarget::Ptr>& order = graph.order;
    for (CReferenceTarget* root : roots) {
        if (!seen.insert(root).second)
            continue;
        std::vector<SStep> path;
        path.push_back(SStep{CReferenceTarget::Ptr(root), PartsBelow(*root)});
        while (!path.empty()) {
            SStep& step = path.back();
            if (step.left.empty()) {
                order.push_back(std::move(step.object));
                path.pop_back();
                continue;
            }
            CReferenceTarget::Ptr part = std::move(step.left.back());
            step.left.pop_back();
            if (!part.IsValid() || !seen.insert(part.get_raw()).second)
                continue;
            std::vector<CReferenceTarget::Ptr> below = PartsBelow(*part);
            path.push_back(SStep{std::move(part), std::move(below)});
        }
    }
    std::reverse(order.begin(), order.end());
    return graph;
}

// The objects of the graph that a holder outside it links (another scene's
// member, a controller of another graph whose property or list it is), and
// everything they hold: they live on, and the other holder must find them
// as they were. The roots go whoever links them.
std::unordered_set<CReferenceTarget*> HeldFromOutside(const SGraph& graph, const std::vector<CReferenceTarget*>& roots)
{
    const std::unordered_set<CReferenceTarget*> going(roots.begin(), roots.end());
    std::vector<CReferenceTarget::Ptr> pending;
    for (const CReferenceTarget::Ptr& object : graph.order) {
        if (going.count(object.get_raw()) != 0)
            continue;
        for (int i = 0; i < object->GetDependentCount(); ++i) {
            const CReferenceTarget::Ptr holder = object->GetDependent(i);
            if (holder.IsValid() && graph.members.count(holder.get_raw()) == 0) {
                pending.push_back(object);
                break;
            }
        }
    }
    std::unordered_set<CReferenceTarget*> held;
    while (!pending.empty()) {
        CReferenceTarget::Ptr object = std::move(pending.back());
        pending.pop_back();
        if (going.count(object.get_raw()) != 0 || !held.insert(object.get_raw()).second)
            continue;
        for (CReferenceTarget::Ptr& part : PartsBelow(*object)) {
            if (part.IsValid())
                pending.push_back(std::move(part));
        }
    }
    return held;
}

void ReleaseGraphs(const std::vector<CReferenceTarget*>& roots, bool emptyCurveLists)
{
    // Everything is found before anything is unlinked: releasing a member
    // lets go of its property controllers, and what hangs below them (the
    // curves of their lists) could no longer be reached.
    SGraph graph = GraphFromTheTop(roots);
    // What another holder still links is left as it is: only the links to
    // it from what goes are dropped.
    const std::unordered_set<CReferenceTarget*> held = HeldFromOutside(graph, roots);
    std::vector<CReferenceTarget::Ptr> order = std::move(graph.order);
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](const CReferenceTarget::Ptr& object) { return held.count(object.get_raw()) != 0; }),
                order.end());
    // An object whose last dependent goes releases itself, and so on down
    // its references: a long chain of controllers would recurse as deep as
    // it is long. Each object keeps a link of its own until its turn, and
    // the objects go from the top, so that none releases inside another's
    // release, and the message each sends as it goes reaches only what lies
    // outside the graph.
    std::vector<CReferenceTarget::Ptr> keepers;
    keepers.reserve(order.size());
    for (const CReferenceTarget::Ptr& object : order) {
        keepers.emplace_back(new CReferenceTarget);
        keepers.back()->AddReference(object, 0);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        CReferenceTarget& object = *order[i].get_raw();
        // Where its own link was the last one, taking it away released it.
        const bool kept = object.RemoveDependent(keepers[i]);
        if (!kept || object.GetDependentCount() != 0)
            object.ReleaseControllers();
        // The members and curves are released in their own turn; a
        // container or list that still held them would keep a cycle alive.
        if (auto* container = dynamic_cast<CSceneContainer*>(&object))
            container->ForgetMembers();
        else if (auto* list = dynamic_cast<CCurveList*>(&object); list && emptyCurveLists)
            list->ForgetCurves();
    }
}

} // namespace

void ReleaseSceneGraph(CAnimatable* root)
{
    if (root)
        ReleaseGraphs({root}, true);
}

void CheckCount(CArchive& archive, int32_t count, int32_t itemSize)
{
    CAbstractFile* file = archive.GetFile();
    const int64_t left = int64_t(file->GetSize()) - int64_t(file->Tell());
    if (count < 0 || int64_t(count) * itemSize > left)
        throw CException(FormatString("Archive serialization error: Cannot read %lld bytes, %lld readed",
                                      static_cast<long long>(int64_t(count < 0 ? 0 : count) * itemSize),
                                      static_cast<long long>(left < 0 ? 0 : left)));
}

uint32_t ExpectChunk(CArchive& archive, uint32_t id, const char* what)
{
    const CArchive::SChunkHeader header = archive.ReadChunkHeader();
    if (header.id != id)
        throw CSceneFileException(
            FormatString("Scene serialization error: chunk 0x%x found where the %s chunk 0x%x belongs",
                         unsigned(header.id), what, unsigned(id)));
    return header.version;
}

} // namespace Scene
} // namespace Engine
