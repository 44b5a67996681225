/*
 * Gives the main menu's dialogs their behaviour. A button press reaches OnCommand, which stores
 * the id and does the dialog's own work; Update then carries on what takes time, the slider
 * volumes and the gliding pages. The name dialog and the main dialog work as a pair: accept or
 * cancel is stored first, then sent as a notification to the partner, which reads it back, checks
 * the name and makes the profile. The options and rules dialogs stand apart from that pair, and
 * the config and locale pointers they are given are borrowed, so both must outlive their use here.
 */
#include "game/dialogs/MainMenuDialogs.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlMessage.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/controls/Edit.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Log.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteRecord.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/platform/Keys.h"
#include "engine/reflection/Color.h"
#include "engine/resources/PlaceObject.h"
#include "engine/resources/SprFile.h"
#include "game/dialogs/PuzzleEdit.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameApplication.h"
#include "game/app/PlayerProfile.h"
#include "game/dialogs/InterfaceSounds.h"
#include "game/dialogs/PuzzleVolumeSlider.h"

#include <cmath>

namespace Game {

namespace {

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Controls::CControlMessage;
using Engine::Controls::CDrawContext;

// Callers use the result without a check: a missing control and one of another class both fail the
// cast and end in the exception, which names the id.
CPuzzleVolumeSlider& GetSlider(const CBaseControl& dialog, int32_t id)
{
    auto* slider = dynamic_cast<CPuzzleVolumeSlider*>(dialog.GetChildByID(id));
    if (!slider)
        throw Engine::CException(Engine::FormatString("Control %d of the options dialog is not a volume slider", id));
    return *slider;
}

} // namespace

// --- the main dialog ---------------------------------------------------------------------------

CMainMenuDlg::~CMainMenuDlg()
{
    m_pEditNameDlg = nullptr;
}

// The two dialogs hold counted references to each other, a cycle that would keep both alive. It
// has to be cut here, because a destructor would not run while the other side still holds on.
bool CMainMenuDlg::OnDestroy()
{
    m_pEditNameDlg = nullptr;
    return CPuzzleCommandDlg<CPuzzleDlg>::OnDestroy();
}

void CMainMenuDlg::Draw(CDrawContext& context)
{
    context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
    Engine::Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    // The panel's own picture is drawn here at opacity 1, before the base class draws the rest
    // over it. The context's origin is the client area, so the negative client origin moves the
    // picture back to the control's outer corner.
    if (place && Engine::Controls::Detail::GetPlaceSprite(*place)) {
        Engine::Controls::DrawPlaceObjectAt(place, context, float(-GetClientOrigin().x), float(-GetClientOrigin().y),
                                            true, 1.0f);
        context.FlushSprites();
    }
    CBaseControl::Draw(context);
    context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
}

bool CMainMenuDlg::OnMessage(CControlMessage& message)
{
    // The notification is handled here and still passed on to the base class below.
    if (message.code == Engine::Controls::CM_NOTIFY && message.notifyCode == kNameNotification)
        OnNameEntered();
    return CPuzzleCommandDlg<CPuzzleDlg>::OnMessage(message);
}

void CMainMenuDlg::SetEditNameDlg(CEditNameDlg* dialog)
{
    m_pEditNameDlg = dialog;
}

void CMainMenuDlg::OnNameEntered()
{
    // Cancel sends the same notification as accept, so the stored command has to tell them apart.
    if (!m_pEditNameDlg || m_pEditNameDlg->GetLastCommand() != CEditNameDlg::kAcceptId)
        return;
    CGameApplication* app = FindGameApplication(*this);
    Engine::CStdGamePlayerProfiles* profiles = app ? app->GetPlayerProfiles() : nullptr;
    // RefuseName comes first in the condition so that a bad name gets its message even when there
    // are no profiles to add it to. After a refusal the name dialog stays open for another try.
    if (m_pEditNameDlg->RefuseName(profiles) || !profiles)
        return;
    // The local reference keeps the new profile alive until it has been inserted and made current.
    ref_ptr<CPlayerProfile> profile(new CPlayerProfile);
    profile->SetName(m_pEditNameDlg->GetName());
    profiles->InsertProfile(profile.get_raw(), -1);
    profiles->SetCurrentProfile(profile.get_raw());
    m_pEditNameDlg->StartFadeOut();
    // Leaves the same command as a press on the play button, so a first player goes straight on to
    // the game.
    SetCommand(kPlayId);
}

// --- the name dialog ---------------------------------------------------------------------------

CEditNameDlg::~CEditNameDlg()
{
    m_pPartner = nullptr;
}

bool CEditNameDlg::OnDestroy()
{
    m_pPartner = nullptr;
    return CPuzzleDlg::OnDestroy();
}

CBaseControl& CEditNameDlg::GetNameEdit() const
{
    return *GetChildByID(kNameId);
}

void CEditNameDlg::OnInitDialog()
{
    CBaseControl& edit = GetNameEdit();
    // Without a game application or a current part the edit keeps the font it was built with.
    if (CGameApplication* app = FindGameApplication(*this))
        if (CGamePart* part = app->GetCurrentPart())
            edit.SetFont(part->GetMainFont(), false);
    if (auto* box = dynamic_cast<Engine::Controls::CEditBase*>(&edit))
        box->SetMaxLength(kNameLength);
}

bool CEditNameDlg::OnCommand(int32_t id, int32_t /*notification*/)
{
    // Stored before the partner is notified: its handler reads the command back through
    // GetLastCommand and would otherwise see the previous one.
    m_nLastCommand = id;
    if ((id == kCancelId || id == kAcceptId) && m_pPartner)
        Engine::Controls::SendNotifyMessage(m_pPartner.get_raw(), this, kNameNotification);
    return true;
}

// Tries three cases in order: a character the edit refused, Enter, then typing that is aimed
// elsewhere. What none of them takes goes to the base control. Enter must come before the typing
// case, which would otherwise send it on to the edit.
bool CEditNameDlg::OnMessage(CControlMessage& message)
{
    using namespace Engine::Controls;
    // A letter no font has would otherwise just not appear.
    if (message.code == CM_NOTIFY && message.notifyCode == kRefusedCharacterNotification &&
        message.senderId == kNameId) {
        ShowMessage("Character can't be used in a name");
        return true;
    }
    // Enter accepts the name as a click on the accept button does: pressed
    // here, accepted when let go. This dialog passes over the dialog keys
    // (Tab and the arrows belong to the name), and with them the hand-over of
    // Enter to a default button: it takes Enter itself.
    if ((message.code == CM_KEYDOWN || message.code == CM_KEYUP) && message.key == Engine::Platform::Key::Enter) {
        const ref_ptr<CBaseControl> accept(FindChildByID(kAcceptId));
        // The button must be shown, enabled and open to input, as it would have to be for a click.
        // The test is made again on release, since its state can change while the key is down.
        const bool usable = accept && accept->IsVisible(true) && !accept->IsDisabled() && !accept->IsInputLocked();
        if (message.code == CM_KEYDOWN) {
            // Remembers that the press began in this dialog. An Enter pressed elsewhere and let go
            // here finds the flag false and accepts nothing.
            m_bEnterDown = usable;
            if (usable)
                return true;
        } else if (m_bEnterDown) {
            // Cleared before the click, whose handling can start the dialog's fade-out, so that
            // one press accepts once.
            m_bEnterDown = false;
            if (usable) {
                if (auto* button = dynamic_cast<CButton*>(accept.get_raw()))
                    button->Click();
                else
                    SendCommandMessage(this, accept.get_raw(), 0);
                return true;
            }
        }
    }
    // Typing belongs to the name wherever in the dialog the focus went (a
    // click on the dialog's face or one of its texts takes it there): the
    // name takes the keyboard back and the key.
    const bool typing = message.code == CM_KEYDOWN || message.code == CM_KEYUP || message.code == CM_CHAR;
    // Looked up for key and character messages alone; for others the reference stays null and the
    // block below is skipped.
    const ref_ptr<CBaseControl> edit(typing ? FindChildByID(kNameId) : nullptr);
    // A message already aimed at the edit is not sent to it again, which could go round in a
    // circle if the edit hands it back to its parent.
    if (edit && message.target != edit.get_raw() && IsVisible(true) && edit->IsVisible(true) &&
        !edit->IsInputLocked() && !edit->IsDisabled()) {
        if (CControlsManager* manager = GetManager())
            manager->SetFocus(edit.get_raw());
        message.target = edit.get_raw();
        return SendMessage(edit.get_raw(), message);
    }
    // Calls the base control directly and not CPuzzleDlg, which is how the dialog keys are passed
    // over.
    return CBaseControl::OnMessage(message);
}

void CEditNameDlg::PrepareNameEdit()
{
    CBaseControl& edit = GetNameEdit();
    if (auto* box = dynamic_cast<Engine::Controls::CEditBase*>(&edit))
        box->SetMaxLength(kNameLength);
    if (Engine::Controls::CControlsManager* manager = GetManager())
        manager->SetFocus(&edit);
}

Engine::CString CEditNameDlg::GetName() const
{
    return GetNameEdit().GetTextUTF8();
}

void CEditNameDlg::SetName(const char* name)
{
    GetNameEdit().SetText(name);
}

void CEditNameDlg::ShowMessage(const char* text)
{
    Engine::CLog::GetInstance().WriteLine("CEditNameDlg::ShowMessage() : %s", text);
    if (CBaseControl* message = FindChildByID(kMessageId))
        message->SetText(text);
    if (Engine::Controls::CControlsManager* manager = GetManager())
        manager->SetFocus(&GetNameEdit());
}

bool CEditNameDlg::RefuseName(const Engine::CStdGamePlayerProfiles* players)
{
    // Every fault shows a message and ends in true; None is the one case that returns false, and
    // it leaves the message text as it was.
    switch (FindNameFault(GetName(), players)) {
    case ENameFault::None:
        return false;
    case ENameFault::Empty:
        ShowMessage("Name can't be empty");
        break;
    case ENameFault::Used:
        ShowMessage("Name is already in use");
        break;
    // The edit keeps the rest out of a typed name.
    case ENameFault::TooLong:
        ShowMessage("Name is too long");
        break;
    case ENameFault::ControlCharacter:
    case ENameFault::SmallLetter:
        ShowMessage("Character can't be used in a name");
        break;
    }
    return true;
}

void CEditNameDlg::SetPartnerDialog(CBaseControl* partner)
{
    m_pPartner = partner;
}

// --- the options dialog ------------------------------------------------------------------------

void COptionsDlg::OnInitDialog()
{
    // Without a manager or graphics the boxes show 16-bit colour and windowed. With them, a depth
    // of 16 leaves the colour box clear and 32 ticks it.
    Engine::Graphics::CGraphics* graphics = GetManager() ? GetManager()->GetGraphics() : nullptr;
    const bool colour32 = graphics && graphics->GetVideoMode().colorBits > 16;
    const bool windowed = !graphics || graphics->IsWindowed();
    GetChildByID(kColour32Id)->SetCheck(colour32);
    GetChildByID(kWindowedId)->SetCheck(windowed);
}

void COptionsDlg::SetConfigFile(Engine::CStdGameConfigFile* config)
{
    // Kept as a plain pointer that this dialog does not own. Null detaches the config and leaves
    // the sliders where they are; Update then still changes the sound, but saves nothing.
    m_pConfig = config;
    if (!config)
        return;
    GetSlider(*this, kMusicId).SetVolume(config->GetGroup1Volume());
    GetSlider(*this, kEffectsId).SetVolume(config->GetGroup0Volume());
}

void COptionsDlg::SetSpriteFile(Engine::Graphics::CSprFile* sprites)
{
    GetSlider(*this, kMusicId).SetSpriteFile(sprites);
    GetSlider(*this, kEffectsId).SetSpriteFile(sprites);
}

// Volumes do not wait for the OK button: a moved slider is written to the config and heard at the
// next update. CommitValue comes last, once both have the new value.
void COptionsDlg::Update(double time, double step)
{
    Engine::Sound::CSoundManager& sound = Engine::Sound::CSoundManager::GetInstance();
    CPuzzleVolumeSlider& music = GetSlider(*this, kMusicId);
    if (music.HasChanged()) {
        if (m_pConfig)
            m_pConfig->SetGroup1Volume(music.GetValue());
        sound.SetMusicVolume(music.GetValue());
        music.CommitValue();
    }
    CPuzzleVolumeSlider& effects = GetSlider(*this, kEffectsId);
    if (effects.HasChanged()) {
        if (m_pConfig)
            m_pConfig->SetGroup0Volume(effects.GetValue());
        sound.SetSoundVolume(effects.GetValue());
        effects.CommitValue();
    }
    CPuzzleDlg::Update(time, step);
}

bool COptionsDlg::OnCommand(int32_t id, int32_t /*notification*/)
{
    // Any id is stored, while just OK goes on to read the boxes.
    m_nCommand = id;
    if (id == kOkId) {
        const bool colour32 = GetChildByID(kColour32Id)->IsChecked();
        const bool windowed = GetChildByID(kWindowedId)->IsChecked();
        // The choice is the player's for the next start too (a Settings.xml
        // naming the mode still has the last word there).
        if (m_pConfig) {
            // The config keeps the player's own choice even where the scripted case below
            // overrides it. With the windowed box clear, full screen is saved as true, yet a
            // scripted run without real input passes false to ChangeVideoMode.
            m_pConfig->SetFullScreen(!windowed);
            m_pConfig->Set32BitColor(colour32);
        }
        if (CGameApplication* app = FindGameApplication(*this)) {
            // A scripted game stays in its window, whatever the box says,
            // unless real input drives it as a player's.
            const bool fullScreen = !windowed && (!app->GetAutotest() || app->IsWindowInputDuringAutotest());
            app->ChangeVideoMode(colour32, fullScreen, true, -1, -1);
        }
    }
    return true;
}

// --- the rules dialog --------------------------------------------------------------------------

CRulesDlg::CRulesDlg() = default;

// Defined here, where CAnimSprite is a complete type; the header merely declares it, and
// unique_ptr needs the whole type to delete it.
CRulesDlg::~CRulesDlg() = default;

// Makes the current mode's sprite on first use and keeps it, so switching back and forth does not
// search the file again. It is a separate sprite built from the file of the picture control, whose
// own sprite is left alone.
Engine::Graphics::CAnimSprite& CRulesDlg::GetPictureSprite()
{
    // A reference to the member, so that the assignment below fills the cache for this mode.
    std::unique_ptr<Engine::Graphics::CAnimSprite>& sprite = m_bCredits ? m_pCredits : m_pRules;
    if (sprite)
        return *sprite;
    const char* name = m_bCredits ? "credits" : "rules";
    Engine::Graphics::PlaceFile::CPlaceObject* place = GetChildByID(kPictureId)->GetPlaceObject();
    Engine::Graphics::CAnimSprite* picture = place ? Engine::Controls::Detail::GetPlaceSprite(*place) : nullptr;
    Engine::Graphics::ISpriteFile* file = picture ? picture->GetSpriteFile() : nullptr;
    Engine::Graphics::ISpriteRecord* record = file ? file->FindSpriteRecord(name) : nullptr;
    // A missing place object, sprite or sprite file also ends here, since each leaves record null.
    if (!record)
        throw Engine::CException(Engine::FormatString("Can't find anim sprite '%s'", name));
    sprite = std::make_unique<Engine::Graphics::CAnimSprite>(file, record);
    return *sprite;
}

void CRulesDlg::OnInitDialog()
{
    m_nPageCount = GetPictureSprite().GetFrameCount();
}

// The arguments decide the two page buttons; the titles and the mode buttons follow m_bCredits,
// which must be set before the call.
void CRulesDlg::SetButtonVisibility(bool canGoBack, bool canGoOn)
{
    auto show = [this](int32_t id, bool visible) {
        GetChildByID(id)->SetStyleBits(Engine::Controls::CS_VISIBLE, visible ? Engine::Controls::CS_VISIBLE : 0);
    };
    show(kRulesTitleId, !m_bCredits);
    show(kCreditsTitleId, m_bCredits);
    show(kPreviousId, canGoBack);
    show(kNextId, canGoOn);
    show(kCreditsId, !m_bCredits);
    show(kRulesId, m_bCredits);
    // A page button the page takes away passes the keyboard on to the next
    // shown tab stop, as Tab would: hidden, it would hold the keys unseen.
    Engine::Controls::CControlsManager* manager = GetManager();
    CBaseControl* focus = manager ? manager->GetFocus() : nullptr;
    // Nothing to do while the focus is elsewhere or its control is still shown. The rest runs
    // when, say, Next was pressed with the keyboard on page 1 of 0 to 2: page 2 is the last, Next
    // is hidden, and the focus must leave it.
    if (!focus || focus->GetParent().get_raw() != this || focus->IsVisible(false))
        return;
    CBaseControl* next = GetNextTabItem(focus, true);
    // Skips hidden tab stops. The walk ends when it comes round to the starting control, and the
    // child count bounds it in case it never does.
    for (int i = 0; next && next != focus && !next->IsVisible(false) && i < GetChildCount(); ++i)
        next = GetNextTabItem(next, true);
    // If no shown tab stop was found, the focus stays where it was.
    if (next && next->IsVisible(false))
        manager->SetFocus(next);
}

void CRulesDlg::Update(double time, double step)
{
    // Covers a share of the remaining distance, step times the rate. Going from page 0 to 1 with
    // steps of 0.1 seconds, the position runs 0, 0.3, 0.51, so the glide slows as it arrives.
    m_dPosition += (m_nPage - m_dPosition) * step * kGlideRate;
    // Repeated at every update, so a page change made in OnCommand reaches the buttons here.
    SetButtonVisibility(m_nPage > 0, m_nPage < m_nPageCount - 1);
    CPuzzleDlg::Update(time, step);
}

bool CRulesDlg::OnCommand(int32_t id, int32_t /*notification*/)
{
    m_nCommand = id;
    if (id == kCreditsId || id == kRulesId) {
        // Page and position are both reset, so the new mode opens on its first page without
        // gliding in from the old one.
        m_nPage = 0;
        m_dPosition = 0.0;
        m_bCredits = id == kCreditsId;
        // Must follow the change of m_bCredits, which selects the sprite whose frames are counted.
        m_nPageCount = GetPictureSprite().GetFrameCount();
        // Shows Next straight away; the following Update sets it by the real page count.
        SetButtonVisibility(false, true);
    } else if (id == kNextId) {
        if (m_nPage < m_nPageCount - 1)
            ++m_nPage;
    } else if (id == kPreviousId) {
        if (m_nPage > 0)
            --m_nPage;
    }
    return true;
}

void CRulesDlg::Draw(CDrawContext& context)
{
    CPuzzleDlg::Draw(context);
    // The whole part of the position picks the lower page and the fraction its blend with the
    // next. At 1.25, page 1 is drawn at alpha 0.75 and page 2 at 0.25; at rest on a page the
    // fraction is 0 and the second picture is invisible.
    const int p = int(std::floor(m_dPosition));
    const float f = float(m_dPosition - p);
    Engine::Graphics::CAnimSprite& picture = GetPictureSprite();
    CBaseControl* pictureArea = GetChildByID(kPictureId);
    CBaseControl* textArea = GetChildByID(kTextId);
    context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
    const Engine::Geometry::CPoint corner = pictureArea->GetWindowRect().GetTopLeft();
    // One sprite object serves both pages, so the first must be drawn before the frame is changed.
    picture.SetFrameWrapped(p);
    Engine::Controls::DrawSpriteTinted(context, picture, corner, Engine::WhiteWithAlpha(1.0f - f));
    context.FlushSprites();
    picture.SetFrameWrapped(p + 1);
    Engine::Controls::DrawSpriteTinted(context, picture, corner, Engine::WhiteWithAlpha(f));
    context.FlushSprites();

    // The pictures need no locale, but the texts do; the page count is tested because it divides
    // below.
    if (!m_pLocale || m_nPageCount <= 0)
        return;
    const char* format = m_bCredits ? "CREDITS%d" : "RULE%d";
    // Text numbers start at 0 and wrap like the frames: with three pages and p at 2, the second
    // text is number 0, drawn at alpha 0 when the glide has ended.
    const Engine::CWString& first = m_pLocale->FindString(Engine::FormatString(format, p % m_nPageCount));
    const Engine::CWString& second = m_pLocale->FindString(Engine::FormatString(format, (p + 1) % m_nPageCount));
    Engine::Graphics::CTextRenderer* text = context.GetTextRenderer();
    text->SetFont(GetFont());
    const Engine::Geometry::CRect screen = textArea->GetScreenRect();
    const Engine::Geometry::CRect own = GetScreenRect();
    Engine::Graphics::PlaceFile::CPlaceObject* place = textArea->GetPlaceObject();
    const float width = place ? place->GetScaledWidth() : float(screen.GetWidth());
    const float height = place ? place->GetScaledHeight() : float(screen.GetHeight());
    // Turns the text area's screen position into one relative to the dialog: a left edge at 140 in
    // a dialog at 100 gives 40.
    const float x = float(screen.left - own.left), y = float(screen.top - own.top);
    const int layout = Engine::Graphics::TextLayout_Center | Engine::Graphics::TextLayout_VCenter |
        Engine::Graphics::TextLayout_WordWrap;
    // The texts take the same two weights as the pictures, so both fade together.
    text->SetColor(Engine::WhiteWithAlpha(1.0f - f));
    text->DrawTextW(x, y, first.c_str(), width, height, 1, 1, layout, 0);
    context.FlushSprites();
    text->SetColor(Engine::WhiteWithAlpha(f));
    text->DrawTextW(x, y, second.c_str(), width, height, 1, 1, layout, 0);
    context.FlushSprites();
}

} // namespace Game
