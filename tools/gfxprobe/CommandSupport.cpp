#include "tools/gfxprobe/CommandSupport.h"

#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/input/InputState.h"
#include "engine/resources/BitmapIO.h"
#include "tools/gfxprobe/SpritesScene.h"

#include <cstdio>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>

namespace GfxProbe {

using namespace Engine;
using namespace Engine::Graphics;

bool ParseDrawOption(const std::string& option, const char* value, SDrawOptions& o)
{
    if (option == "--out")
        o.out = value;
    else if (option == "--log")
        o.log = value;
    else if (option == "--at")
        return std::sscanf(value, "%d,%d", &o.x, &o.y) == 2;
    else if (option == "--expect") {
        SExpect e;
        if (std::sscanf(value, "%d,%d,%x", &e.x, &e.y, &e.rgb) != 3)
            return false;
        o.expects.push_back(e);
    } else
        return false;
    return true;
}

bool CheckExpects(const SPicture& picture, const std::vector<SExpect>& expects, bool showWanted)
{
    bool passed = true;
    for (const SExpect& e : expects) {
        const uint32_t c = picture.At(e.x, e.y); // 0xBBGGRR
        const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        const bool ok = rgb == e.rgb;
        std::printf("%s pixel %d,%d %06X%s\n", ok ? "ok" : "FAILED", e.x, e.y, unsigned(rgb),
                    ok || !showWanted ? "" : (" wanted " + std::to_string(e.rgb)).c_str());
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
    bool saved = Resources::CBitmapIO::WritePNG(image, png, false, -1);
    if (saved) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        saved = bool(out);
    }
    if (!saved)
        std::printf("FAILED save: %s could not be written\n", path.c_str());
    return saved;
}

void OpenLog(const std::string& path)
{
    if (path.empty())
        return;
    CLog::GetInstance().SetPath(path.c_str());
    CLog::GetInstance().Open(false);
}

void BeginSpriteFrame(CGraphics& graphics)
{
    BeginBlackScene(graphics);
    graphics.Enable(Switch_AlphaBlend);
    graphics.SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
#if defined(__SANITIZE_ADDRESS__)
    // llvmpipe keeps a few bytes from the process's first draw (as in the
    // render command); that draw is an invisible quad here.
    __lsan::ScopedDisabler firstDrawOfTheProcess;
#endif
    CAnimSprite::GetEmpty().Draw(0.0f, 0.0f, uint32_t(0x00000000));
}

int RunWithSprites(const Factory& factory, const char* title, const std::function<int(CGraphics&)>& run)
{
    CFileManager::GetInstance().SetLooseFilesAllowed(true);
    Input::CInputState input;
    std::unique_ptr<CGraphics> graphics(factory(&input));
    CVideoMode mode;
    mode.width = 800;
    mode.height = 600;
    mode.colorBits = 24;
    mode.alphaBits = 8;
    mode.requireHardware = false;
    if (!graphics->InitDriverLibrary() || !graphics->Create(title, mode)) {
        std::fprintf(stderr, "gfxprobe: the renderer could not be created\n");
        graphics->Destroy();
        return 2;
    }
    int status = 1;
    if (StartSprites(*graphics)) {
        try {
            status = run(*graphics);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "gfxprobe: %s\n", e.what());
        }
        graphics->DropResourceManagers();
        StopSprites(*graphics);
    }
    graphics->Destroy();
    graphics->DoneDriverLibrary();
    CLog::GetInstance().Close();
    return status;
}

} // namespace GfxProbe
