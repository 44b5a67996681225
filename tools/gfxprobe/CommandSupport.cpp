/*
 * Carries a drawing command from its options to its exit status. Input files are first read by the
 * same kinds of reader the engine and SDK use, with the results thrown away, so that a bad file is
 * reported before a window opens. RunWithSprites then owns the renderer's whole life around the
 * command's callback, which can begin a frame with BeginSpriteFrame, test pixels and save the
 * picture. Failures come back as text or as a status, and exceptions from the readers and the
 * callback are turned into messages here.
 */
#include "tools/gfxprobe/CommandSupport.h"

#include "engine/core/Archive.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryFile.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/input/InputState.h"
#include "engine/resources/BitmapIO.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "sdk/anim/SprFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "tools/common/ToolSupport.h"
#include "tools/gfxprobe/SpritesScene.h"

#include <cstdio>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstring>
#include <exception>
#include <memory>

namespace GfxProbe {

using namespace Engine;
using namespace Engine::Graphics;

// False covers both an option that is not known here and a value that does not parse. The options
// are changed only once the whole value has been read, so a refused --at or --expect leaves them
// as they were.
bool ParseDrawOption(const std::string& option, const char* value, SDrawOptions& o)
{
    if (option == "--out")
        o.out = value;
    else if (option == "--log")
        o.log = value;
    else if (option == "--at") {
        int at[2];
        if (!Tools::ParseList(value, at))
            return false;
        o.x = at[0], o.y = at[1];
    } else if (option == "--expect") {
        const std::vector<std::string> parts = Tools::SplitAt(value, ',');
        SExpect e;
        if (parts.size() != 3 || !Tools::ParseInt(parts[0].c_str(), e.x) || !Tools::ParseInt(parts[1].c_str(), e.y) ||
            !Tools::ParseColour(parts[2].c_str(), e.rgb, 6))
            return Tools::Refuse(value, "is not X,Y,RRGGBB");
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
        // Swaps the red and blue bytes to match the way --expect is written, and drops the top
        // byte. A pixel of 0x332211 becomes 0x112233.
        const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        const bool ok = rgb == e.rgb;
        std::printf("%s pixel %d,%d %06X%s\n", ok ? "ok" : "FAILED", e.x, e.y, unsigned(rgb),
                    ok || !showWanted ? "" : (" wanted " + std::to_string(e.rgb)).c_str());
        // Goes on after a failure, so that each expected pixel gets its line in the output.
        passed = passed && ok;
    }
    return passed;
}

int FailChecks()
{
    return Tools::Fail("the picture did not pass every check (see the FAILED lines)");
}

bool SavePicture(const SPicture& picture, const std::string& path)
{
    Resources::CBitmapIO::CImage image;
    image.m_width = picture.width, image.m_height = picture.height;
    image.m_data.resize(picture.pixels.size() * 4);
    // The length comes from the destination, sized at four bytes per pixel, so the elements of
    // picture.pixels must be 32 bits wide.
    std::memcpy(image.m_data.data(), picture.pixels.data(), image.m_data.size());
    std::vector<uint8_t> png;
    // This text stands when the encoder fails, as the file is then never written; a failing write
    // gets the variable to put its own reason in.
    std::string reason = "the PNG encoder failed";
    if (Resources::CBitmapIO::WritePNG(image, png, false, -1) && Tools::WriteWholeFile(path, png, reason))
        return true;
    Tools::Fail(Tools::CannotWrite(path, reason));
    return false;
}

// Runs the reader over the file's bytes; false with the failure line's
// words when the file cannot be read or the reader refuses it.
template <class TRead> bool CheckDocument(const std::string& path, const char* kind, std::string& failure, TRead&& read)
{
    std::vector<uint8_t> bytes;
    if (!Tools::ReadInput(path, bytes, failure))
        return false;
    // The memory file takes a signed 32-bit length, so anything above 2147483647 bytes must be
    // turned away before the cast below.
    if (bytes.size() > size_t(INT32_MAX)) {
        failure = Tools::CannotRead(path, "larger than 2 GiB");
        return false;
    }
    try {
        CMemoryFile stream(bytes.data(), int32_t(bytes.size()));
        CArchive archive(stream, false);
        read(archive);
    } catch (const std::exception& e) {
        failure = Tools::CannotRead(path, Tools::PlainReason(e.what(), kind));
        return false;
    }
    return true;
}

bool CheckSpriteFile(const std::string& path, std::string& failure)
{
    // The document is dropped after reading; all that counts is whether Serialize throws.
    return CheckDocument(path, "a sprite file", failure, [](CArchive& archive) {
        AnimSDK::CSprFile document;
        document.Serialize(archive);
    });
}

bool CheckPlaceFile(const std::string& path, std::string& failure)
{
    return CheckDocument(path, "a scene document", failure, [&](CArchive& archive) {
        PlaceSDK::CPlainPlaceDocument bundle;
        ref_ptr<Scene::CScene> scene(new Scene::CScene);
        // The scene graph is taken apart on both paths, also when the reader throws with the scene
        // half built. The exception then travels on to CheckDocument, which words the failure.
        try {
            PlaceSDK::ReadPlaceFile(archive, bundle.doc, *scene, path.c_str());
        } catch (...) {
            Scene::ReleaseSceneGraph(scene.Get());
            throw;
        }
        Scene::ReleaseSceneGraph(scene.Get());
    });
}

bool CheckLocaleFile(const std::string& path, std::string& failure)
{
    if (!Tools::CheckInput(path, failure))
        return false;
    CFileManager::GetInstance().SetLooseFilesAllowed(true);
    // Must exist before the load, so that the parser's log lines are caught.
    Tools::CLogCapture log;
    try {
        CLocaleManager locales;
        locales.Load(path.c_str());
    } catch (const std::exception& e) {
        // The XML parser says in the log where a damaged file goes wrong.
        const std::vector<std::string> parser = log.LinesWith("XML");
        // The parser's last line is preferred because it tells where the file is damaged; the
        // exception's text serves when the parser logged nothing.
        const std::string reason = Tools::PlainReason(parser.empty() ? e.what() : parser.back(), "a locale file");
        failure = Tools::CannotRead(path, "not a locale file (" + reason + ")");
        return false;
    }
    return true;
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
    // Blending must be set before the invisible quad is drawn: with a source alpha of 0 the result
    // is 0 times the quad plus 1 times the black already there, so the picture does not change.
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
    // Declared before the renderer, which is handed its address, and so destroyed after it.
    Input::CInputState input;
    std::unique_ptr<CGraphics> graphics(factory(&input));
    CVideoMode mode;
    mode.width = 800;
    mode.height = 600;
    mode.colorBits = 24;
    mode.alphaBits = 8;
    mode.requireHardware = false;
    if (!graphics->InitDriverLibrary() || !graphics->Create(title, mode)) {
        graphics->Destroy();
        return Tools::Fail("the renderer could not be created");
    }
    // Stays 1 when the sprite queue does not start, as run is then not called.
    int status = 1;
    if (StartSprites(*graphics)) {
        // Catching here, inside the renderer's lifetime, lets the teardown below run after a
        // failed command as well.
        try {
            status = run(*graphics);
        } catch (const std::exception& e) {
            // A file the command's file names may be the one that is missing.
            const std::string named = Tools::NamedFileProblem(e.what(), "");
            status = Tools::Fail(named.empty() ? Tools::PlainReason(e.what(), "a file the probe reads") : named);
        }
        // Taken down in reverse: resources and the sprite queue go while the renderer still
        // exists, then the renderer, then its driver library. The log closes last, so it can still
        // take what is written during these steps.
        graphics->DropResourceManagers();
        StopSprites(*graphics);
    }
    graphics->Destroy();
    graphics->DoneDriverLibrary();
    CLog::GetInstance().Close();
    return status;
}

} // namespace GfxProbe
