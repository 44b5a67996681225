// The match-three board of one level screen: two fixed 64-wide grids of
// items and cell overlays, the queries the turn loop and the level screen
// share, matching and possible moves, and the tool-panel slots.
//
// What the board needs of its level screen and of resources that live in
// higher modules (fonts, place layers) comes through IGameFieldHost and
// IGameFieldResources, which the level screen implements.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/platform/Keys.h"
#include "engine/reflection/FloatRect.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "game/board/FieldGraphics.h"
#include "game/board/FieldHints.h"
#include "game/board/FieldItem.h"
#include "game/board/Bonus.h"
#include "game/board/FieldMap.h"
#include "game/board/Relic.h"
#include "game/board/Stone.h"
#include "game/board/Tool.h"
#include "game/board/Walker.h"

#include "engine/particles/LumoFileManager.h"
#include "engine/sound/SampleLocalManager.h"

#include <array>
#include <cassert>
#include <functional>
#include <list>
#include <vector>

namespace Game {

class CGameSettings;
class CLevelDesc;
class CSubLevelDesc;

// Cells are (column, row) points; positions are screen pixels.
using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;

// Directions of a move: the way the dragged item goes.
enum EDirection
{
    kDirLeft = 0,
    kDirRight = 1,
    kDirUp = 2,
    kDirDown = 3
};
CPoint GetDirectionOffset(int direction);

struct CMove
{
    CPoint cell;
    int direction = 0;
};

// The fewest items of one kind in a row or a column that make a match. The
// board's rule: the headless player and the content lint count with it too.
constexpr int kMinRun = 3;

// Debug keys.
constexpr int kKeyF2 = Engine::Platform::Key::F2;
constexpr int kKeyF3 = Engine::Platform::Key::F3;

// The level screen's side of the board.
class IGameFieldHost
{
public:
    virtual ~IGameFieldHost() = default;
    // Whether the application draws its own mouse cursor.
    virtual void SetCursorFlag(bool on) = 0;
    // Press edges of the application's input state: mouse button 0 left,
    // 1 right; keys by scan code.
    virtual bool IsMouseButtonPressed(int /*button*/) { return false; }
    virtual bool IsKeyPressed(int /*code*/) { return false; }
    // The player profile's hint record.
    virtual void SetProfileHint(int /*number*/, bool /*shown*/, double /*time*/) {}
    // The player profile's bonus counters and lives.
    virtual void SetProfileBonusCount(int /*kind*/, int /*count*/) {}
    virtual void AddProfileLife() {}
    // The level screen's current horizontal offset of the relic picture.
    virtual float GetRelicOffsetX() { return 0.0f; }
    // The last relic piece of the sub-level took off: the level music fades
    // out and is released.
    virtual void FadeOutMusic() {}
    // Raised at the end of Clear.
    virtual void RaiseReloadFlag() {}
};

// What the board reports of its play (tools and tests listen; the game
// does not need it).
class IGameFieldObserver
{
public:
    virtual ~IGameFieldObserver() = default;
    // The short name of a sample the board plays ("mismatch").
    virtual void OnSound(const char* /*name*/) {}
    virtual void OnSwapStarted(CPoint /*a*/, CPoint /*b*/) {}
    virtual void OnScore(CPoint /*cell*/, int /*run*/, bool /*cleared*/, int /*points*/) {}
    virtual void OnStuck() {}
    virtual void OnToolPicked(int /*kind*/) {}
    virtual void OnLeverTurned(int /*walker*/) {}
    virtual void OnStoneStarted(int /*stone*/, int /*distance*/) {}
    // A relic piece left the board for the picture.
    virtual void OnRelicCollected() {}
    virtual void OnBonusArrived(int /*kind*/) {}
    virtual void OnToolApplied(int /*kind*/) {}
};

// The fonts and the level's place document, which live in higher modules.
// Each call throws CException on failure (the locale manager's or the place
// document's message); the board is then not created.
class IGameFieldResources
{
public:
    virtual ~IGameFieldResources() = default;
    // A font from the game sprite file and the locale's description; null
    // without graphics.
    virtual Engine::ref_ptr<Engine::Graphics::CFont> CreateFont(const char* name) = 0;
    // Number of objects of a layer of the level's place document.
    virtual int GetLevelLayerObjectCount(const char* layer) = 0;
    // Centre of the pixel rectangle of a sprite object of a layer.
    virtual CVector2 GetLevelObjectCenter(const char* layer, const char* object) = 0;
    // The sprite of an object of a layer of the level's place document (a
    // relic tile), null without graphics; and that document's file name.
    virtual CAnimSprite* GetLevelObjectSprite(const char* /*layer*/, int /*index*/) { return nullptr; }
    virtual CAnimSprite* GetLevelNamedObjectSprite(const char* /*layer*/, const char* /*object*/) { return nullptr; }
    // The pixel rectangle of an object of a layer of the level's place
    // document, by index (a relic tile's place in the relic picture).
    virtual Engine::Geometry::CFloatRect GetLevelObjectRect(const char* /*layer*/, int /*index*/) { return {}; }
    virtual Engine::CString GetLevelPlaceFileName() { return "place/level.place"; }
    // A hint bubble built from a layer of the game's place document under
    // the controls' desktop; throws when the layer is missing.
    virtual Engine::ref_ptr<IFieldHintDialog> CreateHintDialog(const char* /*layer*/) { return nullptr; }
    // The pixel rectangle of a sprite object of a layer of the game's place
    // document ("bonus%d" of "top_menu"); throws when it is missing.
    virtual Engine::Geometry::CFloatRect GetGameObjectRect(const char* /*layer*/, const char* /*object*/) { return {}; }
    // The localised text of a key (the key itself when it has none).
    virtual Engine::CString GetLocaleString(const char* key) { return key; }
};

// What the constructor loads through: the process-wide particle system
// (effect files), the sound manager (samples) and the resources above.
struct CGameFieldServices
{
    Engine::Particles::CParticleSystem* particles = nullptr;
    Engine::Sound::CSoundManager* sound = nullptr;
    IGameFieldResources* resources = nullptr;
    // "spr/figures.spr" and "spr/game.spr".
    IFieldSprites* figureSprites = nullptr;
    IFieldSprites* gameSprites = nullptr;
};

class CGameField
{
public:
    static constexpr int kMaxSize = 64;
    static constexpr int kSampleCount = 31;
    static const char* const kSampleNames[kSampleCount];
    static const char* const kFontNames[3];

    // Headless when services is null (nothing loaded): tests and tools.
    CGameField(IGameFieldHost* host, const CGameFieldServices* services, const CGameSettings* settings,
               float toolPanelX = 0.0f, float toolPanelY = 0.0f);
    ~CGameField();
    CGameField(const CGameField&) = delete;
    CGameField& operator=(const CGameField&) = delete;

    // Releases every cell, the moving things and the selection; the board
    // is 0 x 0 afterwards and the host draws its cursor again.
    void Clear();
    // Sizes an empty board (the map loader and the text fixture use it).
    void Resize(int cols, int rows);

    int GetColumnCount() const { return m_cols; }
    int GetRowCount() const { return m_rows; }
    CVector2 GetCellSize() const { return m_cellSize; }
    void SetCellSize(float w, float h) { m_cellSize = {w, h}; }
    CVector2 GetOrigin() const { return m_origin; }
    void SetOrigin(float x, float y) { m_origin = {x, y}; }
    const CGameSettings* GetSettings() const { return m_settings; }

    // Unchecked: off-board anchors are asked for on purpose.
    CVector2 GetCellCenter(int col, int row) const;
    CFieldItem* GetItem(int col, int row) const
    {
        assert(IsInside(col, row));
        return m_items[size_t(Index(col, row))].get_raw();
    }
    void SetItem(int col, int row, CFieldItem* item);
    CFieldStaticItem* GetOverlay(int col, int row) const
    {
        assert(IsInside(col, row));
        return m_overlays[size_t(Index(col, row))].get_raw();
    }
    void SetOverlay(int col, int row, CFieldStaticItem* overlay);
    // The item's (overlay's) current drawing rectangle with the cell size;
    // the cell must hold one.
    Engine::Geometry::CFloatRect GetItemRect(int col, int row) const;
    Engine::Geometry::CFloatRect GetOverlayRect(int col, int row) const;
    // The cell whose item (overlay) rectangle holds the point: rows from the
    // top, the first hit of a row, a hit in a later row replacing it.
    bool FindItemCellAt(const CVector2& point, CPoint& cell) const;
    bool FindOverlayCellAt(const CVector2& point, CPoint& cell) const;
    bool IsInside(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }

    // Matching. What an item offers to a run: its figure, or -1 when it
    // matches nothing (no item, a relic piece, a bonus, a glass cube, a
    // figure under earth). Two items match when they offer the same figure;
    // a locked figure matches like a free one. The matcher, the move search
    // and the headless player all go by this one rule.
    static int MatchKey(const CFieldItem* item)
    {
        return item && item->IsFigure() && !item->HasEarth() ? item->GetType() : -1;
    }
    static bool CanMatch(const CFieldItem* a, const CFieldItem* b)
    {
        const int key = MatchKey(a);
        return key >= 0 && key == MatchKey(b);
    }
    // What a cell offers to a run: its item's match key, -1 on a hole.
    static int CellMatchKey(const CFieldItem* item, const CFieldStaticItem* overlay)
    {
        return overlay && overlay->IsHole() ? -1 : MatchKey(item);
    }
    // What a click may select: an item free to move (no glass cube, no
    // lock, no earth) in a cell without a relic lattice or a stone block. A
    // bonus can be selected (a bonus of the panel is applied to it) but not
    // swapped.
    static bool IsSelectableCell(const CFieldItem* item, const CFieldStaticItem* overlay)
    {
        return item && !item->IsGlass() && !item->IsLocked() && !item->HasEarth() &&
            !(overlay && (overlay->HasRelicLattice() || overlay->HasStoneBlock()));
    }
    // One cell's half of the swap rule (CanSwap): the move search, the
    // headless player and the tests all go by it.
    static bool IsSwappableCell(const CFieldItem* item, const CFieldStaticItem* overlay)
    {
        return !(overlay && overlay->IsHole()) && IsSelectableCell(item, overlay) && !item->IsBonus();
    }
    bool CanSwap(int col1, int row1, int col2, int row2) const
    {
        return IsSwappableCell(GetItem(col1, row1), GetOverlay(col1, row1)) &&
            IsSwappableCell(GetItem(col2, row2), GetOverlay(col2, row2));
    }
    // What an item above cannot fall through: the falling pass and the
    // headless player's forecast go by it. A hole is not among them: both
    // treat it apart (a relic piece or a bonus on one is collected).
    static bool StopsFall(const CFieldItem* item, const CFieldStaticItem* overlay)
    {
        return (item && (item->IsGlass() || item->IsLocked() || item->HasEarth())) ||
            (overlay && (overlay->HasStoneBlock() || overlay->HasDynamite() || overlay->HasRelicLattice()));
    }
    bool MakesRun(CPoint a, CPoint b, CPoint c) const;
    bool FindMatches();
    bool FindMoves(std::vector<CMove>& moves, bool firstHitOnly) const;
    bool HasMove() const;
    // Highlights the first move that moves no relic piece: out is its upper
    // or left cell, other (when given) the cell it swaps with.
    bool ShowMove(CPoint& out, CPoint* other = nullptr);
    void ClearHighlights();
    void FindRegion(std::vector<CPoint>& result, CPoint start, const std::function<bool(int, int)>& predicate) const;
    void FindDynamiteRegion(std::vector<CPoint>& result, CPoint start) const;
    void FindEarthRegion(std::vector<CPoint>& result, CPoint start) const;
    void FindStoneRegion(std::vector<CPoint>& result, CPoint start) const;

    // The qualifying cell nearest to the board's centre (integer halves),
    // the first in row-major order winning ties; (-1, -1) when none.
    CPoint FindNearestToCentre(const std::function<bool(int, int)>& predicate) const;
    CPoint FindNearestGlass() const;
    CPoint FindNearestLocked() const;
    CPoint FindNearestBonus(int kind) const;
    CPoint FindNearestHiddenTool(int tool) const;

    // Tool panel slots: released slots first, in release order, then the
    // smallest unused number.
    int TakeToolSlot();
    void ReleaseToolSlot(int slot);
    void ResetToolSlots();
    CVector2 GetToolSlotPos(int slot) const;

    std::list<Engine::ref_ptr<CFallingColumn>>& GetFallingColumns() { return m_fallingColumns; }

    bool IsStuck() const { return m_stuck; }
    int GetScore() const { return m_score; }
    void SetScore(int score) { m_score = score; }
    int GetRemovalWaves() const { return m_removalWaves; }
    int GetRestartCount() const { return m_restarts; }
    int GetRelicTileCount() const { return m_relicTileCount; }
    CVector2 GetRelicDoneHome() const { return m_relicDoneHome; }
    CVector2 GetRelicDoneStart() const { return m_relicDoneStart; }
    bool HasDebugKeys() const { return m_debugKeys; }
    Engine::Particles::CLumoFile* GetEffects() const { return m_effects.get_raw(); }
    Engine::Particles::CLumoFileLocalManager* GetEffectManager() const { return m_effectManager.get_raw(); }
    IFieldSprites* GetFigureSprites() const { return m_figureSprites; }
    IFieldSprites* GetGameSprites() const { return m_gameSprites; }
    void SetObserver(IGameFieldObserver* observer) { m_observer = observer; }
    // Plays a sample of kSampleNames by its short name.
    void PlaySound(const char* name);

    // ---- level loading ----
    // Builds the sub-level's board from its map (after Clear): overlays,
    // the fill with no ready match and a move, obstacles, glass, positions.
    // Throws CException for a missing layer, a sub-level with fewer than two
    // figure kinds, a map larger than the grids or a fill that never ends.
    void LoadFromMap(const CLevelDesc* level, const CSubLevelDesc* subLevel, float originX, float originY,
                     IFieldMap* map);
    static constexpr int kMaxFillPasses = 1000;
    const CSubLevelDesc* GetSubLevel() const { return m_subLevel; }
    const CLevelDesc* GetLevel() const { return m_level; }
    // Whether a layer of the loaded map names the cell so (false without
    // the layer).
    bool GetMapLayerCellNamed(const char* layer, int col, int row, const char* name) const
    {
        const IFieldMapLayer* l = m_map ? m_map->FindLayer(layer) : nullptr;
        return l && l->IsCellNamed(col, row, name);
    }
    // Created and used counts of every bonus kind of the sub-level.
    std::vector<std::pair<int, int>>& GetBonusCounts() { return m_bonusCounts; }
    // The figure sprites of an item and its position from its cell.
    void PrepareItem(CFieldItem& item, int col, int row);

    // ---- the turn loop ----
    using TimeParent = Engine::KeyFramer::CBaseTimeObject::Ptr;
    void Think(const TimeParent& timeParent, double time, double dt, int pointerX, int pointerY);
    void UpdateTimers(const TimeParent& timeParent, double time, double dt, int pointerX, int pointerY);
    bool IsSwapping() const { return m_swapping; }
    bool IsSelectionActive() const { return m_selectionActive; }
    CPoint GetSelectedCell() const { return m_selectedCell; }
    bool IsRemoving() const { return m_destroyCurve && !m_destroyCurve->IsFinished(); }
    // Nothing falls, swaps or is removed, and no gap waits to be refilled.
    bool IsIdle() const { return !m_swapping && m_fallingColumns.empty() && !m_destroyCurve && !HasGaps(); }
    // Some column has a gap that the falling pass would close.
    bool HasGaps() const;
    // Idle, and nothing rolls, flies or waits to be removed: the board
    // cannot change without the player.
    bool IsAtRest() const;
    double GetIdleTime() const { return m_idleTime; }
    bool IsAnyStoneMoving() const;
    const std::vector<Engine::ref_ptr<CStone>>& GetStones() const { return m_stones; }
    // A walker turned a lever: the last stone that has not started rolls,
    // or else the first relic lattice of every row opens.
    void OnLeverPulled(double time);
    // Reports to the observer (the walker's lever, a stone's start).
    void NotifyLeverTurned(int walker)
    {
        if (m_observer)
            m_observer->OnLeverTurned(walker);
    }
    void NotifyStoneStarted(const CStone* stone);
    void NotifyBonusArrived(int kind)
    {
        if (m_observer)
            m_observer->OnBonusArrived(kind);
    }
    // Every cell is a hole or has no lock level left.
    bool AreAllCellsCleared() const;
    // ---- relic pieces ----
    // Puts the tile at position p of the remaining tiles on the board (or
    // off it); counted takes the tile and counts the piece. Throws
    // CException naming the level's place file when no tile is left, and
    // one naming the map when the board has no cell for a piece.
    Engine::ref_ptr<CFieldItem> PlaceRelic(int position, bool counted, bool offBoard, CPoint* cell = nullptr);
    // The sub-level's pieces on the board (none for a board to clear).
    void PlaceRelicPieces();
    // The pieces collected in the level's earlier sub-levels, put into the
    // picture at once.
    void SetupRelics(int count);
    // A restart of the sub-level: its pieces' tiles come back in order, its
    // collected pieces go, the hints return to the sub-level's start.
    void ResetRelicTiles();
    int GetRelicsPlaced() const { return m_relicsPlaced; }
    int GetRelicsCarried() const { return m_relicsCarried; }
    const std::list<Engine::ref_ptr<CCollectedRelic>>& GetCollectedRelics() const { return m_relicFlights; }
    // The delayed piece of a board to clear comes through a portal that
    // freezes the board while it opens.
    bool IsPortalOpening() const { return bool(m_portalClock); }
    CPoint GetPortalCell() const { return m_portalCell; }
    float GetPortalScale() const { return m_portalAnim ? m_portalAnim->GetValue() : 0.0f; }
    // The finished relic's picture comes from the centre of the screen to
    // its place over the pieces (the level screen starts it when the relic
    // is complete).
    void StartRelicDone(const TimeParent& timeParent);
    float GetRelicDoneAlpha() const { return m_relicDoneAlpha; }
    float GetRelicDoneScale() const { return m_relicDoneScale; }
    CVector2 GetRelicDonePos() const { return m_relicDonePos; }
    int GetRemainingRelicTiles() const { return int(m_relicTiles.size()); }
    CPoint GetLastRelicCell() const { return m_lastRelicCell; }
    static constexpr int kRelicPlacementTries = 10000;

    // ---- paths and walkers ----
    // The way-cell records of a path and its walker, appended to the list.
    void BuildPath(int index, const IFieldMapLayer& path, const IFieldMapLayer& keyPoints, const char* name);
    void TracePath(int index, CPoint previous, CPoint cell);
    const std::vector<Engine::ref_ptr<CWalker>>& GetWalkers() const { return m_walkers; }
    // A walker reached a cell that hides a tool: the tool flies to the tool
    // panel (a slot is taken) and the cell hides nothing any more.
    void PickUpTool(CPoint cell);
    // The kinds of the tools picked up, in order.
    const std::vector<int>& GetPickedTools() const { return m_pickedTools; }
    const std::list<Engine::ref_ptr<CCollectedTool>>& GetToolPanel() const { return m_toolPanel; }
    CCollectedTool* GetSelectedTool() const { return m_selectedTool.get_raw(); }
    // One step of the selected busy tool on its target.
    void ApplyTool(double time);
    static const char* GetToolName(int kind);
    static const char* GetToolOutlineName(int kind);
    static int GetToolKind(const char* name);
    // A collected tool's rectangle: its position and the cell size.
    Engine::Geometry::CFloatRect ToolRect(const CCollectedTool& tool) const;

    // ---- bonuses ----
    // One more bonus of the kind: an item made off the board for the panel,
    // or a figure of the board converted. False when the board has no cell
    // for it (logged).
    bool AddBonus(int kind, bool intoPanel, Engine::ref_ptr<CFieldItem>* result = nullptr);
    // The counts kept in the profile, put into their panel slots at once.
    void SetupBonuses(const std::vector<int>& counts);
    void SaveBonusesToProfile();
    void RemoveFromPanel(CCollectedBonus* bonus);
    // The selected bonus was applied: it leaves the panel.
    void EndBonusUse(CCollectedBonus* bonus);
    void AddLifeToProfile();
    CAnimSprite* GetBonusSprite(int kind) const;
    Engine::Geometry::CFloatRect GetBonusSlot(int kind) const;
    // A panel bonus's rectangle: its position and the cell size.
    Engine::Geometry::CFloatRect ItemRect(const CCollectedBonus& bonus) const;
    const std::list<Engine::ref_ptr<CCollectedBonus>>& GetBonusPanel() const { return m_bonusPanel; }
    CCollectedBonus* GetSelectedBonus() const { return m_selectedBonus.get_raw(); }
    static constexpr int kBonusPlacementTries = 10000;

    // A particle effect of the board's effect file at a screen point.
    void StartEffect(const char* name, const CVector2& position, double time);
    // Relic pieces that have reached the picture.
    int GetCollectedRelicCount() const { return m_collectedRelics; }

    // Falling and refilling.
    void BuildFallingColumns(const TimeParent& timeParent, double time, bool waveEnded, bool& removed);
    void MoveFallingColumns(const TimeParent& timeParent, double time, bool& removed);

    // Removal and scoring.
    void StartRemoval(double time);
    void StartRemoval(double time, float duration);
    bool RemovalStep(CPoint& firstCell, double time, double dt);
    static int Points(bool clearedOverlay, int run)
    {
        return (run >= kMinRun ? 2 * (run - kMinRun) : 0) + (clearedOverlay ? 5 : 3);
    }
    const std::list<Engine::ref_ptr<CFlyingScore>>& GetFlyingScores() const { return m_flyingScores; }

    // ---- drawing ----
    static constexpr int kDrawLayers = 19;
    void Draw(IFieldCanvas& canvas);
    void DrawPanels(IFieldCanvas& canvas);
    void DrawFadeOverlay(IFieldCanvas& canvas);
    void StartRowAppear(float progress);
    Engine::Graphics::CFont* GetFont(int font) const { return m_fonts[size_t(font)].get_raw(); }

    // ---- hints ----
    bool ShowHint(bool condition, int number, float anchorX, float anchorY, double now, double period);
    Engine::ref_ptr<IFieldHintDialog> CreateHintDialog(int number);
    bool IsHintOpen() const;
    const CHintState& GetHint(int number) const { return m_hints[size_t(number)]; }
    void SetHintShown(int number, bool shown) { m_hints[size_t(number)].shown = shown; }
    void SetHintTime(int number, double time) { m_hints[size_t(number)].time = time; }
    void SnapshotHints() { m_hintsAtStart = m_hints; }
    void RestoreHints() { m_hints = m_hintsAtStart; }
    // Closes every open hint; a time of 0 or more becomes their time.
    void CloseAllHints(double time);
    void SaveHintsToProfile();
    // A sub-level restart: the hint snapshot comes back and is counted.
    void Restart()
    {
        RestoreHints();
        ++m_restarts;
    }

    // ---- what the level screen asks of the board ----
    // The relic goal is met (and, for a board to clear, every cell is
    // cleared); false while no piece has been placed.
    bool IsSubLevelWon() const;
    // The pieces to collect: the sub-level's and those carried over.
    int GetRelicGoal() const;
    // Nothing moves, flies, falls or swaps and no hint is open: the level
    // screen may end the sub-level.
    bool IsLevelIdle() const;
    // The level clock stands while a piece comes onto the board or flies to
    // the picture, and while a hint is open.
    bool IsClockHeld() const;
    bool IsAnyRelicFlying() const;
    bool IsAnyBonusActive() const;
    bool IsAnyToolActive() const;
    // A flame on every burning cell that has none yet; stopping lets the
    // flames die out and forgets them.
    void StartFireEffects(double time, double dt);
    void StopFireEffects(bool emitting);
    bool HasFireEffect(int col, int row) const { return bool(m_fireEffects[size_t(Index(col, row))]); }
    // The amulet's flight to the wheel: 2 s of lift, then 7 s to its end
    // point growing to twice its size. Starting again starts over.
    void StartAmuletFlight(double time, double dt);
    bool HasAmuletFlightStarted() const { return bool(m_amuletTime); }
    bool IsAmuletFlightDone() const;
    // The amulet's clock has no parent: the level screen moves it every
    // step, after the board's own update. The finished relic's picture is
    // the amulet: while it flies, it shows whole on its way.
    void UpdateAmuletFlight(double time, double dt);
    float GetAmuletProgress() const;
    CVector2 GetAmuletPosition() const;
    float GetAmuletScale() const;
    void SetAmuletPath(CVector2 start, CVector2 end)
    {
        m_amuletStart = start;
        m_amuletEnd = end;
    }
    // A won sub-level: pending hints become shown, shown hints lose their
    // time, and the retries start again from 0.
    void CommitHintStates();

    // The samples in load order (kSampleNames); null entries without sound.
    Engine::Sound::CSample* GetSound(int index) const { return m_sounds[size_t(index)].get_raw(); }
    Engine::Sound::CSampleLocalManager* GetSampleManager() const { return m_samples.get_raw(); }

private:
    static int Index(int col, int row) { return row * kMaxSize + col; }
    // The move search's view of the cells, with a border of two cells.
    static constexpr int kMoveViewBorder = 2;
    static constexpr int kMoveViewStride = kMaxSize + 2 * kMoveViewBorder;
    static int MoveViewIndex(int col, int row)
    {
        return (row + kMoveViewBorder) * kMoveViewStride + col + kMoveViewBorder;
    }
    // Read again only when a cell changed since (GetCellRevision).
    void RefreshMoveView() const;
    Engine::ref_ptr<CUncollectedRelic> MakeRelicTile(int index) const;
    void OpenPortal(const TimeParent& timeParent);
    void EndPortal();
    void UpdateRelicDone();
    void UpdateCollectedRelics(const TimeParent& timeParent, double time, double dt);
    void CountCollectedRelics();
    bool RunRelicHint();
    void Fill(const IFieldMapLayer& figures);
    void AddStone(const char* name, int col, int row);
    // The falling segments of a column as (top row, count, distance), top
    // to bottom.
    template <class TAdd> void ScanColumn(int col, TAdd&& add) const;
    bool IsSelectable(CPoint cell) const
    {
        return IsSelectableCell(GetItem(cell.x, cell.y), GetOverlay(cell.x, cell.y));
    }
    bool RunHintChecks(double time, bool portalEnded);
    void OpenMatchHint(const TimeParent& timeParent);
    void OpenRemovalHint(CPoint cell);
    // The phases of a step, in their order; those that return a bool end
    // the step when they return true.
    void CancelOnRightClick();
    void UpdateClocks(const TimeParent& timeParent);
    void UpdateWalkers(double time, double dt);
    // True when a bonus of the panel acts.
    bool UpdateMovingThings(const TimeParent& timeParent, double time, double dt, const CVector2& pointer);
    bool RunHintsAndPortal(const TimeParent& timeParent, double time, bool bonusActing);
    // True when the portal finished opening in this step.
    bool EndFinishedPortal();
    void BlinkShownMove();
    void UpdateHover(double time, const CVector2& pointer);
    bool WaitForMatchHint();
    // Closing the hint counts as the end of a wave.
    bool RunRemovalHint(bool& waveEnded, CPoint firstCell);
    bool OpenPortalOnClearedBoard(const TimeParent& timeParent, bool waveEnded);
    bool RunSwapSection(double time, double dt);
    void FallingSection(const TimeParent& timeParent, double time, double dt, bool waveEnded, const CVector2& pointer);
    // The move shown to an idle player; true when the board was searched
    // and found without a move.
    bool UpdateShownMove(const TimeParent& timeParent);
    // True when the board, at rest and without a move, is stuck.
    bool DeclareStuckAtRest(bool knownWithoutMove);
    void SwapStep(double time, double dt);
    void InputSection(const TimeParent& timeParent, double time, double dt, const CVector2& pointer);
    // True when something was picked up.
    bool PickUpAtBottom(const TimeParent& timeParent, double time, double dt);
    void MatchedPass(const TimeParent& timeParent, double time, bool& removed);
    void RollBonus(CFieldItem& item, int col, int row);
    void UpdateFlyingScores();
    bool UpdateBonusPanel(const TimeParent& timeParent, double time, double dt);
    void LightMatchStick(CCollectedTool& tool, double time);
    void DropSelectedTool();
    bool IsBonusCell(int col, int row) const;
    void CloseDialog(Engine::ref_ptr<IFieldHintDialog>& dialog);
    CPoint RoundedCellCenter(CPoint cell) const;
    void DrawNamedCells(IFieldCanvas& canvas, const IFieldMapLayer* layer, const char* const* names, int count);
    void DrawOverlayFlag(IFieldCanvas& canvas, bool (CFieldStaticItem::*flag)() const, const char* sprite);

    IGameFieldHost* m_host = nullptr;
    IGameFieldObserver* m_observer = nullptr;
    IGameFieldResources* m_resources = nullptr;
    const CGameSettings* m_settings = nullptr;
    IFieldSprites* m_figureSprites = nullptr;
    IFieldSprites* m_gameSprites = nullptr;
    Engine::ref_ptr<Engine::Graphics::CFont> m_fonts[3];
    const CLevelDesc* m_level = nullptr;
    const CSubLevelDesc* m_subLevel = nullptr;
    IFieldMap* m_map = nullptr;
    IFieldMapLayer* m_backgroundLayer = nullptr;
    IFieldMapLayer* m_figuresLayer = nullptr;
    IFieldMapLayer* m_relicAreaLayer = nullptr;
    IFieldMapLayer* m_itemsLayer = nullptr;
    IFieldMapLayer* m_bonusAreaLayer = nullptr;
    CAnimSprite* m_selectionSprite = nullptr;
    std::array<Engine::ref_ptr<CFieldItem>, kMaxSize * kMaxSize> m_items;
    std::array<Engine::ref_ptr<CFieldStaticItem>, kMaxSize * kMaxSize> m_overlays;
    int m_cols = 0;
    int m_rows = 0;
    CVector2 m_cellSize{0.0f, 0.0f};
    CVector2 m_origin{0.0f, 0.0f};
    CVector2 m_toolPanelPos{0.0f, 0.0f};
    Engine::ref_ptr<Engine::Particles::CLumoFileLocalManager> m_effectManager;
    Engine::ref_ptr<Engine::Particles::CLumoFile> m_effects;
    Engine::ref_ptr<Engine::Sound::CSampleLocalManager> m_samples;
    std::array<Engine::ref_ptr<Engine::Sound::CSample>, kSampleCount> m_sounds;

    std::list<Engine::ref_ptr<CFallingColumn>> m_fallingColumns;
    std::list<Engine::ref_ptr<CFlyingScore>> m_flyingScores;
    std::vector<Engine::ref_ptr<CStone>> m_stones;
    std::vector<Engine::ref_ptr<CWalker>> m_walkers;
    std::vector<int> m_pickedTools;
    std::vector<Engine::ref_ptr<CUncollectedRelic>> m_relicTiles;
    std::list<Engine::ref_ptr<CCollectedTool>> m_toolPanel;
    Engine::ref_ptr<CCollectedTool> m_selectedTool;
    std::list<Engine::ref_ptr<CCollectedBonus>> m_bonusPanel;
    Engine::ref_ptr<CCollectedBonus> m_selectedBonus;
    CVector2 m_pointer{-1000.0f, -1000.0f};
    std::vector<std::pair<int, int>> m_bonusCounts;
    std::list<int> m_freeSlots;
    std::list<int> m_usedSlots;

    bool m_selectionActive = false;
    bool m_swapping = false;
    bool m_swapBack = false;
    bool m_stuck = false;
    // Always on, in every build: kept on purpose for testers.
    bool m_debugKeys = true;
    bool m_needRematch = false;
    CPoint m_selectedCell{0, 0};
    CPoint m_swapCell{0, 0};
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_swapCurve;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_destroyCurve;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_highlightClock;
    double m_idleTime = 1.0;
    bool m_moveHighlighted = false;
    std::array<CHintState, kHintCount> m_hints;
    std::array<CHintState, kHintCount> m_hintsAtStart;
    Engine::ref_ptr<IFieldHintDialog> m_matchHintDialog;
    Engine::ref_ptr<IFieldHintDialog> m_removalHintDialog;
    bool m_matchHintShown = false;
    bool m_removalHintShown = false;
    int m_relicsPlaced = 0;
    int m_relicsCarried = 0;
    // The collected pieces (flying or in the picture) and how many of them
    // have reached the picture.
    std::list<Engine::ref_ptr<CCollectedRelic>> m_relicFlights;
    int m_collectedRelics = 0;
    CPoint m_portalCell{-1, -1};
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_portalClock;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeCurveList<float>> m_portalAnim;
    std::vector<Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>>> m_portalCurves;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_relicDoneAnim;
    std::vector<Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>>> m_relicDoneCurves;
    float m_relicDoneAlpha = 0.0f;
    float m_relicDoneScale = 1.0f;
    CVector2 m_relicDonePos{0.0f, 0.0f};
    CAnimSprite* m_relicDoneSprite = nullptr;
    CPoint m_lastRelicCell{-1, -1};
    int m_removalWaves = 0;
    int m_score = 0;
    int m_restarts = 0;
    int m_relicTileCount = 0;
    CVector2 m_relicDoneHome{0.0f, 0.0f};
    CVector2 m_relicDoneStart{400.0f, 300.0f};
    std::array<Engine::ref_ptr<Engine::Particles::CLumoParticleEmitter>, kMaxSize * kMaxSize> m_fireEffects;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_amuletTime;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_amuletProgress;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_amuletX;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_amuletY;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_amuletScale;
    CVector2 m_amuletStart{0.0f, 0.0f};
    CVector2 m_amuletEnd{0.0f, 0.0f};
    // The move search's view (RefreshMoveView): the board is used by one
    // thread, so the const queries may keep it up to date.
    mutable bool m_moveViewValid = false;
    mutable uint64_t m_moveViewRevision = 0;
    mutable std::array<int16_t, kMoveViewStride * kMoveViewStride> m_moveKeys;
    mutable std::array<uint8_t, kMoveViewStride * kMoveViewStride> m_moveSelectable;
};

} // namespace Game
