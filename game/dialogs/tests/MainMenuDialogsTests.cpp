// The main menu's dialogs on their own: the players dialog with its name
// dialog acting on the profile list, the name's length, the options' volumes
// and the rules pages.
#include "engine/controls/ControlMessage.h"
#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/Slider.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/core/XMLFile.h"
#include "game/app/PlayerProfile.h"
#include "game/dialogs/MainMenuDialogs.h"
#include "game/dialogs/PlayersDlg.h"
#include "game/dialogs/tests/DialogsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Controls::CList;
using Game::CEditNameDlg;
using Game::CPlayersDlg;

namespace {

// DirectInput key codes.
constexpr int kEnter = 28, kUp = 200, kLeft = 203, kRight = 205;

class MenuDialogs : public GameTest::CDialogsFixture
{
protected:
    void SetUp() override
    {
        CDialogsFixture::SetUp();
        // An empty config with its profile list, saved nowhere.
        app.Engine::CStdApplication::LoadConfig();
        ASSERT_NE(app.GetPlayerProfiles(), nullptr);
        const std::string text = "<root><locale lang=\"en\"><strings>"
                                 "<string id=\"MENU_CREATE_NEW_PLAYER\">New player</string>"
                                 "<string id=\"RULE0\">r0</string><string id=\"RULE1\">r1</string>"
                                 "<string id=\"RULE2\">r2</string>"
                                 "<string id=\"CREDITS0\">c0</string><string id=\"CREDITS1\">c1</string>"
                                 "</strings></locale></root>";
        Engine::CXMLFile xml;
        xml.ParseFromMemory(text.data(), text.size());
        app.GetLocaleManager().LoadFromXML(xml.GetRoot());
    }

    Engine::CStdGamePlayerProfiles& Profiles() { return *app.GetPlayerProfiles(); }

    void AddProfiles(const std::vector<const char*>& names, int current)
    {
        for (const char* name : names) {
            Engine::ref_ptr<Game::CPlayerProfile> profile(new Game::CPlayerProfile);
            profile->SetName(name);
            Profiles().InsertProfile(profile.get_raw(), -1);
        }
        Profiles().SetCurrentProfileIndex(current);
    }

    static GameTest::SDialogObject Visible(GameTest::SDialogObject object)
    {
        object.bools.push_back({"visible", true});
        return object;
    }

    CEditNameDlg& BuildNameDialog()
    {
        auto dialog = Build({{"name", "CEditNameDlg", 180, 160, 440, 280},
                             Visible({"edit", "CPuzzleEdit", 260, 244, 280, 40, 1003}),
                             Visible({"message", "CPuzzleStatic", 200, 296, 400, 30, 1004}),
                             Visible({"ok", "CPuzzleButton", 240, 360, 150, 46, 1002}),
                             Visible({"cancel", "CPuzzleButton", 410, 360, 150, 46, 1001})});
        auto* name = dynamic_cast<CEditNameDlg*>(dialog.get_raw());
        EXPECT_NE(name, nullptr);
        return *name;
    }

    // The players dialog with its hidden name dialog, as the menu opens them.
    void BuildPlayers()
    {
        auto dialog = Build({{"players", "CPlayersDlg", 190, 110, 420, 380},
                             Visible({"list", "CPlayersList", 230, 182, 340, 210, 1004}),
                             Visible({"delete", "CPuzzleButton", 230, 416, 150, 46, 1002}),
                             Visible({"close", "CPuzzleButton", 420, 416, 150, 46, 1001})});
        players = dynamic_cast<CPlayersDlg*>(dialog.get_raw());
        ASSERT_NE(players, nullptr);
        name = &BuildNameDialog();
        players->SetPartnerDialog(name);
        name->SetPartnerDialog(players);
        manager.SetModalWindow(players);
        name->Hide();
    }

    CList& List() const { return *dynamic_cast<CList*>(players->GetChildByID(1004)); }

    // A click (or Enter) on item i of the list.
    void Choose(int i)
    {
        List().SetSelectedItem(List().GetItem(i));
        Engine::Controls::SendNotifyMessage(players, &List(), Engine::Controls::LN_CHOSEN);
    }

    void Accept(const char* typed)
    {
        name->SetName(typed);
        name->OnCommand(1002, 0);
    }

    std::string Message() const { return Message(*name); }
    static std::string Message(const CEditNameDlg& dialog) { return dialog.GetChildByID(1004)->GetTextUTF8().c_str(); }

    void RunUpdates(double seconds)
    {
        for (int i = 0; i <= int(seconds * 30); ++i)
            UpdateAt(m_time += 1.0 / 30);
    }

    // A quick tap, within one frame, with the character the window sends.
    void Tap(int code, char16_t character = 0)
    {
        using Engine::Controls::CControlKeyEvent;
        manager.QueueKeyEvent({CControlKeyEvent::KeyDown, code, 0});
        if (character)
            manager.QueueKeyEvent({CControlKeyEvent::Character, 0, character});
        manager.QueueKeyEvent({CControlKeyEvent::KeyUp, code, 0});
        Frame();
    }

    CPlayersDlg* players = nullptr;
    CEditNameDlg* name = nullptr;
    double m_time = 10.0;
};

} // namespace

TEST_F(MenuDialogs, PlayersListShowsTheCreateItemThenTheProfilesWithTheCurrentSelected)
{
    AddProfiles({"ANN", "BO", "CY"}, 1);
    BuildPlayers();
    ASSERT_EQ(List().GetItemCount(), 4);
    EXPECT_STREQ(List().GetItem(0)->GetText().c_str(), "New player");
    EXPECT_EQ(List().GetItem(0)->GetUserValue(), 0);
    EXPECT_STREQ(List().GetItem(3)->GetText().c_str(), "CY");
    EXPECT_EQ(List().GetItem(3)->GetUserValue(), 1);
    EXPECT_EQ(players->GetSelectedIndex(), 2);
    // Choosing a profile's item makes it current.
    Choose(3);
    EXPECT_EQ(Profiles().GetCurrentProfile(), Profiles().GetProfile(2));
}

TEST_F(MenuDialogs, NamesAreRefusedWhenEmptyOrInUseWithoutRegardToCaseOrUntyped)
{
    AddProfiles({"abc"}, -1);
    BuildPlayers();
    EXPECT_EQ(players->GetSelectedIndex(), 0) << "no current profile: the create item";
    Choose(0);
    EXPECT_TRUE(name->IsVisible(false));
    EXPECT_EQ(manager.GetModalWindow(), name);

    const struct
    {
        const char* typed;
        const char* message;
    } refused[] = {
        {"ABC", "Name is already in use"},
        {"", "Name can't be empty"},
        // Set from outside, past the edit, which keeps these out.
        {"Bob", "Character can't be used in a name"},
        {"ABCDEFGHIJ", "Name is too long"},
    };
    for (const auto& c : refused) {
        Accept(c.typed);
        EXPECT_EQ(Message(), c.message) << c.typed;
        EXPECT_EQ(Profiles().GetCount(), 1) << c.typed;
        EXPECT_EQ(Profiles().GetCurrentProfile(), nullptr) << c.typed;
        EXPECT_FALSE(name->IsFadingOut()) << c.typed;
    }

    Accept("BOB");
    ASSERT_EQ(Profiles().GetCount(), 2);
    EXPECT_EQ(Profiles().GetCurrentProfile(), Profiles().GetProfile(1));
    EXPECT_EQ(players->GetSelectedIndex(), 2);
    EXPECT_TRUE(name->IsFadingOut());
    // Once faded out the name dialog hides and the players dialog is modal
    // again.
    RunUpdates(0.6);
    EXPECT_FALSE(name->IsVisible(false));
    EXPECT_EQ(manager.GetModalWindow(), players);
}

// The name rule the dialogs keep, which the tools that write players keep
// too: a name at all, what the edit takes and writes when typed, one of its
// own among the players.
TEST_F(MenuDialogs, TheNameRuleIsWhatTheNameDialogMakes)
{
    using Game::ENameFault;
    AddProfiles({"abc"}, -1);
    const struct
    {
        const char* name;
        ENameFault fault;
        const char* typed; // as the edit writes it
    } cases[] = {
        {"ANN LEE%", ENameFault::None, "ANN LEE%"},
        {"\u00c9L\u00c9ONOREX", ENameFault::None, "\u00c9L\u00c9ONOREX"}, // nine characters, more bytes
        {"STRA\u00df\u0436", ENameFault::None, "STRA\u00df\u0436"}, // no single capital; not Latin
        {"", ENameFault::Empty, ""},
        {"ABCDEFGHIJ", ENameFault::TooLong, "ABCDEFGHIJ"},
        {"tester", ENameFault::SmallLetter, "TESTER"},
        {"\u00e9LISE", ENameFault::SmallLetter, "\u00c9LISE"},
        {"A\tB", ENameFault::ControlCharacter, "A\tB"},
        {"ABC", ENameFault::Used, "ABC"}, // "abc" is a player's
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int(Game::FindNameFault(c.name, &Profiles())), int(c.fault)) << c.name;
        EXPECT_STREQ(Game::WriteAsTyped(c.name).c_str(), c.typed) << c.name;
    }
    EXPECT_EQ(int(Game::FindNameFault("ABC", nullptr)), int(ENameFault::None)) << "no players to meet";
}

// A keyboard player creates a player in the players dialog as the menu opens
// it: the name dialog waits hidden while the list is shown (its accept button
// sees updates while hidden), the focus is still outside when the players
// dialog opens.
TEST_F(MenuDialogs, TheKeyboardAloneCreatesAPlayerThroughTheList)
{
    using Engine::Controls::CControlKeyEvent;
    AddProfiles({"ANN"}, 0);
    BuildPlayers();
    RunUpdates(0.6);
    ASSERT_EQ(manager.GetFocus(), &List()) << "the list holds the keyboard";
    auto type = [this](const std::u16string& text) {
        for (char16_t c : text) {
            manager.QueueKeyEvent({CControlKeyEvent::Character, 0, c});
            Frame();
        }
    };

    // Up to the create item, Enter: the name dialog, the field taking the
    // keys; the Enter that opened it accepts nothing.
    Tap(kUp);
    Tap(kEnter, 13);
    ASSERT_TRUE(name->IsVisible(false));
    CBaseControl* edit = name->GetChildByID(1003);
    EXPECT_EQ(manager.GetFocus(), edit);
    RunUpdates(0.6); // faded in
    EXPECT_EQ(Message(), "");

    // Enter with no name is refused; the field keeps the keyboard.
    Tap(kEnter, 13);
    EXPECT_EQ(Message(), "Name can't be empty");
    EXPECT_EQ(manager.GetFocus(), edit);
    // A click on the dialog's face takes the focus there: typing still goes
    // to the name.
    MoveTo(190, 170);
    Press();
    Release();
    type(u"bo");
    EXPECT_STREQ(name->GetName().c_str(), "BO");
    EXPECT_EQ(manager.GetFocus(), edit);

    Tap(kEnter, 13);
    ASSERT_EQ(Profiles().GetCount(), 2);
    EXPECT_STREQ(Profiles().GetCurrentProfile()->GetName().c_str(), "BO");
    EXPECT_TRUE(name->IsFadingOut());
    EXPECT_EQ(manager.GetCapture(), nullptr);
    // Once the name dialog hides, the list has the keyboard again.
    RunUpdates(0.6);
    EXPECT_FALSE(name->IsVisible(false));
    EXPECT_EQ(manager.GetFocus(), &List());
}

// A click on the accept button with no name: refused, and the keyboard goes
// back to the field (the click took it to the button).
TEST_F(MenuDialogs, ARefusedClickGivesTheFieldTheKeyboardBack)
{
    AddProfiles({"ANN"}, 0);
    BuildPlayers();
    Choose(0);
    RunUpdates(0.6); // faded in
    MoveTo(315, 383);
    Press();
    Release();
    EXPECT_EQ(Message(), "Name can't be empty");
    EXPECT_EQ(manager.GetFocus(), name->GetChildByID(1003));
}

TEST_F(MenuDialogs, NoFifthProfileFromTheCreateItem)
{
    AddProfiles({"A", "B", "C", "D"}, 0);
    BuildPlayers();
    Choose(0);
    EXPECT_FALSE(name->IsVisible(false));
    EXPECT_EQ(manager.GetModalWindow(), players);
}

TEST_F(MenuDialogs, DeleteSelectsThePreviousItemAndMakesItsProfileCurrent)
{
    AddProfiles({"A", "B", "C"}, 2);
    BuildPlayers();
    List().SetSelectedItem(List().GetItem(2)); // highlight B: the current stays C
    EXPECT_EQ(Profiles().GetCurrentProfile(), Profiles().GetProfile(2));
    players->OnCommand(1002, 0);
    ASSERT_EQ(Profiles().GetCount(), 2);
    EXPECT_STREQ(Profiles().GetProfile(1)->GetName().c_str(), "C");
    EXPECT_EQ(Profiles().GetCurrentProfile(), Profiles().GetProfile(0));
    EXPECT_EQ(players->GetSelectedIndex(), 1);
    EXPECT_EQ(List().GetItemCount(), 3);

    players->OnCommand(1002, 0); // the first profile: none current after it
    EXPECT_EQ(Profiles().GetCount(), 1);
    EXPECT_EQ(Profiles().GetCurrentProfile(), nullptr);
    EXPECT_EQ(players->GetSelectedIndex(), 0);
    players->OnCommand(1002, 0); // the create item: nothing
    EXPECT_EQ(Profiles().GetCount(), 1);
    EXPECT_EQ(players->GetLastCommand(), 1002);
}

TEST_F(MenuDialogs, CloseWithoutProfilesAsksForANameFirst)
{
    BuildPlayers();
    players->OnCommand(1001, 0);
    EXPECT_EQ(players->GetLastCommand(), 0) << "the menu must not close the dialog";
    EXPECT_TRUE(name->IsVisible(false));
    // Cancel fades the name dialog out and leaves the list as it was.
    name->OnCommand(1001, 0);
    EXPECT_TRUE(name->IsFadingOut());
    RunUpdates(0.6);
    EXPECT_FALSE(name->IsVisible(false));
    EXPECT_EQ(List().GetItemCount(), 1);

    players->OnCommand(1001, 0);
    Accept("ZED");
    players->OnCommand(1001, 0);
    EXPECT_EQ(players->GetLastCommand(), 1001);
}

TEST_F(MenuDialogs, TheNameTakesNineCharactersInCapitals)
{
    CEditNameDlg& dialog = BuildNameDialog();
    dialog.PrepareNameEdit();
    CBaseControl* edit = dialog.GetChildByID(1003);
    for (char16_t c : std::u16string(u"abcdefghij")) {
        Engine::Controls::CControlMessage message;
        message.code = Engine::Controls::CM_CHAR;
        message.character = c;
        Engine::Controls::SendMessage(edit, message);
    }
    EXPECT_STREQ(dialog.GetName().c_str(), "ABCDEFGHI");
}

// A letter no font has is refused where the player sees it: the dialog says
// so, and the name keeps what was typed around it.
TEST_F(MenuDialogs, ALetterTheFontLacksIsRefusedWithAMessage)
{
    CEditNameDlg& dialog = BuildNameDialog();
    dialog.PrepareNameEdit();
    GameTest::SFakeFont font(u"JOS\u00c9");
    auto* edit = dynamic_cast<Engine::Controls::CEdit*>(dialog.GetChildByID(1003));
    ASSERT_NE(edit, nullptr);
    edit->SetFont(font.font.get_raw(), false);
    for (char16_t c : std::u16string(u"jos")) {
        edit->HandleKey(c, -1, 0);
        EXPECT_EQ(Message(dialog), "") << "a letter the font has";
    }
    edit->HandleKey(u'\u0436', -1, 0); // Cyrillic zhe
    EXPECT_EQ(Message(dialog), "Character can't be used in a name");
    edit->HandleKey(u'\u00e9', -1, 0);
    EXPECT_STREQ(dialog.GetName().c_str(), "JOS\u00c9");
    edit->SetFont(nullptr, false);
}

TEST_F(MenuDialogs, TheMusicSliderSetsTheMusicVolumeAtOnce)
{
    auto dialog = Build({{"options", "COptionsDlg", 170, 110, 460, 380},
                         Visible({"music", "CPuzzleVolumeSlider", 350, 188, 240, 32, 1020}),
                         Visible({"effects", "CPuzzleVolumeSlider", 350, 236, 240, 32, 1021}),
                         Visible({"windowed", "Engine::Controls::CButton", 214, 294, 32, 32, 1003}),
                         Visible({"colour", "Engine::Controls::CButton", 214, 342, 32, 32, 1004}),
                         Visible({"ok", "CPuzzleButton", 230, 416, 150, 46, 1002}),
                         Visible({"cancel", "CPuzzleButton", 420, 416, 150, 46, 1001})});
    auto* options = dynamic_cast<Game::COptionsDlg*>(dialog.get_raw());
    ASSERT_NE(options, nullptr);
    Engine::CStdGameConfigFile& config = *app.GetConfigFile();
    config.SetGroup1Volume(0.29f);
    config.SetGroup0Volume(0.5f);
    options->SetConfigFile(&config);
    auto& music = dynamic_cast<Engine::Controls::CSlider&>(*options->GetChildByID(1020));
    auto& effects = dynamic_cast<Engine::Controls::CSlider&>(*options->GetChildByID(1021));
    EXPECT_EQ(music.GetPos(), 29);
    EXPECT_EQ(effects.GetPos(), 50);

    Engine::Sound::CSoundManager& sound = Engine::Sound::CSoundManager::GetInstance();
    const float musicBefore = sound.GetGroupVolume(1), effectsBefore = sound.GetGroupVolume(0);
    UpdateAt(m_time);
    // From the first update the config holds what the sliders show.
    EXPECT_EQ(config.GetGroup1Volume(), 29 * 0.01f);
    music.SetPos(20);
    UpdateAt(m_time += 1.0 / 30);
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(1), 0.2f);
    EXPECT_FLOAT_EQ(config.GetGroup1Volume(), 0.2f);
    EXPECT_FLOAT_EQ(config.GetGroup0Volume(), 0.5f);
    sound.SetMusicVolume(musicBefore);
    sound.SetSoundVolume(effectsBefore);
}

TEST_F(MenuDialogs, RulesPagesGlideAndShowOnlyTheButtonsThatLeadSomewhere)
{
    auto dialog = Build({{"rules", "CRulesDlg", 110, 50, 580, 500},
                         Visible({"title", "CPuzzleStatic", 130, 64, 540, 44, 1010}),
                         {"credits_title", "CPuzzleStatic", 130, 64, 540, 44, 1011},
                         {"rules", "CPuzzleStatic", 240, 120, 320, 200, 1005, 3},
                         {"credits", "CPuzzleStatic", 240, 120, 320, 200, 0, 2},
                         Visible({"text", "CPuzzleStatic", 150, 334, 500, 120, 1004}),
                         Visible({"prev", "CPuzzleButton", 140, 474, 56, 46, 999}),
                         Visible({"next", "CPuzzleButton", 604, 474, 56, 46, 1001}),
                         Visible({"to_credits", "CPuzzleButton", 220, 474, 170, 46, 1006}),
                         {"to_rules", "CPuzzleButton", 220, 474, 170, 46, 1007},
                         Visible({"close", "CPuzzleButton", 410, 474, 170, 46, 1002})});
    auto* rules = dynamic_cast<Game::CRulesDlg*>(dialog.get_raw());
    ASSERT_NE(rules, nullptr);
    auto shown = [&](int id) { return rules->GetChildByID(id)->IsVisible(false); };
    EXPECT_EQ(rules->GetPageCount(), 3);
    UpdateAt(m_time);
    EXPECT_FALSE(shown(999));
    EXPECT_TRUE(shown(1001));

    rules->OnCommand(1001, 0);
    rules->OnCommand(1001, 0);
    rules->OnCommand(1001, 0); // there is no fourth page
    EXPECT_EQ(rules->GetPage(), 2);
    UpdateAt(m_time += 0.1, 0.1);
    EXPECT_NEAR(rules->GetPosition(), 0.6, 1e-9) << "a third of the way in 0.1 s at 3 per second";
    EXPECT_TRUE(shown(999));
    EXPECT_FALSE(shown(1001));

    rules->OnCommand(1006, 0);
    EXPECT_TRUE(rules->IsCredits());
    EXPECT_EQ(rules->GetPage(), 0);
    EXPECT_EQ(rules->GetPosition(), 0.0);
    EXPECT_EQ(rules->GetPageCount(), 2);
    const struct
    {
        int id;
        bool visible;
    } expected[] = {{1010, false}, {1011, true}, {999, false}, {1001, true}, {1006, false}, {1007, true}};
    for (const auto& e : expected)
        EXPECT_EQ(shown(e.id), e.visible) << e.id;
}

// The rules as the menu opens them over its button, which holds the
// keyboard: Close, the first tab stop, has it at once. A page button the
// page takes away hands the keys on, as Tab would; one the page brings back
// takes keys again.
TEST_F(MenuDialogs, TheRulesTakeTheKeyboardAtOnceAndKeepItOnShownButtons)
{
    auto stop = [](GameTest::SDialogObject object, bool isDefault = false) {
        object.bools.push_back({"visible", true});
        object.bools.push_back({"tabstop", true});
        if (isDefault)
            object.bools.push_back({"default", true});
        return object;
    };
    ref_ptr<CBaseControl> menuButton(new CBaseControl);
    menuButton->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 100, 40, "", Engine::Controls::CS_VISIBLE, 1003);
    ASSERT_TRUE(menuButton->SetFocus());
    auto dialog = Build({{"rules", "CRulesDlg", 110, 50, 580, 500},
                         Visible({"title", "CPuzzleStatic", 130, 64, 540, 44, 1010}),
                         {"credits_title", "CPuzzleStatic", 130, 64, 540, 44, 1011},
                         {"rules", "CPuzzleStatic", 240, 120, 320, 200, 1005, 3},
                         {"credits", "CPuzzleStatic", 240, 120, 320, 200, 0, 2},
                         Visible({"text", "CPuzzleStatic", 150, 334, 500, 120, 1004}),
                         stop({"close", "CPuzzleButton", 410, 474, 170, 46, 1002}, true),
                         stop({"prev", "CPuzzleButton", 140, 474, 56, 46, 999}),
                         stop({"next", "CPuzzleButton", 604, 474, 56, 46, 1001}),
                         stop({"to_credits", "CPuzzleButton", 220, 474, 170, 46, 1006}),
                         stop({"to_rules", "CPuzzleButton", 220, 474, 170, 46, 1007})});
    auto* rules = dynamic_cast<Game::CRulesDlg*>(dialog.get_raw());
    ASSERT_NE(rules, nullptr);
    manager.SetModalWindow(rules);
    UpdateAt(m_time);
    EXPECT_EQ(manager.GetFocus(), rules->GetChildByID(1002));

    // Right to the next page's button; Enter twice: the last page takes
    // that button away and the keys go on to the credits' button.
    Tap(kRight);
    EXPECT_EQ(manager.GetFocus(), rules->GetChildByID(1001));
    for (int page = 1; page <= 2; ++page) {
        Tap(kEnter, 13);
        UpdateAt(m_time += 1.0 / 30);
        EXPECT_EQ(rules->GetPage(), page);
    }
    EXPECT_FALSE(rules->GetChildByID(1001)->IsVisible(false));
    EXPECT_EQ(manager.GetFocus(), rules->GetChildByID(1006));
    // Left to the previous page's button, hidden on the first page: it
    // pages back. Right to the credits' button again.
    Tap(kLeft);
    ASSERT_EQ(manager.GetFocus(), rules->GetChildByID(999));
    Tap(kEnter, 13);
    EXPECT_EQ(rules->GetPage(), 1);
    UpdateAt(m_time += 1.0 / 30);
    Tap(kRight);
    EXPECT_EQ(manager.GetFocus(), rules->GetChildByID(1006));
    // The credits' button, pressed, goes away itself: the keys go on to the
    // rules' button, shown in its place.
    Tap(kEnter, 13);
    EXPECT_TRUE(rules->IsCredits());
    EXPECT_EQ(manager.GetFocus(), rules->GetChildByID(1007));

    // A click on the dialog's face leaves the keys with the button that has
    // them: the arrows and Enter act from there.
    EXPECT_FALSE(rules->SetFocus());
    EXPECT_EQ(manager.GetFocus(), rules->GetChildByID(1007));
    // Enter is Close's, the default button's, wherever no button has the
    // keys: with the rules' button hidden, the dialog's face takes them.
    rules->GetChildByID(1007)->Hide();
    ASSERT_TRUE(rules->SetFocus());
    Tap(kEnter, 13);
    EXPECT_EQ(rules->GetCommand(), 1002);
    menuButton->Close();
}
