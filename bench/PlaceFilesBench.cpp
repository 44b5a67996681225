// Drawing a scene-document layer of 500 sprite objects through
// CPlaceLayer::Draw against queueing the same 500 sprites with the same
// parameters straight through a CSpriteBatch, both on the renderer that
// records textures instead of making them, in the same run. The layer's
// own cost (walking its objects, anchoring, packing colours and flags) is
// the difference; the goal is at most 1.3 times the direct time.
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/Archive.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFileManager.h"
#include "engine/resources/SprFileWriter.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "testsupport/TextureRecordingRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

// Measures what a layer adds on top of the sprite batch it is compared with. SFixture writes a
// sprite file and a document to a temporary folder, loads them back through the installed file
// managers and keeps the layer; both cases share that one instance. The direct case takes its
// sprites and centres from the loaded layer before timing, then queues them itself. Both reset the
// sprite vertices in each pass and use kObjects for the item rate, so the count must match the
// objects in the layer.
constexpr int kObjects = 500;

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Repeat(benchmark::internal::Benchmark* bench)
{
    bench->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", Minimum)->Unit(benchmark::kMicrosecond);
}

// gems.spr with four 32 x 32 sprites and ui.place with one layer of 500
// sprite objects of them at seeded positions, loaded once on the renderer.
struct SFixture
{
    // The order matters: both files must be on disk before the managers load them, and the file
    // manager and sprite graphics are set up before the document is requested.
    SFixture()
    {
        folder = std::filesystem::temp_directory_path() / "bench_placefiles";
        std::filesystem::create_directories(folder / "spr");
        CSprFileWriter spr;
        const char* names[4] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i) {
            Resources::CBitmapIO::CImage image;
            image.m_width = image.m_height = 32;
            // Each image is one flat value in all four bytes of its pixels: 40, 80, 120 and 160.
            image.m_data.assign(32 * 32 * 4, uint8_t(40 * (i + 1)));
            spr.AddSprite(names[i], {image});
        }
        // Stops the run here, because without the sprite file there would be nothing valid to
        // measure.
        if (!spr.Save((folder / "spr/gems.spr").string().c_str()))
            std::abort();

        PlaceSDK::CPlainPlaceDocument d;
        PlaceSDK::CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
        layer->m_name = "main";
        layer->m_sort = true;
        d.factory.AddLayer(&d.doc, layer);
        // The path and the sprite names must equal those saved above, since the document refers to
        // the sprites in that file.
        SprSDK::CSprSpriteFile* file = d.sprites.AddFile("spr/gems.spr");
        SprSDK::CSprSprite* sprites[4];
        for (int i = 0; i < 4; ++i)
            sprites[i] = file->AddSprite(names[i]);
        // A fixed seed and unsigned wrap-around give the same positions in every run. The shift
        // drops the low bits, which repeat with short periods in such a generator. The first step
        // yields 87628868; shifted by 8 that is 342300, modulo 760 it is 300, so the first x is
        // 320.
        uint32_t s = 12345;
        for (int i = 0; i < kObjects; ++i) {
            PlaceSDK::CPlaceSpriteObject* object = d.factory.CreateSpriteObject(&d.doc);
            s = s * 1664525u + 1013904223u;
            const float x = float((s >> 8) % 760) + 20.0f;
            s = s * 1664525u + 1013904223u;
            const float y = float((s >> 8) % 560) + 20.0f;
            object->m_pRect->position = Geometry::CVector3(x, y, 0);
            object->m_pRect->size = Geometry::CVector3(32, 32, 0);
            object->m_color = CColor(1.0f, 1.0f, 1.0f, 1.0f);
            // Takes the four sprites in turn, so each is used by 125 objects and neighbours in the
            // list never share one.
            object->SetSprite(sprites[i % 4]);
            d.factory.AddToLayer(layer, object);
        }
        ref_ptr<Scene::CScene> scene(new Scene::CScene);
        CMemoryFile bytes;
        {
            CArchive ar(bytes, true);
            PlaceSDK::WritePlaceFile(ar, d.doc, *scene);
        }
        std::ofstream out(folder / "ui.place", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetSize());
        // Closed explicitly so that the buffered bytes are on disk before LoadPlaceFile opens the
        // same file.
        out.close();

        CFileManager::GetInstance().SetLooseFilesAllowed(true);
        // Both the document and the sprite file are named relative to this folder.
        CFileManager::GetInstance().SetBaseFolder(folder.string().c_str());
        SetSpriteGraphics(&graphics);
        if (!InitSpriteVertexBuffer() || !InitSpriteQueue())
            std::abort();
        InstallSprFileManager(graphics);
        InstallPlaceFileManager(graphics);
        // The manager fetched here is the one installed on the line before, so the two cannot be
        // swapped.
        place = graphics.GetPlaceFileManager()->LoadPlaceFile("ui.place", false);
        layer_ = place->GetLayer("main");
    }
    // Releases the document while the renderer and its managers still exist, then the managers,
    // the sprite queue and finally the folder. Passing an error code keeps a failed removal from
    // throwing out of the destructor.
    ~SFixture()
    {
        place = nullptr;
        graphics.DropResourceManagers();
        DoneSpriteQueue();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    Testing::CTextureRecordingGraphics graphics;
    ref_ptr<PlaceFile::CPlaceFile> place;
    // Borrowed from the loaded document and valid only while place holds it.
    PlaceFile::CPlaceLayer* layer_ = nullptr;
};

// Constructed by whichever case asks first, ahead of its timed loop, so running one case alone
// works too. It lives until the program exits.
SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_PlaceLayerDraw(benchmark::State& state)
{
    PlaceFile::CPlaceLayer& layer = *Fixture().layer_;
    for (auto _ : state) {
        ResetSpriteVertices();
        layer.Draw(0, 0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_PlaceLayerDraw)->Apply(Repeat);

void BM_DirectSpriteBatch(benchmark::State& state)
{
    // The parameters the layer computes, computed once beforehand.
    struct SDraw
    {
        // Not owned; the fixture's document keeps the sprite alive.
        CAnimSprite* sprite;
        Geometry::CVector2 centre;
    };
    std::vector<SDraw> draws;
    PlaceFile::CPlaceLayer& layer = *Fixture().layer_;
    for (int i = 0; i < layer.GetObjectCount(); ++i) {
        // Used without a null check, which holds because the fixture puts nothing but sprite
        // objects in the layer.
        PlaceFile::CPlaceSpriteObject* object = layer.GetObjectAt(i)->GetSpriteObject();
        draws.push_back({object->GetAnimSprite(), object->GetCenterF()});
    }
    for (auto _ : state) {
        ResetSpriteVertices();
        // Created and flushed within each pass, so the batch's setup and submission count towards
        // the direct time.
        CSpriteBatch batch(true);
        // The fixed arguments mirror the fixture's objects: 32 x 32 sprites in opaque white. If
        // the fixture's size or colour changes, these must follow, or the two cases no longer draw
        // the same thing.
        for (const SDraw& d : draws)
            batch.Draw(*d.sprite, d.centre, 0.0f, 1.0f, 1.0f, Geometry::CVector2(0, 0), 0, 0, 32, 32, 0xFFFFFFFFu,
                       0x8 | 0x40);
        batch.Flush();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_DirectSpriteBatch)->Apply(Repeat);

} // namespace
