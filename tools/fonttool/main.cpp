// fonttool: bakes a TrueType font into a font sprite (.spr) and the locale
// file that describes it.
//
//   fonttool bake --ttf FILE --size PX [--chars FIRST-LAST] --id ID
//                 --sprite NAME --out-spr F.spr --out-locale F.xml
//
// Prints "baked N glyphs" on success; exit status 2 with the usage for a
// command line it does not take, 1 on any failure, with the reason on stderr.
#include "tools/common/ToolSupport.h"
#include "tools/fonttool/FontBaker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tools::Fail;
using Tools::Usage;

const char kUsage[] = "usage: fonttool bake --ttf FILE --size PX [--chars FIRST-LAST] --id ID --sprite NAME\n"
                      "                     --out-spr F.spr --out-locale F.xml\n";

int Bake(int argc, char** argv)
{
    Tools::SFontBakeOptions options;
    std::string outSpr, outLocale;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (arg == "--ttf") {
            options.ttf = value;
        } else if (arg == "--size") {
            if (!Tools::ParseInt(value, options.size, 1, 512))
                return Usage();
        } else if (arg == "--chars") {
            const char* dash = std::strchr(value, '-');
            if (!dash)
                return Usage(value, "is not a range of characters FIRST-LAST");
            if (!Tools::ParseInt(std::string(value, dash).c_str(), options.first, 1, 0xFFFF) ||
                !Tools::ParseInt(dash + 1, options.last, options.first, 0xFFFF))
                return Usage();
        } else if (arg == "--id") {
            options.id = value;
        } else if (arg == "--sprite") {
            options.sprite = value;
        } else if (arg == "--out-spr") {
            outSpr = value;
        } else if (arg == "--out-locale") {
            outLocale = value;
        } else {
            return Usage();
        }
    }
    if (options.ttf.empty() || outSpr.empty() || outLocale.empty())
        return Usage();
    std::string failure;
    if (!Tools::CheckInput(options.ttf, failure) || !Tools::CheckOutput(outSpr, failure) ||
        !Tools::CheckOutput(outLocale, failure))
        return Fail(failure);
    Tools::SBakedFont baked;
    std::string error;
    if (!Tools::BakeFont(options, baked, error))
        return Fail(error.compare(0, 12, "cannot read ") == 0 ? error : "'" + options.ttf + "': " + error);
    const std::vector<uint8_t> spr = baked.writer.Store();
    std::string reason;
    if (spr.empty())
        return Fail(Tools::CannotWrite(outSpr, "the glyphs could not be packed"));
    if (!Tools::WriteWholeFile(outSpr, spr, reason))
        return Fail(Tools::CannotWrite(outSpr, reason));
    if (!Tools::WriteWholeFile(outLocale, std::vector<char>(baked.localeXml.begin(), baked.localeXml.end()), reason))
        return Fail(Tools::CannotWrite(outLocale, reason));
    std::printf("baked %d glyphs\n", baked.glyphCount);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("fonttool", kUsage);
    return Tools::RunGuarded([&] {
        if (argc < 2)
            return Usage();
        if (std::strcmp(argv[1], "bake") == 0)
            return Bake(argc, argv);
        return Usage();
    });
}
