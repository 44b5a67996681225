/*
 * Evaluates tables of float keys, either as straight lines between neighbouring keys or as one
 * constant value. The constant controller reuses the linear one's deletion and loading, then
 * restores a key whenever the table has come out empty, because its reads take the first key.
 */
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/scene/ConstFloatController.h"
#include "engine/scene/LinearFloatCtrl.h"

#include <algorithm>

namespace Engine {
namespace Scene {

namespace {

constexpr uint32_t kLinearChunkId = 0x1111;
constexpr uint32_t kLinearChunkVersion = 0x101;

} // namespace

CLinearFloatCtrl::CLinearFloatCtrl(IAnimatableTarget*)
{
    // A virtual call in a constructor does not reach a derived override, so the refusing
    // CConstFloatController::AddKey cannot drop this key.
    AddKey(new ILinFloatKey(0.0, 0));
}

float CLinearFloatCtrl::ValueAt(double time) const
{
    // One pass for what the neighbour search and FindKey give: the first key
    // of the last time at or before t (else the first key), and the first
    // key at or after t (else the first key of the last time).
    const int count = int(m_keys.size());
    if (count == 0)
        return 0.0f;
    // The binary search needs the keys sorted by ascending time.
    const int after =
        int(std::upper_bound(m_keys.begin(), m_keys.end(), time,
                             [](double t, const std::unique_ptr<ILinFloatKey>& key) { return t < key->time; }) -
            m_keys.begin());
    int a = after == 0 ? 0 : after - 1;
    while (a > 0 && m_keys[a - 1]->time == m_keys[a]->time)
        --a;
    int b = after;
    while (b > 0 && m_keys[b - 1]->time >= time)
        --b;
    // Past the last key both neighbours become the same key, so the curve holds its end value.
    if (b == count) {
        b = count - 1;
        while (b > 0 && m_keys[b - 1]->time == m_keys[b]->time)
            --b;
    }
    const ILinFloatKey& p = *m_keys[a];
    const ILinFloatKey& n = *m_keys[b];
    // Equal times would divide by zero; 0 picks n's value. With keys (0, 0) and (10, 5), time 4
    // gives f = -6 / -10 = 0.6 and 5 + 0.6 * -5 = 2.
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
    // Fills the table directly, since AddKey refuses keys here.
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
    // KeepOneKey also runs after storing, so an empty table is written empty and filled only
    // afterwards.
    CLinearFloatCtrl::SerializeKeys(archive);
    KeepOneKey();
}

} // namespace Scene
} // namespace Engine
