// Particle-effect references of a scene document: the effect library lists
// the effect files the document uses and, per emitter that an effect object
// references, the emitter's name within its file. The document only stores
// these references; the host's subclasses load the files and run the
// emitters.
#pragma once

#include "engine/core/String.h"
#include "engine/reflection/Color.h"
#include "sdk/place/PlaceObject.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Engine {
class CArchive;
}

namespace PlaceSDK {

class CLumoFile;
class CLumoLibrary;
class CPlaceDoc;

class CLumoEmitter : public CUserDataProvider
{
public:
    CLumoEmitter(CLumoFile* file, const Engine::CString& name) : m_pFile(file), m_name(name) {}
    virtual void SetEmitterValue(float value) { m_value = value; }
    // The host answers from its running emitter.
    virtual float GetRunningValue() const { return 0.0f; }
    // The host creates its running emitter here.
    virtual void OnEmitterLoaded() {}
    virtual void OnEmitterReset() {}
    virtual ~CLumoEmitter() = default;

    CLumoFile* GetFile() const { return m_pFile; }
    const Engine::CString& GetName() const { return m_name; }

    CLumoFile* m_pFile;
    Engine::CColor m_tint{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_emitting = true;
    float m_time = 0.0f; // not stored
    float m_value = 1.0f;
    Engine::CString m_name;
};

class CLumoFile
{
public:
    CLumoFile(CLumoLibrary* library, const Engine::CString& name) : m_name(name), m_pLibrary(library) {}
    // The host answers from the loaded effect file.
    virtual Engine::CString GetEmitterName(int /*index*/) const { return Engine::CString(); }
    virtual int GetEmitterCount() const { return 0; }
    virtual ~CLumoFile() = default;

    Engine::CString m_name;
    CLumoLibrary* m_pLibrary;
    std::map<Engine::CString, void*, Engine::SStringByteLess> m_emitters; // the host's
};

class CLumoLibrary
{
public:
    static constexpr uint32_t kChunkId = 0x0AB2;
    static constexpr uint32_t kChunkVersion = 257;
    static constexpr uint32_t kInnerChunkId = 0x1A09;

    struct SEmitterEntry
    {
        Engine::CString name;
        CLumoFile* file = nullptr;
    };

    CLumoLibrary() = default;
    // Removes the first file until there is none.
    virtual ~CLumoLibrary();
    // A new file record for an effect file name; the base makes none (null),
    // a host loads the file.
    virtual CLumoFile* CreateFile(const Engine::CString& name);
    CLumoLibrary(const CLumoLibrary&) = delete;
    CLumoLibrary& operator=(const CLumoLibrary&) = delete;

    // Every effect object whose emitter belongs to the first file loses
    // it; then the file is deleted.
    void RemoveFirstFile();
    CLumoFile* FindFile(const Engine::CString& name) const;
    const SEmitterEntry* FindEmitter(uint32_t id) const
    {
        auto it = m_emitters.find(id);
        return it == m_emitters.end() ? nullptr : &it->second;
    }
    // Every effect object whose emitter belongs to the file loses it; then
    // the file is deleted and leaves the list.
    void RemoveFile(CLumoFile* file);
    // The file of that name, created through CreateFile and appended when
    // there is none; null when CreateFile makes none.
    CLumoFile* AddFile(const Engine::CString& name);
    // The effect table chunk. Writing rebuilds the emitter table from the
    // document's effect objects.
    void Serialize(Engine::CArchive& archive);

    CPlaceDoc* m_pDoc = nullptr; // set by the document
    std::vector<CLumoFile*> m_files; // owned
    std::map<uint32_t, SEmitterEntry> m_emitters;
};

} // namespace PlaceSDK
