/*
 * Adapts the particle library to the effect interfaces of place files. The maker yields a file
 * set, the set loads files, and a file creates effects, each wrapper holding a counted reference
 * to the engine object beneath it. A null result from loading or creating is passed on as a null
 * reference, never wrapped. Loading, creating and rendering run through Guarded, so the library's
 * own exceptions leave here as CException.
 */
#include "engine/app/LumoPlaceEffects.h"

#include "engine/core/Exception.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/particles/ParticleSystem.h"
#include "particles/LumoException.h"
#include "particles/LumoParticles.h"

namespace Engine {

namespace {

using Graphics::PlaceFile::IPlaceEffect;
using Graphics::PlaceFile::IPlaceEffectFile;
using Graphics::PlaceFile::IPlaceEffectFiles;

// The particle library's failures become the engine's.
template <class TBody> auto Guarded(TBody&& body)
{
    try {
        return body();
    } catch (const LumoParticles::CLumoException& e) {
        // The message may be null, so fixed text stands in for it. Other exception types pass
        // through unchanged.
        throw CException(e.GetExceptionMessage() ? e.GetExceptionMessage() : "particle library failure");
    }
}

class CLumoPlaceEffect : public IPlaceEffect
{
public:
    explicit CLumoPlaceEffect(ref_ptr<Particles::CLumoParticleEmitter> emitter) : m_emitter(std::move(emitter)) {}
    float GetExtent() const override
    {
        // The emitter is fetched anew on each call and may be null: the extent is then 0, and
        // moving or rendering does nothing.
        LumoParticles::ILumoParticleEmitter* e = m_emitter->GetEmitter();
        return e ? e->GetStoredValue() : 0.0f;
    }
    void SetPosition(float x, float y) override
    {
        if (LumoParticles::ILumoParticleEmitter* e = m_emitter->GetEmitter())
            e->SetOffset(x, y, 0.0f);
    }
    void Render() override
    {
        if (LumoParticles::ILumoParticleEmitter* e = m_emitter->GetEmitter())
            Guarded([e] { return e->Render(); });
    }

private:
    ref_ptr<Particles::CLumoParticleEmitter> m_emitter;
};

class CLumoPlaceEffectFile : public IPlaceEffectFile
{
public:
    explicit CLumoPlaceEffectFile(ref_ptr<Particles::CLumoFile> file) : m_file(std::move(file)) {}
    ref_ptr<IPlaceEffect> CreateEffect(const CString& emitter) override
    {
        ref_ptr<Particles::CLumoParticleEmitter> made =
            Guarded([&] { return m_file->CreateEmitter(emitter.c_str(), 0.0f); });
        return made ? ref_ptr<IPlaceEffect>(new CLumoPlaceEffect(made)) : ref_ptr<IPlaceEffect>();
    }

private:
    ref_ptr<Particles::CLumoFile> m_file;
};

class CLumoPlaceEffectFiles : public IPlaceEffectFiles
{
public:
    explicit CLumoPlaceEffectFiles(Particles::CParticleSystem* particles)
        : m_files(new Particles::CLumoFileLocalManager(particles))
    {}
    ref_ptr<IPlaceEffectFile> LoadFile(const CString& name) override
    {
        ref_ptr<Particles::CLumoFile> file = Guarded([&] { return m_files->LoadFile(name); });
        return file ? ref_ptr<IPlaceEffectFile>(new CLumoPlaceEffectFile(file)) : ref_ptr<IPlaceEffectFile>();
    }

private:
    ref_ptr<Particles::CLumoFileLocalManager> m_files;
};

} // namespace

Graphics::PlaceFile::PlaceEffectsMaker MakeLumoPlaceEffects(Particles::CParticleSystem* particles)
{
    // The lambda copies the raw pointer and keeps nothing alive. Each call builds a new file
    // manager, so two place files never share one; a null particle system yields a null set on
    // every call.
    return [particles]() -> ref_ptr<IPlaceEffectFiles> {
        return particles ? ref_ptr<IPlaceEffectFiles>(new CLumoPlaceEffectFiles(particles))
                         : ref_ptr<IPlaceEffectFiles>();
    };
}

} // namespace Engine
