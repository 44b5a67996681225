// The builder on a real scene document: written by the document library's
// writer, read back as the engine's place file, built into controls.
#include "engine/controls/ControlsBuilder.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/Edit.h"
#include "engine/controls/Static.h"
#include "engine/controls/tests/ControlsFixture.h"
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Reflector.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/PlaceObject.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Controls;
using Engine::Controls::Testing::SControlsFixture;

namespace {

// Rows are written as brace lists, so the order of these fields is the order of the values in each
// test. A new field belongs at the end with a default, or the values of the existing rows shift.
// MakePlace uses name and className without a null check; textId and text may be null.
struct SObject
{
    const char* name;
    const char* className;
    // Top-left corner and size in the coordinates of the whole document, for children too: a child
    // at 120,200 in a dialog at 100,50 is written as 120,200, not as 20,150.
    float x, y, w, h;
    int32_t id;
    const char* textId; // null: none
    // Three states: 0 and 1 store false and true, while -1 stores no property at all, which leaves
    // the choice to the builder and the class.
    int visible; // -1: no value
    const char* text = nullptr; // null: none
    std::vector<const char*> flags = {}; // bool properties set true
    // Storing false differs from leaving a name out: it can take away what the class has by
    // default, as the row that clears "tabstop" on an edit does.
    std::vector<const char*> cleared = {}; // bool properties set false
    int32_t clones = 1; // stored only when not 1
};

// MakePlace declares each of these as bool. A name that a row puts into flags or cleared belongs
// here too, so that it is declared with the type under which Ensure<bool> stores it.
const char* const kFlagProperties[] = {"top", "bottom", "left", "right", "wordwrap", "middle", "tabstop"};

// One layer "dlg" holding the objects, stored and read back.
ref_ptr<Graphics::PlaceFile::CPlaceFile> MakePlace(const std::vector<SObject>& objects)
{
    PlaceSDK::CPlainPlaceDocument d;
    ref_ptr<Scene::CScene> scene(new Scene::CScene);
    PlaceSDK::CCustomDocProperty& declared = d.doc.m_descriptions;
    // The type declared for a name has to agree with the one the loop below passes to Ensure, for
    // example "id" and "clone" as int32_t but "text_id" as a string.
    declared.AddDeclaration("class", PlaceSDK::GetPropertyType<CString>());
    declared.AddDeclaration("id", PlaceSDK::GetPropertyType<int32_t>());
    declared.AddDeclaration("text_id", PlaceSDK::GetPropertyType<CString>());
    declared.AddDeclaration("visible", PlaceSDK::GetPropertyType<bool>());
    declared.AddDeclaration("text", PlaceSDK::GetPropertyType<CString>());
    declared.AddDeclaration("clone", PlaceSDK::GetPropertyType<int32_t>());
    for (const char* flag : kFlagProperties)
        declared.AddDeclaration(flag, PlaceSDK::GetPropertyType<bool>());
    PlaceSDK::CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
    layer->m_name = "dlg";
    d.factory.AddLayer(&d.doc, layer);
    // Objects enter the layer in the order of the vector. The tests put the dialog first and its
    // children after it.
    for (const SObject& o : objects) {
        PlaceSDK::CPlaceSpriteObject* object = d.factory.CreateSpriteObject(&d.doc);
        object->m_name = o.name;
        object->m_pRect->position = Geometry::CVector3(o.x, o.y, 0);
        object->m_pRect->size = Geometry::CVector3(o.w, o.h, 0);
        object->m_pRect->anchor = Geometry::CVector3(0, 0, 0); // positions name the top-left corner
        object->m_values.Ensure<CString>("class")->Set(o.className);
        object->m_values.Ensure<int32_t>("id")->Set(o.id);
        // A null leaves the property out, which is not the same document as one that stores an
        // empty string.
        if (o.textId)
            object->m_values.Ensure<CString>("text_id")->Set(o.textId);
        if (o.text)
            object->m_values.Ensure<CString>("text")->Set(o.text);
        for (const char* flag : o.flags)
            object->m_values.Ensure<bool>(flag)->Set(true);
        for (const char* flag : o.cleared)
            object->m_values.Ensure<bool>(flag)->Set(false);
        if (o.visible >= 0)
            object->m_values.Ensure<bool>("visible")->Set(o.visible != 0);
        // A count of 1 is left out, so ordinary rows also check that an object without a clone
        // value is made once. A count of 0 is stored, and means no control.
        if (o.clones != 1)
            object->m_values.Ensure<int32_t>("clone")->Set(o.clones);
        d.factory.AddToLayer(layer, object);
    }
    CMemoryFile file;
    {
        // The block ends the archive's life before the buffer is read below, so nothing it may
        // still hold back can be missing from the bytes.
        CArchive ar(file, true);
        PlaceSDK::WritePlaceFile(ar, d.doc, *scene);
    }
    // The loader gets a file of its own built on the written bytes, so the document and the
    // writer's objects reach the engine only through the stored form.
    CMemoryFile stored(file.GetBuffer(), int32_t(file.GetSize()));
    ref_ptr<Graphics::PlaceFile::CPlaceFile> place(new Graphics::PlaceFile::CPlaceFile(nullptr, "dlg.place"));
    CArchive in(stored, false);
    place->Load(in, true);
    return place;
}

} // namespace

// The first object becomes the dialog: position 100,50 and size 300 by 200 give the rectangle
// 100,50 to 400,250. The two buttons must then be its children, found by their ids.
TEST(ControlsBuilder, ALayerBecomesADialogWithItsChildrenAtTheirPixelRectangles)
{
    SControlsFixture f;
    // The third row spells its class with a leading "class ", and still has to produce control 2.
    ref_ptr<Graphics::PlaceFile::CPlaceFile> place =
        MakePlace({{"dialog", "Engine::Controls::CDialog", 100, 50, 300, 200, 0, nullptr, -1},
                   {"ok", "Engine::Controls::CButton", 120, 200, 80, 30, 1, nullptr, -1},
                   {"hidden", "class Engine::Controls::CButton", 220, 200, 80, 30, 2, nullptr, 0}});
    CControlsBuilder builder(&f.manager);
    ref_ptr<CBaseControl> dialog = builder.CreateControlsFromLayer(place->GetLayer("dlg"), nullptr);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetWindowRect(), Geometry::CRect(100, 50, 400, 250));
    CBaseControl* ok = dialog->FindChildByID(1);
    CBaseControl* hidden = dialog->FindChildByID(2);
    ASSERT_TRUE(ok && hidden);
    // The builder has to turn document coordinates into ones relative to the dialog, so that the
    // button ends up on screen where the document put it: 120 + 80 = 200 and 200 + 30 = 230.
    EXPECT_EQ(ok->GetScreenRect(), Geometry::CRect(120, 200, 200, 230));
    // Passing false asks for the control's own visibility without that of its ancestors, so the
    // answer depends on the button's property alone.
    EXPECT_TRUE(ok->IsVisible(false));
    EXPECT_FALSE(hidden->IsVisible(false));
    dialog->Close();
}

// The row carries both the text id "TITLE" and the text "Literal". The literal must not step in
// when the id can't be resolved, since that would hide the missing locale.
TEST(ControlsBuilder, ATextIdWithoutALocaleIsRefusedEvenBesideALiteralText)
{
    SControlsFixture f;
    ref_ptr<Graphics::PlaceFile::CPlaceFile> place =
        MakePlace({{"dialog", "Engine::Controls::CDialog", 0, 0, 100, 100, 0, "TITLE", -1, "Literal"}});
    CControlsBuilder builder(&f.manager);
    // Only a part of the message is compared, so words around it may change, but the text id has
    // to be named in it.
    EXPECT_NE(EngineTest::ThrownMessage([&] {
                  builder.CreateControlsFromLayer(place->GetLayer("dlg"), nullptr);
              }).find("LocaleManager wasn't found (text_id = TITLE)"),
              std::string::npos);
}

TEST(ControlsBuilder, AStaticTakesItsAlignmentFromItsPlaceObject)
{
    using namespace Engine::Graphics;
    SControlsFixture f;
    ref_ptr<PlaceFile::CPlaceFile> place = MakePlace({
        {"dialog", "Engine::Controls::CDialog", 0, 0, 300, 200, 0, nullptr, 1},
        {"plain", "Engine::Controls::CStatic", 0, 0, 100, 20, 1, nullptr, -1},
        {"both", "Engine::Controls::CStatic", 0, 30, 100, 20, 2, nullptr, -1, nullptr, {"left", "right"}},
        {"wrapped", "Engine::Controls::CStatic", 0, 60, 100, 20, 3, nullptr, -1, nullptr, {"bottom", "wordwrap"}},
    });
    CControlsBuilder builder(&f.manager);
    ref_ptr<CBaseControl> dialog = builder.CreateControlsFromLayer(place->GetLayer("dlg"), nullptr);
    ASSERT_TRUE(dialog);
    // Without properties a static is centred both ways. "left" together with "right" gives left,
    // and "bottom" replaces only the vertical centring, so control 3 stays centred horizontally.
    const struct
    {
        int32_t id;
        int flags;
    } cases[] = {
        {1, TextLayout_Center | TextLayout_VCenter},
        {2, TextLayout_Left | TextLayout_VCenter},
        {3, TextLayout_Center | TextLayout_Bottom | TextLayout_WordWrap},
    };
    for (const auto& c : cases) {
        // The cast gives null both for an id that isn't found and for a control of another class,
        // so the one assertion below covers both.
        auto* label = dynamic_cast<CStatic*>(dialog->FindChildByID(c.id));
        ASSERT_NE(label, nullptr) << c.id;
        EXPECT_EQ(label->GetLayoutFlags(), c.flags) << c.id;
        // The mask keeps the upper sixteen bits. They must be exactly child and visible, so an
        // extra window style fails here, while the lower half is not compared.
        EXPECT_EQ(label->GetStyle() & 0xffff0000u, CS_CHILD | CS_VISIBLE) << c.id;
    }
    dialog->Close();
}

TEST(ControlsBuilder, ClonesCountTheirIdsUpFromTheObjectsWithinTheLargest)
{
    // The id and the clone count are numbers of the file: clones whose ids
    // would run past the largest, or too many of them, are refused and
    // leave no dialog behind. The count is refused before a clone is made:
    // the largest count comes with an id whose second clone would be
    // refused too, so that a builder that counted no clones (or counted
    // them as it made them) fails that row at once instead of making them.
    const auto counting = [](int32_t first, int32_t count) {
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < count; ++k)
            ids.push_back(first + k);
        return ids;
    };
    // The rows sit on both sides of each limit. Id 2147483645 with 4 clones reaches the largest id
    // at clone 2, so clone 3 is the one refused; 1024 clones pass and 1025 don't. Id 0 is not
    // counted up and gives 0, 0, whereas -2 counts through to 0.
    const struct
    {
        int32_t id, clones;
        std::vector<int32_t> ids; // of the children made
        const char* error; // null: made
    } cases[] = {
        {7, 3, {7, 8, 9}, nullptr},
        {1, 1024, counting(1, 1024), nullptr},
        {0, 2, {0, 0}, nullptr},
        {-2, 3, {-2, -1, 0}, nullptr},
        {INT32_MAX - 1, 2, {INT32_MAX - 1, INT32_MAX}, nullptr},
        {5, 0, {}, nullptr},
        {INT32_MAX,
         2,
         {},
         "Controls::CControlsBuilder::CreateControlsFromLayer(...) : FAILED : object 'b' : clone 1 of id 2147483647 "
         "would need an id past 2147483647"},
        {INT32_MAX - 2,
         4,
         {},
         "Controls::CControlsBuilder::CreateControlsFromLayer(...) : FAILED : object 'b' : clone 3 of id 2147483645 "
         "would need an id past 2147483647"},
        {1,
         1025,
         {},
         "Controls::CControlsBuilder::CreateControlsFromLayer(...) : FAILED : object 'b' asks for 1025 clones, at most "
         "1024 are made"},
        {INT32_MAX,
         INT32_MAX,
         {},
         "Controls::CControlsBuilder::CreateControlsFromLayer(...) : FAILED : object 'b' asks for 2147483647 clones, "
         "at most 1024 are made"},
    };
    for (const auto& c : cases) {
        SControlsFixture f;
        // The clone count is set by name afterwards because it is the last field, and a brace list
        // would have to spell out the text and both flag lists before it.
        SObject button{"b", "Engine::Controls::CButton", 10, 10, 80, 30, c.id, nullptr, -1};
        button.clones = c.clones;
        ref_ptr<Graphics::PlaceFile::CPlaceFile> place =
            MakePlace({{"dialog", "Engine::Controls::CDialog", 0, 0, 300, 200, 0, nullptr, 1}, button});
        CControlsBuilder builder(&f.manager);
        // The desktop is the parent here so that a dialog left behind by a refusal would show up
        // in its child count.
        CBaseControl* desktop = f.manager.GetDesktop().get_raw();
        const int before = desktop->GetChildCount();
        ref_ptr<CBaseControl> dialog;
        const std::string message = EngineTest::ThrownMessage(
            [&] { dialog = builder.CreateControlsFromLayer(place->GetLayer("dlg"), desktop); });
        if (c.error) {
            EXPECT_EQ(message, c.error) << c.id << " x " << c.clones;
            EXPECT_EQ(desktop->GetChildCount(), before) << c.id << " x " << c.clones;
            continue;
        }
        ASSERT_TRUE(dialog) << c.id << " x " << c.clones << ": " << message;
        std::vector<int32_t> ids;
        // The ids are collected in child order and compared as a list, so a wrong order fails as
        // well as a wrong id or number of children.
        for (int i = 0; i < dialog->GetChildCount(); ++i)
            ids.push_back(dialog->GetChild(i)->GetID());
        EXPECT_EQ(ids, c.ids) << c.id << " x " << c.clones;
        dialog->Close();
    }
}

// The bad object comes third, when the dialog and the button "ok" come before it in the layer. The
// failure has to undo what was built, not just report itself.
TEST(ControlsBuilder, AFailureHalfWayClosesTheDialogMadeSoFar)
{
    SControlsFixture f;
    const struct
    {
        const char* className;
        const char* expected; // part of the message
    } cases[] = {
        {"Engine::Controls::CEditBase", ""}, // a control class without a constructor
        {"Engine::Controls::CBaseControl", "must be derived from Controls::CBaseControl"},
        {"Nowhere::CMissing", "Class 'Nowhere::CMissing' must be derived from Controls::CBaseControl"},
    };
    for (const auto& c : cases) {
        ref_ptr<Graphics::PlaceFile::CPlaceFile> place =
            MakePlace({{"dialog", "Engine::Controls::CDialog", 0, 0, 300, 200, 0, nullptr, 1},
                       {"ok", "Engine::Controls::CButton", 10, 10, 80, 30, 1, nullptr, -1},
                       {"bad", c.className, 10, 50, 80, 30, 2, nullptr, -1}});
        CControlsBuilder builder(&f.manager);
        CBaseControl* desktop = f.manager.GetDesktop().get_raw();
        // Read again for each row because the rows share one fixture; a leftover of one row then
        // doesn't fail the next.
        const int before = desktop->GetChildCount();
        const std::string message =
            EngineTest::ThrownMessage([&] { builder.CreateControlsFromLayer(place->GetLayer("dlg"), desktop); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.className << ": " << message;
        EXPECT_EQ(desktop->GetChildCount(), before) << c.className;
    }
}

// An edit whose class is no tab stop and hidden by default, as the game's
// controls are: the document makes it a shown tab stop.
class CChildEdit : public CEdit
{};

// A dialog opened over a control that holds the keyboard, modal as the
// screens open theirs: its first tab stop, as the document marks tab stops
// and visibility (not as the classes' default styles have them), takes the
// keys from the very first frame; closed, it gives them back.
TEST(ControlsBuilder, TheFirstShownTabstopOfTheDocumentTakesTheKeysAtOnce)
{
    // A static local runs the registration once in the process, even when the test is repeated.
    // The name given here is the class name that the document below uses.
    static const bool registered = [] {
        Reflection::Reflect<CChildEdit>("BuilderTest::CChildEdit")
            .WithRefPtr()
            .Attribute(new CDefaultStyleAttribute(CS_CHILD))
            .Base<CEdit>()
            .Ctor<>();
        return true;
    }();
    ASSERT_TRUE(registered);
    const char* const kEdit = "Engine::Controls::CEdit"; // a shown tab stop by default
    // Each row puts another kind of unsuitable child in front: one that is no edit, one that is
    // shown but no tab stop, and one that is a tab stop by default but hidden. The focus has to
    // pass over it to control 2.
    const struct
    {
        const char* what;
        SObject before; // a child in front of the document's tab stop
    } cases[] = {
        {"a static", {"label", "Engine::Controls::CStatic", 10, 10, 80, 20, 1, nullptr, -1}},
        {"an edit taken off the tab order", {"first", kEdit, 10, 10, 80, 20, 1, nullptr, -1, nullptr, {}, {"tabstop"}}},
        {"a hidden edit", {"first", kEdit, 10, 10, 80, 20, 1, nullptr, 0}},
    };
    for (const auto& c : cases) {
        SControlsFixture f;
        // This control holds the focus before the dialog exists, and is the one that has to get it
        // back at the end.
        ref_ptr<CBaseControl> outside(new CBaseControl);
        outside->Create(&f.manager, f.manager.GetDesktop().get_raw(), 0, 500, 100, 20, "", Testing::kTop, 9);
        ASSERT_TRUE(outside->SetFocus());
        ref_ptr<Graphics::PlaceFile::CPlaceFile> place =
            MakePlace({{"dialog", "Engine::Controls::CDialog", 100, 50, 300, 200, 0, nullptr, 1},
                       c.before,
                       {"name", "BuilderTest::CChildEdit", 110, 100, 120, 24, 2, nullptr, 1, nullptr, {"tabstop"}}});
        CControlsBuilder builder(&f.manager);
        ref_ptr<CBaseControl> dialog =
            builder.CreateControlsFromLayer(place->GetLayer("dlg"), f.manager.GetDesktop().get_raw());
        ASSERT_TRUE(dialog) << c.what;
        f.manager.SetModalWindow(dialog.get_raw());
        auto* name = dynamic_cast<CEdit*>(dialog->FindChildByID(2));
        ASSERT_NE(name, nullptr) << c.what;
        // Checked before the first Frame call, so the focus can't have arrived through the routing
        // of a frame.
        EXPECT_EQ(f.manager.GetFocus(), name) << c.what;
        // The characters only enter the manager's queue here; the Frame call below delivers them
        // to the control that has the focus.
        for (char16_t typed : std::u16string(u"ab"))
            f.Key(CControlKeyEvent::Character, 0, typed);
        f.Frame();
        EXPECT_STREQ(name->GetTextUTF8().c_str(), "ab") << c.what;
        dialog->Close();
        // The focus returns to the control that had it before, not to the desktop, which is the
        // dialog's parent.
        EXPECT_EQ(f.manager.GetFocus(), outside.get_raw()) << c.what;
        outside->Close();
    }
}
