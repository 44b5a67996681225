// gfxprobe place F.place --layer NAME [--at X,Y] [--expect X,Y,RRGGBB]...
//                 [--log FILE] --out P.png
// Loads F (a loose file under the current folder, with the .spr files it
// names) through the OpenGL renderer's place-file manager, prints
// "object NAME L,T,R,B" (the pixel rectangle) for each object of the layer
// and draws the layer at the offset X,Y over black. --expect checks a pixel.
#include "tools/gfxprobe/PlaceCommand.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/input/InputState.h"
#include "engine/resources/BitmapIO.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFileManager.h"
#include "tools/gfxprobe/PictureCheck.h"
#include "tools/gfxprobe/RenderCommand.h"
#include "tools/gfxprobe/SpritesScene.h"

#include <cstdio>
#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using GfxProbe::SPicture;

struct SExpect
{
    int x = 0, y = 0;
    uint32_t rgb = 0; // 0xRRGGBB as written
};

struct SOptions
{
    std::string place, layer, out, log;
    int x = 0, y = 0;
    std::vector<SExpect> expects;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: gfxprobe place F.place --layer NAME [--at X,Y] [--expect X,Y,RRGGBB]... "
                 "[--log FILE] --out P.png\n");
    return 2;
}

bool Parse(int argc, char** argv, SOptions& o)
{
    if (argc < 2)
        return false;
    o.place = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v)
            return false;
        ++i;
        if (a == "--layer")
            o.layer = v;
        else if (a == "--out")
            o.out = v;
        else if (a == "--log")
            o.log = v;
        else if (a == "--at" && std::sscanf(v, "%d,%d", &o.x, &o.y) == 2)
            continue;
        else if (a == "--expect") {
            SExpect e;
            if (std::sscanf(v, "%d,%d,%x", &e.x, &e.y, &e.rgb) != 3)
                return false;
            o.expects.push_back(e);
        } else
            return false;
    }
    return !o.layer.empty() && !o.out.empty();
}

bool DrawAndRead(CGraphics& graphics, PlaceFile::CPlaceLayer& layer, const SOptions& o, SPicture& picture)
{
    graphics.SetOrtho2(float(graphics.GetScreenWidth()), float(graphics.GetScreenHeight()), -1.0f, 1.0f);
    graphics.SetClearColor(0, 0, 0);
    graphics.gBeginScene();
    ResetSpriteVertices();
    graphics.gClear(Clear_Color);
    graphics.Disable(Switch_Lighting);
    graphics.Disable(Switch_DepthTest);
    graphics.Enable(Switch_AlphaBlend);
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    graphics.SetCullMode(0);
    {
#if defined(__SANITIZE_ADDRESS__)
        // llvmpipe keeps a few bytes from the process's first draw (as in
        // the render command); that draw is an invisible quad here.
        __lsan::ScopedDisabler firstDrawOfTheProcess;
#endif
        CAnimSprite::GetEmpty().Draw(0.0f, 0.0f, uint32_t(0x00000000));
    }
    layer.Draw(float(o.x), float(o.y));
    graphics.gEndScene();
    return ReadBackBuffer_OGL(graphics, picture.width, picture.height, picture.pixels) && picture.width > 0;
}

bool Check(const SPicture& picture, const SOptions& o)
{
    bool passed = true;
    for (const SExpect& e : o.expects) {
        const uint32_t c = picture.At(e.x, e.y); // 0xBBGGRR
        const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        const bool ok = rgb == e.rgb;
        std::printf("%s pixel %d,%d %06X\n", ok ? "ok" : "FAILED", e.x, e.y, unsigned(rgb));
        passed = passed && ok;
    }
    return passed;
}

bool SavePicture(const SPicture& picture, const std::string& path)
{
    Resources::CBitmapIO::CImage image;
    image.m_width = picture.width, image.m_height = picture.height;
    image.m_data.resize(picture.pixels.size() * 4);
    std::memcpy(image.m_data.data(), picture.pixels.data(), image.m_data.size());
    std::vector<uint8_t> png;
    if (!Resources::CBitmapIO::WritePNG(image, png, false, -1))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

int Run(CGraphics& graphics, const SOptions& o)
{
    InstallSprFileManager(graphics);
    InstallPlaceFileManager(graphics);
    ref_ptr<PlaceFile::CPlaceFile> file = graphics.GetPlaceFileManager()->LoadPlaceFile(o.place.c_str(), false);
    PlaceFile::CPlaceLayer& layer = *file->GetLayer(o.layer.c_str());
    for (int i = 0; i < layer.GetObjectCount(); ++i) {
        const PlaceFile::CPlaceObject& object = *layer.GetObjectAt(i);
        const Geometry::CRect r = object.GetPixelRect();
        std::printf("object %s %d,%d,%d,%d\n", object.GetName().c_str(), int(r.left), int(r.top), int(r.right),
                    int(r.bottom));
    }
    SPicture picture;
    if (!DrawAndRead(graphics, layer, o, picture)) {
        std::printf("FAILED readback\n");
        return 1;
    }
    bool passed = Check(picture, o);
    if (!SavePicture(picture, o.out)) {
        std::printf("FAILED save: %s could not be written\n", o.out.c_str());
        passed = false;
    }
    graphics.gFlipBuffers();
    return passed ? 0 : 1;
}

} // namespace

int RunPlaceCommand(int argc, char** argv)
{
    SOptions o;
    if (!Parse(argc, argv, o))
        return Usage();
    if (!RequireDisplay())
        return 1;
    if (!o.log.empty()) {
        CLog::GetInstance().SetPath(o.log.c_str());
        CLog::GetInstance().Open(false);
    }
    CFileManager::GetInstance().SetLooseFilesAllowed(true);
    Input::CInputState input;
    std::unique_ptr<CGraphics> graphics(CreateGraphics_OGL(&input));
    CVideoMode mode;
    mode.width = 800;
    mode.height = 600;
    mode.colorBits = 24;
    mode.alphaBits = 8;
    mode.requireHardware = false;
    if (!graphics->InitDriverLibrary() || !graphics->Create("gfxprobe place", mode)) {
        std::fprintf(stderr, "gfxprobe: the renderer could not be created\n");
        graphics->Destroy();
        return 2;
    }
    int status = 1;
    if (GfxProbe::StartSprites(*graphics)) {
        try {
            status = Run(*graphics, o);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "gfxprobe: %s\n", e.what());
        }
        graphics->DropResourceManagers();
        GfxProbe::StopSprites(*graphics);
    }
    graphics->Destroy();
    graphics->DoneDriverLibrary();
    CLog::GetInstance().Close();
    return status;
}
