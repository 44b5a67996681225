// gfxprobe sprite --spr F --sprite NAME --time T --at X,Y [--delayed]
//                 [--mode-change] [--log FILE] [--expect X,Y,RRGGBB]... --out P.png
// Loads F (a loose file under the current folder) through the OpenGL
// renderer's sprite-file manager, delayed through its loader when asked
// (printing "delayed steps K"), prints "frame N" for the time (-1 when the
// animation has ended; nothing is drawn then) and draws that frame with its
// top-left corner at X,Y over black. --expect checks a pixel; --mode-change
// sets the mode again, draws again and checks that the picture is the same.
#include "tools/gfxprobe/SpriteCommand.h"

#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/resources/SprFileManager.h"
#include "tools/common/ToolSupport.h"
#include "tools/gfxprobe/CommandSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using GfxProbe::SPicture;

struct SSpriteOptions : GfxProbe::SDrawOptions
{
    std::string spr, sprite;
    float time = 0;
    bool delayed = false, modeChange = false;
};

bool ParseSpriteOptions(int argc, char** argv, SSpriteOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--delayed") {
            o.delayed = true;
            continue;
        }
        if (a == "--mode-change") {
            o.modeChange = true;
            continue;
        }
        if (!v)
            return false;
        ++i;
        if (a == "--spr")
            o.spr = v;
        else if (a == "--sprite")
            o.sprite = v;
        else if (a == "--time") {
            if (!Tools::ParseNumber(v, o.time))
                return false;
        } else if (!GfxProbe::ParseDrawOption(a, v, o))
            return false;
    }
    return !o.spr.empty() && !o.sprite.empty() && !o.out.empty();
}

// Draws the frame (when the animation has not ended) over black and reads
// the picture back.
bool DrawSpriteAndRead(CGraphics& graphics, CAnimSprite& sprite, const SSpriteOptions& o, SPicture& picture)
{
    GfxProbe::BeginSpriteFrame(graphics);
    if (sprite.drawState.frame >= 0)
        sprite.Draw(float(o.x), float(o.y));
    graphics.gEndScene();
    return ReadBackBuffer_OGL(graphics, picture.width, picture.height, picture.pixels) && picture.width > 0;
}

int DrawSprite(CGraphics& graphics, const SSpriteOptions& o)
{
    InstallSprFileManager(graphics);
    CSprFileManager& manager = *graphics.GetSprFileManager();
    ref_ptr<CSprFile> file = manager.LoadSprFile(o.spr.c_str(), o.delayed);
    if (o.delayed) {
        ref_ptr<IDelayedLoader> loader = manager.CreateDelayedLoader();
        loader->Prepare();
        const int steps = loader->GetStepCount();
        std::printf("delayed steps %d\n", steps);
        for (int i = 0; i < steps; ++i)
            loader->LoadStep(i);
        loader->Finish();
    }
    CAnimSprite* sprite = file->FindOrCreateAnimSprite(o.sprite.c_str());
    sprite->SetFrameByTime(o.time, true);
    std::printf("frame %d\n", sprite->drawState.frame);
    SPicture picture;
    if (!DrawSpriteAndRead(graphics, *sprite, o, picture))
        return Tools::Fail("the picture could not be read back");
    bool passed = GfxProbe::CheckExpects(picture, o.expects, true);
    if (o.modeChange) {
        graphics.gFlipBuffers();
        CVideoMode mode = graphics.GetVideoMode();
        SPicture again;
        const bool changed = graphics.ChangeVideoMode(mode) && DrawSpriteAndRead(graphics, *sprite, o, again);
        const bool same = changed && again.pixels == picture.pixels;
        std::printf("%s mode-change-same-picture\n", same ? "ok" : "FAILED");
        passed = passed && same;
    }
    const bool saved = GfxProbe::SavePicture(picture, o.out);
    graphics.gFlipBuffers();
    return !saved ? 1 : passed ? 0 : GfxProbe::FailChecks();
}

} // namespace

int RunSpriteCommand(int argc, char** argv)
{
    SSpriteOptions o;
    if (!ParseSpriteOptions(argc, argv, o))
        return Tools::Usage();
    std::string failure;
    if (!GfxProbe::CheckSpriteFile(o.spr, failure) || !Tools::CheckOutput(o.out, failure))
        return Tools::Fail(failure);
    if (!RequireDisplay())
        return 1;
    GfxProbe::OpenLog(o.log);
    return GfxProbe::RunWithSprites(CreateGraphics_OGL, "gfxprobe sprite",
                                    [&](CGraphics& graphics) { return DrawSprite(graphics, o); });
}
