// CStepFloatStrategy<K>: a key table whose value holds each key's value
// until the next key (the first key's value before it; 0 without keys).
#pragma once

#include "engine/scene/StdFloatKeyTableCtrl.h"

namespace Engine {
namespace Scene {

template <class K> class CStepFloatStrategy : public CStdFloatKeyTableCtrl<K>
{
public:
    float ValueAt(double time) const override
    {
        double previous = 0.0;
        if (!this->GetNeighbourKeyTime(time, 0, previous))
            return 0.0f;
        const int i = this->FindKey(previous);
        return i < 0 ? 0.0f : this->m_keys[i]->value;
    }
    float ValueAtEdge(bool first) const override { return this->FirstKeyValueAtEdge(first); }
};

} // namespace Scene
} // namespace Engine
