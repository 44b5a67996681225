/*
 * Animates one picture that grows and fades in, holds, then shrinks and fades out. The first
 * Update builds a clock with two curve lists under it, one for opacity and one for scale; each
 * update then samples the lists and moves the clock. Draw uses only the stored samples.
 */
#include "game/dialogs/PuzzleMessageDlg.h"

#include "engine/controls/DrawContext.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/reflection/Color.h"
#include "engine/resources/PlaceObject.h"
#include "game/dialogs/MessageDrawing.h"

namespace Game {

CPuzzleMessageDlg::~CPuzzleMessageDlg()
{
    m_pMessageTime = nullptr;
    m_pScaleList = nullptr;
    m_pAlphaList = nullptr;
    m_pScaleOutCurve = nullptr;
    m_pAlphaOutCurve = nullptr;
    m_pScaleInCurve = nullptr;
    m_pAlphaInCurve = nullptr;
}

void CPuzzleMessageDlg::Update(double time, double step)
{
    // Built here because the clock takes the time of the first update as its start.
    if (!m_pMessageTime) {
        m_pMessageTime = new Clock(nullptr, time);
        m_pMessageTime->SetTime(time, step);
        m_pAlphaList = new CurveList(m_pMessageTime, 0.0);
        m_pScaleList = new CurveList(m_pMessageTime, 0.0);
        m_pAlphaInCurve = new Curve(m_pAlphaList, 0.0, 0.5, 0.0f, 1.0f, 1.0, 0.0);
        m_pScaleInCurve = new Curve(m_pScaleList, 0.0, 0.5, 0.0f, 1.0f, 1.0, 0.0);
        // Starts at 1.4 and lasts 0.5, hence the end at 1.9; the message holds from 0.5 until
        // then.
        m_pAlphaOutCurve = new Curve(m_pAlphaList, 1.4, 0.5, 1.0f, 0.0f, 1.0, 0.0);
        m_pScaleOutCurve = new Curve(m_pScaleList, 1.4, 0.5, 1.0f, 0.0f, 1.0, 0.0);
    }
    // Read before the clock moves: a draw shows the state of the last update.
    m_fScale = m_pScaleList->GetValue();
    m_fAlpha = m_pAlphaList->GetValue();
    m_pMessageTime->SetTime(time, step);
}

void CPuzzleMessageDlg::Draw(Engine::Controls::CDrawContext& context)
{
    Engine::Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    if (Engine::Graphics::CAnimSprite* sprite = place ? Engine::Controls::Detail::GetPlaceSprite(*place) : nullptr) {
        context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
        const Engine::Geometry::CRect rect = place->GetPixelRect();
        // The picture is placed by its centre, so it scales about its middle.
        const float x = float(rect.left + rect.GetWidth() / 2);
        const float y = float(rect.top + rect.GetHeight() / 2);
        DrawMessageSprite(context, *this, *sprite, x, y, m_fScale,
                          Engine::CColor(1.0f, 1.0f, 1.0f, m_fAlpha).GetPacked());
        context.FlushSprites();
    }
    // Calls past CDialog's own Draw, which would draw the picture again.
    Engine::Controls::CBaseControl::Draw(context);
}

} // namespace Game
