/*
 * Collects the generated files of the demo in memory by name and writes them out as one pack. A
 * sprite sheet gathers its frames in a writer of its own and passes the finished bytes on only in
 * Finish, so a sheet that is not finished leaves nothing in the pack. One lock guards both the
 * files and the font elements, which lets several threads add to the same content; a sheet has no
 * lock of its own. SavePack belongs at the end, as it writes just what has been added by then.
 */
#include "tools/mkdemo/Content.h"

#include "engine/core/PakWriter.h"
#include "engine/resources/SprFileWriter.h"
#include "tools/mkdemo/Canvas.h"

#include <filesystem>
#include <fstream>

namespace Demo {

namespace {

// Nothing of the game reads a picture's pixels once its texture is made,
// and a reset that loses the textures reloads them from the pack: the
// decoded image is let go at upload instead of being held beside the
// texture.
void DiscardImage(AnimSDK::CSprAnimation& animation)
{
    animation.m_flags |= AnimSDK::CSprAnimation::kDiscardImage;
}

} // namespace

void CContent::AddFile(const std::string& name, std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_files[name] = std::move(bytes);
}

void CContent::AddText(const std::string& name, const std::string& text)
{
    // AddFile takes the lock itself: taking it here as well would lock a std::mutex twice in one
    // thread.
    AddFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

void CContent::AddFontXml(const std::string& id, const std::string& xml)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fontXml[id] = xml;
}

std::map<std::string, std::string> CContent::FontXml() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A copy, so the caller can walk it after the lock is released while other threads go on
    // adding.
    return m_fontXml;
}

void CContent::WritePng(const std::string& folder, const std::string& name,
                        const Engine::Resources::CBitmapIO::CImage& image)
{
    if (!m_options.png)
        return;
    std::vector<uint8_t> bytes;
    if (!Engine::Resources::CBitmapIO::WritePNG(image, bytes, true, -1))
        return;
    const std::filesystem::path dir = std::filesystem::path(m_options.out) / "png" / folder;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::ofstream(dir / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool CContent::SavePack(const std::string& path, std::string& error) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    Engine::CPakWriter writer;
    // The map goes by name, so the order in which threads added the files does not show in the
    // pack.
    for (const auto& [name, bytes] : m_files)
        if (!writer.AddFile(Engine::CString(name.c_str()), bytes.data(), bytes.size())) {
            error = "'" + name + "' does not fit in a pack";
            return false;
        }
    if (!writer.Save(Engine::CString(path.c_str()))) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

CSpriteSheet::CSpriteSheet(CContent& content, std::string path, bool cutLargePictures)
    : m_content(content), m_path(std::move(path)), m_writer(new Engine::Graphics::CSprFileWriter())
{
    // "spr/splash.spr" gives "splash", so the first frame of splash0 goes to
    // png/splash/splash0-0.png.
    m_folder = std::filesystem::path(m_path).stem().string();
    if (cutLargePictures) {
        Engine::Graphics::SSprPackOptions options;
        options.cutSide = 512;
        m_writer->SetPackOptions(options);
    }
}

// Defined here because the header only declares CSprFileWriter, and the unique_ptr needs the whole
// type to delete it.
CSpriteSheet::~CSpriteSheet() = default;

void CSpriteSheet::Add(const std::string& name, std::vector<Engine::Resources::CBitmapIO::CImage> frames, float fps)
{
    if (m_content.Omitted(name))
        return;
    // The PNGs come first: the frames are moved into the writer below.
    for (size_t i = 0; i < frames.size(); ++i)
        m_content.WritePng(m_folder, name + "-" + std::to_string(i), frames[i]);
    AnimSDK::CSprAnimation* animation = m_writer->AddPackedSprite(name.c_str(), std::move(frames));
    if (animation) {
        animation->m_frameRate = fps;
        DiscardImage(*animation);
    }
}

void CSpriteSheet::Add(const std::string& name, const CCanvas& canvas)
{
    Add(name, {canvas.ToImage()});
}

void CSpriteSheet::AddAtlas(const std::string& name, const std::vector<Engine::Resources::CBitmapIO::CImage>& frames)
{
    if (m_content.Omitted(name))
        return;
    // Glyphs stay whole: a letter drawn in pieces would gain nothing.
    if (AnimSDK::CSprAnimation* animation = m_writer->AddPackedSprite(name.c_str(), frames, false))
        DiscardImage(*animation);
}

void CSpriteSheet::Finish()
{
    // The omitted names may hold a whole file, such as "spr/common.spr". The PNGs of its sprites
    // are written all the same, since Add looks only at the sprite's name.
    if (m_content.Omitted(m_path))
        return;
    m_content.AddFile(m_path, m_writer->Store());
}

} // namespace Demo
