// The movable items of the board (figures, relic pieces, bonuses, glass
// cubes) and the per-cell overlays, with the small records that move on the
// board: falling segments, score pop-ups and the relic tiles not yet won.
// Sprites are shared instances of the board's sprite files (not owned); a
// board without sprites (tests of the rules) draws nothing.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/FloatRect.h"
#include "engine/scene/OneTimeCurveList.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "engine/scene/OneTimeFallingCurve.h"
#include "game/board/FieldGraphics.h"

#include <cstdint>
#include <list>

namespace Game {

class CGameField;
class CGameSettings;

// Type code ranges of an item.
constexpr int kRelicBase = 1000;
constexpr int kBonusBase = 2000;
constexpr int kGlassBase = 3000;
constexpr int kGlassEnd = 4000;
constexpr int kBonusKinds = 16;

// Every change to what decides a cell's part in a move (an item's type,
// lock and earth; a cell's hole, relic lattice and stone block; an item or
// overlay put on a board or taken off) is counted here, whichever board it
// is on: the move search keeps what it read of a board's cells until the
// count moves.
uint64_t GetCellRevision();
void CountCellChange();

// One relic tile not yet won: an object of the layer "relic_tiles" of the
// level's place document, by its index there, with its sprite and its
// place in the relic picture (screen pixels).
class CUncollectedRelic : public Engine::CReferenced
{
public:
    CUncollectedRelic(int index, CAnimSprite* sprite, const Engine::Geometry::CFloatRect& rect = {})
        : m_index(index), m_sprite(sprite), m_rect(rect)
    {}
    int GetIndex() const { return m_index; }
    CAnimSprite* GetSprite() const { return m_sprite; }
    const Engine::Geometry::CFloatRect& GetRect() const { return m_rect; }

private:
    int m_index;
    CAnimSprite* m_sprite;
    Engine::Geometry::CFloatRect m_rect;
};

// What a board item and a cell share: where they are drawn (screen pixels)
// and how opaque, the opacity kept within 0 to 1.
class CPlacedItem : public Engine::CReferenced
{
public:
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    void SetPosition(float x, float y)
    {
        m_x = x;
        m_y = y;
    }
    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float alpha);

protected:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_alpha = 1.0f;
};

class CFieldItem : public CPlacedItem
{
public:
    CFieldItem(CGameField* field, int type);
    // A random figure when figure < 0: different from previous when that is
    // a figure, drawn from the field's figure count (at least two kinds).
    CFieldItem(CGameField* field, int previous, int figure, int figureCount);

    static bool IsFigureType(int type) { return type >= 0 && type < kRelicBase; }
    static bool IsRelicType(int type) { return type >= kRelicBase && type < kBonusBase; }
    static bool IsBonusType(int type) { return type >= kBonusBase && type < kGlassBase; }
    static bool IsGlassType(int type) { return type >= kGlassBase && type < kGlassEnd; }
    static int RandomFigure(int previous, int figureCount);

    // A figure's sprites: the name, its "_h", "_v" and "_g" variants,
    // "earth" and "stone"; throws for a missing one. Nothing for other types.
    void LookUpSprites(IFieldSprites& sprites, const char* figureName);
    CAnimSprite* GetSprite() const { return m_sprite; }
    void SetSprite(CAnimSprite* sprite) { m_sprite = sprite; }
    CAnimSprite* GetHighlightSprite() const { return m_spriteHighlight; }
    CAnimSprite* GetHoverSprite() const { return m_spriteHover; }
    // The hover animation has shown its last frame.
    bool IsHoverDone() const;
    // Into the board's canvas at the item's position, white with its alpha.
    void Draw(IFieldCanvas& canvas, float cellWidth, float cellHeight) const;

    int GetType() const { return m_type; }
    void SetType(int type);
    bool IsFigure() const { return IsFigureType(m_type); }
    bool IsRelic() const { return IsRelicType(m_type); }
    bool IsBonus() const { return IsBonusType(m_type); }
    bool IsGlass() const { return IsGlassType(m_type); }
    void SetRelic(int index) { SetType(kRelicBase + index); }
    // The tile a relic piece shows.
    CUncollectedRelic* GetRelicTile() const { return m_relicTile.get_raw(); }
    void SetRelicTile(CUncollectedRelic* tile) { m_relicTile = tile; }
    void SetBonus(int kind) { SetType(kBonusBase + kind); }
    void SetGlass(int index) { SetType(kGlassBase + index); }
    int GetBonusKind() const { return m_type - kBonusBase; }

    int GetRunH() const { return m_runH; }
    int GetRunV() const { return m_runV; }
    void SetRunH(int run) { m_runH = run; }
    void SetRunV(int run) { m_runV = run; }
    bool IsMatched() const { return m_matched; }
    void SetMatched(bool matched) { m_matched = matched; }
    bool IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(bool highlighted) { m_highlighted = highlighted; }
    int GetHighlightFrame() const { return m_highlightFrame; }
    void SetHighlightFrame(int frame) { m_highlightFrame = frame; }
    int GetHoverFrame() const { return m_hoverFrame; }
    void SetHoverFrame(int frame) { m_hoverFrame = frame; }
    double GetHoverStart() const { return m_hoverStart; }
    void SetHoverStart(double start) { m_hoverStart = start; }
    int GetMatchGroup() const { return m_matchGroup; }
    void SetMatchGroup(int group) { m_matchGroup = group; }
    bool IsDestroying() const { return m_destroying; }
    void SetDestroying(bool destroying) { m_destroying = destroying; }
    int GetDestroyFrame() const { return m_destroyFrame; }
    void SetDestroyFrame(int frame) { m_destroyFrame = frame; }
    bool IsCrushed() const { return m_crushed; }
    void SetCrushed(bool crushed) { m_crushed = crushed; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked);
    bool HasEarth() const { return m_earth; }
    void SetEarth(bool earth);
    bool IsJustUnlocked() const { return m_justUnlocked; }
    void SetJustUnlocked(bool unlocked) { m_justUnlocked = unlocked; }
    CGameField* GetField() const { return m_field; }

private:
    // What the matcher, the move search and the falling pass read and write
    // of every item lies together after the object's start; the rest is
    // for drawing.
    bool m_locked = false;
    bool m_earth = false;
    bool m_matched = false;
    bool m_crushed = false;
    int m_type = 0;
    int m_runH = 0;
    int m_runV = 0;
    CAnimSprite* m_sprite = nullptr;
    CAnimSprite* m_spriteHighlight = nullptr;
    CAnimSprite* m_spriteHover = nullptr;
    CAnimSprite* m_spriteLocked = nullptr;
    CAnimSprite* m_spriteEarth = nullptr;
    CAnimSprite* m_spriteStone = nullptr;
    int m_highlightFrame = 0;
    int m_hoverFrame = -1;
    bool m_highlighted = false;
    int m_matchGroup = -1;
    bool m_destroying = false;
    CGameField* m_field = nullptr;
    double m_hoverStart = -1.0;
    int m_destroyFrame = 0;
    bool m_justUnlocked = false;
    Engine::ref_ptr<CUncollectedRelic> m_relicTile;
};

// One walker's path piece on a cell; a fresh record is all zeros.
struct CWayCell
{
    CAnimSprite* piece = nullptr;
    CAnimSprite* keyPoint = nullptr;
    bool onPath = false;
    bool visited = false;
    int entryX = 0;
    int entryY = 0;
    int exitX = 0;
    int exitY = 0;

    void Swap()
    {
        std::swap(entryX, exitX);
        std::swap(entryY, exitY);
    }
};

constexpr int kWalkers = 4;

// Hidden tools of a cell overlay.
enum EHiddenTool
{
    kToolNone = 0,
    kToolKey = 1,
    kToolShovel = 2,
    kToolPickax = 3,
    kToolMatchStick = 4
};

class CFieldStaticItem : public CPlacedItem
{
public:
    // lockFrames: the frame count of the cell's lock sprite, 0 without one.
    explicit CFieldStaticItem(int lockFrames = 0, bool hasBackground = false);
    // From the cell's lock sprite (its frame count is the lock count) and
    // background sprite, either may be null.
    CFieldStaticItem(CAnimSprite* lockSprite, CAnimSprite* backgroundSprite);

    int GetLockCount() const { return m_lockCount; }
    void SetLockCount(int count) { m_lockCount = count; }
    int GetLockFrameCount() const { return m_lockFrames; }
    // False (and nothing changes) when no lock level is left.
    bool RemoveLock();
    // The lock sprite frame the cell shows, -1 when none: a lock that has
    // lost no level is not drawn by the board.
    int GetLockFrame() const;

    bool IsHole() const { return m_hole; }
    void SetHole(bool hole);
    bool HasRelicLattice() const { return m_relicLattice; }
    void SetRelicLattice(bool lattice);
    bool HasBackground() const { return m_hasBackground; }
    int GetHiddenTool() const { return m_hiddenTool; }
    void SetHiddenTool(int tool) { m_hiddenTool = tool; }
    bool HasDoor() const { return m_door; }
    void SetDoor(bool door) { m_door = door; }
    bool IsDoorClosed() const { return m_doorClosed; }
    void SetDoorClosed(bool closed) { m_doorClosed = closed; }
    float GetDoorOpening() const { return m_doorOpening; }
    void SetDoorOpening(float opening) { m_doorOpening = opening; }
    bool HasDynamite() const { return m_dynamite; }
    void SetDynamite(bool dynamite) { m_dynamite = dynamite; }
    bool HasStoneBlock() const { return m_stoneBlock; }
    void SetStoneBlock(bool block);
    bool HasFire() const { return m_fire; }
    void SetFire(bool fire) { m_fire = fire; }
    bool IsRelicPortal() const { return m_relicPortal; }
    void SetRelicPortal(bool portal) { m_relicPortal = portal; }
    CWayCell& GetWayCell(int walker) { return m_wayCells[walker]; }
    const CWayCell& GetWayCell(int walker) const { return m_wayCells[walker]; }
    // The path piece covers an unlocked cell, so its base is not drawn.
    bool IsCoveredByPath() const;

    CAnimSprite* GetLockSprite() const { return m_lockSprite; }
    CAnimSprite* GetBackgroundSprite() const { return m_backgroundSprite; }
    void SetBackgroundSprite(CAnimSprite* sprite) { m_backgroundSprite = sprite; }
    CAnimSprite* GetSelectionSprite() const { return m_selectionSprite; }
    void SetSelectionSprite(CAnimSprite* sprite) { m_selectionSprite = sprite; }
    // The cell's base and the lock frame it shows.
    void Draw(IFieldCanvas& canvas) const;
    // One walker's path piece (not its lever sprite) and key point.
    void DrawWayCell(IFieldCanvas& canvas, int walker, const CAnimSprite* leverSprite) const;

private:
    // What the move search and the falling pass read of every cell lies
    // together after the object's start; the rest is for drawing.
    bool m_hole = false;
    bool m_relicLattice = false;
    bool m_stoneBlock = false;
    bool m_dynamite = false;
    CAnimSprite* m_selectionSprite = nullptr;
    CAnimSprite* m_lockSprite = nullptr;
    CAnimSprite* m_backgroundSprite = nullptr;
    int m_lockCount = 0;
    int m_lockFrames = 0;
    bool m_hasBackground = false;
    CWayCell m_wayCells[kWalkers];
    int m_hiddenTool = kToolNone;
    bool m_door = false;
    bool m_doorClosed = false;
    float m_doorOpening = 0.0f;
    bool m_fire = false;
    bool m_relicPortal = false;
};

// A falling segment of one column: the items standing above one gap (count
// of them from the top row) fall distance cells; new items enter above it.
class CFallingColumn : public Engine::CReferenced
{
public:
    using Curve = Engine::KeyFramer::COneTimeFallingCurve<float>;
    ~CFallingColumn() override;

    int col = 0;
    int row = 0;
    int count = 0;
    int distance = 0;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeCurveList<float>> motion;
    Engine::ref_ptr<Curve> curves[3];
    std::list<Engine::ref_ptr<CFieldItem>> newItems;
    bool pending = false;
    bool destroyed = false;
};

// A "+n" pop-up that rises and fades out.
class CFlyingScore : public Engine::CReferenced
{
public:
    CFlyingScore(const CGameSettings& settings, Engine::KeyFramer::CBaseTimeObject::Ptr timeParent, float x, float y,
                 int points, int font);
    ~CFlyingScore() override;
    void Update();
    bool IsFinished() const;
    void Draw(IFieldCanvas& canvas) const;

    int GetPoints() const { return m_points; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetAlpha() const { return m_alpha; }
    const Engine::CString& GetText() const { return m_text; }

private:
    int m_points;
    float m_x;
    float m_y;
    int m_font;
    Engine::CString m_text;
    float m_alpha = 0.0f;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_alphaCurve;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_heightCurve;
};

} // namespace Game
