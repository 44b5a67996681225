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

int Usage()
{
    std::fputs("usage: maptool make OUT.map --spr PATH.spr [--version 0x1010|0x1011|0x1012]\n"
               "                --layer NAME COLSxROWS CELLWxCELLH CELLS [--layer ...]\n"
               "       maptool info FILE.map\n",
               stderr);
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "maptool: %s\n", message.c_str());
    return 1;
}

bool ParseSize(const std::string& text, int32_t& a, int32_t& b)
{
    char* end = nullptr;
    const long x = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != 'x')
        return false;
    const char* second = end + 1;
    const long y = std::strtol(second, &end, 10);
    if (end == second || *end != '\0' || x < 0 || y < 0 || x > 4096 || y > 4096)
        return false;
    a = int32_t(x), b = int32_t(y);
    return true;
}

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
    std::string reason;
    if (!Tools::ReadWholeFile(path, bytes, reason) || bytes.size() > size_t(INT32_MAX)) {
        failure = "cannot read '" + path + "': " + (reason.empty() ? "too large" : reason);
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
        failure = "'" + path + "': " + e.what();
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
        std::string name, size, cell, cells;
    };
    std::vector<SLayer> layers;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--spr" && i + 1 < argc) {
            spr = argv[++i];
        } else if (a == "--version" && i + 1 < argc) {
            version = uint32_t(std::strtoul(argv[++i], nullptr, 0));
            if (version < 0x1010 || version > MapSDK::CMapDoc::kVersion)
                return Usage();
        } else if (a == "--layer" && i + 4 < argc) {
            layers.push_back({argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4]});
            i += 4;
        } else {
            return Usage();
        }
    }
    if (spr.empty())
        return Usage();
    // The map names its sprites by the .spr file: both must be there, or
    // the map would be written with cells nothing can draw.
    std::set<std::string> sprites;
    std::string failure;
    if (!ReadSpriteNames(spr, sprites, failure))
        return Fail(failure);
    MapSDK::CMapWriter writer(version);
    for (const SLayer& l : layers) {
        int32_t columns = 0, rows = 0, width = 0, height = 0;
        if (!ParseSize(l.size, columns, rows) || !ParseSize(l.cell, width, height))
            return Fail("layer '" + l.name + "': sizes are COLSxROWS and CELLWxCELLH");
        MapSDK::CMapLayer* layer = writer.AddLayer(l.name.c_str(), columns, rows, width, height);
        const std::vector<std::string> cells =
            columns * rows == 0 && l.cells.empty() ? std::vector<std::string>() : SplitCells(l.cells);
        if (!writer.SetCells(layer, spr.c_str(), cells))
            return Fail("layer '" + l.name + "': " + std::to_string(cells.size()) + " cells given, " +
                        std::to_string(columns * rows) + " expected");
        for (const std::string& cell : cells)
            if (cell != "-" && sprites.count(cell) == 0)
                return Fail("layer '" + l.name + "': no sprite '" + cell + "' in '" + spr + "'");
    }
    if (!writer.Save(out))
        return Fail(std::string("cannot write '") + out + "': " + Tools::DescribeWriteProblem(out, errno));
    return 0;
}

int Info(const char* path)
{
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
        // The document library refuses a wrong magic or too new a version
        // without a text of its own.
        status = Fail("'" + std::string(path) +
                      "': " + (*e.what() ? std::string(e.what()) : std::string("not a map file of a known version")));
    }
    graphics.DropResourceManagers();
    return status;
}

} // namespace

static int Run(int argc, char** argv)
{
    return Tools::RunGuarded("maptool", [&] {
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
    return Tools::RunBatchOr(argc, argv, Run);
}
