// The builder on a real scene document: written by the document library's
// writer, read back as the engine's place file, built into controls.
#include "engine/controls/ControlsBuilder.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/Static.h"
#include "engine/controls/tests/ControlsFixture.h"
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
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

struct SObject
{
    const char* name;
    const char* className;
    float x, y, w, h;
    int32_t id;
    const char* textId; // null: none
    int visible; // -1: no value
    const char* text = nullptr; // null: none
    std::vector<const char*> flags = {}; // bool properties set true
};

const char* const kFlagProperties[] = {"top", "bottom", "left", "right", "wordwrap", "middle"};

// One layer "dlg" holding the objects, stored and read back.
ref_ptr<Graphics::PlaceFile::CPlaceFile> MakePlace(const std::vector<SObject>& objects)
{
    PlaceSDK::CPlainPlaceDocument d;
    ref_ptr<Scene::CScene> scene(new Scene::CScene);
    PlaceSDK::CCustomDocProperty& declared = d.doc.m_descriptions;
    declared.AddDeclaration("class", PlaceSDK::GetPropertyType<CString>());
    declared.AddDeclaration("id", PlaceSDK::GetPropertyType<int32_t>());
    declared.AddDeclaration("text_id", PlaceSDK::GetPropertyType<CString>());
    declared.AddDeclaration("visible", PlaceSDK::GetPropertyType<bool>());
    declared.AddDeclaration("text", PlaceSDK::GetPropertyType<CString>());
    for (const char* flag : kFlagProperties)
        declared.AddDeclaration(flag, PlaceSDK::GetPropertyType<bool>());
    PlaceSDK::CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
    layer->m_name = "dlg";
    d.factory.AddLayer(&d.doc, layer);
    for (const SObject& o : objects) {
        PlaceSDK::CPlaceSpriteObject* object = d.factory.CreateSpriteObject(&d.doc);
        object->m_name = o.name;
        object->m_pRect->position = Geometry::CVector3(o.x, o.y, 0);
        object->m_pRect->size = Geometry::CVector3(o.w, o.h, 0);
        object->m_pRect->anchor = Geometry::CVector3(0, 0, 0); // positions name the top-left corner
        object->m_values.Ensure<CString>("class")->Set(o.className);
        object->m_values.Ensure<int32_t>("id")->Set(o.id);
        if (o.textId)
            object->m_values.Ensure<CString>("text_id")->Set(o.textId);
        if (o.text)
            object->m_values.Ensure<CString>("text")->Set(o.text);
        for (const char* flag : o.flags)
            object->m_values.Ensure<bool>(flag)->Set(true);
        if (o.visible >= 0)
            object->m_values.Ensure<bool>("visible")->Set(o.visible != 0);
        d.factory.AddToLayer(layer, object);
    }
    CMemoryFile file;
    {
        CArchive ar(file, true);
        PlaceSDK::WritePlaceFile(ar, d.doc, *scene);
    }
    CMemoryFile stored(file.GetBuffer(), int32_t(file.GetSize()));
    ref_ptr<Graphics::PlaceFile::CPlaceFile> place(new Graphics::PlaceFile::CPlaceFile(nullptr, "dlg.place"));
    CArchive in(stored, false);
    place->Load(in, true);
    return place;
}

} // namespace

TEST(ControlsBuilder, ALayerBecomesADialogWithItsChildrenAtTheirPixelRectangles)
{
    SControlsFixture f;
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
    EXPECT_EQ(ok->GetScreenRect(), Geometry::CRect(120, 200, 200, 230));
    EXPECT_TRUE(ok->IsVisible(false));
    EXPECT_FALSE(hidden->IsVisible(false));
    dialog->Close();
}

TEST(ControlsBuilder, ATextIdWithoutALocaleIsRefusedEvenBesideALiteralText)
{
    SControlsFixture f;
    ref_ptr<Graphics::PlaceFile::CPlaceFile> place =
        MakePlace({{"dialog", "Engine::Controls::CDialog", 0, 0, 100, 100, 0, "TITLE", -1, "Literal"}});
    CControlsBuilder builder(&f.manager);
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
        auto* label = dynamic_cast<CStatic*>(dialog->FindChildByID(c.id));
        ASSERT_NE(label, nullptr) << c.id;
        EXPECT_EQ(label->GetLayoutFlags(), c.flags) << c.id;
        EXPECT_EQ(label->GetStyle() & 0xffff0000u, CS_CHILD | CS_VISIBLE) << c.id;
    }
    dialog->Close();
}
