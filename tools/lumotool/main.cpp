// lumotool: makes, inspects and exercises particle effect files.
//   make OUT                               the demo effects
//   info FILE                              version, counts and emitters
//   rewrite IN OUT                         read and write again
//   library WORD                           the library's version check
//   sim FILE EMITTER SECONDS STEP SEED     particle counts and a hash of every
//                                          particle's state after every step
//   draw N                                 quad counts of N particles drawn
//   render FILE EMITTER --out P.png        (see RenderCommand.cpp)
#include "RenderCommand.h"
#include "tools/common/ToolSupport.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/resources/ParticleImages.h"
#include "particles/DemoEffects.h"
#include "particles/LumoBuild.h"
#include "particles/RecordingDevice.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace LumoParticles;

namespace {

using Tools::Usage;

// Builds, loads and steps particle effects through the library and prints what it finds as text.
// Run chooses a command by its word and exact argument count, and anything that does not fit ends
// in Usage. Load and WriteBytes throw SFailure, which main catches along with the library's
// exceptions and turns into one failure line. A library object is declared before the file loaded
// through it, so the file is destroyed first. Sim and Draw also need a device, set before any
// emitter exists and removed after the last one is gone.
const char kUsage[] = "usage: lumotool make OUT | info FILE | rewrite IN OUT | library WORD |\n"
                      "       sim FILE EMITTER SECONDS STEP SEED | draw N | render FILE EMITTER --out P.png\n";

// A failure the tool reports as "lumotool: <text>".
struct SFailure
{
    std::string text;
};

// Throws rather than returning a status, so the commands can go on as if the write had succeeded.
void WriteBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    std::string reason;
    if (!Tools::WriteWholeFile(path, bytes, reason))
        throw SFailure{Tools::CannotWrite(path, reason)};
}

// The caller owns the returned file. Only the library's CLumoException is rewritten here to name
// the path; a missing message becomes an empty text before PlainReason sees it.
std::unique_ptr<CLumoFile> Load(CLumoParticleLibrary& library, const char* path)
{
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!Tools::ReadInput(path, bytes, failure))
        throw SFailure{failure};
    CMemoryLumoIO io(bytes);
    try {
        return std::unique_ptr<CLumoFile>(static_cast<CLumoFile*>(library.ReadFrom(&io)));
    } catch (const CLumoException& e) {
        // The reader's words, with the file they are about.
        throw SFailure{Tools::CannotRead(
            path, Tools::PlainReason(e.GetExceptionMessage() ? e.GetExceptionMessage() : "", "an effect file"))};
    }
}

int Make(const char* out)
{
    WriteBytes(out, SaveDemoEffects(&Engine::Resources::EncodeParticleImage));
    return 0;
}

int Info(const char* path)
{
    CLumoParticleLibrary library;
    std::unique_ptr<CLumoFile> file = Load(library, path);
    // The version printed is the class constant, so it is the same for every file that loads.
    std::printf("version 0x%X shapes %d emitters %d\n", CLumoFile::kVersion, int(file->GetShapes().size()),
                file->GetNumEmitters());
    for (int i = 0; i < file->GetNumEmitters(); ++i) {
        const auto* e = static_cast<const CLumoParticleEmitter*>(file->GetEmitter(i));
        // A null name is printed as an empty one, since printf's %s must not be given null.
        std::printf("emitter %s layers=%d\n", e->GetName() ? e->GetName() : "", int(e->GetDesc().layers.size()));
    }
    return 0;
}

int Rewrite(const char* in, const char* out)
{
    CLumoParticleLibrary library;
    std::unique_ptr<CLumoFile> file = Load(library, in);
    // The file is fully loaded before this write, so an input that cannot be read leaves OUT
    // untouched.
    WriteBytes(out, SaveLumoFile(*file));
    return 0;
}

int Library(const char* word)
{
    uint32_t version = 0;
    if (!Tools::ParseInt(word, version))
        return Usage();
    ILumoParticleLibrary* library = CreateParticleLibrary(version);
    // The word packs three numbers: 66051 is 0x010203 and prints as 1.2.3. A version for which no
    // library is returned prints 0 particles.
    std::printf("library %d.%d.%d, %d particles per batch\n", int(version >> 16), int((version >> 8) & 0xFF),
                int(version & 0xFF), library ? library->GetMaxParticles() : 0);
    DestroyParticleLibrary(library);
    return 0;
}

// This is 64-bit FNV-1a: XOR first, then multiply, with overflow wrapping. Byte order matters, and
// zero bytes change the hash too, because the multiply still happens.
void HashBytes(uint64_t& hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

// Fields are hashed one by one, because a whole particle also holds pointers, whose values can
// differ between runs. Adding, removing or reordering a field changes every hash the tool prints.
void HashEmitter(uint64_t& hash, const CLumoParticleEmitter& emitter)
{
    for (const CParticleLayer& layer : emitter.GetLayers()) {
        for (const CParticle* p = layer.GetHead(); p; p = p->next) {
            HashBytes(hash, p->position, sizeof p->position);
            HashBytes(hash, &p->size, sizeof p->size);
            HashBytes(hash, &p->visibility, sizeof p->visibility);
            HashBytes(hash, p->color, sizeof p->color);
            HashBytes(hash, &p->alive, sizeof p->alive);
            // Attached emitters are walked depth first, right after the particle that carries
            // them.
            if (p->attached)
                for (const SAttached& a : *p->attached)
                    HashEmitter(hash, *a.emitter);
        }
    }
}

int Sim(const char* path, const char* name, const char* secondsText, const char* stepText, const char* seedText)
{
    double seconds = 0.0, step = 0.0;
    uint32_t seed = 0;
    if (!Tools::ParseNumber(secondsText, seconds, 0.0) || !Tools::ParsePositive(stepText, step) ||
        !Tools::ParseInt(seedText, seed))
        return Usage();
    // The step is known to be positive here. 200 seconds at a step of 0.00001 would be 20 million
    // steps and is refused; the limit also keeps the rounded count within a long.
    if (seconds / step > 1e7)
        return Usage(secondsText, "seconds are more than 10000000 steps");
    CLumoParticleLibrary library;
    CRecordingDevice device;
    // The quad total comes from Render's return values, so the device's list of draws is not
    // needed here.
    device.m_record = false;
    library.InitDevice(&device);
    std::unique_ptr<CLumoFile> file = Load(library, path);
    // Seeding comes after loading and before the emitter is created, so whatever loading does to
    // the generator cannot change the result.
    Engine::CRandom::GetInstance().Seed(seed);
    std::unique_ptr<ILumoParticleEmitter> emitter(file->CreateEmitter(name));
    const long steps = std::lround(seconds / step);
    // Both counts are rounded: 2 seconds at 0.03 give 67 steps with a line every 33, at times 0.99
    // and 1.98. A step of 4 would round to 0 per second, so the minimum of 1 keeps the modulo
    // below from dividing by zero.
    const long perSecond = std::max(1L, std::lround(1.0 / step));
    int64_t quads = 0;
    // Every step's particles go into the hash, so that particles gone by the
    // end (a burst's) count too.
    uint64_t hash = 14695981039346656037ull;
    for (long i = 1; i <= steps; ++i) {
        // Time is computed from the step number, not summed, so rounding errors do not build up
        // over a long run.
        const float t = float(double(i) * step);
        emitter->UpdateParticles(t, float(step));
        emitter->Move(t, float(step), 400, 300, 0, true);
        quads += emitter->Render();
        // The hash is taken after update, move and render, so reordering these calls can change it
        // for the same seed.
        HashEmitter(hash, *static_cast<CLumoParticleEmitter*>(emitter.get()));
        if (i % perSecond == 0)
            std::printf("second %ld particles %d\n", i / perSecond, emitter->GetParticleCount());
    }
    std::printf("quads %" PRId64 "\nhash 0x%016" PRIx64 "\n", quads, hash);
    // The emitter and then the file are released before the device is taken from the library.
    emitter.reset();
    file.reset();
    library.DoneDevice();
    return 0;
}

int Draw(int count)
{
    CLumoParticleLibrary library;
    CRecordingDevice device;
    library.InitDevice(&device);
    {
        CLumoFile file(&library);
        auto desc = MakeEmitterDesc("draw");
        SLayerDesc layer = MakeLayerDesc();
        // One layer holds the whole count as a single burst, so one short Move is enough before
        // the draw.
        layer.flags = LF_Burst;
        layer.burstCount = uint32_t(count);
        desc->layers.push_back(std::move(layer));
        AddEmitter(file, std::move(desc));
        std::unique_ptr<ILumoParticleEmitter> emitter(file.CreateEmitter("draw"));
        emitter->Move(0, 0.02f, 0, 0, 0, true);
        emitter->Render();
        // Draws of 3 and 2 quads would print as "3 2"; with no draws the line is empty.
        for (size_t i = 0; i < device.m_draws.size(); ++i)
            std::printf("%s%d", i ? " " : "", device.m_draws[i].quadCount);
        std::printf("\n");
    }
    library.DoneDevice();
    return 0;
}

int Run(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 3)
        return Make(argv[2]);
    if (command == "info" && argc == 3)
        return Info(argv[2]);
    if (command == "rewrite" && argc == 4)
        return Rewrite(argv[2], argv[3]);
    if (command == "library" && argc == 3)
        return Library(argv[2]);
    if (command == "sim" && argc == 7)
        return Sim(argv[2], argv[3], argv[4], argv[5], argv[6]);
    if (command == "draw" && argc == 3) {
        int count = 0;
        // The lower bound of 0 matters because Draw casts the count to an unsigned number.
        if (!Tools::ParseInt(argv[2], count, 0, kMaxBurstCount))
            return Usage();
        return Draw(count);
    }
    if (command == "render" && argc == 6 && std::strcmp(argv[4], "--out") == 0) {
        // The file is read once before the renderer starts, so that a bad
        // one is named as such, with a display or without.
        std::string failure;
        if (!Tools::CheckOutput(argv[5], failure))
            throw SFailure{failure};
        CLumoParticleLibrary library;
        // The loaded file is dropped at once, since the renderer reads it again through the
        // engine's own layer. A bad file throws here, before Render looks for a display.
        Load(library, argv[2]);
        return LumoTool::Render(argv[2], argv[3], argv[5]);
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("lumotool", kUsage);
    return Tools::RunGuarded([&] {
        // The library's own exceptions carry a message but are not standard
        // exceptions: each becomes the tool's one failure line.
        std::string failure;
        // A normal run returns its status from inside the try, so the Fail below is reached only
        // after one of these catches has set the text.
        try {
            return Run(argc, argv);
        } catch (const CLumoException& e) {
            failure = e.GetExceptionMessage() ? e.GetExceptionMessage() : "particle library failure";
        } catch (const LumoGraphics::CLumoGraphicsException& e) {
            failure = std::string(e.GetExceptionMessage()) + " (" + std::to_string(e.GetCode()) + ")";
        } catch (const SFailure& e) {
            failure = e.text;
        }
        return Tools::Fail(failure);
    });
}
