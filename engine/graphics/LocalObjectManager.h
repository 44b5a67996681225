// What one owner (a screen, a dialog, a sprite library) loaded through a
// global manager: every load in order (repeats kept) and each object once.
// Each local manager gives every load back to the global manager when it
// goes, so a load through it costs exactly one global count.
#pragma once

#include "engine/core/RefPtr.h"

#include <algorithm>
#include <vector>

namespace Engine::Graphics {

template <class T> class CLocalObjectManager
{
public:
    CLocalObjectManager() = default;
    virtual ~CLocalObjectManager()
    {
        m_distinct.clear();
        m_loads.clear();
    }
    CLocalObjectManager(const CLocalObjectManager&) = delete;
    CLocalObjectManager& operator=(const CLocalObjectManager&) = delete;

    void Add(T* object)
    {
        if (!Contains(object))
            m_distinct.push_back(object);
        m_loads.push_back(object);
    }
    // The first load of the object goes; with its last, its distinct entry.
    void Remove(T* object)
    {
        auto it = Find(m_loads, object);
        if (it == m_loads.end())
            return;
        m_loads.erase(it);
        if (!Contains(object)) {
            auto d = Find(m_distinct, object);
            if (d != m_distinct.end())
                m_distinct.erase(d);
        }
    }
    bool Contains(T* object) const { return Find(m_loads, object) != m_loads.end(); }
    int GetObjectCount() const { return int(m_loads.size()); }
    // No range check: callers stay below the count.
    ref_ptr<T> GetAt(int index) const { return m_loads[size_t(index)]; }
    ref_ptr<T> GetObjectAt(int index) const { return GetAt(index); }
    const std::vector<ref_ptr<T>>& GetLoads() const { return m_loads; }
    const std::vector<ref_ptr<T>>& GetDistinct() const { return m_distinct; }

protected:
    template <class V> static auto Find(V& list, T* object)
    {
        return std::find_if(list.begin(), list.end(), [object](const ref_ptr<T>& p) { return p.get_raw() == object; });
    }

    std::vector<ref_ptr<T>> m_loads;
    std::vector<ref_ptr<T>> m_distinct;
};

} // namespace Engine::Graphics
