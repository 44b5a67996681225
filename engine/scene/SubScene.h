// CSubScene: a named group of animatables (normally the animated objects of
// a document) evaluated together at the time of the scene that holds it.
#pragma once

#include "engine/scene/SceneContainer.h"

namespace Engine {
namespace Scene {

class CScene;
class IAnimatableTarget;

class CSubScene : public CSceneContainer
{
public:
    explicit CSubScene(IAnimatableTarget* target = nullptr);
    ~CSubScene() override;

    // The scene that holds this sub-scene (its first dependent), or null.
    CScene* GetScene() const;

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    double GetSubSceneTime() const { return m_subSceneTime; }
    void SetSubSceneTime(double time) { m_subSceneTime = time; }

    // Erases member i, sends 18, then releases the member's controllers.
    void RemoveController(int i) override;
    // The sub-scene chunk; version is the scene chunk's.
    bool Serialize(CArchive& archive, int version) override;
    // Message 16 re-evaluates the sender (or, when it is gone, every member)
    // at the scene's current time.
    int OnNotify(Ptr sender, int message) override;

private:
    bool m_bEnabled = true;
    double m_subSceneTime = 10.0;
};

} // namespace Scene
} // namespace Engine
