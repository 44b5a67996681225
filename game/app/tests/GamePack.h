// The smallest data pack the game starts on, written by the engine's own
// writers: settings, an empty level list, a locale, the common sprites with
// the cursor and the loading screen's pictures, the loading document, two
// splash pictures (gradients, so that a wrong or shifted picture shows) and
// the eight interface sounds. The main menu that follows the splash takes its
// documents, pictures, music, effects, texts and settings from the demo pack
// the build makes, when the test knows it.
#pragma once

#include "engine/core/File.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakWriter.h"
#include "engine/core/PlayerProfiles.h"
#include "engine/resources/BitmapIO.h"
#include "engine/resources/SprFileWriter.h"
#include "engine/sound/SoundWriters.h"
#include "game/app/GameConfigFile.h"
#include "game/app/PlayerProfile.h"
#include "testsupport/PlaceWriting.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameTest {

using Engine::Resources::CBitmapIO;

struct SGamePackOptions
{
    std::string startLevel; // the locale's "start_level", none when empty
    bool withoutSplash = false; // leaves out spr/splash.spr
    // The demo pack the main menu's content is copied from; none when empty.
#ifdef GAME_DEMO_PACK
    std::string menuFrom = GAME_DEMO_PACK;
#else
    std::string menuFrom;
#endif
};

// The entries of a pack by name; empty when it cannot be read.
inline std::vector<std::pair<std::string, std::string>> ReadPackEntries(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> entries;
    Engine::CPakFile pack;
    if (!pack.Load(path.c_str()))
        return entries;
    for (int i = 0; i < pack.GetEntryCount(); ++i) {
        Engine::CFile file;
        if (!pack.OpenEntry(i, file))
            return {};
        std::string bytes(size_t(file.GetSize()), '\0');
        if (file.Read(bytes.data(), int32_t(bytes.size())) != int32_t(bytes.size()))
            return {};
        entries.emplace_back(pack.GetEntryName(i).c_str(), bytes);
    }
    return entries;
}

// An 800 x 600 picture: red across, green down, blue by the seed.
inline CBitmapIO::CImage SplashPicture(int seed)
{
    CBitmapIO::CImage image;
    image.m_width = 800;
    image.m_height = 600;
    image.m_data.resize(800 * 600 * 4);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            uint8_t* p = &image.m_data[size_t(y * 800 + x) * 4];
            p[0] = uint8_t(seed ? 255 - x * 255 / 799 : x * 255 / 799);
            p[1] = uint8_t(y * 255 / 599);
            p[2] = uint8_t(seed ? 200 : 40);
            p[3] = 255;
        }
    }
    return image;
}

inline CBitmapIO::CImage SolidPicture(int width, int height, uint32_t rgba)
{
    CBitmapIO::CImage image;
    image.m_width = width;
    image.m_height = height;
    image.m_data.resize(size_t(width * height) * 4);
    for (size_t i = 0; i < image.m_data.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            image.m_data[i + size_t(c)] = uint8_t(rgba >> (24 - 8 * c));
    return image;
}

inline void AddText(Engine::CPakWriter& pak, const char* name, const std::string& text)
{
    pak.AddFile(name, text.data(), text.size());
}

inline void AddBytes(Engine::CPakWriter& pak, const char* name, const std::vector<uint8_t>& bytes)
{
    pak.AddFile(name, bytes.data(), bytes.size());
}

// False when a writer failed.
inline bool WriteGamePack(const std::string& path, const SGamePackOptions& options = SGamePackOptions())
{
    Engine::CPakWriter pak;
    std::string strings = "<string id=\"HELLO\">Hello</string>";
    if (!options.startLevel.empty())
        strings += "<string id=\"start_level\">" + options.startLevel + "</string>";
    std::string settings = "<game><settings speed=\"1.5\" count=\"3\"/></game>";
    std::string locale = "<locales><locale lang=\"EN\"><strings>" + strings + "</strings></locale></locales>";
    if (!options.menuFrom.empty()) {
        const auto entries = ReadPackEntries(options.menuFrom);
        if (entries.empty())
            return false;
        for (const auto& [name, bytes] : entries) {
            if (name == "xml/game.xml") {
                settings = bytes;
            } else if (name == "Locale.xml") {
                locale = bytes;
                const size_t at = locale.find("<strings>");
                if (at == std::string::npos)
                    return false;
                locale.insert(at + 9, strings);
            } else if (name.rfind("place/mainmenu", 0) == 0 || name.rfind("spr/mainmenu", 0) == 0 ||
                       name.rfind("ogg/music/menu", 0) == 0 || name.rfind("lumo/", 0) == 0) {
                pak.AddFile(name.c_str(), bytes.data(), bytes.size());
            }
        }
    }
    AddText(pak, "xml/game.xml", settings);
    AddText(pak, "xml/levels.xml", "<levels/>");
    AddText(pak, "Locale.xml", locale);

    Engine::Graphics::CSprFileWriter common;
    common.AddSprite("cursor", {SolidPicture(16, 16, 0xFFFFFFFFu)});
    common.AddSprite("loading_bg", {SolidPicture(800, 600, 0x202830FFu)});
    common.AddSprite("loading_fill", {SolidPicture(400, 14, 0x4AB8E8FFu)});
    common.AddSprite("spinner", {SolidPicture(32, 32, 0xFFFFFFFFu), SolidPicture(32, 32, 0x808080FFu)});
    const std::vector<uint8_t> commonBytes = common.Store();
    if (commonBytes.empty())
        return false;
    AddBytes(pak, "spr/common.spr", commonBytes);
    // The waiting sign is hidden in the document: the loading pass draws it
    // all the same.
    AddBytes(pak, "place/loading.place",
             EngineTest::StorePlace({{"bg", {{"bg", "spr/common.spr", "loading_bg", 0, 0, 800, 600}}},
                                     {"line_bg", {{"bar", "spr/common.spr", "loading_fill", 200, 540, 400, 14}}},
                                     {"line", {}},
                                     {"line2", {{"line2", "spr/common.spr", "spinner", 384, 284, 32, 32, true}}}}));
    if (!options.withoutSplash) {
        Engine::Graphics::CSprFileWriter splash;
        splash.AddSprite("splash0", {SplashPicture(0)});
        splash.AddSprite("splash1", {SplashPicture(1)});
        const std::vector<uint8_t> splashBytes = splash.Store();
        if (splashBytes.empty())
            return false;
        AddBytes(pak, "spr/splash.spr", splashBytes);
    }

    std::vector<int16_t> pcm(2205);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t((i % 50) * 200 - 5000);
    const std::vector<uint8_t> ogg = Engine::Sound::EncodeOggVorbis(22050, 1, pcm.data(), uint32_t(pcm.size()));
    if (ogg.empty())
        return false;
    for (const char* name :
         {"button1", "button2", "name", "window_open", "window_close", "open_door", "close_door", "scores"})
        AddBytes(pak, ("ogg/fx/" + std::string(name) + ".ogg").c_str(), ogg);
    return pak.Save(path.c_str());
}

// A config file of the game made through its own classes.
class CConfigImage : public Engine::IConfigFactory
{
public:
    CConfigImage() : m_config(CreateConfigFile()), m_profiles(new Engine::CPlayerProfiles(*this))
    {
        m_config->SetPlayerProfiles(m_profiles.get_raw());
    }
    Engine::CStdGameConfigFile* CreateConfigFile() override { return new Game::CGameConfigFile; }
    Engine::CStdGamePlayerProfile* CreatePlayerProfile() override { return new Game::CPlayerProfile; }

    Game::CPlayerProfile& AddProfile(const char* name, int level, int subLevel)
    {
        auto* profile = new Game::CPlayerProfile;
        profile->SetName(name);
        profile->SetLevel(level);
        profile->SetSubLevel(subLevel);
        m_profiles->InsertProfile(profile, -1);
        return *profile;
    }
    void SetCurrent(int index) { m_profiles->SetCurrentProfileIndex(index); }
    Engine::CStdGameConfigFile& GetConfig() { return *m_config; }
    std::string Bytes()
    {
        Engine::CMemoryFile image;
        m_config->SaveToMemory(image);
        return std::string(reinterpret_cast<const char*>(image.GetBuffer()), size_t(image.GetSize()));
    }

private:
    Engine::ref_ptr<Engine::CStdGameConfigFile> m_config;
    Engine::ref_ptr<Engine::CPlayerProfiles> m_profiles;
};

} // namespace GameTest
