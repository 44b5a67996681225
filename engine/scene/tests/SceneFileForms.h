// Scene parts in the forms the reader accepts but the engine no longer
// writes, and damaged ones, built from what the writer makes: for the scene
// file tests and for the fuzz seeds (make_scene_seeds).
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/Vector2Controller.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace SceneForms {

using Bytes = std::vector<uint8_t>;
using namespace Engine::Scene;

inline Bytes Store(const std::function<void(Engine::CArchive&)>& write)
{
    Engine::CMemoryFile file;
    {
        Engine::CArchive archive(file, true);
        write(archive);
    }
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// One object record as the writer makes it, with an object map of its own.
inline Bytes StoreRecord(CAnimatable* object)
{
    ClearObjectMap();
    Bytes bytes = Store([&](Engine::CArchive& archive) { WriteAnimatableRef(archive, 261, object); });
    ClearObjectMap();
    return bytes;
}

inline uint32_t U32At(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
        uint32_t(bytes[at + 3]) << 24;
}

// Every 4-byte occurrence of from replaced by to.
inline Bytes ReplaceU32(Bytes bytes, uint32_t from, uint32_t to)
{
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (U32At(bytes, i) == from)
            for (int b = 0; b < 4; ++b)
                bytes[i + size_t(b)] = uint8_t(to >> (8 * b));
    return bytes;
}

// Small raw builder for the older forms.
struct SRaw
{
    Bytes bytes;
    SRaw& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    SRaw& Byte(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    SRaw& Str(const char* s)
    {
        bytes.push_back(uint8_t(std::strlen(s)));
        bytes.insert(bytes.end(), s, s + std::strlen(s));
        return *this;
    }
    SRaw& Chunk(uint32_t id, uint32_t version, uint32_t size = 0) { return U32(id).U32(version).U32(size); }
    SRaw& Raw(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // The scene chunk up to its members.
    SRaw& SceneHead(uint32_t version, uint32_t storedNext = 1001)
    {
        Chunk(kSceneChunkId, version).Str("S").Chunk(kTimeSettingsChunkId, 257);
        for (int i = 0; i < 7; ++i) // start, end (2 words each), rate, mode, unbounded
            U32(0);
        return version > 257 ? U32(storedNext) : *this;
    }
    // An animatable chunk in the current form without controllers.
    SRaw& EmptyAnimatable(const char* className)
    {
        return Chunk(kAnimatableChunkId, kAnimatableChunkVersion).U32(0).Str(className).U32(0);
    }
    // The head of an old-form member of class className, up to its data.
    SRaw& OldMemberHead(const char* className)
    {
        Str(className).U32(0).Chunk(kAnimatableChunkId, 257).U32(0).Chunk(kOldAnimatableChunkId, 257).Byte(0);
        return Str(className).U32(0).Chunk(kOldMemberEndChunkId, 257);
    }
};

constexpr const char* kSubSceneClass = "Engine::Scene::CSubScene";

// A written sub-scene record split into its parts: the animatable chunk and
// the sub-scene chunk (header and content apart).
struct SSubSceneRecord
{
    Bytes animatable;
    Bytes subSceneHeader;
    Bytes subSceneContent;
};

inline SSubSceneRecord SplitSubSceneRecord(const Bytes& record)
{
    const size_t head = 1 + std::strlen(kSubSceneClass) + 4;
    const size_t animatableEnd = head + 12 + U32At(record, head + 8);
    SSubSceneRecord parts;
    parts.animatable.assign(record.begin() + long(head), record.begin() + long(animatableEnd));
    parts.subSceneHeader.assign(record.begin() + long(animatableEnd), record.begin() + long(animatableEnd) + 12);
    parts.subSceneContent.assign(record.begin() + long(animatableEnd) + 12, record.end());
    return parts;
}

// Three sub-scenes, each the member of the one before, as the writer makes
// them; the innermost one's ID is then made id. The reader builds the
// outermost one itself (a version-259 scene or an old-form member), so id
// is the ID that object will get from the counter: the innermost record
// then names its own container's container.
inline SSubSceneRecord ChainNamingItsHolder(uint32_t id)
{
    Engine::ref_ptr<CSubScene> outer(new CSubScene), middle(new CSubScene), inner(new CSubScene);
    outer->AddMember(middle);
    middle->AddMember(inner);
    const Bytes record = ReplaceU32(StoreRecord(outer.Get()), inner->GetObjectId(), id);
    ReleaseSceneGraph(outer.Get());
    return SplitSubSceneRecord(record);
}

// The data of a written sub-scene (animatable chunk, then the sub-scene
// chunk with its member records) in the order of a version-259 scene: the
// sub-scene chunk's header first, the animatable chunk inside it. Member
// records, all sub-scenes here, get the same order. at is where the data
// starts; it ends past the data.
inline Bytes SubSceneDataAs259(const Bytes& bytes, size_t& at)
{
    const size_t animatableEnd = at + 12 + U32At(bytes, at + 8);
    Bytes out(bytes.begin() + long(animatableEnd), bytes.begin() + long(animatableEnd) + 12);
    out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(animatableEnd));
    at = animatableEnd + 12;
    const size_t nameEnd = at + 1 + bytes[at];
    const uint32_t count = U32At(bytes, nameEnd);
    const size_t fieldsEnd = nameEnd + 4 + 8 + 4; // count, time, enabled
    out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(fieldsEnd));
    at = fieldsEnd;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t head = 1 + size_t(bytes[at]) + 4;
        out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(at + head));
        at += head;
        const Bytes member = SubSceneDataAs259(bytes, at);
        out.insert(out.end(), member.begin(), member.end());
    }
    return out;
}

// The stored next ID of the cycles below: above the counter of the process
// that reads them (next, or the counter plus 1000 when 0).
inline uint32_t NextIdAboveCounter(uint32_t next)
{
    return next != 0 ? next : CAnimatable::GetObjectCounter() + 1000;
}

// A version-259 scene whose one sub-scene (made by the reader, with the
// stored next ID as its own) holds a member that holds it.
inline Bytes Version259Cycle(uint32_t storedNext = 0)
{
    const uint32_t next = NextIdAboveCounter(storedNext);
    const SSubSceneRecord chain = ChainNamingItsHolder(next);
    Bytes data = chain.animatable;
    data.insert(data.end(), chain.subSceneHeader.begin(), chain.subSceneHeader.end());
    data.insert(data.end(), chain.subSceneContent.begin(), chain.subSceneContent.end());
    size_t at = 0;
    return SRaw().SceneHead(259, next).U32(1).Raw(SubSceneDataAs259(data, at)).bytes;
}

// A version-261 scene whose sub-scene has an old-form member (made by the
// reader with the next counter value after the sub-scene's own) holding a
// member that holds it.
inline Bytes OldMemberCycle(uint32_t storedNext = 0)
{
    const uint32_t next = NextIdAboveCounter(storedNext);
    const SSubSceneRecord chain = ChainNamingItsHolder(next + 1);
    SRaw raw;
    raw.SceneHead(261, next).U32(1).Str(kSubSceneClass).U32(next + 500).EmptyAnimatable(kSubSceneClass);
    raw.Chunk(kSubSceneChunkId, 261).Str("S").U32(1).U32(0).U32(0).U32(1);
    return raw.OldMemberHead(kSubSceneClass)
        .Raw(chain.animatable)
        .Raw(chain.subSceneHeader)
        .Raw(chain.subSceneContent)
        .bytes;
}

// A version-261 scene with old-form sub-scene members nested depth deep.
inline Bytes NestedOldMembers(int depth)
{
    SRaw head;
    head.SceneHead(261).U32(1).Str(kSubSceneClass).U32(5000).EmptyAnimatable(kSubSceneClass);
    head.Chunk(kSubSceneChunkId, 261).Str("S").U32(1).U32(0).U32(0).U32(1);
    Bytes bytes = head.bytes;
    for (int level = 0; level < depth; ++level) {
        SRaw member;
        member.OldMemberHead(kSubSceneClass).EmptyAnimatable(kSubSceneClass);
        member.Chunk(kSubSceneChunkId, 261).Str("M").U32(level + 1 < depth ? 1 : 0).U32(0).U32(0).U32(1);
        bytes.insert(bytes.end(), member.bytes.begin(), member.bytes.end());
    }
    return bytes;
}

// The record of a vector controller whose second entry (Y) names its first
// property (X) again, the first X eased by a step controller, whose ID
// comes back in stepId: the reader replaces that X by the second entry.
inline Bytes VectorNamingXTwice(uint32_t& stepId)
{
    Engine::ref_ptr<CVector2Controller> vector(new CVector2Controller);
    Engine::ref_ptr<CLinearFloatCtrl> eased(new CLinearFloatCtrl);
    eased->SetValue(2.0, Engine::Reflection::CValue(10.0f), 1);
    Engine::ref_ptr<CStepBoolCtrl> step(new CStepBoolCtrl);
    stepId = step->GetObjectId();
    eased->AddEaseCurve(Engine::ref_ptr<CController>(step.Get()));
    vector->ReplaceController(vector->IndexOfSubAnimName("X", true), eased);
    Bytes record = StoreRecord(vector.Get());
    ReleaseSceneGraph(vector.Get());
    // Y's name comes right before its controller's record.
    const Bytes name{1, 'Y'};
    auto at = std::search(record.begin(), record.end(), name.begin(), name.end());
    if (at != record.end())
        at[1] = 'X';
    return record;
}

// The record of an object of class className in a written record: from its
// class name to the end of its last chunk, with chunks chunk count.
inline std::pair<size_t, size_t> FindRecord(const Bytes& bytes, const std::string& className, int chunks)
{
    Bytes pattern{uint8_t(className.size())};
    pattern.insert(pattern.end(), className.begin(), className.end());
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (at == bytes.end())
        return {0, 0};
    const size_t start = size_t(at - bytes.begin());
    size_t end = start + pattern.size() + 4;
    for (int i = 0; i < chunks; ++i)
        end += 12 + U32At(bytes, end + 8);
    return {start, end};
}

// record with the first record of class className (chunks chunks long)
// replaced by other.
inline Bytes SpliceRecord(const Bytes& record, const std::string& className, int chunks, const Bytes& other)
{
    const auto [start, end] = FindRecord(record, className, chunks);
    if (start == end)
        return record;
    Bytes bytes(record.begin(), record.begin() + long(start));
    bytes.insert(bytes.end(), other.begin(), other.end());
    bytes.insert(bytes.end(), record.begin() + long(end), record.end());
    return bytes;
}

} // namespace SceneForms
