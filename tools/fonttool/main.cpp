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

int Usage()
{
    std::fputs("usage: fonttool bake --ttf FILE --size PX [--chars FIRST-LAST] --id ID --sprite NAME\n"
               "                     --out-spr F.spr --out-locale F.xml\n",
               stderr);
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "fonttool: %s\n", message.c_str());
    return 1;
}

bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < -0x7FFFFFFF || v > 0x7FFFFFFF)
        return false;
    value = int(v);
    return true;
}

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
            if (!ParseInt(value, options.size))
                return Usage();
        } else if (arg == "--chars") {
            const char* dash = std::strchr(value, '-');
            if (!dash || !ParseInt(std::string(value, dash).c_str(), options.first) ||
                !ParseInt(dash + 1, options.last))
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
    Tools::SBakedFont baked;
    std::string error;
    if (!Tools::BakeFont(options, baked, error))
        return Fail(error);
    if (!baked.writer.Save(outSpr.c_str()))
        return Fail("cannot write '" + outSpr + "'");
    std::string reason;
    if (!Tools::WriteWholeFile(outLocale, std::vector<char>(baked.localeXml.begin(), baked.localeXml.end()), reason))
        return Fail("cannot write '" + outLocale + "': " + reason);
    std::printf("baked %d glyphs\n", baked.glyphCount);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SendLogToStderr();
    return Tools::RunGuarded("fonttool", [&] {
        if (argc < 2)
            return Usage();
        if (std::strcmp(argv[1], "bake") == 0)
            return Bake(argc, argv);
        return Usage();
    });
}
