// The match-three board of one level screen: two fixed 64-wide grids of
// items and cell overlays, the queries the turn loop and the level screen
// share, matching and possible moves, and the tool-panel slots.
//
// What the board needs of its level screen and of resources that live in
// higher modules (fonts, place layers) comes through IGameFieldHost and
// IGameFieldResources, which the level screen implements.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/reflection/FloatRect.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"
#include "game/board/FieldItem.h"

#include "engine/particles/LumoFileManager.h"
#include "engine/sound/SampleLocalManager.h"

#include <array>
#include <functional>
#include <list>
#include <vector>

namespace Game {

class CGameSettings;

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

// The level screen's side of the board.
class IGameFieldHost
{
public:
    virtual ~IGameFieldHost() = default;
    // Whether the application draws its own mouse cursor.
    virtual void SetCursorFlag(bool on) = 0;
};

// The fonts and the level's place document, which live in higher modules.
// Each call throws CException on failure (the locale manager's or the place
// document's message); the board is then not created.
class IGameFieldResources
{
public:
    virtual ~IGameFieldResources() = default;
    virtual void CreateFont(const char* name) = 0;
    // Number of objects of a layer of the level's place document.
    virtual int GetLevelLayerObjectCount(const char* layer) = 0;
    // Centre of the pixel rectangle of a sprite object of a layer.
    virtual CVector2 GetLevelObjectCenter(const char* layer, const char* object) = 0;
};

// What the constructor loads through: the process-wide particle system
// (effect files), the sound manager (samples) and the resources above.
struct CGameFieldServices
{
    Engine::Particles::CParticleSystem* particles = nullptr;
    Engine::Sound::CSoundManager* sound = nullptr;
    IGameFieldResources* resources = nullptr;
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
    CFieldItem* GetItem(int col, int row) const;
    void SetItem(int col, int row, CFieldItem* item);
    CFieldStaticItem* GetOverlay(int col, int row) const;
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

    // Matching.
    static bool CanMatch(const CFieldItem* a, const CFieldItem* b);
    bool CanSwap(int col1, int row1, int col2, int row2) const;
    bool MakesRun(CPoint a, CPoint b, CPoint c) const;
    bool FindMatches();
    bool FindMoves(std::vector<CMove>& moves, bool firstHitOnly) const;
    bool HasMove() const;
    bool ShowMove(CPoint& out);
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
    // The samples in load order (kSampleNames); null entries without sound.
    Engine::Sound::CSample* GetSound(int index) const { return m_sounds[size_t(index)].get_raw(); }
    Engine::Sound::CSampleLocalManager* GetSampleManager() const { return m_samples.get_raw(); }

private:
    static int Index(int col, int row) { return row * kMaxSize + col; }

    IGameFieldHost* m_host = nullptr;
    const CGameSettings* m_settings = nullptr;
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
    std::list<int> m_freeSlots;
    std::list<int> m_usedSlots;

    bool m_selectionActive = false;
    bool m_swapping = false;
    bool m_swapBack = false;
    bool m_stuck = false;
    bool m_debugKeys = true;
    int m_removalWaves = 0;
    int m_score = 0;
    int m_restarts = 0;
    int m_relicTileCount = 0;
    CVector2 m_relicDoneHome{0.0f, 0.0f};
    CVector2 m_relicDoneStart{400.0f, 300.0f};
};

} // namespace Game
