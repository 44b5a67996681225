// CScene: the root of the animation of one scene document: a named list of
// sub-scenes and the time settings that map a running time into the scene's
// time range. A change of a controller re-evaluates the scene at its current
// time (message 16 up the dependents); nothing here advances the time.
#pragma once

#include "engine/scene/SceneContainer.h"

#include <cstdint>

namespace Engine {
namespace Scene {

struct STimeSettings
{
    double time = 0.0; // running time; not saved
    float rate = 5.0f; // applied to time before mapping
    double start = 0.0; // the time range
    double end = 50.0;
    int32_t mode = 0; // 0 forward, 1 reverse, 2 ping-pong, else no offset
    double current = 0.0; // the mapped scene time; not saved
    bool unbounded = false; // times are not wrapped into the range
};

class CScene : public CSceneContainer
{
public:
    CScene();
    ~CScene() override;

    // The scene time of running time t: the remainder of t over the range
    // length (with the sign of t), placed by mode.
    static double MapSceneTime(const STimeSettings& settings, double t);
    static double GetEndTime(const STimeSettings& settings);

    STimeSettings& GetTimeSettings() { return m_settings; }
    const STimeSettings& GetTimeSettings() const { return m_settings; }
    // current := the mapped time of time × rate.
    void UpdateCurrentTime();

    // time := 0, then every enabled sub-scene evaluates its members at the
    // mapped time.
    void Rewind();
    // Evaluates every member of every sub-scene at 0.0 under the forced
    // flag, so that constant controllers are written too.
    void ResetToStartTime();

    // Releases member i's controllers, erases it and sends 18.
    void RemoveController(int i) override;
    // Message 16 re-evaluates every sub-scene at the current time.
    int OnNotify(Ptr sender, int message) override;

    using CSceneContainer::Serialize;
    // The scene part of a .place file. True, or throws CException (a short
    // read, a wrong scene or sub-scene chunk) or CSceneFileException. Every
    // controller read is told how many the document holds: the work of
    // evaluating them is bounded by it (CEvaluationPass).
    bool Serialize(CArchive& archive);

private:
    STimeSettings m_settings;
};

// A scene as a reader or writer of scene files keeps it. The links of the
// model hold both ways, so dropping the last outside reference frees
// nothing: the holder unlinks the scene and everything below it (sub-scenes,
// members, controllers, curve lists, curves) when it goes.
class CSceneHolder
{
public:
    CSceneHolder();
    ~CSceneHolder();
    CSceneHolder(const CSceneHolder&) = delete;
    CSceneHolder& operator=(const CSceneHolder&) = delete;

    CScene* Get() const { return m_scene.get_raw(); }
    CScene& operator*() const { return *m_scene.get_raw(); }
    CScene* operator->() const { return m_scene.get_raw(); }

private:
    ref_ptr<CScene> m_scene;
};

} // namespace Scene
} // namespace Engine
