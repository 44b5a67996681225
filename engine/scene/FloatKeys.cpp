/*
 * Reads and writes the key records field by field, with the archive's direction choosing the
 * branch. The three key types share one head routine, and the Bezier key appends its handles after
 * it. Both branches must keep the same order and widths, or stored keys load wrongly.
 */
#include "engine/scene/FloatKeys.h"

#include "engine/core/Archive.h"

namespace Engine {
namespace Scene {

namespace {

// flags, time, value: the first 16 bytes of every record.
template <class K> void SerializeHead(CArchive& archive, K& key)
{
    if (archive.IsStoring()) {
        archive.WriteInt32(key.flags);
        archive.WriteDouble(key.time);
        archive.WriteFloat(key.value);
    } else {
        key.flags = archive.ReadInt32();
        key.time = archive.ReadDouble();
        key.value = archive.ReadFloat();
    }
}

} // namespace

void ILinFloatKey::Serialize(CArchive& archive)
{
    SerializeHead(archive, *this);
}

void IBoolFloatKey::Serialize(CArchive& archive)
{
    SerializeHead(archive, *this);
}

void IBezFloatKey::Serialize(CArchive& archive)
{
    SerializeHead(archive, *this);
    // Four floats and two integers add 24 bytes to the 16 of the head. Each side's length directly
    // follows its tangent here, unlike in the class.
    if (archive.IsStoring()) {
        archive.WriteFloat(inTangent);
        archive.WriteFloat(inLength);
        archive.WriteFloat(outTangent);
        archive.WriteFloat(outLength);
        archive.WriteInt32(inType);
        archive.WriteInt32(outType);
    } else {
        inTangent = archive.ReadFloat();
        inLength = archive.ReadFloat();
        outTangent = archive.ReadFloat();
        outLength = archive.ReadFloat();
        inType = archive.ReadInt32();
        outType = archive.ReadInt32();
    }
}

} // namespace Scene
} // namespace Engine
