/*
 * Keeps the rows of the players dialog in step with the application's profiles. Row 0 creates a
 * player and row i stands for profile i - 1, an offset that the index conversions here rely on.
 * Choices in the list and results of the name dialog arrive through OnMessage, while the dialog's
 * own buttons arrive through OnCommand. The name dialog only fades out by itself, so Update
 * watches for the end of that fade, hides it and takes the modal state and the keyboard back. The
 * list and its items draw themselves, row by row.
 */
#include "game/dialogs/PlayersDlg.h"

#include "engine/controls/ControlMessage.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/TextRenderer.h"
#include "game/app/GameApplication.h"
#include "game/app/PlayerProfile.h"
#include "game/dialogs/InterfaceSounds.h"
#include "game/dialogs/MainMenuDialogs.h"

namespace Game {

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Controls::CControlMessage;
using Engine::Controls::CDrawContext;
using Engine::Controls::CList;

namespace {

// Gives null when the control leads to no application, so callers test the result before they
// touch a profile.
Engine::CStdGamePlayerProfiles* FindProfiles(const CBaseControl& control)
{
    CGameApplication* app = FindGameApplication(control);
    return app ? app->GetPlayerProfiles() : nullptr;
}

} // namespace

// --- the dialog ----------------------------------------------------------------------------------

CPlayersDlg::~CPlayersDlg()
{
    m_pNameDlg = nullptr;
}

bool CPlayersDlg::OnDestroy()
{
    // Released here and not only in the destructor: two dialogs that hold each other could
    // otherwise keep each other alive, and the destructor would never run.
    m_pNameDlg = nullptr;
    return CPuzzleDlg::OnDestroy();
}

// Throws and never returns null, so callers use the reference untested. A missing child ends in
// the same exception as one of another type, because the cast of a null pointer is null.
CList& CPlayersDlg::GetList() const
{
    auto* list = dynamic_cast<CList*>(GetChildByID(kListId));
    if (!list)
        throw Engine::CException("Control 1004 of the players dialog is not a list");
    return *list;
}

void CPlayersDlg::SetPartnerDialog(CEditNameDlg* dialog)
{
    m_pNameDlg = dialog;
}

void CPlayersDlg::OnInitDialog()
{
    CList& list = GetList();
    CGameApplication* app = FindGameApplication(*this);
    if (app)
        if (CGamePart* part = app->GetCurrentPart())
            list.SetFont(part->GetMainFont(), false);
    const Engine::CString create =
        app ? Engine::EncodeUTF8(app->GetLocaleManager().FindString("MENU_CREATE_NEW_PLAYER")) : Engine::CString();
    // Must be the first item added, since row 0 is read as the create row. It stays selected
    // unless the loop below meets the current profile.
    list.SetSelectedItem(list.AddItem(create.c_str(), 0, 0));
    Engine::CStdGamePlayerProfiles* profiles = app ? app->GetPlayerProfiles() : nullptr;
    if (!profiles)
        return;
    for (int i = 0; i < profiles->GetCount(); ++i) {
        CList::CListItem* item = AddProfileItem(*profiles->GetProfile(i));
        if (profiles->GetProfile(i) == profiles->GetCurrentProfile())
            list.SetSelectedItem(item);
    }
}

// Callers act on 0 and on positive rows only, so a negative result leads to no action.
int CPlayersDlg::GetSelectedIndex() const
{
    const CList& list = GetList();
    return list.FindItem(list.GetSelectedItem());
}

CList::CListItem* CPlayersDlg::AddProfileItem(const Engine::CStdGamePlayerProfile& profile)
{
    return GetList().AddItem(profile.GetName().c_str(), 1, 0);
}

void CPlayersDlg::OpenNameDialog()
{
    if (!m_pNameDlg)
        return;
    m_pNameDlg->SetName("");
    m_pNameDlg->Show();
    // Besides starting the fade, this clears the faded-out flag left from the last closing. With
    // the flag still set, the next Update would hide the dialog again.
    m_pNameDlg->StartFadeIn();
    if (Engine::Controls::CControlsManager* manager = GetManager())
        manager->SetModalWindow(m_pNameDlg.get_raw());
    // Comes last, when the dialog is already shown and modal.
    m_pNameDlg->PrepareNameEdit();
}

bool CPlayersDlg::OnMessage(CControlMessage& message)
{
    if (message.code == Engine::Controls::CM_NOTIFY) {
        if (message.notifyCode == Engine::Controls::LN_CHOSEN)
            OnItemChosen();
        else if (message.notifyCode == kNameNotification)
            OnNameEntered();
    }
    // The notifications handled above still go on to the base, whose result is the one returned.
    return CPuzzleDlg::OnMessage(message);
}

void CPlayersDlg::OnItemChosen()
{
    Engine::CStdGamePlayerProfiles* profiles = FindProfiles(*this);
    if (!profiles)
        return;
    const int selected = GetSelectedIndex();
    if (selected == 0) {
        // With kMaxProfiles players the create row does nothing: at three profiles the name dialog
        // opens for a fourth, at four it stays away.
        if (profiles->GetCount() < kMaxProfiles)
            OpenNameDialog();
    } else if (selected > 0) {
        // Takes the create row off the count: row 3 makes profile 2 current.
        profiles->SetCurrentProfileIndex(selected - 1);
    }
}

void CPlayersDlg::OnNameEntered()
{
    Engine::CStdGamePlayerProfiles* profiles = FindProfiles(*this);
    if (!m_pNameDlg || !profiles)
        return;
    // Any command but accept closes the name dialog and leaves the profiles as they were.
    if (m_pNameDlg->GetLastCommand() != CEditNameDlg::kAcceptId) {
        m_pNameDlg->StartFadeOut();
        return;
    }
    // A refused name leaves the name dialog open, with nothing created, so the player can change
    // it.
    if (m_pNameDlg->RefuseName(profiles))
        return;
    ref_ptr<CPlayerProfile> profile(new CPlayerProfile);
    profile->SetName(m_pNameDlg->GetName());
    // The profile and its row must both end up last, or the offset between rows and profiles
    // breaks.
    profiles->InsertProfile(profile.get_raw(), -1);
    GetList().SetSelectedItem(AddProfileItem(*profile));
    // Made current only after the insertion, when the list of profiles already holds it.
    profiles->SetCurrentProfile(profile.get_raw());
    m_pNameDlg->StartFadeOut();
}

bool CPlayersDlg::OnCommand(int32_t id, int32_t /*notification*/)
{
    Engine::CStdGamePlayerProfiles* profiles = FindProfiles(*this);
    if (id == kCloseId && (!profiles || profiles->GetCount() == 0)) {
        // A player must exist before the menu can go on.
        OpenNameDialog();
        return true;
    }
    // Recorded only past the test above, so a close that was turned into the name dialog does not
    // show up in GetLastCommand.
    m_nLastCommand = id;
    if (id == kDeleteId && profiles) {
        const int selected = GetSelectedIndex();
        // Row 0 is the create row and has no profile to delete.
        if (selected > 0) {
            // The list hands the removed profile back: dropping it here frees it.
            ref_ptr<Engine::CStdGamePlayerProfile> removed = profiles->RemoveProfile(selected - 1);
            CList& list = GetList();
            list.DeleteItem(selected);
            // The player before the deleted one takes over. With row 3 selected, profile 2 is
            // removed, profile 1 becomes current and row 2 is selected. For row 1 the index passed
            // is -1 and the selection moves to the create row.
            profiles->SetCurrentProfileIndex(selected - 2);
            list.SetSelectedItem(list.GetItem(selected - 1));
        }
    }
    return true;
}

void CPlayersDlg::Update(double time, double step)
{
    Engine::Controls::CControlsManager* manager = GetManager();
    if (m_pNameDlg && m_pNameDlg->IsFadedOut()) {
        m_pNameDlg->Hide();
        UnlockInput();
        if (manager)
            manager->SetModalWindow(this);
    }
    // The list holds the keyboard while the name dialog is away, so that a
    // player chooses with the arrows and Enter: the focus is still on the
    // menu's button when the dialog opens, and on the name dialog when that
    // hides.
    if (manager && manager->GetModalWindow() == this && IsVisible(true) &&
        !(m_pNameDlg && m_pNameDlg->IsVisible(false))) {
        CBaseControl* focus = manager->GetFocus();
        // Focus on another control inside this dialog is left alone, so its buttons can keep the
        // keyboard. Only focus that is absent, outside or on the dialog itself moves to the list.
        if (!focus || focus == this || !focus->IsInside(this))
            manager->SetFocus(&GetList());
    }
    CPuzzleDlg::Update(time, step);
}

// --- the list ------------------------------------------------------------------------------------

CList::CListItem* CPlayersList::CreateItem()
{
    // Gives the list rows with their own Draw, which asks the owner passed here for the font and
    // the selection.
    return new CPlayersListItem(this);
}

void CPlayersList::Draw(CDrawContext& context)
{
    // Brings the item rectangles up to date before they are read below.
    RecalcLayout();
    const int32_t clientHeight = GetClientRect().GetHeight();
    const int first = GetFirstVisibleItem();
    if (first < 0 || first >= GetItemCount())
        return;
    // Rows are placed relative to the first visible one, which lands at 0: if its top is 60 and
    // the next row's is 80, they are drawn at 0 and 20.
    const int32_t y0 = GetItem(first)->GetRect().top;
    int32_t total = 0;
    for (int i = first; i < GetItemCount(); ++i) {
        CListItem* item = GetItem(i);
        const Engine::Geometry::CRect& r = item->GetRect();
        total += r.GetHeight();
        context.PushClipRect(Engine::Geometry::CPoint(r.left, r.top - y0),
                             Engine::Geometry::CRect(0, 0, r.GetWidth(), r.GetHeight()));
        item->Draw(context);
        context.PopClipRect();
        // Tested after the drawing, so a row cut by the lower edge still appears. With rows 20
        // high and a client height of 50, the third row brings the total to 60 and ends the loop.
        if (total >= clientHeight)
            break;
    }
}

void CPlayersListItem::Draw(CDrawContext& context)
{
    context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
    CList* list = GetOwner();
    const Engine::Geometry::CRect& r = GetRect();
    // Drawn before the text, which would otherwise lie under the highlight.
    if (list && list->GetSelectedItem() == this)
        Engine::Controls::DrawSpriteScaledTinted(context, Engine::Graphics::CAnimSprite::GetEmpty(), 0.0f, 0.0f,
                                                 float(r.GetWidth()), float(r.GetHeight()), kHighlight);
    if (Engine::Graphics::CFont* font = list ? list->GetFont() : nullptr) {
        Engine::Graphics::CTextRenderer* text = context.GetTextRenderer();
        text->SetFont(font);
        text->SetColor(0xFFFFFFFFu);
        text->DrawText(0.0f, 0.0f, GetText().c_str());
    }
    // Flushed while the row's clip rectangle is still in force, since the list pops it right after
    // this call.
    context.FlushSprites();
}

} // namespace Game
