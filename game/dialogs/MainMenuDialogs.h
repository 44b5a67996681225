// The dialogs of the main menu: the button panel, the player-name entry,
// the question whether to continue, the options and the rules and credits
// pages. The menu screen opens, connects, watches and closes them; they
// only store their commands, react to their own controls and tell their
// partner about a typed name.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "game/dialogs/PlayerName.h"
#include "game/dialogs/PuzzleDlg.h"

#include <memory>

namespace Engine {
class CLocaleManager;
class CStdGameConfigFile;
} // namespace Engine

namespace Engine::Graphics {
class CAnimSprite;
class CSprFile;
} // namespace Engine::Graphics

namespace Game {

class CEditNameDlg;

// The notification a name dialog sends its partner on accept or cancel.
constexpr int32_t kNameNotification = 12000;

// The menu's five buttons: 1001 play, 1002 options, 1003 rules, 1004
// players, 1005 quit. It creates the first player from its name dialog.
class CMainMenuDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{
public:
    static constexpr int32_t kPlayId = 1001;
    static constexpr int32_t kOptionsId = 1002;
    static constexpr int32_t kRulesId = 1003;
    static constexpr int32_t kPlayersId = 1004;
    static constexpr int32_t kQuitId = 1005;

    ~CMainMenuDlg() override;
    // Lets go of the name dialog, which holds this one as its partner.
    bool OnDestroy() override;
    // The panel keeps full opacity: the door's opening shows it, not a fade.
    void Draw(Engine::Controls::CDrawContext& context) override;
    bool OnMessage(Engine::Controls::CControlMessage& message) override;

    void SetEditNameDlg(CEditNameDlg* dialog);
    CEditNameDlg* GetEditNameDlg() const { return m_pEditNameDlg.get_raw(); }

private:
    void OnNameEntered();

    Engine::ref_ptr<CEditNameDlg> m_pEditNameDlg;
};

// The player-name entry: edit 1003, accept 1002, cancel 1001, message 1004.
// Without the dialog keys (no Tab or arrows): typing goes to the name, and
// Enter accepts it.
class CEditNameDlg : public CPuzzleDlg
{
public:
    static constexpr int32_t kCancelId = 1001;
    static constexpr int32_t kAcceptId = 1002;
    static constexpr int32_t kNameId = 1003;
    static constexpr int32_t kMessageId = 1004;
    static constexpr int32_t kTitleId = 1010;

    ~CEditNameDlg() override;
    // Lets go of the partner, which may hold this dialog too.
    bool OnDestroy() override;
    bool OnCommand(int32_t id, int32_t notification) override;
    bool OnMessage(Engine::Controls::CControlMessage& message) override;
    void OnInitDialog() override;

    // At most nine characters, the keyboard on the name.
    void PrepareNameEdit();
    Engine::CString GetName() const;
    void SetName(const char* name);
    // Logs the text and shows it in static 1004 when the dialog has one; the
    // typed name stays, and the keyboard goes back to it (the click on the
    // accept button took it away).
    void ShowMessage(const char* text);
    // True, with the message that says why, when the name typed is one the
    // game does not make (FindNameFault) among these players (may be null).
    bool RefuseName(const Engine::CStdGamePlayerProfiles* players);

    void SetPartnerDialog(Engine::Controls::CBaseControl* partner);
    Engine::Controls::CBaseControl* GetPartnerDialog() const { return m_pPartner.get_raw(); }
    int32_t GetLastCommand() const { return m_nLastCommand; }
    void SetPlayAfterCreate(bool play) { m_bPlayAfterCreate = play; }
    bool GetPlayAfterCreate() const { return m_bPlayAfterCreate; }

private:
    Engine::Controls::CBaseControl& GetNameEdit() const;

    Engine::ref_ptr<Engine::Controls::CBaseControl> m_pPartner;
    int32_t m_nLastCommand = 0;
    bool m_bPlayAfterCreate = false;
    bool m_bEnterDown = false; // Enter went down here with the accept button usable
};

// 1001 start again, 1002 continue, 1003 back; the menu fills score 1011 and
// level 1012.
class CContinueMenuDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{
public:
    static constexpr int32_t kRestartId = 1001;
    static constexpr int32_t kContinueId = 1002;
    static constexpr int32_t kBackId = 1003;
    static constexpr int32_t kTitleId = 1010;
    static constexpr int32_t kScoreId = 1011;
    static constexpr int32_t kLevelId = 1012;
};

// Music 1020 and effects 1021 volumes, windowed 1003 and 32-bit colour 1004
// check boxes; 1001 and 1002 close it, 1002 applying the video mode.
class COptionsDlg : public CPuzzleDlg
{
public:
    static constexpr int32_t kCancelId = 1001;
    static constexpr int32_t kOkId = 1002;
    static constexpr int32_t kWindowedId = 1003;
    static constexpr int32_t kColour32Id = 1004;
    static constexpr int32_t kTitleId = 1010;
    static constexpr int32_t kMusicId = 1020;
    static constexpr int32_t kEffectsId = 1021;

    bool OnCommand(int32_t id, int32_t notification) override;
    void Update(double time, double step) override;
    void OnInitDialog() override;

    // The sliders show the config's volumes (music: group 1, effects: 0).
    void SetConfigFile(Engine::CStdGameConfigFile* config);
    // The file holding the sliders' "slider" thumb.
    void SetSpriteFile(Engine::Graphics::CSprFile* sprites);
    int32_t GetCommand() const { return m_nCommand; }

private:
    int32_t m_nCommand = 0;
    Engine::CStdGameConfigFile* m_pConfig = nullptr;
};

// Pages of pictures ("rules" or "credits" frames of picture 1005's sprite
// file) with texts "RULE%d" / "CREDITS%d" in area 1004; 999 previous, 1001
// next, 1006 credits, 1007 rules, 1002 close. A page change glides and
// cross-fades.
class CRulesDlg : public CPuzzleDlg
{
public:
    static constexpr int32_t kPreviousId = 999;
    static constexpr int32_t kNextId = 1001;
    static constexpr int32_t kCloseId = 1002;
    static constexpr int32_t kTextId = 1004;
    static constexpr int32_t kPictureId = 1005;
    static constexpr int32_t kCreditsId = 1006;
    static constexpr int32_t kRulesId = 1007;
    static constexpr int32_t kRulesTitleId = 1010;
    static constexpr int32_t kCreditsTitleId = 1011;

    // The shown position approaches the page at this rate per second.
    static constexpr double kGlideRate = 3.0;

    CRulesDlg();
    ~CRulesDlg() override;
    bool OnCommand(int32_t id, int32_t notification) override;
    void Update(double time, double step) override;
    void Draw(Engine::Controls::CDrawContext& context) override;
    void OnInitDialog() override;

    void SetLocaleManager(const Engine::CLocaleManager* locale) { m_pLocale = locale; }
    int32_t GetCommand() const { return m_nCommand; }
    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    double GetPosition() const { return m_dPosition; }
    bool IsCredits() const { return m_bCredits; }

private:
    // The mode's pictures, from the sprite file of picture 1005; throws
    // "Can't find anim sprite '%s'" when the file has none.
    Engine::Graphics::CAnimSprite& GetPictureSprite();
    void SetButtonVisibility(bool canGoBack, bool canGoOn);

    std::unique_ptr<Engine::Graphics::CAnimSprite> m_pRules;
    std::unique_ptr<Engine::Graphics::CAnimSprite> m_pCredits;

    int32_t m_nCommand = 0;
    int m_nPage = 0;
    int m_nPageCount = 0;
    double m_dPosition = 0.0;
    const Engine::CLocaleManager* m_pLocale = nullptr;
    bool m_bCredits = false;
};

} // namespace Game
