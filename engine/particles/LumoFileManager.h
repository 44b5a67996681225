// Effect files shared by name across the program, and the effects each
// owner (a screen, the board, a scene document) runs from them.
//
// The library file behind a name is read once and shared; every local
// manager gets a file object of its own over it, holding only the effects
// created through it, so an owner moves and draws its own effects and never
// another's (two owners of one file would otherwise run each effect twice).
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/LocalObjectManager.h"
#include "engine/graphics/ObjectManager.h"
#include "engine/reflection/Vector2.h"

#include <vector>

namespace LumoParticles {
class ILumoFile;
class ILumoParticleEmitter;
class ILumoParticleLibrary;
} // namespace LumoParticles

namespace Engine::Particles {

class CParticleSystem;

// One running effect: a library emitter with its start time, position and
// emitting flag.
class CLumoParticleEmitter : public CReferenced
{
public:
    CLumoParticleEmitter(LumoParticles::ILumoParticleEmitter* emitter, float time);
    ~CLumoParticleEmitter() override;

    void SetPosition(float x, float y);
    void SetPosition(const Geometry::CVector2& position) { SetPosition(position.x, position.y); }
    void SetEmitting(bool emitting) { m_emitting = emitting; }

    // Null once the file that made it is gone.
    LumoParticles::ILumoParticleEmitter* GetEmitter() const { return m_emitter; }
    bool IsFinished() const { return m_finished; }
    bool IsEmitting() const { return m_emitting; }
    bool Drew() const { return m_drew; }
    float GetStartTime() const { return m_startTime; }
    const float* GetPosition() const { return m_position; }

private:
    friend class CLumoFile;
    friend class CLumoFileLocalManager;
    void DestroyEmitter();

    LumoParticles::ILumoParticleEmitter* m_emitter;
    bool m_finished = false;
    float m_startTime;
    float m_lastLiveTime;
    bool m_drew = false;
    float m_position[3] = {};
    bool m_emitting = true;
};

// A library file read once for every owner of its name.
class CSharedLumoFile : public CReferenced
{
public:
    CSharedLumoFile(const CString& name, LumoParticles::ILumoFile* file);
    // Releases the textures and destroys the library file.
    ~CSharedLumoFile() override;
    LumoParticles::ILumoFile* GetFile() const { return m_file; }
    const CString& GetName() const { return m_name; }

private:
    CString m_name;
    LumoParticles::ILumoFile* m_file;
};

// An owner's view of an effect file, with the effects it created.
class CLumoFile : public CReferenced
{
public:
    CLumoFile(ref_ptr<CSharedLumoFile> shared, const CString& fileName);
    // Destroys the library emitters of its effects; references to the
    // wrappers may outlive it, but nothing runs them any more.
    ~CLumoFile() override;

    // Throws CLumoException "Unable to find Lumo emitter '%s'".
    ref_ptr<CLumoParticleEmitter> CreateEmitter(const char* name, float time);
    ref_ptr<CLumoParticleEmitter> GetEmitter(int index) const;
    int GetEmitterCount() const { return int(m_emitters.size()); }
    void CreateDeviceObjects();

    LumoParticles::ILumoFile* GetLibraryFile() const { return m_shared->GetFile(); }
    CSharedLumoFile* GetShared() const { return m_shared.get_raw(); }
    const CString& GetFileName() const { return m_fileName; }
    float GetLingerTime() const { return m_lingerTime; }

private:
    friend class CLumoFileLocalManager;
    ref_ptr<CSharedLumoFile> m_shared;
    CString m_fileName;
    float m_lingerTime = 0.2f;
    std::vector<ref_ptr<CLumoParticleEmitter>> m_emitters;
};

// The process-wide table of loaded effect files, by normalised name, with
// the number of uses each has.
class CLumoFileManager : public CReferenced, public Graphics::CObjectManager<CSharedLumoFile>
{
public:
    explicit CLumoFileManager(CParticleSystem* system = nullptr) : m_system(system) {}
    ~CLumoFileManager() override;
    CLumoFileManager(const CLumoFileManager&) = delete;
    CLumoFileManager& operator=(const CLumoFileManager&) = delete;

    void SetParticleSystem(CParticleSystem* system) { m_system = system; }
    // One more use of the file of that name, read when it is not loaded.
    // Throws CException when it cannot be opened, CLumoException when it is
    // damaged.
    ref_ptr<CSharedLumoFile> OpenLumoFile(const CString& name);
    // One use fewer; the file goes with its last use.
    void ReleaseLumoFile(CSharedLumoFile* file) { ReleaseObject(file); }
    // Releases the device objects of every loaded file, before the renderer
    // and the library go.
    void DestroyDeviceObjects();

    int GetFileCount() const { return GetObjectCount(); }
    // The loaded files' names, in name order (the resource report).
    std::vector<CString> GetFileNames() const;
    int GetUseCount(const CString& name) const { return GetLoadCount(name); }
    static CString NormaliseName(const CString& name) { return Graphics::NormalizeFileName(name); }

private:
    CParticleSystem* m_system;
};

// The effect files one owner uses and the effects it runs from them. The
// loads (repeats kept) and the distinct shared files are the local
// manager's lists; beside each distinct file the owner keeps its own view
// with its own effects.
class CLumoFileLocalManager : public CReferenced, public Graphics::CLocalObjectManager<CSharedLumoFile>
{
public:
    explicit CLumoFileLocalManager(CLumoFileManager* manager);
    explicit CLumoFileLocalManager(CParticleSystem* system);
    // Gives every use back to the file manager.
    ~CLumoFileLocalManager() override;

    // Loads or reuses the file and makes its textures.
    ref_ptr<CLumoFile> LoadFile(const CString& name);
    void CreateDeviceObjects();
    // Draws every effect; returns the number of files.
    int Render();
    // One step: finished effects checked and removed, then particles
    // updated and emitters moved.
    void Update(float time, float step);
    void CheckFinishedEmitters(float time);
    void RemoveFinishedEmitters();
    void UpdateParticles(float time, float step);
    void MoveEmitters(float time, float step);

    // The owner's files in first-load order.
    int GetFileCount() const { return int(m_files.size()); }
    ref_ptr<CLumoFile> GetFileAt(int index) const;

private:
    CLumoFileManager* m_manager;
    std::vector<ref_ptr<CLumoFile>> m_files; // parallel to the distinct list
};

} // namespace Engine::Particles
