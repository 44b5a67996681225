// The demo content being built: the files of the pack by name, the build
// options (which names to leave out, whether to write the pictures as PNG
// too), and the sprite sheets that become .spr files.
#pragma once

#include "engine/resources/BitmapIO.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Engine::Graphics {
class CSprFileWriter;
}

namespace Demo {

class CCanvas;

struct SBuildOptions
{
    std::string out; // the output folder
    bool png = false; // every picture also as out/png/<sheet>/<sprite>-<frame>.png
    std::set<std::string> omit; // names left out, to make damaged packs for the lint
    bool splashb = false; // a third splash picture
    int startLevel = -1; // >= 0: the locale string "start_level"
};

class CContent
{
public:
    explicit CContent(const SBuildOptions& options) : m_options(options) {}

    const SBuildOptions& Options() const { return m_options; }
    bool Omitted(const std::string& name) const { return m_options.omit.count(name) != 0; }

    // Thread-safe; a file of the same name replaces the earlier one.
    void AddFile(const std::string& name, std::vector<uint8_t> bytes);
    void AddText(const std::string& name, const std::string& text);
    // A PNG of the picture under out/png/<folder>/<name>.png (when asked).
    void WritePng(const std::string& folder, const std::string& name,
                  const Engine::Resources::CBitmapIO::CImage& image);

    // The "font" elements of the locale, by font id (thread-safe).
    void AddFontXml(const std::string& id, const std::string& xml);
    std::map<std::string, std::string> FontXml() const;

    // The pack of every file in name order; false with the reason.
    bool SavePack(const std::string& path, std::string& error) const;
    const std::map<std::string, std::vector<uint8_t>>& Files() const { return m_files; }

private:
    const SBuildOptions& m_options;
    mutable std::mutex m_lock;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::map<std::string, std::string> m_fontXml;
};

// One .spr file: sprites of frames, left out when their name is omitted.
// Every frame of the file is laid out in square power-of-two bitmaps.
class CSpriteSheet
{
public:
    // path: the name in the pack, such as "spr/splash.spr". A frame stays
    // in one piece unless it is larger than the largest bitmap, or, with
    // cutLargePictures (for sheets whose large pictures the game draws
    // unscaled: a zoomed one would pick neighbouring texels along the
    // seams), its longer side is 512 pixels or more and cutting fills
    // the bitmaps better.
    CSpriteSheet(CContent& content, std::string path, bool cutLargePictures = false);
    ~CSpriteSheet();

    void Add(const std::string& name, std::vector<Engine::Resources::CBitmapIO::CImage> frames, float fps = 15.0f);
    void Add(const std::string& name, const CCanvas& canvas);
    // Font glyphs, each frame in one piece.
    void AddAtlas(const std::string& name, const std::vector<Engine::Resources::CBitmapIO::CImage>& frames);
    // Stores the file in the content.
    void Finish();

private:
    CContent& m_content;
    std::string m_path;
    std::string m_folder; // for the PNGs: the file name without folder and extension
    std::unique_ptr<Engine::Graphics::CSprFileWriter> m_writer;
};

} // namespace Demo
