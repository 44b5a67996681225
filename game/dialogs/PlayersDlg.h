// The players dialog: the list of player profiles with an item to create a
// new one (through its partner name dialog), delete and close. Every change
// acts on the application's profile list at once.
#pragma once

#include "engine/controls/List.h"
#include "engine/core/RefPtr.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/PuzzleList.h"

namespace Engine {
class CStdGamePlayerProfile;
}

namespace Game {

class CEditNameDlg;

// At most this many profiles can be created from the dialog.
constexpr int kMaxProfiles = 4;

// Children: 1004 the list, 1001 close, 1002 delete, 1010 title.
class CPlayersDlg : public CPuzzleDlg
{
public:
    static constexpr int32_t kCloseId = 1001;
    static constexpr int32_t kDeleteId = 1002;
    static constexpr int32_t kListId = 1004;
    static constexpr int32_t kTitleId = 1010;

    ~CPlayersDlg() override;
    // Lets go of the name dialog, which holds this one as its partner.
    bool OnDestroy() override;
    bool OnCommand(int32_t id, int32_t notification) override;
    void Update(double time, double step) override;
    bool OnMessage(Engine::Controls::CControlMessage& message) override;
    void OnInitDialog() override;

    void SetPartnerDialog(CEditNameDlg* dialog);
    CEditNameDlg* GetPartnerDialog() const { return m_pNameDlg.get_raw(); }
    int32_t GetLastCommand() const { return m_nLastCommand; }
    // The selected item's index: 0 the create item, i the profile i - 1.
    int GetSelectedIndex() const;
    Engine::Controls::CList::CListItem* AddProfileItem(const Engine::CStdGamePlayerProfile& profile);

private:
    Engine::Controls::CList& GetList() const;
    void OpenNameDialog();
    void OnItemChosen();
    void OnNameEntered();

    Engine::ref_ptr<CEditNameDlg> m_pNameDlg;
    int32_t m_nLastCommand = 0;
};

// Draws its items alone, each clipped to its own row.
class CPlayersList : public CPuzzleList
{
public:
    void Draw(Engine::Controls::CDrawContext& context) override;
    CListItem* CreateItem() override;
};

// The selected row in the game's dark blue, every text in white.
class CPlayersListItem : public Engine::Controls::CList::CListItem
{
public:
    static constexpr uint32_t kHighlight = 0xFF0A1D44u;

    using CListItem::CListItem;
    void Draw(Engine::Controls::CDrawContext& context) override;
};

} // namespace Game
