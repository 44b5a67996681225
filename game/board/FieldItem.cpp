#include "game/board/FieldItem.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <cassert>

namespace Game {

namespace {

float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

} // namespace

CFieldItem::CFieldItem(CGameField* field, int type) : m_type(type), m_field(field) {}

CFieldItem::CFieldItem(CGameField* field, int previous, int figure, int figureCount)
    : m_type(figure < 0 ? RandomFigure(previous, figureCount) : figure), m_field(field)
{}

int CFieldItem::RandomFigure(int previous, int figureCount)
{
    // Fewer than two kinds would be a modulo of zero (or no choice at all);
    // the level loader refuses such sub-levels before any draw.
    assert(figureCount >= 2);
    Engine::CRandom& random = Engine::CRandom::GetInstance();
    if (previous >= 0) {
        const int r = random.Range(0, figureCount - 2);
        return (r + previous + 1) % figureCount;
    }
    return random.Range(0, figureCount - 1);
}

void CFieldItem::SetAlpha(float alpha)
{
    m_alpha = Clamp01(alpha);
}

CFieldStaticItem::CFieldStaticItem(int lockFrames, bool hasBackground)
    : m_lockCount(lockFrames), m_lockFrames(lockFrames), m_hasBackground(hasBackground)
{}

bool CFieldStaticItem::RemoveLock()
{
    if (m_lockCount <= 0)
        return false;
    --m_lockCount;
    return true;
}

int CFieldStaticItem::GetLockFrame() const
{
    if (m_lockFrames <= 0 || m_lockCount >= m_lockFrames)
        return -1;
    return m_lockFrames - std::max(m_lockCount, 0) - 1;
}

void CFieldStaticItem::SetAlpha(float alpha)
{
    m_alpha = Clamp01(alpha);
}

bool CFieldStaticItem::IsCoveredByPath() const
{
    if (m_lockCount != 0)
        return false;
    return std::any_of(std::begin(m_wayCells), std::end(m_wayCells), [](const CWayCell& w) { return w.onPath; });
}

} // namespace Game
