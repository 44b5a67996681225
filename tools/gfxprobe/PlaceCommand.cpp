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
#include "tools/common/ToolSupport.h"
#include "tools/gfxprobe/CommandSupport.h"

#include <cstdio>
#include <string>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using GfxProbe::SPicture;

struct SPlaceOptions : GfxProbe::SDrawOptions
{
    std::string place, layer;
};

bool ParsePlaceOptions(int argc, char** argv, SPlaceOptions& o)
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

bool DrawLayerAndRead(CGraphics& graphics, PlaceFile::CPlaceLayer& layer, const SPlaceOptions& o, SPicture& picture)
{
    GfxProbe::BeginSpriteFrame(graphics);
    layer.Draw(float(o.x), float(o.y));
    graphics.gEndScene();
    return ReadBackBuffer_OGL(graphics, picture.width, picture.height, picture.pixels) && picture.width > 0;
}

int DrawPlaceLayer(CGraphics& graphics, const SPlaceOptions& o)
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
    if (!DrawLayerAndRead(graphics, layer, o, picture))
        return Tools::Fail("the picture could not be read back");
    const bool passed = GfxProbe::CheckExpects(picture, o.expects, false);
    const bool saved = GfxProbe::SavePicture(picture, o.out);
    graphics.gFlipBuffers();
    return !saved ? 1 : passed ? 0 : GfxProbe::FailChecks();
}

} // namespace

int RunPlaceCommand(int argc, char** argv)
{
    SPlaceOptions o;
    if (!ParsePlaceOptions(argc, argv, o))
        return Tools::Usage();
    std::string failure;
    if (!GfxProbe::CheckPlaceFile(o.place, failure) || !Tools::CheckOutput(o.out, failure))
        return Tools::Fail(failure);
    if (!RequireDisplay())
        return 1;
    GfxProbe::OpenLog(o.log);
    return GfxProbe::RunWithSprites(CreateGraphics_OGL, "gfxprobe place",
                                    [&](CGraphics& graphics) { return DrawPlaceLayer(graphics, o); });
}
