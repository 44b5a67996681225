// The static, the edit with its clipboard, the slider, the progress bar
// and the screen fade, driven through the manager as the player drives them.
#include "ControlsFixture.h"

#include "engine/controls/Button.h"
#include "engine/controls/Clipboard.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Edit.h"
#include "engine/controls/ProgressBar.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/graphics/Font.h"
#include "engine/resources/PlaceObject.h"
#include "sdk/place/PlainFactory.h"
#include "testsupport/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Controls;
using namespace Engine::Controls::Testing;

// A font whose glyphs "abcdxy" are 10 pixels wide and 16 high; nothing else
// has a glyph.
struct SFakeFont
{
    SFakeFont()
    {
        file->textures.push_back(Graphics::Testing::MakeTexture(64, 64));
        // The file stores the address of the member, so fields filled in below are still seen
        // through it, and this object must not be copied or moved afterwards.
        file->records.push_back(&record);
        record.name = "font";
        CFontDescription description;
        description.sprite = "font";
        for (char16_t c : std::u16string(u"abcdxy")) {
            // Each character adds one frame and one glyph, which keeps the two lists in the same
            // order and of the same length.
            record.frames.push_back({10, 16, {Graphics::Testing::WholePiece(10, 16, 0)}});
            CFontGlyph glyph;
            glyph.symbol = c;
            description.glyphs.push_back(glyph);
        }
        // Built last, once the record and the description are complete.
        font = new Graphics::CFont(nullptr, file.get_raw(), "font", description);
    }

    Graphics::Testing::CFakeSpriteRecord record; // outlives the font
    ref_ptr<Graphics::Testing::CFakeSpriteFile> file{new Graphics::Testing::CFakeSpriteFile};
    ref_ptr<Graphics::CFont> font;
};

// A dialog that records the notifications and commands of its children.
class CRecordingDialog : public CDialog
{
public:
    std::vector<std::string> heard;
    bool OnMessage(CControlMessage& message) override
    {
        // Entries read "notify 0 from 5": the notify code, then the id of the sending child.
        // Recording does not consume the message, which still reaches CDialog.
        if (message.code == CM_NOTIFY)
            heard.push_back("notify " + std::to_string(message.notifyCode) + " from " +
                            std::to_string(message.senderId));
        return CDialog::OnMessage(message);
    }
};

// The test framework builds a new object for each test, so every test starts with its own manager,
// input state and log. The Make below hides the fixture's Make for log controls.
class ControlsWidgets : public ::testing::Test, public SControlsFixture
{
protected:
    ref_ptr<CRecordingDialog> MakeDialog(CRect rect)
    {
        ref_ptr<CRecordingDialog> dialog(new CRecordingDialog);
        dialog->Create(&manager, manager.GetDesktop().get_raw(), rect.left, rect.top, rect.GetWidth(), rect.GetHeight(),
                       "", kTop, 0);
        return dialog;
    }
    // Unlike the fixture's Make, a null parent is passed on as it is and not replaced by the
    // desktop, so a control without a parent can be built.
    template <class T>
    ref_ptr<T> Make(CBaseControl* parent, CRect rect, uint32_t style, int32_t id, const char* text = "")
    {
        ref_ptr<T> control(new T);
        control->Create(&manager, parent, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), text, style, id);
        return control;
    }
    // Press and release take one frame each. The keyboard driver is bypassed, so a Shift held
    // through KeyDown stays held meanwhile.
    void KeyFrame(int key)
    {
        Key(CControlKeyEvent::KeyDown, key);
        Frame();
        Key(CControlKeyEvent::KeyUp, key);
        Frame();
    }
    // One character a frame, as a player types.
    void Type(const std::u16string& text)
    {
        for (char16_t c : text) {
            // The key code stays 0; only the character field carries the input.
            Key(CControlKeyEvent::Character, 0, c);
            Frame();
        }
    }
    // A character message sent straight to the control (Ctrl+C, Ctrl+V, ...).
    static void Send(CBaseControl* control, char16_t character)
    {
        // Bypasses the key queue. Callers check the result right after the call, without running a
        // frame.
        CControlMessage message;
        message.code = CM_CHAR;
        message.character = character;
        SendMessage(control, message);
    }
    static std::string Utf8(CBaseControl& control)
    {
        const CString& text = control.GetTextUTF8();
        // A std::string must not be built from a null pointer, so a null c_str() becomes the empty
        // string.
        return text.c_str() ? text.c_str() : "";
    }
};

// --- static -------------------------------------------------------------------------------------

TEST(ControlsWidgetsStatic, AlignmentBitsBecomeLayoutFlags)
{
    using namespace Engine::Graphics;
    // The rows fix which bit wins in a conflict: left beats right and middle, and top beats
    // bottom. An axis with no bits is centred. SS_MIDDLE without left or right gives justified
    // text, and SS_TOP shows only as the absence of a vertical flag.
    const struct
    {
        uint32_t style;
        int flags;
    } cases[] = {
        {0, TextLayout_Center | TextLayout_VCenter},
        {SS_LEFT | SS_RIGHT, TextLayout_Left | TextLayout_VCenter},
        {SS_TOP | SS_BOTTOM, TextLayout_Center},
        {SS_BOTTOM | SS_RIGHT, TextLayout_Bottom | TextLayout_Right},
        {SS_TOP | SS_MIDDLE | SS_WORDWRAP, TextLayout_Justify | TextLayout_WordWrap},
        {SS_TOP | SS_LEFT | SS_MIDDLE, TextLayout_Left},
    };
    for (const auto& c : cases) {
        // A new label for each row, so no bits carry over. It is never created under the manager,
        // because the flags follow from the style alone.
        ref_ptr<CStatic> label(new CStatic);
        label->SetStyleBits(0xffff, c.style);
        EXPECT_EQ(label->GetLayoutFlags(), c.flags) << std::hex << c.style;
    }
}

TEST_F(ControlsWidgets, ClickingAStaticKeepsTheFocusWhereItWas)
{
    auto dialog = MakeDialog(CRect(0, 0, 400, 300));
    auto edit = Make<CEdit>(dialog.get_raw(), CRect(10, 10, 110, 30), kTab, 1);
    // The label has a tab stop as well, so the lack of one cannot be what keeps the focus away
    // from it.
    auto label = Make<CStatic>(dialog.get_raw(), CRect(10, 50, 110, 70), kChild | CS_TABSTOP, 2, "label");
    // The edit has the focus without a SetFocus call; the rest of the test depends on that.
    ASSERT_EQ(manager.GetFocus(), edit.get_raw());
    Click(50, 60);
    EXPECT_EQ(manager.GetFocus(), edit.get_raw());
    // The caret must stay with the edit too, not only the focus.
    EXPECT_TRUE(manager.GetCaretOwner() == edit.get_raw());
}

// --- edit ---------------------------------------------------------------------------------------

class ControlsWidgetsEdit : public ControlsWidgets
{
protected:
    void SetUp() override
    {
        manager.SetClipboard(&clipboard);
        // The dialog's corner is at (100, 100) and the edit sits at its origin, so a screen x of
        // 133 is x 33 inside the edit.
        dialog = MakeDialog(CRect(100, 100, 500, 300));
        // Set before the edit exists. The edit gets no font of its own, and its caret positions
        // follow this font's 10-pixel glyphs.
        dialog->SetFont(font.font.get_raw(), false);
        edit = Make<CEdit>(dialog.get_raw(), CRect(0, 0, 200, 20), kTab, 1);
    }
    // The font's sprite record must outlive every control that holds it.
    void TearDown() override
    {
        // The manager belongs to a base class and is destroyed after this class's font. A dialog
        // left open could therefore keep the font in use after its record is gone.
        dialog->Close();
        edit = nullptr;
        dialog = nullptr;
    }

    SFakeFont font;
    CMemoryClipboard clipboard;
    ref_ptr<CRecordingDialog> dialog;
    ref_ptr<CEdit> edit;
};

TEST_F(ControlsWidgetsEdit, TypingFiltersUnknownCharactersAndMovesTheCaretRectangle)
{
    ASSERT_EQ(manager.GetFocus(), edit.get_raw());
    Type(u"abzc\tq"); // no glyphs for z, tab and q
    EXPECT_EQ(Utf8(*edit), "abc");
    EXPECT_EQ(edit->GetCaret(), 3);
    // Three glyphs of 10 pixels put the caret at x 30. It is one pixel wide and as tall as a
    // glyph, from 2 to 18.
    EXPECT_EQ(edit->GetCaretRect(), CRect(30, 2, 31, 18)); // (20 - 16) / 2 from the top
    KeyFrame(kBackspace);
    EXPECT_EQ(Utf8(*edit), "ab");
    EXPECT_EQ(edit->GetCaretRect().left, 20);
    KeyFrame(kHome);
    Type(u"d");
    // Home moved the caret to 0, so the new character goes in front and the caret ends up behind
    // it, at 1.
    EXPECT_EQ(Utf8(*edit), "dab");
    EXPECT_EQ(edit->GetCaret(), 1);

    // Text set from outside: caret at the end, no selection.
    KeyFrame(kEnd);
    edit->SetText("xyxy");
    // The caret is at 4, the length of the new text.
    EXPECT_EQ(edit->GetCaret(), 4);
    EXPECT_FALSE(edit->HasSelection());

    // A disabled edit leaves keys to the base: nothing changes.
    edit->SetStyleBits(CS_DISABLED, CS_DISABLED);
    // Tries both ways of changing the text, a typed character and a key.
    Type(u"a");
    KeyFrame(kBackspace);
    EXPECT_EQ(Utf8(*edit), "xyxy");
}

TEST_F(ControlsWidgetsEdit, ARightToLeftDragSelectsBackToTheMouse)
{
    edit->SetText("abcd");
    // Characters start at x 100; a click lands before the character whose
    // middle it has not passed.
    Mouse().OnMove(133, 110);
    Mouse().OnButtonDown(0);
    Frame();
    // The press is at x 33 inside the edit. Character 3 spans 30 to 40 with its middle at 35,
    // which is not passed, so the caret lands before it.
    EXPECT_EQ(edit->GetCaret(), 3);
    EXPECT_EQ(manager.GetCapture(), edit.get_raw());
    MoveTo(112, 110);
    // Now x is 12, short of the middle of character 1 at 15. The anchor stays at 3 and the caret
    // moves to 1, yet start and end are still reported in ascending order.
    EXPECT_EQ(edit->GetSelectionStart(), 1);
    EXPECT_EQ(edit->GetSelectionEnd(), 3);
    EXPECT_EQ(edit->GetCaret(), 1);
    EXPECT_EQ(edit->GetCaretRect().left, 10);
    MoveTo(90, 110); // past the left end: everything up to the anchor
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    // Releasing the button ends the capture, and with it the drag.
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_EQ(manager.GetCapture(), nullptr);
    MoveTo(150, 110); // no capture: the selection stays
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    EXPECT_EQ(edit->GetSelectionEnd(), 3);
}

TEST_F(ControlsWidgetsEdit, CutAndPasteGoThroughTheClipboardAndThePasteIsFiltered)
{
    edit->SetText("abcd");
    // Home and Right put the caret at 1; two more Rights with Shift held extend the selection over
    // "bc".
    KeyFrame(kHome);
    KeyFrame(kRight);
    // KeyDown also tells the keyboard driver, so Shift still counts as held in the frames the
    // following KeyFrame calls run.
    KeyDown(0x2A); // Shift
    KeyFrame(kRight);
    KeyFrame(kRight);
    KeyUp(0x2A);
    Send(edit.get_raw(), 24); // Ctrl+X
    EXPECT_EQ(Utf8(*edit), "ad");
    EXPECT_EQ(EncodeUTF8(clipboard.GetText()), CString("bc"));
    // End puts the caret at 2, after "ad", so the pasted "bc" lands there and moves the caret to
    // 4.
    KeyFrame(kEnd);
    Send(edit.get_raw(), 22); // Ctrl+V
    EXPECT_EQ(Utf8(*edit), "adbc");
    EXPECT_EQ(edit->GetCaret(), 4);

    // Characters the font cannot show are dropped; the limit stops the rest.
    clipboard.SetText(DecodeUTF8("xqzyab"));
    edit->SetText("");
    edit->SetMaxLength(3);
    Send(edit.get_raw(), 22);
    // The filter runs before the limit counts: "xqzyab" loses q and z to become "xyab", and the
    // first three characters fit. Counting first would have left only "x".
    EXPECT_EQ(Utf8(*edit), "xya");

    // An empty clipboard still removes the selection it would replace.
    clipboard.SetText(CWString());
    // The caret was at 3 after the paste. Left moves it to 2, and Left with Shift then selects the
    // "y" between 1 and 2.
    KeyFrame(kLeft);
    KeyDown(0x2A);
    KeyFrame(kLeft);
    KeyUp(0x2A);
    Send(edit.get_raw(), 22);
    EXPECT_EQ(Utf8(*edit), "xa");
    EXPECT_EQ(edit->GetCaret(), 1);
}

// --- slider -------------------------------------------------------------------------------------

class ControlsWidgetsSlider : public ControlsWidgets
{
protected:
    // A horizontal slider at (100, 100) whose 200-pixel track maps 0..200
    // one to one: arrows and thumb are 16 pixels each.
    void SetUp() override
    {
        dialog = MakeDialog(CRect(0, 0, 800, 600));
        // The window is 248 wide: less two arrows of 16 and the thumb's own 16, the thumb has 200
        // pixels to travel.
        slider = Make<CSlider>(dialog.get_raw(), CRect(100, 100, 348, 116), kTab, 5);
        slider->SetRange(0, 200);
        changes = 0;
        // Added after SetRange, so the count covers only what the test itself does. The handler
        // borrows the address of the counter.
        slider->GetChangeEvent().Add(std::make_unique<CCounter>(&changes));
    }

    struct CCounter : CControlEventHandler
    {
        explicit CCounter(int* count) : count(count) {}
        // The comma expression counts the call and then answers true.
        bool Handle(ref_ptr<CBaseControl>, CEventControlParams&) override { return ++*count, true; }
        int* count;
    };

    ref_ptr<CRecordingDialog> dialog;
    ref_ptr<CSlider> slider;
    int changes = 0;
};

TEST_F(ControlsWidgetsSlider, OnlyAChangeNotifiesTheParentAndFiresTheEvent)
{
    ASSERT_EQ(slider->GetTrackLength(), 200);
    slider->SetPos(50);
    EXPECT_EQ(slider->GetThumbOffset(), 50);
    // The same position again is not a change and must add neither a notification nor an event.
    slider->SetPos(50);
    slider->SetPos(-5); // clamped to the minimum
    EXPECT_EQ(slider->GetPos(), 0);
    // An offset beyond the track is clamped to its length of 200, which is also the maximum
    // position.
    slider->SetThumbOffset(500);
    EXPECT_EQ(slider->GetPos(), 200);
    // The three entries stand for the moves to 50, 0 and 200.
    EXPECT_EQ(dialog->heard, (std::vector<std::string>{"notify 0 from 5", "notify 0 from 5", "notify 0 from 5"}));
    EXPECT_EQ(changes, 3);

    // Without a parent nothing is told, not even the event list.
    auto orphan = Make<CSlider>(nullptr, CRect(0, 0, 248, 16), 0, 6);
    int orphanChanges = 0;
    orphan->GetChangeEvent().Add(std::make_unique<CCounter>(&orphanChanges));
    orphan->SetPos(40);
    // The position still changes; only the telling depends on a parent.
    EXPECT_EQ(orphan->GetPos(), 40);
    EXPECT_EQ(orphanChanges, 0);
}

TEST_F(ControlsWidgetsSlider, ATrackClickCentresTheThumbOnTheMouseAndTheThumbFollowsIt)
{
    // Slider left 100, arrow 16, offset 50 and half a thumb 8 make x 174.
    Mouse().OnMove(100 + 16 + 50 + 8, 108); // thumb centre for offset 50
    Mouse().OnButtonDown(0);
    Frame();
    EXPECT_EQ(slider->GetThumbOffset(), 50);
    EXPECT_TRUE(slider->IsDragging());
    // At y 140 the mouse is below the slider, whose bottom edge is at 116.
    MoveTo(100 + 16 + 70 + 8, 140); // off the slider: the capture keeps the drag
    EXPECT_EQ(slider->GetPos(), 70);
    Mouse().OnButtonUp(0);
    Frame();
    EXPECT_EQ(manager.GetCapture(), nullptr);
    // With the capture gone, moving over the track must not drag the thumb.
    MoveTo(300, 108);
    EXPECT_EQ(slider->GetPos(), 70);

    // Grabbing the thumb off-centre keeps the grab point under the mouse.
    EXPECT_EQ(slider->HitTestNonClient(16 + 70 + 2, 8), HT_SLIDER_THUMB);
    // Coordinates here are relative to the slider. The thumb starts at 16 + 70 = 86 and is 16
    // wide, so 102 is the first track pixel after it.
    EXPECT_EQ(slider->HitTestNonClient(16 + 70 + 16, 8), HT_SLIDER_TRACK);
    Mouse().OnMove(100 + 16 + 70 + 2, 108);
    Mouse().OnButtonDown(0);
    Frame();
    // The press alone must not centre the thumb, as a click on the track would. The grab point is
    // 2 pixels inside the thumb, so a move of 20 pixels gives exactly 90.
    EXPECT_EQ(slider->GetPos(), 70);
    MoveTo(100 + 16 + 90 + 2, 108);
    EXPECT_EQ(slider->GetPos(), 90);
    Mouse().OnButtonUp(0);
    Frame();
}

TEST_F(ControlsWidgetsSlider, KeysStepAndJumpToTheEnds)
{
    // Key events go to the control that has the focus.
    slider->SetFocus();
    slider->SetLineStep(5);
    const struct
    {
        int key;
        int32_t position;
    } steps[] = {{kEnd, 200}, {kLeft, 195}, {kHome, 0}, {kLeft, 0}, {kRight, 5}};
    // The rows build on each other: each key starts from the position the previous row left, such
    // as 200 less a step of 5 for the first Left.
    for (const auto& step : steps) {
        KeyFrame(step.key);
        EXPECT_EQ(slider->GetPos(), step.position) << step.key;
    }
    EXPECT_EQ(changes, 4); // Left at the minimum changes nothing
}

TEST_F(ControlsWidgetsSlider, HeldArrowButtonsStepAtOnceAfterTheDelayThenEveryInterval)
{
    ref_ptr<CSlider> vertical(new CSlider);
    // The buttons are made before Create; by the time it returns they have their places in the
    // slider.
    vertical->CreateButtons();
    vertical->Create(&manager, dialog.get_raw(), 400, 100, 20, 248, "", kTab | SBS_VERT, 7);
    vertical->SetRange(0, 200);
    ASSERT_NE(vertical->GetButton(1), nullptr);
    // Arrows 16 long and 16 thick, centred across the 20-pixel width.
    EXPECT_EQ(vertical->GetButton(0)->GetWindowRect(), CRect(2, 0, 18, 16));
    // Button rectangles are relative to the slider. The second arrow ends at the full length of
    // 248 and so starts at 248 - 16 = 232.
    EXPECT_EQ(vertical->GetButton(1)->GetWindowRect(), CRect(2, 232, 18, 248));
    // y 240 within the slider falls inside the lower arrow, which spans 232 to 248.
    Mouse().OnMove(410, 100 + 240);
    Mouse().OnButtonDown(0);
    Frame();
    // The first step comes with the press itself, before any Update.
    EXPECT_EQ(vertical->GetPos(), 1);
    // The delay of half a second runs from the first Update, at 20.0: nothing yet at 20.49, a step
    // at 20.5. The next step has come by 20.545, far sooner than another full delay.
    const struct
    {
        double time;
        int32_t position;
    } steps[] = {{20.0, 1}, {20.49, 1}, {20.5, 2}, {20.545, 3}};
    for (const auto& step : steps) {
        manager.Update(step.time, 0.01);
        EXPECT_EQ(vertical->GetPos(), step.position) << step.time;
    }
    Mouse().OnButtonUp(0);
    Frame();
    Click(410, 105); // the upper arrow steps back
    // One click takes one step, from 3 to 2; the release adds none.
    EXPECT_EQ(vertical->GetPos(), 2);

    vertical->MoveWindow(CRect(400, 100, 420, 148));
    // Resizing moves the arrow along: the new length of 48 less 16 gives 32.
    EXPECT_EQ(vertical->GetButton(1)->GetWindowRect(), CRect(2, 32, 18, 48));
}

// The arrow held, then its release lost: the pointer left the window (the
// application cancels the capture), the arrow was hidden, or it was
// disabled while held. Hovering it afterwards must not step on.
TEST_F(ControlsWidgetsSlider, AnArrowWhoseReleaseIsNeverSeenStopsStepping)
{
    ref_ptr<CSlider> bar(new CSlider);
    bar->CreateButtons();
    bar->Create(&manager, dialog.get_raw(), 100, 200, 248, 16, "", kTab, 7);
    bar->SetRange(0, 200);
    CButton* arrow = bar->GetButton(1); // (332..348, 200..216) on screen
    // Each case pairs a name for the failure output with an action that makes the arrow miss its
    // release.
    struct SCase
    {
        const char* name;
        std::function<void()> lose;
    };
    const SCase cases[] = {
        {"left the window",
         [&] {
             // The capture is cancelled first. The release then comes at the far corner, well away
             // from the arrow.
             manager.SetCapture(nullptr, true);
             MoveTo(799, 599);
             Mouse().OnButtonUp(0);
             Frame();
         }},
        {"hidden",
         [&] {
             // A frame runs while the arrow is hidden, and it is shown again before the release.
             // The later hover thus meets a visible arrow.
             arrow->Hide();
             Frame();
             arrow->Show();
             Mouse().OnButtonUp(0);
             Frame();
         }},
        {"disabled",
         [&] {
             // The arrow is disabled when the release comes and enabled again afterwards, so it
             // could react to the hover that follows.
             arrow->SetStyleBits(CS_DISABLED, CS_DISABLED);
             Mouse().OnButtonUp(0);
             Frame();
             arrow->SetStyleBits(CS_DISABLED, 0);
         }},
    };
    // Each case gets its own stretch of ten seconds, so the time passed to Update never runs
    // backwards.
    double time = 30.0;
    for (const SCase& c : cases) {
        bar->SetPos(0);
        MoveTo(340, 208);
        Mouse().OnButtonDown(0);
        Frame();
        ASSERT_EQ(bar->GetPos(), 1) << c.name;
        // Gives the held arrow an Update before the release is lost, so the repeat is already
        // being timed.
        manager.Update(time, 0.01);
        c.lose();
        MoveTo(340, 208); // merely hovering the arrow
        // All four times lie beyond the half-second delay, so a repeat that was still alive would
        // step.
        for (double t : {0.6, 0.7, 0.8, 1.5})
            manager.Update(time + t, 0.01);
        EXPECT_EQ(bar->GetPos(), 1) << c.name;
        // The position alone is not enough: a capture, timer or pressed look left behind would
        // show that the arrow still thinks it is held.
        EXPECT_EQ(manager.GetCapture(), nullptr) << c.name;
        EXPECT_TRUE(manager.GetTimers().empty()) << c.name;
        EXPECT_FALSE(arrow->IsPressedLook()) << c.name;
        time += 10;
    }
}

TEST_F(ControlsWidgetsSlider, TheTrackLiesBetweenTheArrowsAndTheThumbAtItsOffset)
{
    slider->SetPos(50);
    manager.Draw(nullptr, nullptr);
    std::vector<const SRecordedSprite*> track;
    // The limits start inverted, so the first thumb sprite sets both of them.
    float thumbLeft = 1e9f, thumbRight = -1e9f;
    for (const SRecordedSprite& s : drawing->sprites) {
        // The slider's sprites carry its screen position as their offset, which tells them apart
        // from the rest.
        if (s.offsetX != 100 || s.offsetY != 100)
            continue; // the dialog's own drawing
        // The colour singles out the track. Everything else at this offset counts as the thumb,
        // which may take several sprites, hence the running minimum and maximum.
        if (s.colors[0] == 0xffe3e8e9) {
            track.push_back(&s);
        } else {
            thumbLeft = std::min(thumbLeft, s.x);
            thumbRight = std::max(thumbRight, s.x + s.scaleX);
        }
    }
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0]->x, 16);
    // The track is drawn over the full 216 pixels between the arrows, 16 more than the thumb's
    // travel, since the thumb itself needs room at the end.
    EXPECT_EQ(track[0]->scaleX, 248 - 32);
    EXPECT_EQ(track[0]->scaleY, 16);
    EXPECT_EQ(thumbLeft, 16 + 50);
    EXPECT_EQ(thumbRight, 16 + 50 + 16);

    // Without this the sprites of the first drawing would hide the result of the second.
    drawing->sprites.clear();
    slider->Hide(); // drawn directly, as an owner may: still nothing
    slider->Draw(*drawing);
    EXPECT_TRUE(drawing->sprites.empty());
}

// --- progress bar and screen fade -----------------------------------------------------------------

TEST_F(ControlsWidgets, AProgressBarCutsItsFramesAtTheFilledWidth)
{
    Graphics::Testing::CFakeSpriteRecord record;
    // Both frames have the same size, so a cut at one x fits the two of them.
    record.frames = {{200, 20, {Graphics::Testing::WholePiece(200, 20, 0)}},
                     {200, 20, {Graphics::Testing::WholePiece(200, 20, 0)}}};
    ref_ptr<Graphics::Testing::CFakeSpriteFile> file(new Graphics::Testing::CFakeSpriteFile);
    file->textures.push_back(Graphics::Testing::MakeTexture(256, 32));
    PlaceSDK::CPlainPlaceDocument document;
    PlaceSDK::CPlaceLayer* layer = document.factory.CreateLayer(&document.doc);
    document.factory.AddLayer(&document.doc, layer);
    PlaceSDK::CPlaceSpriteObject* object = document.factory.CreateSpriteObject(&document.doc);
    document.factory.AddToLayer(layer, object);
    object->SetKind(PlaceSDK::kKindSprite);
    // The object is as large as a sprite frame. The bar takes its client size from it, so source
    // widths and screen widths agree.
    object->m_pRect->size = Geometry::CVector3(200, 20, 0);
    object->m_pRect->anchor = Geometry::CVector3(0, 0, 0);
    Graphics::PlaceFile::CPlaceSpriteObject place(nullptr, object);
    place.SetAnimSprite(new Graphics::CAnimSprite(file.get_raw(), &record));

    auto dialog = MakeDialog(CRect(0, 0, 400, 300));
    ref_ptr<CProgressBar> bar(new CProgressBar);
    bar->CreateFromPlace(&manager, dialog.get_raw(), &place, nullptr, "", kChild, 1);
    ASSERT_EQ(bar->GetClientRect().GetWidth(), 200);
    bar->SetValue(30);
    // The value 30 in 0..100 fills 60 of 200 pixels, leaving 140 for the second frame. An empty
    // range counts as full, and its second section is still drawn with width 0. With one frame
    // only the filled part appears, and three frames draw nothing.
    const struct
    {
        int frames;
        int32_t minimum, maximum;
        std::vector<std::pair<float, float>> sections; // x, source width
        int flags;
    } cases[] = {
        {2, 0, 100, {{0, 60}, {60, 140}}, Graphics::SPRITE_WRAP_X | Graphics::SPRITE_WRAP_Y},
        {2, 5, 5, {{0, 200}, {200, 0}}, Graphics::SPRITE_WRAP_X | Graphics::SPRITE_WRAP_Y},
        {1, 0, 100, {{0, 60}}, Graphics::SPRITE_BLEND_ALPHA},
        {3, 0, 100, {}, 0},
    };
    for (const auto& c : cases) {
        // The sprite refers to this record by address, so changing the number of frames here
        // changes what the bar draws next.
        record.frames.resize(size_t(c.frames), record.frames[0]);
        bar->SetRange(c.minimum, c.maximum);
        drawing->sprites.clear();
        manager.Draw(nullptr, nullptr);
        // The exact count also shows that the dialog adds no sprites of its own.
        ASSERT_EQ(drawing->sprites.size(), c.sections.size()) << c.frames;
        for (size_t i = 0; i < c.sections.size(); ++i) {
            const SRecordedSprite& s = drawing->sprites[i];
            EXPECT_EQ(s.x, c.sections[i].first);
            EXPECT_EQ(s.sourceWidth, c.sections[i].second);
            EXPECT_EQ(s.sourceHeight, 20);
            EXPECT_EQ(s.flags, c.flags);
        }
    }
    // The record is a local variable. Closing the dialog makes the manager let go of the bar
    // before the record is destroyed.
    dialog->Close();
}

class CCountingHandler : public CControlEventHandler
{
public:
    // The counter is borrowed and must outlive the control that owns the handler.
    explicit CCountingHandler(int* count) : m_count(count) {}
    bool Handle(ref_ptr<CBaseControl>, CEventControlParams&) override { return ++*m_count, true; }

private:
    int* m_count;
};

TEST_F(ControlsWidgets, AFadeEndsOnceAndStopFreezesIt)
{
    ref_ptr<CScreenFadeControl> fade(new CScreenFadeControl);
    int finished = 0;
    fade->GetFinishedEvent().Add(std::make_unique<CCountingHandler>(&finished));
    // With a duration of one second, an Update of 0.5 moves the amount by 0.5.
    fade->SetFadeDuration(1.0f);
    // A fade-in runs from 1 down to 0, so it starts from full here.
    fade->SetFadeAmount(1.0);
    fade->RequestFadeIn();
    fade->Update(0, 0.5);
    EXPECT_TRUE(fade->IsRunning());
    EXPECT_DOUBLE_EQ(fade->GetFadeAmount(), 0.5);
    fade->Update(0, 0.5); // exactly 0.0 is not past the end
    EXPECT_TRUE(fade->IsRunning());
    // This step would pass the end, so the amount is held at 0.0 and the fade finishes.
    fade->Update(0, 0.5);
    EXPECT_FALSE(fade->IsRunning());
    EXPECT_EQ(fade->GetFadeAmount(), 0.0);
    // One more update after the end must not raise the finished event again.
    fade->Update(0, 0.5);
    EXPECT_EQ(finished, 1);

    fade->RequestFadeOut();
    fade->Update(0, 0.25);
    // Stops at 0.25 of the way up. The later updates must neither move the amount nor raise the
    // finished event.
    fade->StopFade();
    fade->Update(0, 0.25);
    fade->Update(0, 0.25);
    EXPECT_FALSE(fade->IsRunning());
    EXPECT_DOUBLE_EQ(fade->GetFadeAmount(), 0.25);
    EXPECT_EQ(finished, 1);
}

TEST_F(ControlsWidgets, TheFadeDrawsABlackQuadOverTheDesktopFromAlphaOneThousandth)
{
    ref_ptr<CScreenFadeControl> fade(new CScreenFadeControl);
    // The control covers the same 800 by 600 area the fixture gives the mouse.
    fade->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 800, 600, "", 0x21000000, 0);
    // The alpha runs from fadeIn to fadeOut by the amount: halfway between 0.2 and 0.6 is 0.4, and
    // 0.4 * 255 = 102 = 0x66. Fractions are cut off, so 127.5 becomes 0x7f. It is the resulting
    // alpha that is held against the threshold: in the last row the amount is 1 but the alpha only
    // 0.0005.
    const struct
    {
        double amount;
        float fadeIn, fadeOut;
        bool drawn;
        uint32_t color;
    } cases[] = {
        {0.0, 0.0f, 1.0f, false, 0},         {0.0009, 0.0f, 1.0f, false, 0},      {0.5, 0.0f, 1.0f, true, 0x7f000000},
        {1.0, 0.0f, 1.0f, true, 0xff000000}, {0.5, 0.2f, 0.6f, true, 0x66000000}, {1.0, 0.2f, 0.0005f, false, 0},
    };
    for (const auto& c : cases) {
        fade->SetFadeAmount(c.amount);
        fade->SetFadeAlphas(c.fadeIn, c.fadeOut);
        drawing->sprites.clear();
        manager.Draw(nullptr, nullptr);
        ASSERT_EQ(drawing->sprites.size(), c.drawn ? 1u : 0u) << c.amount;
        // Nothing was drawn in these rows, so there is no sprite to look at.
        if (!c.drawn)
            continue;
        const SRecordedSprite& quad = drawing->sprites[0];
        EXPECT_EQ(quad.colors[0], c.color);
        // A sprite's place on screen is its own x plus the offset of its control, so the sum is
        // what has to be 0.
        EXPECT_EQ(quad.x + quad.offsetX, 0);
        EXPECT_EQ(quad.scaleX, 800);
        EXPECT_EQ(quad.scaleY, 600);
    }
    fade->Close();
}

} // namespace
