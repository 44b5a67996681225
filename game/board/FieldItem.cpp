/*
 * Keeps the state of what lies in the board's cells and turns it into canvas calls. Setters for
 * the type and the cell flags also raise a process-wide counter, by which a reader can tell that
 * cells may have changed since it last looked. Sprites are shared between items, so drawing sets
 * the frame it needs right before queuing the sprite. A flying score takes its position and
 * opacity from two curves, which Update has to read before each Draw.
 */
#include "game/board/FieldItem.h"

#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "game/board/GameSettings.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace Game {

namespace {

// With the value as second argument of std::max, a NaN also comes out as 0.
float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// Relaxed: a board is used by one thread at a time, and whatever hands it
// to another thread orders the count with the board.
std::atomic<uint64_t> g_cellRevision{0};

} // namespace

// The value is only good for comparing with an earlier one. It counts over all boards and does not
// tell which cell was changed.
uint64_t GetCellRevision()
{
    return g_cellRevision.load(std::memory_order_relaxed);
}

// The setters call this after writing, even when the new value equals the old one, so a higher
// count means that a setter ran, not that something differs.
void CountCellChange()
{
    g_cellRevision.fetch_add(1, std::memory_order_relaxed);
}

void CFieldItem::SetType(int type)
{
    m_type = type;
    CountCellChange();
}

void CFieldItem::SetLocked(bool locked)
{
    m_locked = locked;
    CountCellChange();
}

void CFieldItem::SetEarth(bool earth)
{
    m_earth = earth;
    CountCellChange();
}

void CFieldStaticItem::SetHole(bool hole)
{
    m_hole = hole;
    CountCellChange();
}

void CFieldStaticItem::SetRelicLattice(bool lattice)
{
    m_relicLattice = lattice;
    CountCellChange();
}

void CFieldStaticItem::SetStoneBlock(bool block)
{
    m_stoneBlock = block;
    CountCellChange();
}

CFieldItem::CFieldItem(CGameField* field, int type) : m_type(type), m_field(field) {}

// A negative figure asks for a random one; otherwise previous and figureCount are not looked at.
CFieldItem::CFieldItem(CGameField* field, int previous, int figure, int figureCount)
    : m_type(figure < 0 ? RandomFigure(previous, figureCount) : figure), m_field(field)
{}

// Draws a figure that differs from previous, or any figure when previous is negative. The draw is
// a step of 1 to figureCount - 1 onward from previous, wrapping round, so it cannot land on it
// again: with 5 kinds and previous = 3, r from 0 to 3 gives 4, 0, 1, 2.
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

void CPlacedItem::SetAlpha(float alpha)
{
    m_alpha = Clamp01(alpha);
}

// GetSprite throws for a missing name, so each figure needs its plain sprite and the _h, _v and _g
// ones, besides the common "earth" and "stone". Items that are not figures are left untouched.
void CFieldItem::LookUpSprites(IFieldSprites& sprites, const char* figureName)
{
    if (!IsFigure())
        return;
    const Engine::CString name(figureName);
    m_sprite = sprites.GetSprite(name.c_str());
    m_spriteHighlight = sprites.GetSprite((name + "_h").c_str());
    m_spriteHover = sprites.GetSprite((name + "_v").c_str());
    m_spriteLocked = sprites.GetSprite((name + "_g").c_str());
    m_spriteEarth = sprites.GetSprite("earth");
    m_spriteStone = sprites.GetSprite("stone");
}

bool CFieldItem::IsHoverDone() const
{
    // With 8 hover frames, frame 7 is the last one and 8 counts as done. Without a hover sprite
    // this stays false.
    return m_spriteHover && m_hoverFrame >= m_spriteHover->GetFrameCount();
}

void CFieldItem::Draw(IFieldCanvas& canvas, float cellWidth, float cellHeight) const
{
    if (!m_sprite)
        return;
    const uint32_t color = WhiteWithAlpha(m_alpha);
    m_sprite->SetFrame(0);
    if (IsBonus()) {
        canvas.Draw(*m_sprite, m_x, m_y, color);
        return;
    }
    if (IsRelic()) {
        const float w = float(m_sprite->GetFrameWidth());
        const float h = float(m_sprite->GetFrameHeight());
        // Relics are centred, and a larger one sticks out evenly on both sides: 60 wide in a cell
        // of 40 at x = 100 starts at 90.
        canvas.Draw(*m_sprite, m_x + (cellWidth - w) / 2.0f, m_y + (cellHeight - h) / 2.0f, color);
        return;
    }
    if (IsGlass()) {
        m_sprite->SetFrameClamped(m_destroyFrame);
        canvas.Draw(*m_sprite, m_x, m_y, color);
        return;
    }
    if (!IsFigure())
        return;
    // The later tests win: earth hides the lock, and the lock hides the hover animation.
    CAnimSprite* s = m_sprite;
    if (m_hoverFrame >= 0 && m_hoverFrame < m_sprite->GetFrameCount() && m_spriteHover) {
        s = m_spriteHover;
        s->SetFrameClamped(m_hoverFrame);
    }
    if (m_locked && m_spriteLocked)
        s = m_spriteLocked;
    if (m_earth && m_spriteEarth)
        s = m_spriteEarth;
    // Destruction sets the frame of whichever sprite was chosen. Otherwise the hover sprite keeps
    // the frame set above, and the others go back to 0, since another item may have left the
    // shared sprite at a different frame.
    if (m_destroying)
        s->SetFrameClamped(m_destroyFrame);
    else if (s != m_spriteHover)
        s->SetFrame(0);
    if (m_spriteHighlight) {
        // Five counts past the last frame make a pause between two loops.
        const int frames = m_spriteHighlight->GetFrameCount();
        // With 10 frames k runs from 0 to 14: a count of 12 falls in the pause and draws the plain
        // sprite, 15 starts again at 0. A negative count would give a negative k, which the test
        // below rejects.
        const int k = m_highlightFrame % (frames + 5);
        m_spriteHighlight->SetFrameWrapped(k);
        if (m_highlighted && k >= 0 && k < frames) {
            canvas.Draw(*m_spriteHighlight, m_x, m_y, color);
            return;
        }
    }
    canvas.Draw(*s, m_x, m_y, color);
}

CFieldStaticItem::CFieldStaticItem(int lockFrames, bool hasBackground)
    : m_lockCount(lockFrames), m_lockFrames(lockFrames), m_hasBackground(hasBackground)
{}

// The cell gets one lock for each frame of the lock sprite, and none without a sprite.
CFieldStaticItem::CFieldStaticItem(CAnimSprite* lockSprite, CAnimSprite* backgroundSprite)
    : m_lockSprite(lockSprite), m_backgroundSprite(backgroundSprite)
{
    m_lockFrames = lockSprite ? lockSprite->GetFrameCount() : 0;
    m_lockCount = m_lockFrames;
    m_hasBackground = backgroundSprite != nullptr;
}

void CFieldStaticItem::Draw(IFieldCanvas& canvas) const
{
    if (IsCoveredByPath())
        return;
    const uint32_t color = WhiteWithAlpha(m_alpha);
    if (m_backgroundSprite) {
        m_backgroundSprite->SetFrame(0);
        canvas.Draw(*m_backgroundSprite, m_x, m_y, color);
    }
    const int frame = GetLockFrame();
    if (m_lockSprite && frame >= 0) {
        m_lockSprite->SetFrameClamped(frame);
        canvas.Draw(*m_lockSprite, m_x, m_y, color);
    }
}

// Draws one walker's part of the way, and only when no locks are left. A piece equal to
// leverSprite is left out, but the key point is still drawn.
void CFieldStaticItem::DrawWayCell(IFieldCanvas& canvas, int walker, const CAnimSprite* leverSprite) const
{
    if (m_lockCount != 0 || walker < 0 || walker >= kWalkers)
        return;
    const CWayCell& way = m_wayCells[walker];
    const uint32_t color = WhiteWithAlpha(m_alpha);
    if (way.piece && way.piece != leverSprite) {
        way.piece->SetFrame(0);
        canvas.Draw(*way.piece, m_x, m_y, color);
    }
    if (way.keyPoint) {
        way.keyPoint->SetFrame(0);
        canvas.Draw(*way.keyPoint, m_x, m_y, color);
    }
}

// Returns true only if a lock was taken off, so the count does not go below zero here.
bool CFieldStaticItem::RemoveLock()
{
    if (m_lockCount <= 0)
        return false;
    --m_lockCount;
    return true;
}

// The frame is -1 while no lock has been removed, and Draw then shows no lock sprite. With 3
// locks, counts of 3, 2, 1, 0 give -1, 0, 1, 2, so an open cell keeps showing the last frame.
int CFieldStaticItem::GetLockFrame() const
{
    if (m_lockFrames <= 0 || m_lockCount >= m_lockFrames)
        return -1;
    return m_lockFrames - std::max(m_lockCount, 0) - 1;
}

bool CFieldStaticItem::IsCoveredByPath() const
{
    // A cell that still has locks is drawn as usual even if it is on a path; without locks, the
    // path of any one walker is enough to cover it.
    if (m_lockCount != 0)
        return false;
    return std::any_of(std::begin(m_wayCells), std::end(m_wayCells), [](const CWayCell& w) { return w.onPath; });
}

CFallingColumn::~CFallingColumn()
{
    motion.Reset();
    for (auto& curve : curves)
        curve.Reset();
    destroyed = true;
    newItems.clear();
}

CFlyingScore::CFlyingScore(const CGameSettings& settings, Engine::KeyFramer::CBaseTimeObject::Ptr timeParent, float x,
                           float y, int points, int font)
    : m_points(points), m_x(x), m_y(y), m_font(font), m_text(Engine::FormatString("+%d", points))
{
    const double duration = settings.GetFloatSetting("score_fly_time");
    const float distance = settings.GetFloatSetting("score_fly_distance");
    // Both curves run for the same time: the alpha falls from 1 to 0 while y moves up, from 300 to
    // 250 for a distance of 50.
    m_alphaCurve = new Engine::KeyFramer::COneTimeEasyCurve<float>(timeParent, 0.0, duration, 1.0f, 0.0f, 1.0, 1.0);
    m_heightCurve =
        new Engine::KeyFramer::COneTimeEasyCurve<float>(timeParent, 0.0, duration, y, y - distance, 0.0, 0.0);
}

CFlyingScore::~CFlyingScore() = default;

// Copies the curve values into the fields that Draw uses; without this call the score would stay
// still however far the curves have run.
void CFlyingScore::Update()
{
    m_alpha = m_alphaCurve->GetValue();
    m_y = m_heightCurve->GetValue();
}

bool CFlyingScore::IsFinished() const
{
    return m_alphaCurve->IsFinished() && m_heightCurve->IsFinished();
}

void CFlyingScore::Draw(IFieldCanvas& canvas) const
{
    canvas.DrawText(m_font, m_text, m_x, m_y, WhiteWithAlpha(m_alpha));
}

} // namespace Game
