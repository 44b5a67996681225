/*
 * Translates between boards and their text form. One path, FillBoardFromText, sets up a field
 * directly from cells and lock counts. The other goes through a play grid: ParsePlayGrid checks
 * the text, BuildPlayMap makes a tile map of it, and once a field has loaded that map,
 * ApplyPlayItems puts the exact items in place. StorePlayMap writes the same tile map out as
 * bytes, and WritePlayGrid turns a field back into text. ParseToken defines the cell tokens for
 * both readers, and bad text ends in an exception that names the line.
 */
#include "game/board/BoardText.h"

#include "engine/core/Exception.h"
#include "game/board/FieldMap.h"
#include "sdk/map/MapWriter.h"
#include "game/board/GameField.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace Game {

namespace {

// What one token says about a cell. The type is the number CFieldItem takes: 0 to 25 for the
// letters, or an offset from the bonus, glass or relic base. A hole has no item, so its type stays
// -1.
struct SCellText
{
    bool hole = false;
    int type = -1; // no item
    bool locked = false;
    bool earth = false;
};

// Marked noreturn because ParseToken ends in this call without returning a value.
[[noreturn]] void Fail(int line, const std::string& what)
{
    throw Engine::CException(Engine::FormatString("board text line %d: %s", line, what.c_str()));
}

// Letters give the figure by their place in the alphabet: "c" is type 2, "C" is type 2 locked and
// "~c" is type 2 under earth. Throws on a token it does not know.
SCellText ParseToken(const std::string& token, int line)
{
    SCellText cell;
    const char c = token[0];
    if (token == ".")
        return cell;
    if (token == "#") {
        cell.hole = true;
        return cell;
    }
    if (token == "=") {
        cell.type = kGlassBase;
        return cell;
    }
    if (token == "@") {
        cell.type = kRelicBase;
        return cell;
    }
    if (token.size() == 1 && c >= 'a' && c <= 'z') {
        cell.type = c - 'a';
        return cell;
    }
    if (token.size() == 1 && c >= 'A' && c <= 'Z') {
        cell.type = c - 'A';
        cell.locked = true;
        return cell;
    }
    if (token.size() == 2 && c == '~' && token[1] >= 'a' && token[1] <= 'z') {
        cell.type = token[1] - 'a';
        cell.earth = true;
        return cell;
    }
    // A lone "b" was already taken as figure 1, so a bonus needs one or two digits after it. That
    // bound also keeps stoi from overflowing; a kind from kBonusKinds up falls through to the
    // failure below.
    if (c == 'b' && token.size() >= 2 && token.size() <= 3 &&
        token.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int kind = std::stoi(token.substr(1));
        if (kind < kBonusKinds) {
            cell.type = kBonusBase + kind;
            return cell;
        }
    }
    Fail(line, "unknown cell '" + token + "'");
}

} // namespace

// Reads and checks the whole text before touching the field, so a text that throws leaves the
// board as it was. Knows only the cells and a locks block; the layer blocks belong to
// ParsePlayGrid.
void FillBoardFromText(CGameField& field, const std::string& text)
{
    std::vector<std::vector<SCellText>> rows;
    std::vector<std::string> lockRows;
    bool inLocks = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines are skipped, so that the number in an error is the line's
        // place in the text.
        ++number;
        std::istringstream tokens(line);
        std::vector<std::string> words;
        for (std::string word; tokens >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        // From here to the end of the text every line is a row of lock counts; there is no way
        // back to cells.
        if (words.size() == 1 && words[0] == "locks") {
            inLocks = true;
            continue;
        }
        if (inLocks) {
            std::string digits;
            // Joining the words lets "0 0 1" and "001" mean the same row.
            for (const std::string& w : words)
                digits += w;
            if (digits.find_first_not_of("0123456789") != std::string::npos)
                Fail(number, "lock counts are digits");
            lockRows.push_back(digits);
            continue;
        }
        std::vector<SCellText> row;
        for (const std::string& w : words)
            row.push_back(ParseToken(w, number));
        if (!rows.empty() && row.size() != rows[0].size())
            Fail(number, "rows differ in length");
        rows.push_back(row);
    }
    const int rowCount = static_cast<int>(rows.size());
    const int colCount = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    if (rowCount > CGameField::kMaxSize || colCount > CGameField::kMaxSize)
        Fail(number, "more than 64 rows or columns");
    // The block may be left out, which means no locks at all; once there, it has to cover the
    // whole grid because the loop below indexes it by cell.
    if (!lockRows.empty() && static_cast<int>(lockRows.size()) != rowCount)
        Fail(number, "the locks block needs one line per row");
    for (const std::string& locks : lockRows)
        if (static_cast<int>(locks.size()) != colCount)
            Fail(number, "a locks line needs one digit per column");

    field.Resize(colCount, rowCount);
    const CVector2 size = field.GetCellSize();
    const CVector2 origin = field.GetOrigin();
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            const SCellText& cell = rows[size_t(r)][size_t(c)];
            const int locks = lockRows.empty() ? 0 : lockRows[size_t(r)][size_t(c)] - '0';
            // Each cell gets an overlay, holes and empty cells included; only the item is
            // optional.
            Engine::ref_ptr<CFieldStaticItem> overlay = new CFieldStaticItem(locks, !cell.hole);
            overlay->SetHole(cell.hole);
            // Overlay and item share this position, counted from the board's origin: column 3 lies
            // three cell widths to the right of it.
            const float x = origin.x + float(c) * size.x;
            const float y = origin.y + float(r) * size.y;
            overlay->SetPosition(x, y);
            field.SetOverlay(c, r, overlay);
            if (cell.type < 0)
                continue;
            Engine::ref_ptr<CFieldItem> item = new CFieldItem(&field, cell.type);
            item->SetLocked(cell.locked);
            item->SetEarth(cell.earth);
            item->SetPosition(x, y);
            field.SetItem(c, r, item);
        }
    }
}

namespace {

const char* const kLayerBlocks[] = {"relic_area", "items",           "way",       "way_key_points",
                                    "way2",       "way2_key_points", "bonus_area"};

bool IsLayerBlock(const std::string& word)
{
    return std::find(std::begin(kLayerBlocks), std::end(kLayerBlocks), word) != std::end(kLayerBlocks);
}

} // namespace

CPlayGrid ParsePlayGrid(const std::string& text)
{
    CPlayGrid grid;
    std::string block; // "" for the cells
    std::vector<std::string> blockRows;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int blockLines = 0;
    // Finds a block that ends too early, at the next block's name or at the end of the text. Too
    // many rows are caught as they are read, and the cells have no name and pass.
    auto endBlock = [&](int at) {
        if (!block.empty() && blockLines != grid.rows)
            Fail(at, "the " + block + " block needs one line per row");
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream tokens(line);
        std::vector<std::string> words;
        for (std::string word; tokens >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        // In a layer block that still needs rows, a one-column grid's cell
        // may name a sprite that is also a block's name ("relic_area").
        const bool layerCell = !block.empty() && block != "locks" && blockLines < grid.rows && grid.cols == 1;
        if (words.size() == 1 && !layerCell && (words[0] == "locks" || IsLayerBlock(words[0]))) {
            endBlock(number);
            block = words[0];
            blockLines = 0;
            // The locks are kept apart from the named layers, so a repeated block needs both
            // tests.
            if (grid.layers.count(block) || (block == "locks" && !grid.locks.empty()))
                Fail(number, "a second " + block + " block");
            continue;
        }
        if (block.empty()) {
            // Parsed only to reject bad tokens here, where the line number is known; the grid
            // keeps the text itself. "?" is allowed in a play grid alone and is skipped by
            // ApplyPlayItems.
            for (const std::string& w : words)
                if (w != "?")
                    ParseToken(w, number);
            if (grid.rows > 0 && int(words.size()) != grid.cols)
                Fail(number, "rows differ in length");
            grid.cols = int(words.size());
            ++grid.rows;
            // Cells, locks and layers are all stored row by row, so column c of row r is at r *
            // cols + c.
            grid.cells.insert(grid.cells.end(), words.begin(), words.end());
            if (grid.rows > CGameField::kMaxSize || grid.cols > CGameField::kMaxSize)
                Fail(number, "more than 64 rows or columns");
            continue;
        }
        ++blockLines;
        // Also rejects a block placed before the cells: the grid then has 0 rows and the block's
        // first line is already one too many.
        if (blockLines > grid.rows)
            Fail(number, "the " + block + " block needs one line per row");
        if (block == "locks") {
            std::string digits;
            for (const std::string& w : words)
                digits += w;
            if (digits.find_first_not_of("0123456789") != std::string::npos)
                Fail(number, "lock counts are digits");
            if (int(digits.size()) != grid.cols)
                Fail(number, "a locks line needs one digit per column");
            for (char d : digits)
                grid.locks.push_back(d - '0');
            continue;
        }
        if (int(words.size()) != grid.cols)
            Fail(number, "a " + block + " line needs one name per column");
        std::vector<std::string>& names = grid.layers[block];
        names.insert(names.end(), words.begin(), words.end());
    }
    endBlock(number);
    return grid;
}

// Describes the cells only roughly: "a", "~c", "b0", "@" and "?" all become "figures_area". Which
// item it is comes later from ApplyPlayItems.
void BuildPlayMap(const CPlayGrid& grid, CMemoryFieldSprites& sprites, CMemoryFieldMap& map)
{
    map.AddLayer("background", grid.cols, grid.rows);
    map.AddLayer("figures", grid.cols, grid.rows);
    map.AddLayer("locks", grid.cols, grid.rows);
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            const std::string& token = grid.Cell(c, r);
            // A hole is a cell without background, while "." keeps the background and lacks only a
            // figure.
            if (token != "#")
                map.SetCell("background", c, r, sprites.FindSprite("cell"));
            const char* figure = nullptr;
            if (token == "=")
                figure = "glass_cube";
            else if (token.size() == 1 && token[0] >= 'A' && token[0] <= 'Z')
                figure = "figures2_area";
            else if (token != "#" && token != ".")
                figure = "figures_area";
            if (figure)
                map.SetCell("figures", c, r, sprites.FindSprite(figure));
            const int locks = grid.locks.empty() ? 0 : grid.locks[size_t(r * grid.cols + c)];
            if (locks > 0) {
                const std::string name = "lock" + std::to_string(locks);
                CAnimSprite* lock = sprites.FindSprite(name.c_str());
                // The sprite must have as many frames as the cell has locks, "lock3" three of
                // them, so one with another count is not used and a new one is added under the
                // name.
                if (!lock || lock->GetFrameCount() != locks)
                    lock = sprites.Add(name, locks);
                map.SetCell("locks", c, r, lock);
            }
        }
    }
    for (const auto& layer : grid.layers) {
        map.AddLayer(layer.first, grid.cols, grid.rows);
        // Layer cells name their sprites directly, and "." leaves the cell empty.
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c)
                if (const std::string& name = layer.second[size_t(r * grid.cols + c)]; name != ".")
                    map.SetCell(layer.first, c, r, sprites.FindSprite(name.c_str()));
    }
}

// Builds the map with sprites of its own and copies it layer by layer into the writer. Only sprite
// names are stored, so "a" and "b" give the same bytes and a reader cannot tell the letters apart.
std::vector<uint8_t> StorePlayMap(const CPlayGrid& grid, const char* sprPath, int cellWidth, int cellHeight)
{
    CMemoryFieldSprites sprites(true, 1, cellWidth, cellHeight);
    CMemoryFieldMap map("", cellWidth, cellHeight);
    BuildPlayMap(grid, sprites, map);
    MapSDK::CMapWriter writer;
    for (const std::string& name : map.GetLayerNames()) {
        const IFieldMapLayer& layer = *map.FindLayer(name.c_str());
        std::vector<std::string> cells;
        for (int r = 0; r < layer.GetHeight(); ++r) {
            for (int c = 0; c < layer.GetWidth(); ++c) {
                const char* cell = layer.GetCellName(c, r);
                // The writer gets one entry per cell, so an empty cell goes in as an empty name to
                // keep the later ones in place.
                cells.push_back(cell ? cell : "");
            }
        }
        MapSDK::CMapLayer* out =
            writer.AddLayer(name.c_str(), layer.GetWidth(), layer.GetHeight(), cellWidth, cellHeight);
        writer.SetCells(out, sprPath, cells);
    }
    return writer.Store();
}

// Run after the field has loaded the map from BuildPlayMap. Locks and holes stay as loaded, since
// only items are replaced, and cells outside either the grid or the field are left alone.
void ApplyPlayItems(CGameField& field, const CPlayGrid& grid)
{
    for (int r = 0; r < grid.rows && r < field.GetRowCount(); ++r) {
        for (int c = 0; c < grid.cols && c < field.GetColumnCount(); ++c) {
            const std::string& token = grid.Cell(c, r);
            // "?" keeps whatever item the loading chose, and "=" keeps the glass cube that came
            // from the map.
            if (token == "?" || token == "=")
                continue;
            const SCellText cell = ParseToken(token, 0);
            if (cell.type < 0) {
                field.SetItem(c, r, nullptr);
                continue;
            }
            Engine::ref_ptr<CFieldItem> item = new CFieldItem(&field, cell.type);
            item->SetLocked(cell.locked);
            item->SetEarth(cell.earth);
            // Bonus sprites are numbered from 1 and kinds from 0, so "b0" takes "bonus1". The
            // range test works because the bonus types lie between kBonusBase and kGlassBase.
            if (IFieldSprites* sprites = field.GetFigureSprites();
                sprites && cell.type >= kBonusBase && cell.type < kGlassBase)
                item->SetSprite(sprites->GetSprite(("bonus" + std::to_string(cell.type - kBonusBase + 1)).c_str()));
            field.PrepareItem(*item, c, r);
            field.SetItem(c, r, item);
        }
    }
}

// Writes the board in the form ParsePlayGrid reads. The text holds less than the board: way layers
// and bonus areas are not written.
std::string WritePlayGrid(const CGameField& field)
{
    std::string cells, locks, items, relics;
    bool anyLock = false, anyItem = false, anyRelic = false;
    for (int row = 0; row < field.GetRowCount(); ++row) {
        for (int col = 0; col < field.GetColumnCount(); ++col) {
            const char* gap = col + 1 < field.GetColumnCount() ? " " : "\n";
            const CFieldStaticItem* overlay = field.GetOverlay(col, row);
            const CFieldItem* item = field.GetItem(col, row);
            std::string token = ".";
            // The first test that fits decides, so a hole hides any item in it. An item with a
            // type above 25 that is no special kind is written as ".".
            if (overlay && overlay->IsHole())
                token = "#";
            else if (item && item->IsGlass())
                token = "=";
            else if (item && item->IsRelic())
                token = "@";
            else if (item && item->IsBonus())
                token = "b" + std::to_string(item->GetBonusKind());
            else if (item && item->GetType() >= 0 && item->GetType() < 26)
                token = item->HasEarth() ? std::string("~") + char('a' + item->GetType())
                                         : std::string(1, char((item->IsLocked() ? 'A' : 'a') + item->GetType()));
            cells += token + gap;
            // A count must fit one digit, so 12 locks are written as 9.
            const int lock = overlay ? std::clamp(overlay->GetLockCount(), 0, 9) : 0;
            anyLock = anyLock || lock > 0;
            locks += char('0' + lock) + std::string(gap);
            // One name per cell: a stone block hides dynamite in the same place.
            const char* what = overlay && overlay->HasStoneBlock() ? "stone"
                : overlay && overlay->HasDynamite()                ? "dynamite"
                                                                   : ".";
            anyItem = anyItem || what[0] != '.';
            items += what + std::string(gap);
            const bool lattice = overlay && overlay->HasRelicLattice();
            anyRelic = anyRelic || lattice;
            relics += (lattice ? "lattice" : ".") + std::string(gap);
        }
    }
    // A block that would hold only zeros or dots is left out, so a plain board is written as its
    // cells alone.
    return cells + (anyLock ? "locks\n" + locks : "") + (anyItem ? "items\n" + items : "") +
        (anyRelic ? "relic_area\n" + relics : "");
}

} // namespace Game
