#include "engine/scene/SceneFile.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/CreateInstanceAs.h"
#include "engine/scene/SceneContainer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <map>
#include <typeinfo>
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
    for (ref_ptr<CAnimatable>& object : dropped) {
        if (object.IsValid() && object->GetDependentCount() == 0)
            ReleaseSceneGraph(object.Get());
    }
    ObjectMap().clear();
}

void ReleaseUnlinkedObjects()
{
    std::vector<ref_ptr<CAnimatable>> objects;
    for (const auto& entry : ObjectMap())
        objects.push_back(entry.second);
    for (ref_ptr<CAnimatable>& object : objects) {
        if (object.IsValid() && object->GetDependentCount() == 0)
            ReleaseSceneGraph(object.Get());
    }
}

void NoteDroppedObject(ref_ptr<CAnimatable> object)
{
    if (object.IsValid())
        Dropped().push_back(object);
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
    if (int(ReadingStack().size()) >= kMaxRecordDepth)
        throw CSceneFileException("Scene serialization error: objects nested too deeply");
    SReadingScope scope(object);
    object->Serialize(archive, version);
}

void WriteAnimatableRef(CArchive& archive, int version, CAnimatable* object)
{
    if (!object) {
        archive.WriteString(CString("NULL"));
        return;
    }
    object->Serialize(archive, version);
}

void ReleaseSceneGraph(CAnimatable* root)
{
    if (!root)
        return;
    std::vector<ref_ptr<CAnimatable>> found{ref_ptr<CAnimatable>(root)};
    for (size_t next = 0; next < found.size(); ++next) {
        CAnimatable* object = found[next].Get();
        if (!object)
            continue;
        for (int i = 0; i < object->GetControllerCount(); ++i) {
            ref_ptr<CAnimatable> child = object->GetSubAnim(i);
            if (!child.IsValid())
                continue;
            if (std::none_of(found.begin(), found.end(),
                             [&](const ref_ptr<CAnimatable>& known) { return known.Get() == child.Get(); }))
                found.push_back(child);
        }
    }
    for (ref_ptr<CAnimatable>& object : found) {
        if (auto* container = dynamic_cast<CSceneContainer*>(object.Get()))
            container->RemoveAllMembers();
        if (object.IsValid())
            object->ReleaseControllers();
    }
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
