// IReflectionAnimObject: the face of every animation object towards the
// reflection registry and the scene reader: a name and its own file data.
#pragma once

#include "engine/core/String.h"
#include "engine/scene/ReferenceTarget.h"

namespace Engine {
class CArchive;

namespace Scene {

class IReflectionAnimObject : public CReferenceTarget
{
public:
    virtual CString GetName() const = 0;
    // Reads or writes the object's record body, by the archive's direction.
    virtual bool Serialize(CArchive& archive, int version) = 0;
};

} // namespace Scene
} // namespace Engine
