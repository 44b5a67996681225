// sprtool: makes and inspects sprite libraries (.spr) through the engine's
// writer and reader.
//
//   sprtool make OUT.spr [--pack png|jpeg|tga|dds|fimg] [--atlas]
//           --sprite NAME [--fps F] [--loop N] [--pingpong] [--reverse]
//           [--discard] [--mipmaps] FRAME.png... [--sprite ...]
//           (F frames a second, 0 to 1000; 15 when not given)
//   sprtool info FILE.spr
//   sprtool solid OUT.png W H [0x]RRGGBBAA   (a one-colour PNG, for frames;
//           the colour eight hex digits)
//   sprtool library OUT VERSION PATH=SPRITE,SPRITE...  (the sprite-library
//           stream that maps and scene documents embed, for fuzz seeds)
//
// info prints "version 0x%x", then per bitmap "bitmap I WxH colour=C alpha=A
// profile=P" (C and A: pack sizes in bytes, P: profile id), per sprite
// "sprite NAME frames=N fps=F loop=L pingpong=0|1 reverse=0|1" and per frame
// "frame I WxH pieces=K". Exit status 2 with the usage for a command line it
// does not take; 1 on any failure, with one line naming the file and the
// reason on stderr.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/StdioFile.h"
#include "engine/resources/BitmapIO.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprFileWriter.h"
#include "sdk/spr/SprSpriteLib.h"
#include "tools/common/ToolSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using Engine::Resources::CBitmapIO;

namespace {

using Tools::Fail;
using Tools::Usage;

const char kUsage[] = "usage: sprtool make OUT.spr [--pack png|jpeg|tga|dds|fimg] [--atlas] --sprite NAME [--fps F]\n"
                      "                [--loop N] [--pingpong] [--reverse] [--discard] [--mipmaps] FRAME.png... "
                      "[--sprite ...]\n"
                      "       sprtool info FILE.spr\n"
                      "       sprtool solid OUT.png W H [0x]RRGGBBAA   (the colour: eight hex digits)\n"
                      "       sprtool library OUT VERSION PATH=SPRITE,SPRITE...\n";

// The image of a frame; false with the failure line's words.
bool ReadImage(const std::string& path, CBitmapIO::CImage& image, std::string& failure)
{
    std::vector<uint8_t> bytes;
    if (!Tools::ReadInput(path, bytes, failure))
        return false;
    // The reader's own words go to the log, which no one reads here.
    if (bytes.size() > size_t(INT32_MAX) ||
        !CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false) ||
        !(image.m_format == PixelFormatA8B8G8R8)) {
        failure = Tools::CannotRead(path, "cut short, or not an image sprtool reads (PNG, JPEG, TGA, ...)");
        return false;
    }
    return true;
}

// Writes the bytes; a failure is the tool's one line naming the file.
int WriteOut(const char* path, const std::vector<uint8_t>& bytes)
{
    std::string reason;
    if (!Tools::WriteWholeFile(path, bytes, reason))
        return Fail(Tools::CannotWrite(path, reason));
    return 0;
}

struct SPack
{
    const char* name;
    int32_t color, alpha;
};
constexpr SPack kPacks[] = {
    {"png", AnimSDK::CSprProfile::PackPngAlpha, AnimSDK::CSprProfile::AlphaNone},
    {"jpeg", AnimSDK::CSprProfile::PackJpegQuality, AnimSDK::CSprProfile::AlphaPng},
    {"tga", AnimSDK::CSprProfile::PackTga, AnimSDK::CSprProfile::AlphaNone},
    {"dds", AnimSDK::CSprProfile::PackDds, AnimSDK::CSprProfile::AlphaNone},
    {"fimg", AnimSDK::CSprProfile::PackFimg, AnimSDK::CSprProfile::AlphaNone},
};

// 0 holds the first frame. A frame of a thousandth of a second is already
// far shorter than one the game draws: more would only skip frames.
constexpr float kMaxFps = 1000.0f;

struct SSpriteArgs
{
    std::string name;
    float fps = 15.0f;
    int loop = 0;
    bool pingPong = false, reverse = false, discard = false, mipMaps = false;
    std::vector<std::string> frames;
};

int Make(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const char* out = argv[2];
    const SPack* pack = &kPacks[0];
    bool atlas = false;
    std::vector<SSpriteArgs> sprites;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--pack" && hasValue) {
            const std::string kind = argv[++i];
            pack = nullptr;
            for (const SPack& p : kPacks)
                if (kind == p.name)
                    pack = &p;
            if (!pack)
                return Usage();
        } else if (a == "--atlas") {
            atlas = true;
        } else if (a == "--sprite" && hasValue) {
            sprites.push_back({});
            sprites.back().name = argv[++i];
        } else if (sprites.empty()) {
            return Usage();
        } else if (a == "--fps" && hasValue) {
            if (!Tools::ParseNumber(argv[++i], sprites.back().fps, 0.0f, kMaxFps))
                return Usage();
        } else if (a == "--loop" && hasValue) {
            if (!Tools::ParseInt(argv[++i], sprites.back().loop, 0))
                return Usage();
        } else if (a == "--pingpong") {
            sprites.back().pingPong = true;
        } else if (a == "--reverse") {
            sprites.back().reverse = true;
        } else if (a == "--discard") {
            sprites.back().discard = true;
        } else if (a == "--mipmaps") {
            sprites.back().mipMaps = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            sprites.back().frames.push_back(a);
        }
    }
    if (sprites.empty())
        return Usage();
    std::string failure;
    if (!Tools::CheckOutput(out, failure))
        return Fail(failure);
    CSprFileWriter writer(pack->color, pack->alpha);
    for (const SSpriteArgs& s : sprites) {
        std::vector<CBitmapIO::CImage> frames(s.frames.size());
        for (size_t f = 0; f < frames.size(); ++f)
            if (!ReadImage(s.frames[f], frames[f], failure))
                return Fail(failure);
        AnimSDK::CSprAnimation* sprite = writer.AddSprite(s.name.c_str(), frames, atlas);
        sprite->m_frameRate = s.fps;
        sprite->m_loopCount = s.loop;
        sprite->m_pingPong = s.pingPong;
        sprite->m_reverse = s.reverse;
        sprite->m_flags = (s.discard ? AnimSDK::CSprAnimation::kDiscardImage : 0) |
            (s.mipMaps ? AnimSDK::CSprAnimation::kMipMaps : 0);
    }
    const std::vector<uint8_t> bytes = writer.Store();
    if (bytes.empty())
        return Fail(Tools::CannotWrite(out, "the images could not be packed"));
    return WriteOut(out, bytes);
}

int Info(const char* path)
{
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!Tools::ReadInput(path, bytes, failure))
        return Fail(failure);
    if (bytes.size() > size_t(INT32_MAX))
        return Fail(Tools::CannotRead(path, "too large for a sprite file"));
    CMemoryFile stream(bytes.data(), int32_t(bytes.size()));
    try {
        CArchive ar(stream, false);
        ref_ptr<CSprFile> file(new CSprFile(nullptr, path));
        file->Load(ar, false);
        const CAnimSDKSprFile& doc = file->GetDocument();
        std::printf("version 0x%x\n", unsigned(doc.m_version));
        for (const auto& entry : file->GetBitmapEntries()) {
            const AnimSDK::CAnimBitmap& b = *entry->bitmap;
            std::printf("bitmap %d %dx%d colour=%d alpha=%d profile=%d\n", entry->index, int(entry->image->GetWidth()),
                        int(entry->image->GetHeight()), int(b.m_ImagePackSize), int(b.m_alphaPackSize),
                        b.m_profile ? int(b.m_profile->m_id) : -1);
        }
        for (const auto& s : doc.m_sprites) {
            std::printf("sprite %s frames=%d fps=%g loop=%d pingpong=%d reverse=%d\n", s->m_name.c_str(),
                        s->GetFrameCount(), double(s->m_frameRate), int(s->m_loopCount), s->m_pingPong ? 1 : 0,
                        s->m_reverse ? 1 : 0);
            for (int f = 0; f < s->GetFrameCount(); ++f) {
                const AnimSDK::CSprAnimFrame& frame = *s->m_frames[size_t(f)];
                std::printf("frame %d %dx%d pieces=%d\n", f, int(frame.m_width), int(frame.m_height),
                            int(frame.m_pieces.size()));
            }
        }
    } catch (const CException& e) {
        return Fail(Tools::CannotRead(path, Tools::PlainReason(e.what(), "a sprite file")));
    }
    return 0;
}

int Solid(int argc, char** argv)
{
    if (argc != 6)
        return Usage();
    CBitmapIO::CImage image;
    uint32_t rgba = 0;
    if (!Tools::ParseInt(argv[3], image.m_width, 1, 4096) || !Tools::ParseInt(argv[4], image.m_height, 1, 4096) ||
        !Tools::ParseColour(argv[5], rgba))
        return Usage();
    image.m_data.resize(size_t(image.m_width) * size_t(image.m_height) * 4);
    for (size_t i = 0; i < image.m_data.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            image.m_data[i + size_t(c)] = uint8_t(rgba >> (24 - 8 * c));
    std::vector<uint8_t> png;
    if (!CBitmapIO::WritePNG(image, png, true, -1))
        return Fail(Tools::CannotWrite(argv[2], "the PNG encoder failed"));
    return WriteOut(argv[2], png);
}

int Library(int argc, char** argv)
{
    uint32_t version = 0;
    if (argc < 4 || !Tools::ParseInt(argv[3], version))
        return Usage();
    SprSDK::CSpriteLibDoc doc;
    SprSDK::CSprSpriteLib lib(&doc);
    for (int i = 4; i < argc; ++i) {
        const std::string spec = argv[i];
        const size_t eq = spec.find('=');
        SprSDK::CSprSpriteFile* file = lib.AddFile(spec.substr(0, eq).c_str());
        for (size_t at = eq; at != std::string::npos && at + 1 < spec.size();) {
            const size_t comma = spec.find(',', at + 1);
            file->AddSprite(spec.substr(at + 1, comma == std::string::npos ? comma : comma - at - 1).c_str());
            at = comma;
        }
    }
    CMemoryFile stream;
    {
        CArchive ar(stream, true);
        lib.Serialize(ar, version);
    }
    return WriteOut(argv[2], std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()));
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("sprtool", kUsage);
    return Tools::RunGuarded([&] {
        if (argc < 2)
            return Usage();
        const std::string command = argv[1];
        if (command == "make")
            return Make(argc, argv);
        if (command == "info" && argc == 3)
            return Info(argv[2]);
        if (command == "solid")
            return Solid(argc, argv);
        if (command == "library")
            return Library(argc, argv);
        return Usage();
    });
}
