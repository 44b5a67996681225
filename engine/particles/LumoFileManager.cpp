/*
 * Loads effect files once per name, gives each owner its own view of them, and runs that owner's
 * effects step by step. A load goes from the local manager to the shared manager, which finds or
 * reads the library file and counts one use; the local manager then makes or reuses its view, from
 * which callers create effects. Update and Render walk those views and drive the library emitters
 * behind the effects. Views and their emitters must go before the uses are released, because the
 * emitters rely on the shared file's data.
 */
#include "engine/particles/LumoFileManager.h"

#include "engine/core/File.h"
#include "engine/particles/ParticleSystem.h"
#include "particles/LumoParticles.h"

#include <algorithm>

namespace Engine::Particles {

namespace {

// An engine stream as the library's file interface.
class CLumoFileIO : public LumoParticles::ILumoFileIO
{
public:
    // Borrows the stream: the file must stay open for as long as the library reads through this
    // object.
    explicit CLumoFileIO(CAbstractFile* file) : m_file(file) {}
    int Read(void* buffer, int size) override { return m_file->Read(buffer, size); }
    int Write(const void* buffer, int size) override { return m_file->Write(buffer, size); }
    int Seek(int offset, int origin) override { return m_file->Seek(offset, origin); }
    int Tell() override { return m_file->Tell(); }

private:
    CAbstractFile* m_file;
};

} // namespace

// --- effects -----------------------------------------------------------------------------

CLumoParticleEmitter::CLumoParticleEmitter(LumoParticles::ILumoParticleEmitter* emitter, float time)
    : m_emitter(emitter), m_startTime(time), m_lastLiveTime(time)
{}

CLumoParticleEmitter::~CLumoParticleEmitter()
{
    DestroyEmitter();
}

// Nulling the pointer makes a second call harmless: a file view may destroy the emitter first, and
// the wrapper's destructor comes here again later.
void CLumoParticleEmitter::DestroyEmitter()
{
    delete m_emitter;
    m_emitter = nullptr;
}

// Only stored here; the library emitter gets it at the next MoveEmitters.
void CLumoParticleEmitter::SetPosition(float x, float y)
{
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = 0;
}

// --- files -------------------------------------------------------------------------------

CSharedLumoFile::CSharedLumoFile(const CString& name, LumoParticles::ILumoFile* file) : m_name(name), m_file(file) {}

CSharedLumoFile::~CSharedLumoFile()
{
    // The device objects are released while the library file still exists to do it, so the pointer
    // must not be null.
    m_file->DestroyDeviceObjects();
    delete m_file;
}

CLumoFile::CLumoFile(ref_ptr<CSharedLumoFile> shared, const CString& fileName)
    : m_shared(std::move(shared)), m_fileName(fileName)
{}

CLumoFile::~CLumoFile()
{
    // Instances borrow their template's data: they go before the file can.
    for (auto& emitter : m_emitters)
        emitter->DestroyEmitter();
    m_emitters.clear();
}

ref_ptr<CLumoParticleEmitter> CLumoFile::CreateEmitter(const char* name, float time)
{
    // An unknown name throws here, before a wrapper exists, so the list stays as it was.
    LumoParticles::ILumoParticleEmitter* created = m_shared->GetFile()->CreateEmitter(name);
    ref_ptr<CLumoParticleEmitter> emitter = new CLumoParticleEmitter(created, time);
    m_emitters.push_back(emitter);
    return emitter;
}

// Indices shift down when finished effects are removed, so an index may name another effect after
// an Update.
ref_ptr<CLumoParticleEmitter> CLumoFile::GetEmitter(int index) const
{
    if (index < 0 || index >= int(m_emitters.size()))
        return nullptr;
    return m_emitters[size_t(index)];
}

void CLumoFile::CreateDeviceObjects()
{
    m_shared->GetFile()->CreateDeviceObjects();
}

// --- the file manager --------------------------------------------------------------------

CLumoFileManager::~CLumoFileManager() = default;

std::vector<CString> CLumoFileManager::GetFileNames() const
{
    std::vector<CString> names;
    for (const auto& entry : m_entries)
        names.push_back(entry.first);
    return names;
}

ref_ptr<CSharedLumoFile> CLumoFileManager::OpenLumoFile(const CString& name)
{
    if (ref_ptr<CSharedLumoFile> found = FindObject(name)) {
        // A file already loaded still counts as a new use, so each successful open needs its own
        // ReleaseLumoFile.
        AddObject(found.get_raw());
        return found;
    }
    // The library is needed only for a first read; a file found in the table was returned above
    // without it.
    LumoParticles::ILumoParticleLibrary* library = m_system ? m_system->GetLibrary() : nullptr;
    if (!library)
        throw LumoParticles::CLumoException("No particle library for .lumo files");
    CFile file;
    file.OpenSafe(name);
    CLumoFileIO io(&file);
    ref_ptr<CSharedLumoFile> shared = new CSharedLumoFile(NormaliseName(name), library->ReadFrom(&io));
    // Added only after the read has succeeded, so a file that fails to open or parse leaves no
    // entry behind.
    AddObject(shared.get_raw());
    file.Close();
    return shared;
}

// The files stay in the table with their use counts; only their device objects go.
void CLumoFileManager::DestroyDeviceObjects()
{
    for (auto& entry : m_entries)
        entry.second.object->GetFile()->DestroyDeviceObjects();
}

// --- local managers ----------------------------------------------------------------------

CLumoFileLocalManager::CLumoFileLocalManager(CLumoFileManager* manager) : m_manager(manager) {}

CLumoFileLocalManager::CLumoFileLocalManager(CParticleSystem* system) : m_manager(&system->GetFileManager()) {}

CLumoFileLocalManager::~CLumoFileLocalManager()
{
    // The owner's views (and with them its effects) go before the uses
    // that keep the shared files alive.
    m_files.clear();
    // The loads keep repeats, so a file loaded twice gives back both uses that OpenLumoFile
    // counted for it.
    for (const auto& load : GetLoads())
        m_manager->ReleaseLumoFile(load.get_raw());
}

ref_ptr<CLumoFile> CLumoFileLocalManager::LoadFile(const CString& name)
{
    ref_ptr<CSharedLumoFile> shared = m_manager->OpenLumoFile(name);
    // Asked before Add, which would make the answer true for a first load too and leave no view to
    // find.
    const bool known = Contains(shared.get_raw());
    Add(shared.get_raw());
    ref_ptr<CLumoFile> file;
    if (known) {
        for (auto& own : m_files)
            if (own->GetShared() == shared.get_raw())
                file = own;
    } else {
        file = new CLumoFile(shared, name);
        m_files.push_back(file);
    }
    file->CreateDeviceObjects();
    return file;
}

void CLumoFileLocalManager::CreateDeviceObjects()
{
    for (auto& file : m_files)
        file->CreateDeviceObjects();
}

int CLumoFileLocalManager::Render()
{
    for (auto& file : m_files)
        for (auto& effect : file->m_emitters)
            if (effect->m_emitter)
                effect->m_drew = effect->m_emitter->Render() > 0;
    return int(m_files.size());
}

void CLumoFileLocalManager::Update(float time, float step)
{
    // Emitters are judged on the state the previous step left, and finished ones go before any
    // work is spent on moving them.
    CheckFinishedEmitters(time);
    RemoveFinishedEmitters();
    UpdateParticles(time, step);
    MoveEmitters(time, step);
}

void CLumoFileLocalManager::CheckFinishedEmitters(float time)
{
    for (auto& file : m_files) {
        for (auto& effect : file->m_emitters) {
            if (effect->m_emitter && effect->m_emitter->HasParticles())
                effect->m_lastLiveTime = time;
            // The last live time starts at creation, so an effect that has not emitted yet gets
            // the same grace. With a linger time of 0.2, one created at 1.0 that stays empty is
            // kept at 1.1875 (0.1875 elapsed) and finished at 1.25 (0.25 elapsed).
            if (time - effect->m_lastLiveTime > file->m_lingerTime)
                effect->m_finished = true;
        }
    }
}

void CLumoFileLocalManager::RemoveFinishedEmitters()
{
    for (auto& file : m_files) {
        auto& list = file->m_emitters;
        // Only the list's reference goes; a caller holding the wrapper can still read its finished
        // flag. The remaining effects keep their order.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const ref_ptr<CLumoParticleEmitter>& e) { return e->m_finished; }),
                   list.end());
    }
}

// Time is counted from each effect's own start: one created at 1.0 and updated at 1.25 is told
// 0.25.
void CLumoFileLocalManager::UpdateParticles(float time, float step)
{
    for (auto& file : m_files)
        for (auto& effect : file->m_emitters)
            if (effect->m_emitter)
                effect->m_emitter->UpdateParticles(time - effect->m_startTime, step);
}

void CLumoFileLocalManager::MoveEmitters(float time, float step)
{
    for (auto& file : m_files)
        for (auto& effect : file->m_emitters)
            if (effect->m_emitter)
                effect->m_emitter->Move(time - effect->m_startTime, step, effect->m_position[0], effect->m_position[1],
                                        effect->m_position[2], effect->m_emitting);
}

ref_ptr<CLumoFile> CLumoFileLocalManager::GetFileAt(int index) const
{
    if (index < 0 || index >= int(m_files.size()))
        return nullptr;
    return m_files[size_t(index)];
}

} // namespace Engine::Particles
