// gfxprobe place F.place --layer NAME [--at X,Y] [--expect X,Y,RRGGBB]...
//                 [--log FILE] --out P.png
// Loads F (a loose file under the current folder, with the .spr files it
// names) through the OpenGL renderer's place-file manager, prints
// "object NAME L,T,R,B" (the pixel rectangle) for each object of the layer
// and draws the layer at the offset X,Y over black. --expect checks a pixel.
#include "tools/gfxprobe/PlaceCommand.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFileManager.h"
#include "tools/gfxprobe/CommandSupport.h"

#include <cstdio>
#include <string>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using GfxProbe::SPicture;

struct SOptions : GfxProbe::SDrawOptions
{
    std::string place, layer;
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
        else if (!GfxProbe::ParseDrawOption(a, v, o))
            return false;
    }
    return !o.layer.empty() && !o.out.empty();
}

bool DrawAndRead(CGraphics& graphics, PlaceFile::CPlaceLayer& layer, const SOptions& o, SPicture& picture)
{
    GfxProbe::BeginSpriteFrame(graphics);
    layer.Draw(float(o.x), float(o.y));
    graphics.gEndScene();
    return ReadBackBuffer_OGL(graphics, picture.width, picture.height, picture.pixels) && picture.width > 0;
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
    bool passed = GfxProbe::CheckExpects(picture, o.expects, false);
    passed = GfxProbe::SavePicture(picture, o.out) && passed;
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
    GfxProbe::OpenLog(o.log);
    return GfxProbe::RunWithSprites(CreateGraphics_OGL, "gfxprobe place",
                                    [&](CGraphics& graphics) { return Run(graphics, o); });
}
