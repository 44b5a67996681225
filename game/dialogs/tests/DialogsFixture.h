// What the tests of the game's dialogs share: the game application behind a
// controls manager (so that the controls find its interface sounds), a sound
// driver that logs what plays, a recording renderer under the sprite queue,
// and dialogs built by the controls builder from a one-layer scene document
// written and read back in memory, with sprites of chosen frame counts.
#pragma once

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/PlaceObject.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprFileWriter.h"
#include "engine/scene/Scene.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameApplication.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "testsupport/BoardRecorders.h"
#include "testsupport/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace GameTest {

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;

// One object of the dialog's layer; the first is the dialog itself.
struct SDialogObject
{
    std::string name;
    std::string className;
    float x = 0, y = 0, w = 0, h = 0;
    int32_t id = 0;
    int frames = 0; // a sprite of that many frames; 0: none
    std::vector<std::pair<std::string, std::string>> strings = {};
    std::vector<std::pair<std::string, int32_t>> ints = {};
    std::vector<std::pair<std::string, bool>> bools = {};
};

// A font whose glyphs are those of the text, each 10 x 16 pixels.
struct SFakeFont
{
    explicit SFakeFont(const std::u16string& glyphs)
    {
        file->textures.push_back(Engine::Graphics::Testing::MakeTexture(64, 64));
        file->records.push_back(&record);
        record.name = "font";
        Engine::CFontDescription description;
        description.sprite = "font";
        for (char16_t c : glyphs) {
            record.frames.push_back({10, 16, {Engine::Graphics::Testing::WholePiece(10, 16, 0)}});
            Engine::CFontGlyph glyph;
            glyph.symbol = c;
            description.glyphs.push_back(glyph);
        }
        font = new Engine::Graphics::CFont(nullptr, file.get_raw(), "font", description);
    }

    Engine::Graphics::Testing::CFakeSpriteRecord record; // outlives the font
    ref_ptr<Engine::Graphics::Testing::CFakeSpriteFile> file{new Engine::Graphics::Testing::CFakeSpriteFile};
    ref_ptr<Engine::Graphics::CFont> font;
};

class CDialogsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sound.SetDriver(&soundDriver);
        m_sound.Init();
        ref_ptr<Game::CGameApplication::CSounds> sounds(new Game::CGameApplication::CSounds);
        sounds->m_pButtonPress = m_sound.CreateSample("ogg/fx/button2.ogg", 1, 0);
        sounds->m_pButtonOver = m_sound.CreateSample("ogg/fx/button1.ogg", 1, 0);
        sounds->m_pEditChar = m_sound.CreateSample("ogg/fx/name.ogg", 1, 0);
        sounds->m_pWindowOpen = m_sound.CreateSample("ogg/fx/window_open.ogg", 1, 0);
        sounds->m_pWindowClose = m_sound.CreateSample("ogg/fx/window_close.ogg", 1, 0);
        sounds->m_pScores = m_sound.CreateSample("ogg/fx/scores.ogg", 1, 0);
        app.SetSounds(sounds);

        Engine::Input::CInputState& input = app.GetInput();
        input.GetKeyboard().SetDriver(std::make_unique<Engine::Input::Drivers::Callback::CKeyboard>());
        input.GetMouse().SetDriver(std::make_unique<Engine::Input::Drivers::Callback::CMouse>(&input.GetMouse()));
        input.GetMouse().SetClipSize(800, 600);
        manager.SetInputSource(&input);
        auto recording = std::make_unique<Engine::Controls::CRecordingDrawContext>();
        drawing = recording.get();
        manager.SetDrawContext(std::move(recording));
        manager.Init(nullptr);
        Frame();

        ASSERT_TRUE(m_renderer.Create());
        Engine::Graphics::SetSpriteGraphics(&m_renderer.graphics);
        ASSERT_TRUE(Engine::Graphics::InitSpriteVertexBuffer());
        ASSERT_TRUE(Engine::Graphics::InitSpriteQueue());
        m_sprites->textures.push_back(Engine::Graphics::Testing::MakeTexture(64, 64));
    }

    void TearDown() override
    {
        for (const ref_ptr<CBaseControl>& dialog : m_dialogs)
            if (dialog->IsAlive())
                dialog->Close();
        m_dialogs.clear();
        m_places.clear();
        Engine::Graphics::DoneSpriteQueue();
        app.SetSounds(nullptr);
        app.GetLocaleManager().Unload();
        m_sound.ReleaseSampleManager();
        m_sound.SetDriver(nullptr);
    }

    Engine::Input::Drivers::Callback::CMouse& Mouse()
    {
        return static_cast<Engine::Input::Drivers::Callback::CMouse&>(*app.GetInput().GetMouse().GetDriver());
    }
    // One frame tick: input, routing, dispatch.
    void Frame()
    {
        app.GetInput().Update();
        manager.ProcessInput();
        manager.DispatchPostedMessages();
    }
    void MoveTo(int x, int y)
    {
        Mouse().OnMove(x, y);
        Frame();
    }
    void Press(int button = 0)
    {
        Mouse().OnButtonDown(button);
        Frame();
    }
    void Release(int button = 0)
    {
        Mouse().OnButtonUp(button);
        Frame();
    }
    // The controls' update at game time t.
    void UpdateAt(double time, double step = 1.0 / 30) { manager.Update(time, step); }

    // The dialog the builder makes of the objects, under the desktop, shown
    // as its screen would show it (a dialog's default style is hidden).
    ref_ptr<CBaseControl> Build(const std::vector<SDialogObject>& objects)
    {
        const Engine::Graphics::PlaceFile::CPlaceLayer* layer = MakeLayer(objects);
        Engine::Controls::CControlsBuilder builder(&manager);
        ref_ptr<CBaseControl> dialog = builder.CreateControlsFromLayer(layer, manager.GetDesktop().get_raw());
        m_dialogs.push_back(dialog);
        if (dialog)
            dialog->Show();
        return dialog;
    }

    // A layer of its own document (kept with the fixture), with the
    // objects' sprites bound: the letters of a message, say.
    const Engine::Graphics::PlaceFile::CPlaceLayer* MakeLayer(const std::vector<SDialogObject>& objects)
    {
        ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> place = WritePlace(objects);
        const Engine::Graphics::PlaceFile::CPlaceLayer* layer = place->GetLayer("dlg");
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i].frames > 0)
                AttachSprite(*layer->GetObjectAt(int(i)), objects[i]);
        m_places.push_back(place);
        return layer;
    }

    // A sprite file made by the engine's writer and read back, with one
    // single-frame sprite of each size; its pictures are not decoded.
    static ref_ptr<Engine::Graphics::CSprFile>
    MakeSprFile(const std::vector<std::pair<std::string, std::pair<int, int>>>& sprites)
    {
        Engine::Graphics::CSprFileWriter writer;
        for (const auto& s : sprites) {
            Engine::Resources::CBitmapIO::CImage image;
            image.m_width = s.second.first, image.m_height = s.second.second;
            image.m_data.assign(size_t(image.m_width) * size_t(image.m_height) * 4, 0xFF);
            writer.AddSprite(s.first.c_str(), {image});
        }
        const std::vector<uint8_t> bytes = writer.Store();
        Engine::CMemoryFile stored(bytes.data(), int32_t(bytes.size()));
        ref_ptr<Engine::Graphics::CSprFile> file(new Engine::Graphics::CSprFile(nullptr, "test.spr"));
        Engine::CArchive in(stored, false);
        file->Load(in, true);
        return file;
    }

    // Loads one locale with the strings and makes it the active one.
    void UseLocale(const std::string& lang, const std::vector<std::pair<std::string, std::string>>& strings = {})
    {
        std::string text = "<root><locale lang=\"" + lang + "\"><strings>";
        for (const auto& s : strings)
            text += "<string id=\"" + s.first + "\">" + s.second + "</string>";
        text += "</strings></locale></root>";
        Engine::CXMLFile xml;
        xml.ParseFromMemory(text.data(), text.size());
        app.GetLocaleManager().Unload();
        app.GetLocaleManager().LoadFromXML(xml.GetRoot());
        app.GetLocaleManager().SetActiveLocale(lang.c_str());
    }

    // The sprite draws that reached the renderer since the last call.
    std::vector<Engine::Graphics::Testing::SRecordedDraw> TakeDraws()
    {
        std::vector<Engine::Graphics::Testing::SRecordedDraw> draws;
        draws.swap(m_renderer.graphics.draws);
        return draws;
    }

    std::vector<std::string>& Played() { return soundDriver.played; }

    Game::CGameApplication app;
    EngineTest::CRecordingSoundDriver soundDriver{&m_sound};
    Engine::Graphics::CGraphics_Null graphics{&app.GetInput()};
    Engine::Controls::CControlsManager manager{&graphics};
    Engine::Controls::CRecordingDrawContext* drawing = nullptr;

private:
    static ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> WritePlace(const std::vector<SDialogObject>& objects)
    {
        PlaceSDK::CPlainPlaceDocument d;
        ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene);
        PlaceSDK::CCustomDocProperty& declared = d.doc.m_descriptions;
        // Each property is declared once, by the first object that has it.
        std::set<std::string> names;
        auto declare = [&](const std::string& name, PlaceSDK::IPlaceCustomPropertyType* type) {
            if (names.insert(name).second)
                declared.AddDeclaration(name.c_str(), type);
        };
        declare("class", PlaceSDK::GetPropertyType<Engine::CString>());
        declare("id", PlaceSDK::GetPropertyType<int32_t>());
        for (const SDialogObject& o : objects) {
            for (const auto& p : o.strings)
                declare(p.first, PlaceSDK::GetPropertyType<Engine::CString>());
            for (const auto& p : o.ints)
                declare(p.first, PlaceSDK::GetPropertyType<int32_t>());
            for (const auto& p : o.bools)
                declare(p.first, PlaceSDK::GetPropertyType<bool>());
        }
        PlaceSDK::CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
        layer->m_name = "dlg";
        d.factory.AddLayer(&d.doc, layer);
        for (const SDialogObject& o : objects) {
            PlaceSDK::CPlaceSpriteObject* object = d.factory.CreateSpriteObject(&d.doc);
            object->m_name = o.name.c_str();
            object->m_pRect->position = Engine::Geometry::CVector3(o.x, o.y, 0);
            object->m_pRect->size = Engine::Geometry::CVector3(o.w, o.h, 0);
            object->m_pRect->anchor = Engine::Geometry::CVector3(0, 0, 0);
            object->m_values.Ensure<Engine::CString>("class")->Set(o.className.c_str());
            object->m_values.Ensure<int32_t>("id")->Set(o.id);
            for (const auto& p : o.strings)
                object->m_values.Ensure<Engine::CString>(p.first.c_str())->Set(p.second.c_str());
            for (const auto& p : o.ints)
                object->m_values.Ensure<int32_t>(p.first.c_str())->Set(p.second);
            for (const auto& p : o.bools)
                object->m_values.Ensure<bool>(p.first.c_str())->Set(p.second);
            d.factory.AddToLayer(layer, object);
        }
        Engine::CMemoryFile file;
        {
            Engine::CArchive ar(file, true);
            PlaceSDK::WritePlaceFile(ar, d.doc, *scene);
        }
        Engine::CMemoryFile stored(file.GetBuffer(), int32_t(file.GetSize()));
        ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> place(
            new Engine::Graphics::PlaceFile::CPlaceFile(nullptr, "dlg.place"));
        Engine::CArchive in(stored, false);
        place->Load(in, true);
        return place;
    }

    void AttachSprite(Engine::Graphics::PlaceFile::CPlaceObject& object, const SDialogObject& o)
    {
        auto record = std::make_unique<Engine::Graphics::Testing::CFakeSpriteRecord>();
        record->name = o.name;
        const int w = int(o.w), h = int(o.h);
        for (int i = 0; i < o.frames; ++i)
            record->frames.push_back({w, h, {Engine::Graphics::Testing::WholePiece(w, h, 0)}});
        // A sprite object without a sprite file is stored as the no-sprite
        // kind; with its picture bound it is the drawn kind.
        object.GetDocObject()->SetKind(PlaceSDK::kKindSprite);
        object.AsSpriteObject()->SetAnimSprite(new Engine::Graphics::CAnimSprite(m_sprites.get_raw(), record.get()));
        m_sprites->records.push_back(record.get()); // found by name too
        m_records.push_back(std::move(record));
    }

    Engine::Sound::CSoundManager m_sound;
    Engine::Graphics::Testing::SRendererFixture m_renderer;
    ref_ptr<Engine::Graphics::Testing::CFakeSpriteFile> m_sprites{new Engine::Graphics::Testing::CFakeSpriteFile};
    std::vector<std::unique_ptr<Engine::Graphics::Testing::CFakeSpriteRecord>> m_records;
    std::vector<ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile>> m_places;
    std::vector<ref_ptr<CBaseControl>> m_dialogs;
};

} // namespace GameTest
