/*
 * Checks a finished data pack by reading it through the engine's and the game's own loaders and
 * writing down in plain words whatever does not hold. One checker object serves one pack: it
 * mounts the pack, runs the checks one after another, unmounts it and sums up. The level list has
 * to be read first and the strings second, because later checks work from what these two leave
 * behind. Sprite files and converted bitmaps sit in caches that the checks share, so a broken file
 * is loaded and reported once. A check that finds a fault usually notes it and goes on, so that a
 * single run names as many faults as it can.
 */
#include "tools/mkdemo/Lint.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/PixelConversion.h"
#include "engine/resources/SprFile.h"
#include "engine/sound/SampleDecoder.h"
#include "game/autoplay/LevelPack.h"
#include "game/board/GameSettings.h"
#include "sdk/map/MapDoc.h"
#include "sdk/spr/SprSpriteLib.h"
#include "sdk/anim/SprAnimFrame.h"
#include "sdk/anim/SprAnimation.h"
#include "sdk/anim/SprFrame.h"
#include "game/board/LevelDesc.h"
#include "tools/common/ToolSupport.h"
#include "tools/mkdemo/Layout.h"
#include "tools/mkdemo/LintRules.h"
#include "tools/mkdemo/LookRules.h"
#include "tools/mkdemo/RelicPaths.h"
#include "tools/mkdemo/Texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace Demo {

namespace {

using Engine::CString;

// The generator's seed for every board the lint builds.
constexpr uint32_t kBoardSeed = 1;

// Holds the state of a single run: the report, the caches and what the early checks have read. The
// overridden methods are the narrow view of the pack that CheckPlaces and CheckLook get, so those
// rules share the caches and the list of reported problems without knowing this class.
class CLint final : public ILintContext
{
public:
    explicit CLint(const SLintOptions& options) : m_options(options) {}

    SLintReport Run();

    void Problem(const std::string& text) override
    {
        // The same fault can turn up many times, for instance a missing sprite named by several
        // maps. The insert succeeds for a new text only, so the report holds it once, at the place
        // where it was first found.
        if (m_seen.insert(text).second)
            m_report.problems.push_back(text);
    }
    void Detail(const std::string& text) override { m_report.details.push_back(text); }
    int Frames(const std::string& file, const std::string& sprite, int atLeast = 1) override;
    // While the strings are not loaded, every id counts as absent.
    bool HasString(const std::string& id) override { return m_localeLoaded && m_locale.HasString(id.c_str()); }
    bool Read(const std::string& name, std::vector<uint8_t>& bytes) override;
    int LevelCount() override { return int(m_levels.size()); }
    // The level is not checked here: it must lie between 0 and LevelCount() - 1.
    int SubLevelCount(int level) override { return m_levels[size_t(level)].GetSubLevelCount(); }
    int RelicCount(int level) override
    {
        // Adds up the relics of the level's sub-levels: three of them with 1, 2 and 1 relics give
        // 4.
        int relics = 0;
        for (int s = 0; s < m_levels[size_t(level)].GetSubLevelCount(); ++s)
            relics += m_levels[size_t(level)].GetSubLevel(s).GetRelics();
        return relics;
    }

    bool BoardSize(int level, int sub, int& width, int& height) override
    {
        // The size is in pixels, not cells, and means something only when the result is true.
        return ReadMap(level, sub, width, height, nullptr);
    }
    bool BoardCells(int level, int sub, std::vector<std::string>& rows, int& cellWidth, int& cellHeight) override
    {
        int width = 0, height = 0;
        // Read into a local board first, so that the caller's rows and cell size stay as they were
        // when the map cannot be read.
        SBoard board;
        if (!ReadMap(level, sub, width, height, nullptr, &board))
            return false;
        rows = std::move(board.rows);
        cellWidth = board.cellWidth, cellHeight = board.cellHeight;
        return true;
    }
    Engine::Graphics::CSprFile* SpriteFile(const std::string& file) override { return Sprites(file); }
    bool FrameImage(const std::string& file, const std::string& sprite, int frame, SLookImage& image) override;
    const Engine::CLocaleManager* Locale() override { return m_localeLoaded ? &m_locale : nullptr; }

private:
    bool Exists(const std::string& name);
    // The sprite file, loaded once (null, with a problem, when it is not
    // there or does not load).
    Engine::Graphics::CSprFile* Sprites(const std::string& file);

    void CheckLocale();
    void CheckFonts();
    void CheckSettings();
    void CheckLevels();
    void CheckSounds();
    void CheckSprites();
    // Every sprite file's textures: none resampled, none too large, every
    // piece within its bitmap.
    void CheckTextures();
    // The hint bubble's tiles close at every size, and the bubble points.
    void CheckHintBubble();
    // The story map's magnifier, on any level point, leaves the text alone.
    void CheckLens();
    // The level list's figures and music; no two figure kinds alike.
    void CheckFigures();
    // Every frame of the sprite, drawn inside a board cell, keeps clear of
    // its picture's edges (nothing for a missing sprite: others name it).
    void CheckInsideCell(const std::string& file, const std::string& sprite);
    // A board built for every sub-level through the board's own loading;
    // every sprite a map names is in its sprite file.
    void CheckBoards();
    // The map's board size in pixels, the sprites its cells name (file
    // and sprite) and its "background" layer's cells; false when it cannot
    // be read.
    struct SBoard
    {
        std::vector<std::string> rows; // 'x' a cell, ' ' a hole
        int cellWidth = 0, cellHeight = 0;
    };
    bool ReadMap(int level, int sub, int& width, int& height, std::set<std::pair<std::string, std::string>>* sprites,
                 SBoard* board = nullptr);
    // A bitmap of the file as straight RGBA pixels (converted once).
    const SLookImage* Bitmap(const std::string& file, Engine::Graphics::CSprFile& sprites, int index);
    // Frame 0 of the sprite as straight pixels (alpha in the top byte).
    bool FramePixels(const std::string& file, const std::string& sprite, int& width, int& height,
                     std::vector<uint32_t>& pixels);

    // A reference, not a copy: the options must outlive the checker.
    const SLintOptions& m_options;
    SLintReport m_report;
    // Holds the files that loaded, and those alone, so its size is the summary's count of sprite
    // files. The references kept here also keep the plain pointers that Sprites hands out valid
    // for the checker's lifetime.
    std::map<std::string, Engine::ref_ptr<Engine::Graphics::CSprFile>> m_sprites;
    // Files that were missing or did not load. Without this set each further use would open and
    // parse the broken file again.
    std::set<std::string> m_failedFiles;
    std::set<std::string> m_seen; // problems reported once
    Engine::CLocaleManager m_locale;
    // True only once the file has loaded and has an active locale. CheckFonts relies on the second
    // half: it uses the active locale without testing it for null.
    bool m_localeLoaded = false;
    std::vector<Game::CLevelDesc> m_levels;
    // Tells a list that was read from one that failed; the size of m_levels alone could not.
    bool m_levelsLoaded = false;
    // Counts the sounds that opened, not those the rules ask for.
    int m_soundCount = 0;
    STextureUse m_textures;
    // Keyed by file and bitmap index. An image of width 0 marks a bitmap that was tried and cannot
    // be used.
    std::map<std::pair<std::string, int>, std::unique_ptr<SLookImage>> m_bitmaps;
};

bool CLint::Exists(const std::string& name)
{
    Engine::CFile file;
    return Engine::CFileManager::GetInstance().Open(CString(name.c_str()), file);
}

bool CLint::Read(const std::string& name, std::vector<uint8_t>& bytes)
{
    Engine::CFile file;
    if (!Engine::CFileManager::GetInstance().Open(CString(name.c_str()), file))
        return false;
    // A negative size counts as 0, and an empty file is a success with no bytes, without a call to
    // Read. After a short read the result is false although the vector keeps its full size, so
    // callers must look at the result before the bytes.
    bytes.resize(size_t(std::max(0, file.GetSize())));
    return bytes.empty() || file.Read(bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

// Gives the cached file, or null at once for a file known to have failed, or else tries to load
// it. Just the first failure writes a problem, so callers can simply stop on null without
// reporting anything themselves.
Engine::Graphics::CSprFile* CLint::Sprites(const std::string& name)
{
    auto it = m_sprites.find(name);
    if (it != m_sprites.end())
        return it->second.Get();
    if (m_failedFiles.count(name))
        return nullptr;
    Engine::CFile file;
    if (!Engine::CFileManager::GetInstance().Open(CString(name.c_str()), file)) {
        Problem(name + ": the file is missing");
        m_failedFiles.insert(name);
        return nullptr;
    }
    try {
        Engine::CArchive ar(file, false);
        Engine::ref_ptr<Engine::Graphics::CSprFile> sprites(new Engine::Graphics::CSprFile(nullptr, name.c_str()));
        // The file enters the cache after Load has returned. One that throws half way is therefore
        // never handed out, and goes to the failed set instead.
        sprites->Load(ar, false);
        m_sprites[name] = sprites;
        return sprites.Get();
    } catch (const Engine::CException& e) {
        Problem(name + ": does not load: " + FailureWords(e, "a sprite file"));
        m_failedFiles.insert(name);
        return nullptr;
    }
}

// Returns the sprite's real frame count even when it is below atLeast, and -1 when the file or the
// sprite is missing. Either fault is reported here, so many callers use the call for its problem
// text and drop the count. Those that use the count must treat -1 as unknown, or one missing
// sprite would bring a second, misleading problem after it.
int CLint::Frames(const std::string& file, const std::string& sprite, int atLeast)
{
    Engine::Graphics::CSprFile* sprites = Sprites(file);
    if (!sprites)
        return -1;
    // The name's pointer is tested for null because a std::string must not be built from a null
    // pointer. The same guard stands wherever an engine string is turned into a std::string here.
    for (const auto& s : sprites->GetDocument().m_sprites)
        if (std::string(s->m_name.c_str() ? s->m_name.c_str() : "") == sprite) {
            if (s->GetFrameCount() < atLeast)
                Problem(file + ": sprite \"" + sprite + "\" has " + std::to_string(s->GetFrameCount()) +
                        " frames, needs at least " + std::to_string(atLeast));
            return s->GetFrameCount();
        }
    Problem(file + ": sprite \"" + sprite + "\" is missing");
    return -1;
}

const SLookImage* CLint::Bitmap(const std::string& file, Engine::Graphics::CSprFile& sprites, int index)
{
    // The first request creates an empty slot. A filled one answers at once, with null when it
    // carries the mark of a failure.
    auto& slot = m_bitmaps[{file, index}];
    if (slot)
        return slot->width > 0 ? slot.get() : nullptr;
    // The empty image goes in before any work is done, so that each early return below leaves the
    // failure mark behind. A later request then neither converts nor reports the bitmap again.
    slot = std::make_unique<SLookImage>();
    const auto& entries = sprites.GetBitmapEntries();
    if (index < 0 || size_t(index) >= entries.size() || !entries[size_t(index)]->image)
        return nullptr;
    const Engine::Graphics::CBitmap& bitmap = *entries[size_t(index)]->image;
    SLookImage image(bitmap.GetWidth(), bitmap.GetHeight());
    try {
        // Whatever the bitmap's format: red, green, blue, alpha bytes.
        Engine::Graphics::ConvertPixels(
            bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetFormat(), bitmap.GetData().data(), bitmap.GetData().size(),
            0, Engine::Graphics::PixelFormatA8B8G8R8, image.pixels.data(), image.pixels.size() * 4, 0, 0, 0);
    } catch (const Engine::CException& e) {
        Problem(file + ": bitmap " + std::to_string(index) + " cannot be read: " + FailureWords(e, "a bitmap"));
        return nullptr;
    }
    // Keeps alpha and green in place and exchanges the lowest byte with the third one: 0xFF112233
    // becomes 0xFF332211. Without this, red and blue would be mixed up in the colour comparison of
    // the figures.
    if (bitmap.IsRedBlueSwapped())
        for (uint32_t& p : image.pixels)
            p = (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
    *slot = std::move(image);
    // The image stays in its slot for as long as the checker lives, so the pointer remains valid
    // while other bitmaps are added.
    return slot.get();
}

// Puts one frame together from its pieces, as straight pixels. A missing sprite or a frame number
// past the end gives false without a problem: CheckInsideCell counts on that to end its loop, and
// Frames is the one to name a missing sprite.
bool CLint::FrameImage(const std::string& file, const std::string& sprite, int frame, SLookImage& image)
{
    Engine::Graphics::CSprFile* sprites = Sprites(file);
    if (!sprites)
        return false;
    for (const auto& s : sprites->GetDocument().m_sprites) {
        if (std::string(s->m_name.c_str() ? s->m_name.c_str() : "") != sprite)
            continue;
        if (frame < 0 || size_t(frame) >= s->m_frames.size())
            return false;
        const AnimSDK::CSprAnimFrame& f = *s->m_frames[size_t(frame)];
        if (f.m_width <= 0 || f.m_height <= 0)
            return false;
        // The size comes from the file, so it is held against the limit before an image of width
        // times height pixels is allocated.
        if (f.m_width > kLintExtent || f.m_height > kLintExtent) {
            Problem(file + ": sprite \"" + sprite + "\" frame " + std::to_string(frame) + " of " +
                    std::to_string(f.m_width) + " x " + std::to_string(f.m_height) + " pixels reaches past " +
                    std::to_string(kLintExtent) + " pixels");
            return false;
        }
        image = SLookImage(f.m_width, f.m_height);
        for (const ::CSprFrame& piece : f.m_pieces) {
            const SLookImage* bitmap = Bitmap(file, *sprites, piece.m_bitmap);
            if (!bitmap)
                return false;
            for (int y = 0; y < piece.Height(); ++y)
                for (int x = 0; x < piece.Width(); ++x) {
                    // Source and target are both tested for each pixel, so a piece reaching over
                    // an edge is cut instead of being read or written out of bounds. In a frame 56
                    // wide, a piece 10 wide placed at 50 fills columns 50 to 55 and loses its last
                    // four. Where pieces overlap, the later one replaces the earlier, with no
                    // blending.
                    const int sx = piece.m_left + x, sy = piece.m_top + y;
                    const int dx = piece.m_destLeft + x, dy = piece.m_destTop + y;
                    if (bitmap->Inside(sx, sy) && image.Inside(dx, dy))
                        image.pixels[size_t(dy) * size_t(image.width) + size_t(dx)] = bitmap->At(sx, sy);
                }
        }
        return true;
    }
    return false;
}

// Goes through the map's layers once and fills what the caller asked for; sprites and board may be
// null. It is false for a map that cannot be read, for a board past the size limit and for a map
// without a "background" layer. The sprite set may be partly filled by then, so it counts only
// when the result is true.
bool CLint::ReadMap(int level, int sub, int& width, int& height, std::set<std::pair<std::string, std::string>>* sprites,
                    SBoard* board)
{
    std::vector<uint8_t> bytes;
    if (!Read(Game::CLevelPack::MapName(level, sub), bytes))
        return false;
    bool found = false;
    try {
        // The map is given the factory and the library is given the map. Locals are destroyed in
        // reverse order, so with this order of declaration neither goes away before the object
        // that was handed its address.
        MapSDK::CMapFactory factory;
        MapSDK::CMapDoc map(&factory);
        SprSDK::CSprSpriteLib library(&map);
        Engine::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        Engine::CArchive ar(file, false);
        map.Serialize(ar);
        for (const MapSDK::CMapLayer* layer : map.m_layers) {
            // The first layer of this name sets the board. A second one would not change the size,
            // but its cells still add to the sprite set.
            if (layer->m_name.c_str() && std::string(layer->m_name.c_str()) == "background" && !found) {
                const Engine::Geometry::CPoint cell = layer->GetCellSize();
                // Multiplied in 64 bits because the product of two ints may not fit into one:
                // 70000 cells of 70000 pixels make 4900000000, above the largest 32-bit int of
                // 2147483647. The limit test comes before the results are narrowed to int, and the
                // absolute values let it catch large negative sizes too.
                const int64_t boardWidth = int64_t(layer->GetWidth()) * cell.x;
                const int64_t boardHeight = int64_t(layer->GetHeight()) * cell.y;
                if (std::max({std::abs(int64_t(cell.x)), std::abs(int64_t(cell.y)), std::abs(boardWidth),
                              std::abs(boardHeight)}) > kLintExtent) {
                    Problem(Game::CLevelPack::MapName(level, sub) + ": the \"background\" layer's " +
                            std::to_string(layer->GetWidth()) + " x " + std::to_string(layer->GetHeight()) +
                            " cells of " + std::to_string(cell.x) + " x " + std::to_string(cell.y) +
                            " pixels reach past " + std::to_string(kLintExtent) + " pixels");
                    return false;
                }
                width = int(boardWidth);
                height = int(boardHeight);
                if (board) {
                    board->cellWidth = layer->GetCellSize().x;
                    board->cellHeight = layer->GetCellSize().y;
                    // One string per row, a character per cell: a row of three cells with an empty
                    // one in the middle becomes "x x". A height below zero gives no rows.
                    board->rows.assign(size_t(std::max(0, layer->GetHeight())), std::string());
                    for (int row = 0; row < layer->GetHeight(); ++row)
                        for (int col = 0; col < layer->GetWidth(); ++col)
                            board->rows[size_t(row)] += layer->GetCell(col, row).sprite ? 'x' : ' ';
                }
                found = true;
            }
            // Cells from every layer count here, not just the board's. The names are copied into
            // the set, so they remain usable after the map and its library are gone.
            if (sprites)
                for (const MapSDK::SMapCell& cell : layer->m_cells)
                    if (cell.sprite && cell.sprite->m_file)
                        sprites->insert({cell.sprite->m_file->m_path.c_str() ? cell.sprite->m_file->m_path.c_str() : "",
                                         cell.sprite->m_name.c_str() ? cell.sprite->m_name.c_str() : ""});
        }
    } catch (const Engine::CException&) {
        // The board check names the map's fault.
        return false;
    }
    return found;
}

// Runs each map through two readers: ReadMap collects the sprite names in its cells, then the
// game's own loading builds the board. The second also gives the words for a map that the first
// gave up on silently.
void CLint::CheckBoards()
{
    // Without the level list there is no board, and the list's check named it.
    if (!m_levelsLoaded)
        return;
    std::unique_ptr<Game::CLevelPack> pack;
    try {
        pack = std::make_unique<Game::CLevelPack>();
    } catch (const Engine::CException& e) {
        Problem("the boards cannot be built: " + FailureWords(e, "a level list"));
        return;
    }
    for (int level = 0; level < int(pack->GetLevels().size()); ++level) {
        for (int sub = 0; sub < pack->GetLevels()[size_t(level)].GetSubLevelCount(); ++sub) {
            const std::string map = Game::CLevelPack::MapName(level, sub);
            // A cell naming a sprite its file lacks is an empty cell to the
            // board: a lock or a path piece would be lost without a word.
            std::set<std::pair<std::string, std::string>> sprites;
            int width = 0, height = 0;
            if (ReadMap(level, sub, width, height, &sprites))
                for (const auto& [file, sprite] : sprites)
                    Frames(file, sprite);
            // Caught inside the loops, so that one broken map does not keep the remaining ones
            // from being checked.
            try {
                std::unique_ptr<Game::IFieldMap> layers = pack->LoadMap(level, sub);
                // A piece that stops over a cell no run can clear ends the
                // sub-level without a way out. The rule reads what the map
                // puts in a cell; one seed keeps what the loading still
                // places at random (starting bonuses) alike on every run, so
                // that a pack passes or fails the same way every time.
                Game::BuildSubLevel(*pack, level, sub, kBoardSeed, [&](const Game::CGameField& field) {
                    for (const Engine::Geometry::CPoint& cell :
                         UnclearableRelicPathCells(field, layers->FindLayer("relic_area")))
                        Problem(map + ": cell " + std::to_string(cell.x) + "," + std::to_string(cell.y) +
                                " on a relic piece's way down cannot be cleared by a run");
                });
                // "bonus_area" is a layer of its own: the items layer
                // would take it for nothing.
                if (const Game::IFieldMapLayer* items = layers->FindLayer("items"))
                    for (int row = 0; row < items->GetHeight(); ++row)
                        for (int col = 0; col < items->GetWidth(); ++col)
                            if (items->IsCellNamed(col, row, "bonus_area"))
                                Problem(map + ": \"bonus_area\" belongs in a layer of its own, not in \"items\"");
            } catch (const Engine::CException& e) {
                Problem(map + ": " + FailureWords(e, "a map file"));
            }
        }
    }
}

// Gathers the ids that must exist, some fixed and some derived from the pack itself, and looks
// them up in one pass at the end. It needs the levels' pages, which is why CheckLevels has to run
// before it.
void CLint::CheckLocale()
{
    if (!Exists("Locale.xml")) {
        Problem("Locale.xml: the file is missing");
        return;
    }
    try {
        m_locale.Load("Locale.xml");
        m_localeLoaded = m_locale.GetActiveLocale() != nullptr;
        if (!m_localeLoaded)
            Problem("Locale.xml: no active locale");
    } catch (const Engine::CException& e) {
        Problem("Locale.xml: does not load: " + FailureWords(e, "a locale file"));
        return;
    }
    if (!m_localeLoaded)
        return;
    std::vector<std::string> ids = {"MENU_WELCOME", "MENU_WELCOME_NO_NAME", "MENU_CREATE_NEW_PLAYER",
                                    "COPYRIGHT",    "HISTORY-MAP",          "WHEEL_LEVEL_NUMBER",
                                    "FINAL_TEXT"};
    for (const auto& [id, text] : DialogTexts())
        ids.push_back(id);
    // Levels and pages are counted from 0 in the ids: three pages in the second level ask for
    // "HISTORY1-0", "HISTORY1-1" and "HISTORY1-2".
    for (size_t level = 0; level < m_levels.size(); ++level)
        for (size_t page = 0; page < m_levels[level].GetPages().size(); ++page)
            ids.push_back("HISTORY" + std::to_string(level) + "-" + std::to_string(page));
    // One text per page picture of the rules and the credits.
    const int rules = Frames("spr/mainmenu.spr", "rules");
    // A missing picture gives -1, so the loop adds no ids and the problem Frames has written
    // stands alone. The credits below work alike.
    for (int i = 0; i < rules; ++i)
        ids.push_back("RULE" + std::to_string(i));
    const int credits = Frames("spr/mainmenu.spr", "credits");
    for (int i = 0; i < credits; ++i)
        ids.push_back("CREDITS" + std::to_string(i));
    if (!m_options.screensOnly)
        for (int i = 0; i < 32; ++i)
            ids.push_back("HINT" + std::to_string(i));
    for (const std::string& id : ids)
        if (!m_locale.HasString(id.c_str()))
            Problem("Locale.xml: string \"" + id + "\" is missing");
    if (m_locale.HasString("WHEEL_LEVEL_NUMBER")) {
        const CString text = Engine::EncodeUTF8(m_locale.FindString("WHEEL_LEVEL_NUMBER"));
        if (!HasOnePlaceholder(text.c_str() ? text.c_str() : "", "d"))
            Problem("Locale.xml: string \"WHEEL_LEVEL_NUMBER\" must hold exactly one %d");
    }
    if (!m_options.screensOnly) {
        if (!m_locale.HasString("GAME_LEVEL_NUMBER")) {
            Problem("Locale.xml: string \"GAME_LEVEL_NUMBER\" is missing");
        } else {
            const CString text = Engine::EncodeUTF8(m_locale.FindString("GAME_LEVEL_NUMBER"));
            const std::string format = text.c_str() ? text.c_str() : "";
            // Cuts the text just behind the first %d and asks each half for exactly one. "Level
            // %d-%d" splits at 6 into "Level %d" and "-%d" and passes; with a single %d the second
            // half has none and fails. The test for npos must come first, since npos + 2 would
            // wrap round to 1.
            const size_t split = format.find("%d");
            if (split == std::string::npos || !HasOnePlaceholder(format.substr(0, split + 2), "d") ||
                !HasOnePlaceholder(format.substr(split + 2), "d"))
                Problem("Locale.xml: string \"GAME_LEVEL_NUMBER\" must hold two %d");
        }
    }
}

void CLint::CheckFonts()
{
    if (!m_localeLoaded)
        return;
    for (const SFontRule& rule : FontRules(m_options.screensOnly)) {
        const Engine::CLocale* locale = m_locale.GetActiveLocale();
        const Engine::CFontDescription* font = locale->FindFont(rule.id.c_str());
        if (!font) {
            Problem("Locale.xml: font \"" + rule.id + "\" is missing");
            continue;
        }
        std::set<char16_t> symbols;
        for (const Engine::CFontGlyph& glyph : font->glyphs)
            symbols.insert(glyph.symbol);
        // ASCII, Latin-1 and Latin Extended-A: what players type in names.
        for (const auto& [first, last] : {std::pair<char16_t, char16_t>{32, 126}, {0xA0, 0x17F}})
            for (char16_t c = first; c <= last; ++c)
                if (!symbols.count(c)) {
                    // The break leaves the inner loop only, so a font gets at most one line per
                    // range, naming its first gap. A font without U+00E9 and U+0100 is reported
                    // for U+00E9 alone.
                    char code[16];
                    std::snprintf(code, sizeof(code), "U+%04X", unsigned(c));
                    Problem("Locale.xml: font \"" + rule.id + "\" has no glyph for " + code);
                    break;
                }
        const std::string sprite = font->sprite.c_str() ? font->sprite.c_str() : "";
        const int frames = Frames(rule.file, sprite);
        // There must be one frame per glyph: 200 glyphs with 199 frames are a problem. A missing
        // sprite, -1, is skipped because Frames has reported it.
        if (frames >= 0 && frames != int(font->glyphs.size()))
            Problem(rule.file + ": font sprite \"" + sprite + "\" has " + std::to_string(frames) + " frames for " +
                    std::to_string(font->glyphs.size()) + " glyphs of \"" + rule.id + "\"");
    }
}

void CLint::CheckSettings()
{
    if (!Exists("xml/game.xml")) {
        Problem("xml/game.xml: the file is missing");
        return;
    }
    Game::CGameSettings settings;
    try {
        settings.Load("xml/game.xml");
    } catch (const Engine::CException& e) {
        Problem("xml/game.xml: does not load: " + FailureWords(e, "a settings file"));
        return;
    }
    for (const auto& [key, value] : Settings()) {
        // The type is read off the written value: "0.5" is looked up as a float, "12" as an
        // integer. A whole-number float therefore has to be written with its point, as "2.0".
        const bool isFloat = value.find('.') != std::string::npos;
        // The getters throw for a setting they cannot give, and the value itself is not used. One
        // try per setting lets the loop name every missing one instead of stopping at the first.
        try {
            if (isFloat)
                settings.GetFloatSetting(key.c_str());
            else
                settings.GetIntSetting(key.c_str());
        } catch (const Engine::CException&) {
            Problem("xml/game.xml: " + std::string(isFloat ? "float" : "integer") + " setting \"" + key +
                    "\" is missing");
        }
    }
}

// Fills m_levels, which the string, figure and board checks and the rules behind ILintContext
// read. A list that cannot be read ends the check here, as its contents would mean nothing.
void CLint::CheckLevels()
{
    Engine::CFile file;
    if (!Engine::CFileManager::GetInstance().Open("xml/levels.xml", file)) {
        Problem("xml/levels.xml: the file is missing");
        return;
    }
    try {
        Engine::CXMLFile xml;
        xml.Parse(file);
        Game::ReadLevels(m_levels, *xml.GetRoot());
        // Set after ReadLevels has returned, so an exception half way through leaves the flag
        // false and CheckBoards does nothing.
        m_levelsLoaded = true;
    } catch (const Engine::CException& e) {
        Problem("xml/levels.xml: does not load: " + FailureWords(e, "a level list"));
        return;
    }
    if (m_levels.size() != 7)
        Problem("xml/levels.xml: " + std::to_string(m_levels.size()) + " levels, the game's ending needs 7");
    const int frames = Frames("spr/history.spr", "frames");
    for (size_t level = 0; level < m_levels.size(); ++level) {
        const Game::CLevelDesc& desc = m_levels[level];
        // Problem texts count levels and sub-levels from 1, unlike the indices in the code.
        const std::string where = "xml/levels.xml: level " + std::to_string(level + 1);
        if (desc.GetPages().empty())
            Problem(where + " has no story page");
        // Pages are frame numbers from 0: with 10 frames, 0 to 9 are valid. When the sprite is
        // missing, frames is -1 and the test is skipped, or each page would be reported on top of
        // it.
        for (int page : desc.GetPages())
            if (frames >= 0 && (page < 0 || page >= frames))
                Problem(where + ": story page " + std::to_string(page) +
                        " is no frame of \"frames\" in spr/history.spr");
        if (desc.GetSubLevelCount() == 0)
            Problem(where + " has no sub-level");
        for (int s = 0; s < desc.GetSubLevelCount(); ++s) {
            const Game::CSubLevelDesc& sub = desc.GetSubLevel(s);
            const std::string at = where + " sub-level " + std::to_string(s + 1);
            if (sub.GetMusic().GetLength() == 0)
                Problem(at + " has no music");
            if (sub.GetRelics() < 1)
                Problem(at + " needs at least one relic");
            if (sub.GetNeedClear() && sub.GetRelics() != 1)
                Problem(at + ": a sub-level that must be cleared has exactly one relic");
            if (sub.GetTime() <= 0)
                Problem(at + " has no time");
            if (sub.GetFigureCount() < 2)
                Problem(at + " needs at least two figures");
        }
    }
}

void CLint::CheckSounds()
{
    for (const SSoundRule& rule : SoundRules(m_options.screensOnly)) {
        Engine::ref_ptr<Engine::Sound::CSampleDecoderOGG> decoder(new Engine::Sound::CSampleDecoderOGG());
        decoder->SetName(rule.file.c_str());
        // Asked before Open, so that a missing file and one that cannot be decoded get different
        // words.
        if (!Exists(rule.file)) {
            Problem(rule.file + ": the file is missing");
            continue;
        }
        if (!decoder->Open()) {
            Problem(rule.file + ": not a sound the game can play");
            continue;
        }
        ++m_soundCount;
        const int32_t rate = decoder->GetRate();
        // Length counts sample frames, so 66150 frames at a rate of 44100 last 1.5 s. A rate of 0
        // shows as 0 s instead of dividing by zero.
        const double seconds = rate > 0 ? double(decoder->GetLength()) / rate : 0;
        char line[256];
        std::snprintf(line, sizeof(line), "%s %.1f s", rule.file.c_str(), seconds);
        m_report.details.push_back(line);
        // A sound of exactly minFrames fails too: it has to be longer. With a minimum of 0 this
        // still turns down an empty sound.
        if (decoder->GetLength() <= rule.minFrames)
            Problem(rule.file + ": " + std::to_string(decoder->GetLength()) + " frames, must outlast " +
                    std::to_string(rule.minFrames) + " (" + rule.why + ")");
        decoder->Close();
    }
}

void CLint::CheckSprites()
{
    for (const SSpriteRule& rule : SpriteRules(m_options.screensOnly))
        Frames(rule.file, rule.sprite, rule.frames);
}

// Takes its files from a search of the pack and not from the rules, so sprite files that no rule
// names are loaded and checked as well.
void CLint::CheckTextures()
{
    std::vector<CString> names;
    Engine::CFileManager::GetInstance().FindFiles("*.spr", names);
    // The set sorts the names and drops doubles, which keeps the report in the same order however
    // the search returns them.
    std::set<std::string> files;
    for (const CString& name : names)
        files.insert(name.c_str() ? name.c_str() : "");
    for (const std::string& file : files) {
        Engine::Graphics::CSprFile* sprites = Sprites(file);
        if (!sprites)
            continue;
        std::vector<std::pair<int, int>> sizes;
        // A bitmap without an image is entered as 0 x 0 and not left out, so that a position in
        // this list stays equal to the bitmap's index in the file.
        for (const auto& entry : sprites->GetBitmapEntries())
            sizes.emplace_back(entry->image ? entry->image->GetWidth() : 0,
                               entry->image ? entry->image->GetHeight() : 0);
        STextureUse use;
        for (const std::string& problem :
             CheckSpriteTextures(file, sprites->GetDocument(), sizes, kLintMaxTexture, use))
            Problem(problem);
        char line[256];
        std::snprintf(line, sizeof(line),
                      "%s bitmaps=%d texture pixels OpenGL=%lld Direct3D8=%lld software=%lld unused=%.1f%%",
                      file.c_str(), use.bitmaps, static_cast<long long>(use.openGL),
                      static_cast<long long>(use.direct3D), static_cast<long long>(use.software), use.UnusedPercent());
        m_report.details.push_back(line);
        m_textures.Add(use);
    }
}

// Unpacks frame 0 for callers that want bare pixels. On failure the caller's width, height and
// pixels are left alone.
bool CLint::FramePixels(const std::string& file, const std::string& sprite, int& width, int& height,
                        std::vector<uint32_t>& pixels)
{
    SLookImage image;
    if (!FrameImage(file, sprite, 0, image))
        return false;
    width = image.width;
    height = image.height;
    pixels = std::move(image.pixels);
    return true;
}

void CLint::CheckHintBubble()
{
    const std::string file = "spr/game.spr";
    Engine::Graphics::CSprFile* sprites = Sprites(file);
    if (!sprites)
        return;
    std::map<std::string, STileSize> tiles;
    for (const auto& s : sprites->GetDocument().m_sprites) {
        const std::string name = s->m_name.c_str() ? s->m_name.c_str() : "";
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test. A sprite without frames is left out and looks like a missing tile to the
        // rule.
        if (name.rfind("tip_", 0) == 0 && !s->m_frames.empty())
            tiles[name] = {s->m_frames[0]->m_width, s->m_frames[0]->m_height};
    }
    for (const std::string& problem : HintTileProblems(tiles))
        Problem(file + ": " + problem);
    // The pointer hangs from the bottom row's left tile below the bubble's
    // body, whose edge the bottom edge tile shows: the left tile is opaque
    // somewhere below that edge.
    SLookImage corner, edge;
    // If the edge's last opaque row is 20, the corner must have one at 21 or lower down; ending at
    // 20 or above is a problem. The && order keeps OpaqueBounds away from pictures that could not
    // be read.
    if (FrameImage(file, "tip_left_bottom", 0, corner) && FrameImage(file, "tip_bottom", 0, edge) &&
        OpaqueBounds(corner).bottom <= OpaqueBounds(edge).bottom)
        Problem(file + ": hint bubble: no pointer below the bubble's body in \"tip_left_bottom\"");
}

void CLint::CheckLens()
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!FramePixels("spr/history.spr", "lens", width, height, pixels))
        return;
    // The picture's lowest opaque row, from the glass's centre: the screen
    // draws it with the glass's centre on the point.
    int lowest = -1;
    // Rows run from top to bottom, so the last match is the lowest row holding a pixel at least
    // half opaque. A wholly transparent picture leaves -1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[size_t(y) * size_t(width) + size_t(x)] >> 24) >= 128)
                lowest = y;
    using namespace Layout;
    for (const auto& point : kMapPoints) {
        // Scales the point from map coordinates to the screen. Say the area starts at 40 and shows
        // a map 600 high in 300 pixels: a point at 100 lands on 40 + 100 * 300 / 600 = 90.
        const int y = kMapArea.y + point[1] * kMapArea.h / kMapH;
        // The picture's top lies kLensRadius above the point. With the point at 90, a radius of 30
        // and the lowest row at 80, the lens reaches row 140. Text starting at 140 would already
        // be touched, hence >=.
        if (y - kLensRadius + lowest >= kStoryText.y)
            Problem("spr/history.spr: the \"lens\" on the level point at " + std::to_string(point[0]) + "," +
                    std::to_string(point[1]) + " reaches down to y " + std::to_string(y - kLensRadius + lowest) +
                    ", over the story text (from y " + std::to_string(kStoryText.y) + ")");
    }
}

// Collects the distinct figure names in the order the levels first use them, checks each one's
// sprites, then compares the figures in pairs. Two figures count as alike when their mean colours
// are close or their silhouettes nearly match; either is reported by itself.
void CLint::CheckFigures()
{
    std::vector<std::string> figures;
    for (size_t level = 0; level < m_levels.size(); ++level)
        for (int s = 0; s < m_levels[level].GetSubLevelCount(); ++s) {
            const Game::CSubLevelDesc& sub = m_levels[level].GetSubLevel(s);
            const std::string music = sub.GetMusic().c_str() ? sub.GetMusic().c_str() : "";
            if (!music.empty() && !Exists(music))
                Problem("xml/levels.xml: level " + std::to_string(level + 1) + " sub-level " + std::to_string(s + 1) +
                        ": music \"" + music + "\" is missing");
            for (int f = 0; f < sub.GetFigureCount(); ++f) {
                const std::string name = sub.GetFigure(f).c_str() ? sub.GetFigure(f).c_str() : "";
                if (std::find(figures.begin(), figures.end(), name) == figures.end())
                    figures.push_back(name);
            }
        }
    // What the comparison needs of a figure: its size, a flag per pixel for solid or not, row by
    // row, and the mean colour of the solid pixels.
    struct SLook
    {
        std::string name;
        int width = 0, height = 0;
        std::vector<bool> mask;
        double r = 0, g = 0, b = 0;
    };
    std::vector<SLook> looks;
    for (const std::string& name : figures) {
        // The figure's own sprite needs at least 5 frames, while its "_h", "_v" and "_g" variants
        // do with one.
        Frames("spr/figures.spr", name, 5);
        CheckInsideCell("spr/figures.spr", name);
        for (const char* variant : {"_h", "_v", "_g"}) {
            Frames("spr/figures.spr", name + variant);
            CheckInsideCell("spr/figures.spr", name + variant);
        }
        SLook look;
        look.name = name;
        std::vector<uint32_t> pixels;
        // A figure whose picture cannot be read is left out of the comparison; the others are
        // still compared.
        if (!FramePixels("spr/figures.spr", name, look.width, look.height, pixels))
            continue;
        double count = 0;
        for (uint32_t p : pixels) {
            const bool solid = (p >> 24) > 128;
            look.mask.push_back(solid);
            if (solid) {
                // Red is in the lowest byte and alpha in the highest, the layout that Bitmap
                // converts to. Only solid pixels count, so that a soft edge or a glow does not
                // shift the mean.
                look.r += p & 0xFF, look.g += (p >> 8) & 0xFF, look.b += (p >> 16) & 0xFF;
                ++count;
            }
        }
        // A picture without a solid pixel skips the division by zero and keeps 0, 0, 0.
        if (count > 0)
            look.r /= count, look.g /= count, look.b /= count;
        looks.push_back(std::move(look));
    }
    // Starting at i + 1 compares each pair once and no figure with itself.
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j) {
            const SLook& a = looks[i];
            const SLook& b = looks[j];
            // The straight-line distance between the mean colours. For (200, 40, 40) and (180, 60,
            // 50) it is the root of 400 + 400 + 100, which is 30 and below the limit of 60.
            const double distance =
                std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
            if (distance < 60)
                Problem("spr/figures.spr: figures \"" + a.name + "\" and \"" + b.name +
                        "\" have nearly the same colour (distance " + std::to_string(int(distance)) + " of 255)");
            // The masks are compared by a shared index, which fits only pictures of the same size.
            // With different sizes the index would pair up the wrong pixels or run past the
            // shorter mask.
            if (a.width != b.width || a.height != b.height)
                continue;
            // The share of pixels solid in both among those solid in either: 900 of 1000 give 0.9,
            // above 0.85, and are reported as 90 % overlap. Two empty masks leave either at 0 and
            // are skipped.
            double both = 0, either = 0;
            for (size_t k = 0; k < a.mask.size(); ++k) {
                both += a.mask[k] && b.mask[k];
                either += a.mask[k] || b.mask[k];
            }
            if (either > 0 && both / either > 0.85)
                Problem("spr/figures.spr: figures \"" + a.name + "\" and \"" + b.name + "\" share a silhouette (" +
                        std::to_string(int(100 * both / either)) + " % overlap)");
        }
}

void CLint::CheckInsideCell(const std::string& file, const std::string& sprite)
{
    SLookImage image;
    // No frame count is needed: the loop ends when FrameImage gives false, be it past the last
    // frame or because the sprite is missing.
    for (int frame = 0; FrameImage(file, sprite, frame, image); ++frame) {
        const std::string problem = CutOffProblem(file + ": \"" + sprite + "\" frame " + std::to_string(frame), image);
        if (!problem.empty()) {
            Problem(problem);
            return; // one line a sprite
        }
    }
}

SLintReport CLint::Run()
{
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    // Drops whatever was mounted before and shuts out loose files, so that a file lacking in the
    // pack is not found somewhere else and taken as present.
    files.UnmountAll();
    files.SetLooseFilesAllowed(false);
    if (!files.Mount(m_options.pack.c_str())) {
        // Without the pack nothing can be checked, so the report goes back with this problem and
        // before a summary is written.
        Problem(m_options.pack + ": not a data pack");
        return m_report;
    }
    // The checks catch the failures they expect. Anything else ends the remaining checks but
    // becomes a problem, so the pack is still unmounted and the summary written.
    try {
        CheckLevels();
        // Has to follow CheckLevels, whose pages it turns into ids, and to come before CheckFonts,
        // which does nothing until a locale is loaded.
        CheckLocale();
        CheckFonts();
        CheckSettings();
        CheckSounds();
        CheckSprites();
        CheckTextures();
        CheckLens();
        CheckPlaces(*this, m_options.screensOnly);
        CheckLook(*this, m_options.screensOnly);
        if (!m_options.screensOnly) {
            CheckFigures();
            // A missing sprite passes silently through these two loops, since CheckInsideCell
            // looks only at frames it can read.
            for (const char* tool : {"fire", "dynamite", "door", "key", "shovel", "pickax", "match_stick"})
                CheckInsideCell("spr/figures.spr", tool);
            for (int k = 1; k <= 16; ++k)
                CheckInsideCell("spr/figures.spr", "bonus" + std::to_string(k));
            CheckHintBubble();
            CheckBoards();
        }
    } catch (const std::exception& e) {
        Problem("unexpected failure: " + FailureWords(e, "a game pack"));
    }
    files.UnmountAll();
    int subLevels = 0;
    for (const Game::CLevelDesc& level : m_levels)
        subLevels += level.GetSubLevelCount();
    char textures[160];
    std::snprintf(textures, sizeof(textures), " bitmaps=%d resampled=%d unused=%.1f%%", m_textures.bitmaps,
                  m_textures.resampled, m_textures.UnusedPercent());
    // The verdict depends on the problems alone; details never make a pack fail.
    m_report.summary = "lint: " + std::string(m_report.problems.empty() ? "ok" : "FAILED") + " " + m_options.pack +
        ": sprite files=" + std::to_string(m_sprites.size()) + " sounds=" + std::to_string(m_soundCount) +
        " problems=" + std::to_string(m_report.problems.size()) + textures +
        " levels=" + std::to_string(m_levels.size()) + " sub-levels=" + std::to_string(subLevels);
    return m_report;
}

} // namespace

#ifndef MKDEMO_HAVE_PLACE
// Built without MKDEMO_HAVE_PLACE, these two rule sets have empty bodies: the calls in Run still
// link, and they report nothing.
void CheckPlaces(ILintContext&, bool) {}
void CheckLook(ILintContext&, bool) {}
#endif

// Turns an exception's message into the words of a problem text. The kind is a noun phrase with
// its article, such as "a sprite file", naming what was being read.
std::string FailureWords(const std::exception& e, const std::string& kind)
{
    return Tools::PlainReason(e.what(), kind);
}

// Each call makes a new checker, so no cache or reported problem carries over from an earlier
// pack. The file manager, however, is one shared instance that Run remounts, so two runs must not
// overlap.
SLintReport RunLint(const SLintOptions& options)
{
    CLint lint(options);
    return lint.Run();
}

} // namespace Demo
