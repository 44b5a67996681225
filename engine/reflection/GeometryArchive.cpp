// Archive encodings of the geometry value types.
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"

#include "engine/core/Archive.h"

namespace Engine {
namespace Geometry {

// The fields are written bare, x then y, with no tag or count. The reader below must take them in
// the same order, and changing one side alone misreads everything that follows in the archive.
CArchive& operator<<(CArchive& archive, const CPoint& p)
{
    archive.WriteInt32(p.x);
    archive.WriteInt32(p.y);
    return archive;
}

CArchive& operator>>(CArchive& archive, CPoint& p)
{
    p.x = archive.ReadInt32();
    p.y = archive.ReadInt32();
    return archive;
}

CArchive& operator<<(CArchive& archive, const CVector2& v)
{
    archive.WriteFloat(v.x);
    archive.WriteFloat(v.y);
    return archive;
}

CArchive& operator>>(CArchive& archive, CVector2& v)
{
    v.x = archive.ReadFloat();
    v.y = archive.ReadFloat();
    return archive;
}

CArchive& operator<<(CArchive& archive, const CVector3& v)
{
    archive.WriteFloat(v.x);
    archive.WriteFloat(v.y);
    archive.WriteFloat(v.z);
    return archive;
}

// Reads exactly three floats; used on data written as a CVector2 it would swallow the first float
// of the next value.
CArchive& operator>>(CArchive& archive, CVector3& v)
{
    v.x = archive.ReadFloat();
    v.y = archive.ReadFloat();
    v.z = archive.ReadFloat();
    return archive;
}

} // namespace Geometry
} // namespace Engine
