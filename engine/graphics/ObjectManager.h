// The name-keyed, counted managers through which every file-backed resource
// is loaded once and shared.
//
// An object's key is its own name (T::GetName()), the path it was loaded
// under passed through NormalizeFileName. Keys compare byte by byte,
// case-sensitively, although the data pack's lookup is not: "A/b.spr" and
// "a/b.spr" are two objects. Main thread only.
#pragma once

#include "engine/core/DelayedLoader.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"

#include <map>

namespace Engine::Graphics {

// Every backslash becomes a forward slash; nothing else changes.
inline CString NormalizeFileName(const CString& path)
{
    CString name = path;
    name.Replace("\\", "/");
    return name;
}

template <class T> class CObjectManager
{
public:
    virtual ~CObjectManager() = default;

    ref_ptr<T> FindObject(const CString& name) const
    {
        auto it = m_entries.find(NormalizeFileName(name));
        return it == m_entries.end() ? ref_ptr<T>() : it->second.object;
    }
    // Counts one more load of the object's name, entering it when new.
    void AddObject(T* object)
    {
        SEntry& entry = m_entries[object->GetName()];
        ++entry.count;
        entry.object = object;
    }
    // Counts one load less; the last drops the manager's reference. A null
    // or dead object, or a name not held, changes nothing.
    void ReleaseObject(T* object)
    {
        if (!object || !object->IsAlive())
            return;
        auto it = m_entries.find(object->GetName());
        if (it == m_entries.end())
            return;
        if (--it->second.count <= 0)
            m_entries.erase(it);
    }
    int GetObjectCount() const { return int(m_entries.size()); }
    // The i-th object in key order, null outside the range.
    ref_ptr<T> GetObjectAt(int index) const
    {
        if (index < 0 || index >= GetObjectCount())
            return nullptr;
        auto it = m_entries.begin();
        std::advance(it, index);
        return it->second.object;
    }
    // Outstanding loads of a name (0 when not held).
    int GetLoadCount(const CString& name) const
    {
        auto it = m_entries.find(NormalizeFileName(name));
        return it == m_entries.end() ? 0 : it->second.count;
    }

protected:
    struct SEntry
    {
        int count = 0;
        ref_ptr<T> object;
    };
    std::map<CString, SEntry> m_entries;
};

template <class T> class CDelayedLoadingObjectManager : public CObjectManager<T>
{
public:
    virtual ref_ptr<IDelayedLoader> CreateDelayedLoader() = 0;
};

// A loader without work: managers whose files load at once.
class CEmptyDelayedLoader : public IDelayedLoader
{
public:
    void Prepare() override {}
    int GetStepCount() override { return 0; }
    void LoadStep(int) override {}
    void Finish() override {}
};

} // namespace Engine::Graphics
