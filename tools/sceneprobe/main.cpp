// sceneprobe: evaluates pieces of the animation model from the command line.
//
//   sceneprobe maptime START END MODE T [unbounded]   the scene time of T
//   sceneprobe ort START END TYPE T                   a controller whose own
//       value is its time, over the range START..END with out-of-range TYPE
//       on both sides, evaluated at T ("none" where it gives no value)
//
// Bad arguments print the usage and exit with 2.
#include "engine/reflection/CastValue.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StdController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Engine::Reflection::CValue;
using namespace Engine::Scene;

class CTimeController : public CStdController
{
public:
    void GetOwnValue(double time, CValue& out) override { out = CValue(float(time)); }
    SKeyRange GetKeyRange(int) const override { return m_range; }
    SKeyRange m_range;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: sceneprobe maptime START END MODE T [unbounded]\n"
                 "       sceneprobe ort START END TYPE T\n");
    return 2;
}

bool ParseNumber(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

bool ParseInt(const char* text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -2147483647L - 1 || value > 2147483647L)
        return false;
    out = int(value);
    return true;
}

// Whole numbers in full, others as the shortest text that reads back as
// the same double.
std::string FormatNumber(double value)
{
    char text[40];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof(text), "%.0f", value);
        return text;
    }
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

int MapTime(const std::vector<const char*>& args)
{
    STimeSettings settings;
    int mode = 0;
    double t = 0.0;
    if (args.size() < 4 || args.size() > 5 || !ParseNumber(args[0], settings.start) ||
        !ParseNumber(args[1], settings.end) || !ParseInt(args[2], mode) || !ParseNumber(args[3], t))
        return Usage();
    if (args.size() == 5) {
        if (std::strcmp(args[4], "unbounded") != 0)
            return Usage();
        settings.unbounded = true;
    }
    settings.mode = mode;
    std::printf("%s\n", FormatNumber(CScene::MapSceneTime(settings, t)).c_str());
    return 0;
}

int OutOfRange(const std::vector<const char*>& args)
{
    SKeyRange range;
    int type = 0;
    double t = 0.0;
    if (args.size() != 4 || !ParseNumber(args[0], range.start) || !ParseNumber(args[1], range.end) ||
        !ParseInt(args[2], type) || !ParseNumber(args[3], t))
        return Usage();
    Engine::ref_ptr<CTimeController> controller(new CTimeController);
    controller->m_range = range;
    controller->SetOutOfRangeType(type, CController::kBefore);
    controller->SetOutOfRangeType(type, CController::kAfter);
    CValue value;
    controller->GetValue(t, value);
    controller->ReleaseControllers();
    if (value.IsEmpty())
        std::printf("none\n");
    else
        std::printf("%s\n", FormatNumber(Engine::Reflection::CastValue<float>(value)).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::vector<const char*> args(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "maptime") == 0)
        return MapTime(args);
    if (std::strcmp(argv[1], "ort") == 0)
        return OutOfRange(args);
    return Usage();
}
