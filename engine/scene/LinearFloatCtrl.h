// CLinearFloatCtrl: straight lines between keys; the default controller of
// float properties. Starts with one key (0, 0). Its file data adds an empty
// chunk after the key chunk.
#pragma once

#include "engine/scene/ControllerTags.h"
#include "engine/scene/FloatKeys.h"
#include "engine/scene/StdFloatKeyTableCtrl.h"
#include "engine/scene/SupportGetORTControllerValue.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

class CLinearFloatCtrl : public CStdFloatKeyTableCtrl<ILinFloatKey>,
                         public IFloatController,
                         public ISupportGetORTControllerValue
{
public:
    explicit CLinearFloatCtrl(IAnimatableTarget* target = nullptr);

    float ValueAt(double time) const override;
    float ValueAtEdge(bool first) const override { return FirstKeyValueAtEdge(first); }
    // The key chunk, then the empty chunk 0x1111.
    void SerializeKeys(CArchive& archive) override;
};

} // namespace Scene
} // namespace Engine
