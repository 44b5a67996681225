#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/scene/ConstFloatController.h"
#include "engine/scene/LinearFloatCtrl.h"

namespace Engine {
namespace Scene {

namespace {

constexpr uint32_t kLinearChunkId = 0x1111;
constexpr uint32_t kLinearChunkVersion = 0x101;

} // namespace

CLinearFloatCtrl::CLinearFloatCtrl(IAnimatableTarget*)
{
    AddKey(new ILinFloatKey(0.0, 0));
}

float CLinearFloatCtrl::ValueAt(double time) const
{
    double previous = 0.0, next = 0.0;
    GetNeighbourKeyTime(time, 0, previous);
    GetNeighbourKeyTime(time, 1, next);
    const int a = FindKey(previous), b = FindKey(next);
    if (a < 0 || b < 0)
        return 0.0f;
    const ILinFloatKey& p = *m_keys[a];
    const ILinFloatKey& n = *m_keys[b];
    const double f = p.time == n.time ? 0.0 : (time - n.time) / (p.time - n.time);
    return float(double(n.value) + f * double(p.value - n.value));
}

void CLinearFloatCtrl::SerializeKeys(CArchive& archive)
{
    CStdFloatKeyTableCtrl<ILinFloatKey>::SerializeKeys(archive);
    if (archive.IsStoring()) {
        archive.BeginChunk(kLinearChunkId, kLinearChunkVersion);
        archive.EndChunk();
        return;
    }
    if (archive.ReadChunkHeader().id != kLinearChunkId)
        throw CException("CLinearFloatCtrl::SerializeKeys : FAILED : the chunk 0x1111 is missing");
}

CConstFloatController::CConstFloatController(IAnimatableTarget*)
{
    m_keys.clear();
    NewKey(0.0, 0);
}

void CConstFloatController::KeepOneKey()
{
    if (m_keys.empty())
        m_keys.emplace_back(new ILinFloatKey(0.0, 0));
}

void CConstFloatController::GetValue(double, Reflection::CValue& out)
{
    KeepOneKey();
    out = Reflection::CValue(m_keys.front()->value);
}

int CConstFloatController::AddKey(IKey* key)
{
    delete key;
    return -1;
}

void CConstFloatController::TransformKeyTimes(const KeyTimeTransform&, int) {}

void CConstFloatController::DeleteKeys(int mode)
{
    CLinearFloatCtrl::DeleteKeys(mode);
    KeepOneKey();
}

void CConstFloatController::DeleteKey(int i)
{
    CLinearFloatCtrl::DeleteKey(i);
    KeepOneKey();
}

void CConstFloatController::DeleteKeysAt(double time)
{
    CLinearFloatCtrl::DeleteKeysAt(time);
    KeepOneKey();
}

void CConstFloatController::SerializeKeys(CArchive& archive)
{
    CLinearFloatCtrl::SerializeKeys(archive);
    KeepOneKey();
}

} // namespace Scene
} // namespace Engine
