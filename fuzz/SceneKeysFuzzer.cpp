// Reads the input as the chunk data of one controller kind, chosen by its
// first byte: the key chunk of a linear, step, step-bool, Bezier or constant
// table, or the noise chunk. Whatever loads is evaluated at a few times
// (in and out of range under every out-of-range type), written, and read
// back: the rewritten data must load to the same keys.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Value.h"
#include "engine/scene/BezierFloatCtrl.h"
#include "engine/scene/ConstFloatController.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/NoiseFloatControl.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/StepFloatCtrl.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Engine::Scene;
using Engine::CArchive;
using Engine::CMemoryFile;
using Engine::ref_ptr;

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void Evaluate(CController& controller)
{
    // Both ends get the same type on each pass. The values are thrown away: the point is that
    // GetValue returns for times far before, among and far after the keys.
    for (int type = 0; type <= 7; ++type) {
        controller.SetOutOfRangeType(type, CController::kBefore);
        controller.SetOutOfRangeType(type, CController::kAfter);
        for (double t : {-1e9, -3.5, 0.0, 0.25, 1.0, 7.75, 1e12}) {
            Engine::Reflection::CValue value;
            controller.GetValue(t, value);
        }
    }
}

// Two tables match when they have the same number of keys with the same times and selection; the
// key values themselves are not compared.
bool SameKeys(const CAnimatable& a, const CAnimatable& b)
{
    if (a.GetKeyCount() != b.GetKeyCount())
        return false;
    for (int i = 0; i < a.GetKeyCount(); ++i) {
        const double ta = a.GetKeyTime(i), tb = b.GetKeyTime(i);
        // Times are compared as bytes, so a NaN time matches its own copy, which == would deny,
        // while 0.0 and -0.0 differ.
        if (std::memcmp(&ta, &tb, sizeof(ta)) != 0 || a.IsKeySelected(i) != b.IsKeySelected(i))
            return false;
    }
    return true;
}

template <class T> void Fuzz(const uint8_t* data, size_t size)
{
    // Loads, evaluates, writes and reloads one key table. Only the first load may be refused: an
    // exception from any later step leaves the function and ends the run.
    ref_ptr<T> table(new T);
    try {
        CMemoryFile in(data, int32_t(size));
        CArchive archive(in, false);
        table->SerializeKeys(archive);
    } catch (const Engine::CException&) {
        // A table may hold part of its keys when the reader gives up, so it is released on this
        // way out as on the normal one.
        table->ReleaseControllers();
        return;
    }
    Evaluate(*table);
    CMemoryFile out;
    {
        // The archive's scope ends before the size is taken, so that whatever its destructor still
        // writes is included.
        CArchive archive(out, true);
        table->SerializeKeys(archive);
    }
    std::vector<uint8_t> written(size_t(out.GetSize()));
    // Writing leaves the position behind the last byte; without going back to the start the read
    // below would find nothing.
    out.Seek(0, CMemoryFile::kFromStart);
    out.Read(written.data(), int32_t(written.size()));
    ref_ptr<T> again(new T);
    CMemoryFile in(written.data(), int32_t(written.size()));
    CArchive archive(in, false);
    again->SerializeKeys(archive);
    Check(SameKeys(*table, *again));
    table->ReleaseControllers();
    again->ReleaseControllers();
}

void FuzzNoise(const uint8_t* data, size_t size)
{
    // Unlike the key tables, noise is evaluated inside the try block, so a CException from
    // GetValue is accepted here too. Nothing is written back.
    ref_ptr<CNoiseFloatControl> noise(new CNoiseFloatControl);
    try {
        CMemoryFile in(data, int32_t(size));
        CArchive archive(in, false);
        noise->SerializeNoise(archive);
        Evaluate(*noise);
    } catch (const Engine::CException&) {}
    noise->ReleaseControllers();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At least one byte is needed because data[0] picks the kind; the rest, possibly empty, is the
    // chunk.
    if (size < 1 || size > (1u << 20))
        return 0;
    // The remainder gives 0 to 5: a first byte of 8 gives 2, the step-bool table, and 11 gives 5,
    // the noise chunk.
    const uint8_t kind = data[0] % 6;
    ++data, --size;
    switch (kind) {
    case 0:
        Fuzz<CLinearFloatCtrl>(data, size);
        break;
    case 1:
        Fuzz<CStepFloatCtrl>(data, size);
        break;
    case 2:
        Fuzz<CStepBoolCtrl>(data, size);
        break;
    case 3:
        Fuzz<CBezierFloatCtrl>(data, size);
        break;
    case 4:
        Fuzz<CConstFloatController>(data, size);
        break;
    default:
        FuzzNoise(data, size);
        break;
    }
    return 0;
}
