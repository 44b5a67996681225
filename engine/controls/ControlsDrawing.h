// The classic three-dimensional look of controls without artwork of their
// own, built from untextured quads and symbol-font glyphs. The manager owns
// one CStdControlsDrawing; colours come from its system colour table.
#pragma once

#include "engine/reflection/Rect.h"

#include <cstdint>

namespace Engine::Controls {

class CControlsManager;
class CDrawContext;

// An untextured quad of one colour.
void FillQuad(CDrawContext& context, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
// The two-pixel frame of a box: the outer then the inner line of the top and
// left edges, then the outer then the inner line of the bottom and right ones.
void FillFrame3D(CDrawContext& context, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t outerLT,
                 uint32_t innerLT, uint32_t outerRB, uint32_t innerRB);

// Edge types of DrawEdge.
enum EEdge : int32_t
{
    C_BDR_RAISEDOUTER = 0x1,
    C_BDR_SUNKENOUTER = 0x2,
    C_BDR_RAISEDINNER = 0x4,
    C_BDR_SUNKENINNER = 0x8,
    C_EDGE_RAISED = 0x5,
    C_EDGE_SUNKEN = 0xA,
};

// Edge flags of DrawEdge.
enum EEdgeFlags : int32_t
{
    C_BF_LEFT = 0x1,
    C_BF_TOP = 0x2,
    C_BF_RIGHT = 0x4,
    C_BF_BOTTOM = 0x8,
    C_BF_RECT = 0xF,
    C_BF_MIDDLE = 0x800,
    C_BF_SOFT = 0x1000,
    C_BF_ADJUST = 0x2000,
    C_BF_FLAT = 0x4000,
    C_BF_MONO = 0x8000,
};

class CControlsDrawing
{
public:
    // Kinds and states of DrawFrameControl.
    enum CFrameControlDrawingFlags : int32_t
    {
        C_DFCS_CAPTIONCLOSE = 0,
        C_DFC_CAPTION = 1,
        C_DFC_SCROLL = 3,
        C_DFC_BUTTON = 4,
        C_DFCS_BUTTONRADIO = 0x4,
        C_DFCS_INACTIVE = 0x100,
        C_DFCS_PUSHED = 0x200,
        C_DFCS_CHECKED = 0x400,
        C_DFCS_TRANSPARENT = 0x800,
        C_DFCS_ADJUSTRECT = 0x2000,
        C_DFCS_FLAT = 0x4000,
        C_DFCS_MONO = 0x8000,
    };

    virtual ~CControlsDrawing() = default;
    virtual void DrawEdge(CDrawContext& context, Geometry::CRect rect, int32_t edge, int32_t flags) = 0;
    virtual void DrawCaption(CDrawContext& context, const Geometry::CRect& rect, int32_t flag) = 0;
    virtual void DrawButton(CDrawContext& context, const Geometry::CRect& rect, bool pressed) = 0;
    virtual void DrawFrame3D(CDrawContext& context, const Geometry::CRect& rect, bool sunken) = 0;
    virtual void DrawFrameControl(CDrawContext& context, Geometry::CRect& rect, int32_t kind, int32_t state) = 0;
};

// The colours of the standard drawing, which the controls' own drawing
// shares.
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kShadowGrey = 0xff808080;
constexpr uint32_t kFaceGrey = 0xffc8d0d4;
constexpr uint32_t kWhite = 0xffffffff;

class CStdControlsDrawing : public CControlsDrawing
{
public:
    explicit CStdControlsDrawing(CControlsManager* manager) : m_manager(manager) {}

    void DrawEdge(CDrawContext& context, Geometry::CRect rect, int32_t edge, int32_t flags) override;
    void DrawCaption(CDrawContext& context, const Geometry::CRect& rect, int32_t flag) override;
    void DrawButton(CDrawContext& context, const Geometry::CRect& rect, bool pressed) override;
    void DrawFrame3D(CDrawContext& context, const Geometry::CRect& rect, bool sunken) override;
    // With C_DFCS_ADJUSTRECT only measures: the rectangle becomes the box.
    void DrawFrameControl(CDrawContext& context, Geometry::CRect& rect, int32_t kind, int32_t state) override;

private:
    void DrawCheckMark(CDrawContext& context, Geometry::CRect& rect, int32_t state);

    CControlsManager* m_manager;
};

} // namespace Engine::Controls
