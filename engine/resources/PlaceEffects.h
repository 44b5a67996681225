// What a scene document needs of the particle system, declared here because
// the particle modules sit beside this one, not below it: effect files
// loaded by name for one place file, running effects made from them by
// emitter name, and drawing one at a position. The application implements
// it over its particle system and hands the place-file manager a maker.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <functional>

namespace Engine::Graphics::PlaceFile {

// One running effect.
class IPlaceEffect : public CReferenced
{
public:
    // Half the side of the square tested against the visible area.
    virtual float GetExtent() const = 0;
    virtual void SetPosition(float x, float y) = 0;
    virtual void Render() = 0;
};

// One loaded effect file.
class IPlaceEffectFile : public CReferenced
{
public:
    // The emitter of that name started at time 0; null when there is none.
    // Throws CException.
    virtual ref_ptr<IPlaceEffect> CreateEffect(const CString& emitter) = 0;
};

// The effect files one place file holds.
class IPlaceEffectFiles : public CReferenced
{
public:
    // Loads or reuses the file; throws CException when it cannot be read.
    virtual ref_ptr<IPlaceEffectFile> LoadFile(const CString& name) = 0;
};

// Makes the effect files of a new place file; null when there is no
// particle system.
using PlaceEffectsMaker = std::function<ref_ptr<IPlaceEffectFiles>()>;

} // namespace Engine::Graphics::PlaceFile
