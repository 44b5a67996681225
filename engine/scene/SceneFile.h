// The scene part of a .place file: object records through which every
// animatable is stored polymorphically (class name, object ID, then the
// object's own chunks at its first occurrence) and shared by ID.
//
// The object-ID map is process-wide and belongs to the scene being read or
// written at that moment (main thread only).
#pragma once

#include "engine/core/Exception.h"
#include "engine/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class CArchive;

namespace Scene {

class CAnimatable;
class CController;
class IAnimatableTarget;

// A scene record that cannot be read: a wrong nested chunk, an unknown class
// or a structure the reader refuses (an object inside itself, nesting too
// deep). Derived from CException so that every loader's handler sees it.
class CSceneFileException : public CException
{
public:
    explicit CSceneFileException(const CString& message) : CException(message) {}
};

// Scene, sub-scene and animatable chunk ids and the versions written.
constexpr uint32_t kSceneChunkId = 0x4E454353;
constexpr uint32_t kSceneChunkVersion = 261;
constexpr uint32_t kTimeSettingsChunkId = 0x5CE0;
constexpr uint32_t kSubSceneChunkId = 0x43534253;
constexpr uint32_t kSubSceneChunkVersion = 262;
constexpr uint32_t kAnimatableChunkId = 0xCCDD;
constexpr uint32_t kAnimatableChunkVersion = 258;
constexpr uint32_t kOldAnimatableChunkId = 0x12D2;
constexpr uint32_t kOldMemberEndChunkId = 0xA1B3;
// Records nested deeper than this are refused before the stack runs out.
constexpr int kMaxRecordDepth = 64;

// "Scene serialization error: unknown class \"NAME\"", the name's bytes that
// are not printable ASCII shown as \xNN.
std::string UnknownClassMessage(const CString& className);

// Empties the object-ID map (before and after a scene is read or written).
void ClearObjectMap();
// After a failed read: releases every object in the map that nothing links
// to (with what hangs below it), so that a half-read graph is freed.
void ReleaseUnlinkedObjects();
// A record read but not used (a controller under an unknown property):
// released with the map unless something links it by then.
void NoteDroppedObject(ref_ptr<CAnimatable> object);
// Puts a controller read from a file into pair i of object. The one there
// before (the constructor's default, or the controller of an earlier entry
// for the same property) is dropped as a record read but not used: its own
// release unlinks it alone, and the curves of its lists, linked both ways
// with lists of their own, would keep one another alive.
void ReplaceReadController(CAnimatable& object, int i, ref_ptr<CController> controller);
// The IDs in the object-ID map, ascending.
std::vector<uint32_t> GetObjectMapIds();
// Enters object under id. True when this very object is there already (it
// has been read or written). When another object holds the id, the object
// gets a fresh ID from the object counter first.
bool RegisterObject(uint32_t id, CAnimatable* object);

// Reads one object record; null for "NULL" and when the archive is storing.
// Throws CSceneFileException for an unknown class and for a record that
// would make an object part of itself.
ref_ptr<CAnimatable> ReadAnimatableRef(CArchive& archive, int version, IAnimatableTarget* target);
// Reads object's own data (its Serialize) as an object being read, whoever
// created it: it counts towards kMaxRecordDepth, and a record that names it
// before it is complete is refused as part of itself. Every path that reads
// an object's data goes through here, so no membership or controller link
// read from a file can close a cycle. An object whose data fails before it
// entered the object map is noted as dropped.
void ReadObjectBody(CArchive& archive, int version, CAnimatable* object);
// A record read where only class T fits (a controller slot, a curve list):
// an object of another class is read and dropped, so that its own links,
// which hold both ways, do not keep it alive.
template <class T> ref_ptr<T> ReadAnimatableRefAs(CArchive& archive, int version)
{
    ref_ptr<CAnimatable> object = ReadAnimatableRef(archive, version, nullptr);
    ref_ptr<T> typed = dynamic_ref_cast<T>(object);
    if (object.IsValid() && !typed.IsValid())
        NoteDroppedObject(object);
    return typed;
}
// Writes an object record: "NULL" for a null object, else the object's
// Serialize.
void WriteAnimatableRef(CArchive& archive, int version, CAnimatable* object);

// Unlinks every object reachable from root through sub-anims and links
// (sub-scenes, members, their property controllers, curve lists and the
// curves in them, at any depth), so that the reference links, which hold
// both ways, free the whole graph once the last outside reference goes.
// Each object is released once, top first, and none inside another's
// release: neither a cycle nor a long chain makes it recurse. Containers
// and curve lists are left empty (a ring of curves would keep itself
// alive). An object that something outside the graph still links (a
// member of another scene, say) is left as it is, with everything it
// holds: the released graph only lets go of it, and the other holder sees
// no change; it goes with the release of the last graph that holds it.
void ReleaseSceneGraph(CAnimatable* root);

// Throws the archive's short-read CException when count items of at least
// itemSize bytes each cannot be left in the stream (or count is negative).
void CheckCount(CArchive& archive, int32_t count, int32_t itemSize);
// Reads a chunk header whose id must be id; else CSceneFileException.
uint32_t ExpectChunk(CArchive& archive, uint32_t id, const char* what);

} // namespace Scene
} // namespace Engine
