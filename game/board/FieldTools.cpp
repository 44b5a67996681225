// Hidden tools in use: the selected tool works on its target.
#include "game/board/GameField.h"

namespace Game {

// The tool's position is its top left corner and its size is one cell: at (100, 50) with cells of
// 40 by 40 the result is (100, 50, 140, 90).
Engine::Geometry::CFloatRect CGameField::ToolRect(const CCollectedTool& tool) const
{
    const CVector2 pos = tool.GetPos();
    return {pos.x, pos.y, pos.x + m_cellSize.x, pos.y + m_cellSize.y};
}

void CGameField::LightMatchStick(CCollectedTool& tool, double time)
{
    if (m_effects) {
        Engine::ref_ptr<Engine::Particles::CLumoParticleEmitter> flame =
            m_effects->CreateEmitter("match_stick", float(time));
        if (flame)
            flame->SetPosition(-100.0f, 100.0f);
        tool.SetFlame(flame);
    }
    // Set outside the branch above, so the stick counts as lit even when there is no particle file
    // or the emitter could not be made.
    tool.SetHasFlame(true);
    PlaySound("match_stick");
}

// Puts the selected tool out of the player's hand. The emitter is told to stop before the tool
// gives up its reference, since the board reaches the flame only through the tool. With nothing
// selected it does nothing.
void CGameField::DropSelectedTool()
{
    if (m_selectedTool && m_selectedTool->GetFlame())
        m_selectedTool->GetFlame()->SetEmitting(false);
    if (m_selectedTool) {
        m_selectedTool->SetFlame(nullptr);
        m_selectedTool->SetHasFlame(false);
    }
    m_selectedTool.Reset();
}

// Carries out the selected tool's work on its target. Match stick and pickax finish within one
// call. Shovel and key only request their use here, and a later call that finds them used up
// removes them from the panel.
void CGameField::ApplyTool(double time)
{
    // This reference keeps the tool valid after DropSelectedTool and the panel let go of it.
    const Engine::ref_ptr<CCollectedTool> tool = m_selectedTool;
    if (!tool)
        return;
    bool done = tool->IsUsedUp();
    bool started = false;
    const CPoint target = tool->GetTarget();
    if (tool->IsApplied() && IsInside(target.x, target.y)) {
        switch (tool->GetKind()) {
        case kToolMatchStick: {
            std::vector<CPoint> region;
            // The region includes the target itself whether or not it holds dynamite, and it is
            // complete before the loop clears any dynamite flag.
            FindDynamiteRegion(region, target);
            bool marked = false;
            for (const CPoint& cell : region) {
                CFieldStaticItem* overlay = GetOverlay(cell.x, cell.y);
                if (!overlay)
                    continue;
                StartEffect("dynamite", GetCellCenter(cell.x, cell.y), time);
                overlay->SetDynamite(false);
                // Each region cell blasts the 3 by 3 block around it, cut at the board's edge.
                // Blocks of neighbouring cells overlap, but the earth and stone flags are cleared
                // on the first pass, so their effects do not start twice.
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int c = cell.x + dx;
                        const int r = cell.y + dy;
                        if (!IsInside(c, r))
                            continue;
                        if (CFieldItem* item = GetItem(c, r)) {
                            if (item->HasEarth())
                                StartEffect("earth", GetCellCenter(c, r), time);
                            item->SetEarth(false);
                            // Relic pieces and bonuses lose their earth but are not destroyed.
                            if (!item->IsRelic() && !item->IsBonus()) {
                                item->SetDestroying(true);
                                marked = true;
                            }
                        }
                        if (CFieldStaticItem* near = GetOverlay(c, r)) {
                            if (near->HasStoneBlock())
                                StartEffect("stone", GetCellCenter(c, r), time);
                            near->SetRelicLattice(false);
                            near->SetStoneBlock(false);
                            near->SetHole(false);
                        }
                    }
                }
            }
            PlaySound("dynamite_explosion");
            // Removal is started only when an item was marked; a blast may hit nothing but blocks
            // and lattices.
            if (marked)
                StartRemoval(time);
            done = true;
            break;
        }
        case kToolShovel: {
            const CFieldItem* item = GetItem(target.x, target.y);
            if (item && item->HasEarth()) {
                std::vector<CPoint> cells;
                FindEarthRegion(cells, target);
                // The tool gets the whole connected patch of earth; the flags themselves are not
                // cleared here.
                tool->SetCells(cells);
                tool->RequestUse();
                started = true;
            }
            break;
        }
        case kToolPickax: {
            const CFieldStaticItem* overlay = GetOverlay(target.x, target.y);
            if (overlay && overlay->HasStoneBlock()) {
                // The whole connected group of stone blocks breaks at once, not just the target.
                std::vector<CPoint> region;
                FindStoneRegion(region, target);
                for (const CPoint& cell : region) {
                    if (CFieldStaticItem* block = GetOverlay(cell.x, cell.y)) {
                        StartEffect("stone", GetCellCenter(cell.x, cell.y), time);
                        block->SetStoneBlock(false);
                    }
                }
                PlaySound("pickax");
                done = true;
            }
            break;
        }
        case kToolKey:
            tool->RequestUse();
            // Keeps the check after the switch from handing the tool back while its use is under
            // way.
            started = true;
            break;
        default:
            break;
        }
    }
    // The target went away between the step that found it and this one (a
    // stone crushed the earth, dynamite took the block): the tool goes back
    // to the panel unused instead of staying busy for good.
    if (tool->IsApplied() && !done && !started) {
        tool->ClearApplied();
        DropSelectedTool();
        return;
    }
    if (done) {
        m_toolPanel.remove(tool);
        // The slot returns to the free list, so the next tool found can take that place in the
        // panel.
        ReleaseToolSlot(tool->GetSlot());
        tool->SetUsedUp(false);
        tool->SetWorking(false);
        DropSelectedTool();
    }
}

} // namespace Game
