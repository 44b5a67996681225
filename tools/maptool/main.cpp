// maptool: makes and inspects tile maps (.map).
//
//   maptool make OUT.map --spr PATH.spr [--version 0x1010|0x1011|0x1012]
//           --layer NAME COLSxROWS CELLWxCELLH CELLS [--layer ...]
//   maptool info FILE.map
//
// CELLS: sprite names of the .spr file or "-" for an empty cell,
// comma-separated, row by row. make stores the .spr path as given; info
// loads the map through the engine's map manager from the current folder
// (the data root), binds its sprites (the .spr is found by the path the map
// stores) and prints "layer NAME COLSxROWS cell WxH", then "cell C,R NAME"
// for each cell that holds a sprite, row by row. Status 1 with the reader's
// message on any failure, 2 for a usage error.
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/SprFileManager.h"
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "sdk/anim/SprFile.h"
#include "sdk/map/MapWriter.h"
#include "tools/common/ToolSupport.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

using Tools::Fail;
using Tools::Usage;

const char kUsage[] = "usage: maptool make OUT.map --spr PATH.spr [--version 0x1010|0x1011|0x1012]\n"
                      "                --layer NAME COLSxROWS CELLWxCELLH CELLS [--layer ...]\n"
                      "       maptool info FILE.map\n";

std::vector<std::string> SplitCells(const std::string& text)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        cells.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return cells;
        start = comma + 1;
    }
}

// The sprite names of the .spr file; false with the tool's failure line
// naming the file when it cannot be read.
bool ReadSpriteNames(const std::string& path, std::set<std::string>& names, std::string& failure)
{
    std::vector<uint8_t> bytes;
    if (!Tools::ReadInput(path, bytes, failure))
        return false;
    if (bytes.size() > size_t(INT32_MAX)) {
        failure = Tools::CannotRead(path, "too large for a sprite file");
        return false;
    }
    try {
        CMemoryFile stream(bytes.data(), int32_t(bytes.size()));
        CArchive ar(stream, false);
        AnimSDK::CSprFile document;
        document.Serialize(ar);
        for (const auto& sprite : document.m_sprites)
            names.insert(sprite->m_name.c_str());
    } catch (const CException& e) {
        failure = Tools::CannotRead(path, Tools::PlainReason(e.what(), "a sprite file"));
        return false;
    }
    return true;
}

int Make(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const char* out = argv[2];
    std::string spr;
    uint32_t version = MapSDK::CMapDoc::kVersion;
    struct SLayer
    {
        std::string name, cells;
        int32_t columns = 0, rows = 0, width = 0, height = 0;
    };
    std::vector<SLayer> layers;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--spr" && i + 1 < argc) {
            spr = argv[++i];
        } else if (a == "--version" && i + 1 < argc) {
            if (!Tools::ParseInt(argv[++i], version, 0x1010, MapSDK::CMapDoc::kVersion))
                return Usage();
        } else if (a == "--layer" && i + 4 < argc) {
            SLayer l;
            l.name = argv[i + 1];
            l.cells = argv[i + 4];
            // A layer may hold no cells; a cell of no width holds no picture.
            if (!Tools::ParseSize(argv[i + 2], l.columns, l.rows) ||
                !Tools::ParseSize(argv[i + 3], l.width, l.height, 1))
                return Usage();
            layers.push_back(l);
            i += 4;
        } else {
            return Usage();
        }
    }
    if (spr.empty())
        return Usage();
    std::string failure;
    if (!Tools::CheckOutput(out, failure))
        return Fail(failure);
    // The map names its sprites by the .spr file: both must be there, or
    // the map would be written with cells nothing can draw.
    std::set<std::string> sprites;
    if (!ReadSpriteNames(spr, sprites, failure))
        return Fail(failure);
    MapSDK::CMapWriter writer(version);
    for (const SLayer& l : layers) {
        MapSDK::CMapLayer* layer = writer.AddLayer(l.name.c_str(), l.columns, l.rows, l.width, l.height);
        const std::vector<std::string> cells =
            l.columns * l.rows == 0 && l.cells.empty() ? std::vector<std::string>() : SplitCells(l.cells);
        if (!writer.SetCells(layer, spr.c_str(), cells))
            return Fail("layer '" + l.name + "': " + std::to_string(cells.size()) + " cells given, " +
                        std::to_string(l.columns * l.rows) + " expected");
        for (const std::string& cell : cells)
            if (cell != "-" && sprites.count(cell) == 0)
                return Fail("layer '" + l.name + "': no sprite '" + cell + "' in '" + spr + "'");
    }
    if (!writer.Save(out))
        return Fail(Tools::CannotWrite(out, Tools::DescribeWriteProblem(out, errno)));
    return 0;
}

int Info(const char* path)
{
    // The map manager's failure for a file it cannot open names no reason.
    std::string failure;
    if (!Tools::CheckInput(path, failure))
        return Fail(failure);
    CFileManager::GetInstance().SetLooseFilesAllowed(true);
    CGraphics_Null graphics(nullptr);
    InstallSprFileManager(graphics);
    InstallMapFileManager(graphics);
    int status = 0;
    try {
        // Delayed: the textures are not needed to name the cells.
        ref_ptr<CMapFile> map = graphics.GetMapFileManager()->LoadMapFile(path, true);
        for (int i = 0; i < map->GetLayerCount(); ++i) {
            MapFile::CMapLayer& layer = *map->GetLayerAt(i);
            const Geometry::CPoint cell = layer.GetCellSize();
            std::printf("layer %s %dx%d cell %dx%d\n", layer.m_name.c_str(), int(layer.GetWidth()),
                        int(layer.GetHeight()), int(cell.x), int(cell.y));
            for (int32_t row = 0; row < layer.GetHeight() && layer.GetWidth() > 0; ++row)
                for (int32_t column = 0; column < layer.GetWidth(); ++column)
                    if (CAnimSprite* sprite = layer.GetCellSprite(column, row))
                        std::printf("cell %d,%d %s\n", int(column), int(row), sprite->GetName());
        }
        graphics.GetMapFileManager()->ReleaseObject(map);
    } catch (const CException& e) {
        const std::string named = Tools::NamedFileProblem(e.what(), path);
        // The document library refuses a wrong magic or too new a version
        // without a text of its own.
        status = !named.empty() ? Fail(named)
                                : Fail(Tools::CannotRead(path,
                                                         *e.what() ? Tools::PlainReason(e.what(), "a map file")
                                                                   : std::string("not a map file of a known version")));
    }
    graphics.DropResourceManagers();
    return status;
}

} // namespace

static int Run(int argc, char** argv)
{
    return Tools::RunGuarded([&] {
        if (argc < 2)
            return Usage();
        const std::string command = argv[1];
        if (command == "make")
            return Make(argc, argv);
        if (command == "info" && argc == 3)
            return Info(argv[2]);
        return Usage();
    });
}

int main(int argc, char** argv)
{
    Tools::SetTool("maptool", kUsage);
    return Tools::RunBatchOr(argc, argv, Run);
}
