// mkdemo: draws, synthesises and packs the game's demo content, and lints a
// pack against what the game reads.
//
//   mkdemo build --out DIR [--png] [--omit NAME]... [--splashb] [--start-level N]
//   mkdemo lint PACK [--scope screens|all] [-v]
//
// build writes DIR/Tamberwickson.pak and DIR/play.html, the page the game
// opens when it ends (and with --png every picture under
// DIR/png/<sprite file>/<sprite>-<frame>.png). lint prints one summary line
// and exits 0, or prints each problem and exits 1.
#include "engine/platform/Environment.h"
#include "tools/common/ToolSupport.h"
#include "tools/mkdemo/Build.h"
#include "tools/mkdemo/LevelMaps.h"
#include "tools/mkdemo/Lint.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Tools::Fail;
using Tools::Usage;

// main hands this text to Tools::SetTool. It repeats what Build and Lint parse, such as the range
// 0 to 1000 of the start level, so a changed option has to be changed here as well.
const char kUsage[] = "usage: mkdemo build --out DIR [--png] [--omit NAME]... [--splashb] [--start-level N]\n"
                      "       mkdemo lint PACK [--scope screens|all] [-v]\n"
                      "build writes DIR/Tamberwickson.pak and DIR/play.html;\n"
                      "  --png             also every picture, as DIR/png/<sprite file>/<sprite>-<frame>.png\n"
                      "  --omit NAME       leaves out the sprite, font, sprite file, level map, effect file, layer,\n"
                      "                    object or property so named: a damaged pack, for testing the lint\n"
                      "  --splashb         adds the splash picture \"splashb\", which the splash then shows first\n"
                      "  --start-level N   every Play sets the player's level to N (0 the first, up to 1000)\n"
                      "lint checks a pack against what the game reads;\n"
                      "  --scope screens   the screens' content only, not the levels' (all: the default)\n"
                      "  -v                also lists every sound with its length, each sprite file's texture\n"
                      "                    pixels and each text's contrast\n";

// The page an installation's play.url points at: the game opens it when it
// ends. Plain HTML in the game's colours, nothing fetched from elsewhere.
const char kPlayPage[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Tamberwickson - thank you for playing</title>
<style>
  body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
         background: linear-gradient(#0e4d55, #3b2358); font-family: "DejaVu Sans", sans-serif; color: #f3ead8; }
  main { max-width: 34em; padding: 2em 2.5em; border-radius: 16px; background: #6b4a2b;
         border: 3px solid #3a2412; box-shadow: 4px 4px 0 rgba(0, 0, 0, 0.35); }
  h1 { margin-top: 0; color: #e8b84a; text-shadow: 2px 2px 0 #3a2412; font-size: 2.2em; }
  p { line-height: 1.5; }
</style>
</head>
<body>
<main>
<h1>Thank you for playing Tamberwickson</h1>
<p>The relics of the old temple are waiting where you left them: your progress is saved,
and the next start takes you back to the story map.</p>
<p>Seven levels, each with its own relic to bring home. Start the game again whenever you like.</p>
</main>
</body>
</html>
)";

// Returns false and fills reason when the page could not be opened or written; reason is left
// alone on success.
bool WritePlayPage(const std::string& folder, std::string& reason)
{
    const std::filesystem::path path = std::filesystem::path(folder) / "play.html";
    std::ofstream out(path, std::ios::binary);
    out << kPlayPage;
    out.close();
    // The stream is tested after close, because buffered text may only reach the disk then. A
    // failed open shows up here too, since the stream stays in its failed state.
    if (!out)
        reason = "cannot write '" + path.string() + "'";
    return bool(out);
}

// Reads the options, prepares the folder, fills the content on several threads and then saves the
// pack and the page. Returns the exit code; a part's exception leaves through the caller.
int Build(int argc, char** argv)
{
    Demo::SBuildOptions options;
    // Index 0 is the program and 1 the command. An option whose value is missing at the end of the
    // line fails its i + 1 test and falls through to the usage text.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--png") {
            options.png = true;
        } else if (arg == "--splashb") {
            options.splashb = true;
        } else if (arg == "--out" && i + 1 < argc) {
            options.out = argv[++i];
        } else if (arg == "--omit" && i + 1 < argc) {
            options.omit.insert(argv[++i]);
        } else if (arg == "--start-level" && i + 1 < argc) {
            if (!Tools::ParseInt(argv[++i], options.startLevel, 0, 1000))
                return Usage();
        } else {
            return Usage();
        }
    }
    if (options.out.empty())
        return Usage();
    std::error_code error;
    // A path that exists but is not a folder gets a message of its own. The overloads with an
    // error code are used so that a file system error does not throw.
    if (std::filesystem::exists(options.out, error) && !std::filesystem::is_directory(options.out, error))
        return Fail("cannot build into '" + options.out + "': not a folder");
    std::filesystem::create_directories(options.out, error);
    if (error)
        return Fail("cannot make '" + options.out + "': " + error.message());
    if (options.png)
        std::filesystem::remove_all(std::filesystem::path(options.out) / "png", error);

    Demo::CContent content(options);
    // The parts are independent: each runs on a thread of its own.
    std::vector<std::function<void(Demo::CContent&)>> parts = {
        Demo::BuildMusic, Demo::BuildSounds,  Demo::BuildCommon,    Demo::BuildMainMenu, Demo::BuildHistory,
        Demo::BuildWheel, Demo::BuildFigures, Demo::BuildEffects,   Demo::BuildXml,      Demo::BuildBoardSounds,
        Demo::BuildGame,  Demo::BuildLevels,  Demo::BuildLevelMaps,
    };
    for (int level = 0; level < Demo::kLevelCount; ++level)
        parts.push_back([level](Demo::CContent& c) { Demo::BuildLevelMusic(c, level); });
    // One slot per part, sized before any thread starts. Each thread writes only its own slot, so
    // the slots need no lock. In the thread's lambda i is copied, since the loop goes on counting,
    // while the vectors are shared by reference.
    std::vector<std::exception_ptr> failures(parts.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < parts.size(); ++i)
        threads.emplace_back([&, i] {
            // An exception that left the thread function would end the whole program, so it is
            // stored and thrown again on the main thread.
            try {
                const auto t0 = std::chrono::steady_clock::now();
                parts[i](content);
                if (Engine::Platform::IsEnvironmentSet("MKDEMO_TIMES"))
                    std::fprintf(stderr, "part %zu: %.2f s\n", i,
                                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            } catch (...) {
                failures[i] = std::current_exception();
            }
        });
    // All threads are joined before any failure is looked at: the others still use content, and
    // destroying a thread that is not joined ends the program.
    for (std::thread& thread : threads)
        thread.join();
    // With several failures the first in the order of parts is reported, not the first in time.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    // These two run one after the other on this thread, when all the parts have finished adding to
    // the content.
    Demo::BuildPlaces(content);
    Demo::BuildLocale(content);

    std::string reason;
    const std::string pack = (std::filesystem::path(options.out) / "Tamberwickson.pak").string();
    // The page is written only if the pack was saved; whichever step fails has filled reason.
    if (!content.SavePack(pack, reason) || !WritePlayPage(options.out, reason))
        return Fail(reason);
    std::printf("built %s: %zu files\n", pack.c_str(), content.Files().size());
    return 0;
}

// Returns 0 when the report holds no problems, 1 when it does. Problems go to the error stream,
// details and the summary to standard output.
int Lint(int argc, char** argv)
{
    Demo::SLintOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-v") {
            options.verbose = true;
        } else if (arg == "--scope" && i + 1 < argc) {
            const std::string scope = argv[++i];
            if (scope != "screens" && scope != "all")
                return Usage();
            options.screensOnly = scope == "screens";
        } else if (options.pack.empty() && arg[0] != '-') {
            // Only the first plain argument is taken as the pack; a second one ends in the usage
            // text. An empty argument leaves the name empty and is caught after the loop.
            options.pack = arg;
        } else {
            return Usage();
        }
    }
    if (options.pack.empty())
        return Usage();
    // A pack that does not mount is the one failure, named as such.
    std::string failure;
    const bool mounted = Tools::MountPack(options.pack, failure);
    // The mount was only a trial. It is undone before the result is examined, so RunLint, which
    // gets the path, starts with no pack left mounted.
    Engine::CFileManager::GetInstance().UnmountAll();
    if (!mounted)
        return Fail(failure);
    const Demo::SLintReport report = Demo::RunLint(options);
    if (options.verbose)
        for (const std::string& line : report.details)
            std::printf("%s\n", line.c_str());
    for (const std::string& problem : report.problems)
        std::fprintf(stderr, "mkdemo: %s\n", problem.c_str());
    std::printf("%s\n", report.summary.c_str());
    return report.problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The name and usage text are set before anything can call Usage or Fail.
    Tools::SetTool("mkdemo", kUsage);
    return Tools::RunGuarded([&] {
        if (argc < 2)
            return Usage();
        if (std::strcmp(argv[1], "build") == 0)
            return Build(argc, argv);
        if (std::strcmp(argv[1], "lint") == 0)
            return Lint(argc, argv);
        return Usage();
    });
}
