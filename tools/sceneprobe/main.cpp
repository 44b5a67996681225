// sceneprobe: evaluates pieces of the animation model from the command line.
//
//   sceneprobe maptime START END MODE T [unbounded]   the scene time of T;
//       MODE 0 forward, 1 reverse, 2 ping-pong, 3 as every other mode a
//       document may hold (no offset)
//   sceneprobe ort START END TYPE T                   a controller whose own
//       value is its time, over the range START..END with out-of-range TYPE
//       on both sides, evaluated at T ("none" where it gives no value)
//   sceneprobe eval KIND KEYS [--ort TYPE] T...       a controller's value at
//       each time; KIND linear, step, stepbool, bezier, const or noise; KEYS
//       "t:v,..." replace the starting keys ("-" keeps them; for const the
//       value of its one key)
//   sceneprobe solve A B U                            the Bezier parameter
//   sceneprobe ease B C T                             the ease-in/out curve
//   sceneprobe fall Y0 Y1 A T                         a falling curve's value
//       at T and its duration
//   sceneprobe event START PERIOD T                   an event confirmed at T
//       and moved on by whole periods (PERIOD above 0): its new start
//   sceneprobe snap V...                              a step-bool table's key
//       values snapped to 0 or 1
//   sceneprobe types                                  the module's registered
//       types in order: name, abstract flag, number of constructors
//   sceneprobe make-demo FILE                         writes a demo scene part
//   sceneprobe dump FILE T                            reads a scene part and
//       prints each member's class, ID and value at T
//   sceneprobe rewrite IN OUT                         reads and writes again
//
// A scene part that cannot be read prints one line, "sceneprobe: FILE:
// reason", and exits with 1.
//
// Bad arguments print the usage and exit with 2.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "engine/reflection/Vector4.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/BezierFloatCtrl.h"
#include "engine/scene/BezierMath.h"
#include "engine/scene/ConstFloatController.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/NoiseFloatControl.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "engine/scene/OneTimeEvent.h"
#include "engine/scene/OneTimeFallingCurve.h"
#include "engine/scene/RGBAController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/Vector3Controller.h"
#include "engine/scene/StdController.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/StepFloatCtrl.h"
#include "tools/common/ToolSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

using Engine::Reflection::CValue;
using namespace Engine::Scene;

// Returns the time it is asked for as its value. Whatever time the base class arrives at after
// applying the out-of-range type is therefore what ort prints, which makes the mapping itself
// visible.
class CTimeController : public CStdController
{
public:
    void GetOwnValue(double time, CValue& out) override { out = CValue(float(time)); }
    // The argument is ignored, so the same range is reported for every request. OutOfRange fills
    // m_range before it evaluates anything.
    SKeyRange GetKeyRange(int) const override { return m_range; }
    SKeyRange m_range;
};

using Tools::Fail;
using Tools::ParseInt;
using Tools::ParseNumber;
using Tools::Usage;

const char kUsage[] = "usage: sceneprobe maptime START END MODE T [unbounded]\n"
                      "       sceneprobe ort START END TYPE T\n"
                      "       sceneprobe eval linear|step|stepbool|bezier|const|noise KEYS [--ort TYPE] T...\n"
                      "       sceneprobe solve A B U\n"
                      "       sceneprobe ease B C T\n"
                      "       sceneprobe fall Y0 Y1 A T\n"
                      "       sceneprobe event START PERIOD T\n"
                      "       sceneprobe snap V...\n"
                      "       sceneprobe types\n"
                      "       sceneprobe make-demo FILE\n"
                      "       sceneprobe dump FILE T\n"
                      "       sceneprobe rewrite IN OUT\n";

// Whole numbers in full, others as the shortest text that reads back as
// the same double.
std::string FormatNumber(double value)
{
    char text[40];
    // Whole values below 1e15 are exact in a double and print without an exponent. Negative zero
    // counts as whole and prints as "-0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof(text), "%.0f", value);
        return text;
    }
    // Adds a digit until the text reads back equal: 0.25 fails as "0.2" and passes as "0.25".
    // Seventeen digits are enough for every finite double, so the last attempt is exact at worst.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// A float as the shortest text that reads back as the same float.
std::string FormatFloat(float value)
{
    char text[40];
    // The limit for plain notation is lower than in FormatNumber: 9000000 prints in full, while
    // 20000000 goes to the loop and becomes "2e+07".
    if (value == std::trunc(value) && std::fabs(value) < 1e7f) {
        std::snprintf(text, sizeof(text), "%.0f", double(value));
        return text;
    }
    // Nine significant digits identify every finite float, so 0.1f stops at "0.1" without showing
    // the digits it would have as a double.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, double(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

// Numbers from every argument; false at the first that is not one.
bool ParseNumbers(const std::vector<const char*>& args, size_t first, std::vector<double>& out)
{
    // Parsing starts at index first, so callers can skip leading arguments that are not numbers.
    // Values are appended to out, which after a failure still holds those parsed before the bad
    // one; callers drop it then. With nothing left to parse the result is true and out is
    // unchanged.
    for (size_t i = first; i < args.size(); ++i) {
        double value = 0.0;
        if (!ParseNumber(args[i], value))
            return false;
        out.push_back(value);
    }
    return true;
}

// The time keeps double precision, while the value is narrowed to float when parsed, matching the
// keys it is copied into.
struct SKeySpec
{
    double time;
    float value;
};

// "t:v,t:v,..." or "-" (no keys given); false, with the note, for anything
// else.
bool ParseKeys(const char* text, std::vector<SKeySpec>& keys, bool& given)
{
    // A "-" leaves given false and keys empty, which tells MakeTable to keep the table's starting
    // keys. When given is true and the parse succeeds, at least one key exists; MakeController
    // relies on that when it takes the front key.
    given = std::strcmp(text, "-") != 0;
    if (!given)
        return true;
    std::string rest(text);
    // Cuts one item off the front per pass: "0:1,2:3" yields "0:1", then "2:3", then an empty
    // rest. A single trailing comma also leaves an empty rest and is accepted, but an empty item
    // between two commas has no colon and is refused.
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        const size_t colon = item.find(':');
        double time = 0.0, value = 0.0;
        // The missing colon is tested first, so the two substr calls run only with a valid
        // position.
        if (colon == std::string::npos || !ParseNumber(item.substr(0, colon).c_str(), time) ||
            !ParseNumber(item.substr(colon + 1).c_str(), value))
            return Tools::Refuse(text, "is not KEYS (T:V,T:V,... or -)");
        keys.push_back(SKeySpec{time, float(value)});
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    // Reached with no keys only when the text was empty from the start, which is refused as well.
    return !keys.empty() || Tools::Refuse(text, "is not KEYS (T:V,T:V,... or -)");
}

// Creates a key table of class T. Given keys replace the ones the constructor made; otherwise
// those stay. NewKey returns a general key, so it is cast to the table's own Key type before the
// value is set, and T must therefore expose a Key with a float-compatible value.
template <class T> Engine::ref_ptr<CController> MakeTable(const std::vector<SKeySpec>& keys, bool given)
{
    Engine::ref_ptr<T> table(new T);
    if (given) {
        table->DeleteKeys(0);
        for (const SKeySpec& key : keys)
            static_cast<typename T::Key*>(table->NewKey(key.time, 0))->value = key.value;
    }
    return table;
}

// Maps the kind to a controller. The result is a null reference for an unknown kind and for noise
// with keys, and Evaluate answers both with the usage text.
Engine::ref_ptr<CController> MakeController(const std::string& kind, const std::vector<SKeySpec>& keys, bool given)
{
    if (kind == "linear")
        return MakeTable<CLinearFloatCtrl>(keys, given);
    if (kind == "step")
        return MakeTable<CStepFloatCtrl>(keys, given);
    if (kind == "stepbool")
        return MakeTable<CStepBoolCtrl>(keys, given);
    if (kind == "bezier")
        return MakeTable<CBezierFloatCtrl>(keys, given);
    if (kind == "const") {
        Engine::ref_ptr<CConstFloatController> constant(new CConstFloatController);
        // Only the first key's value matters, and its time is ignored: "5:2,9:7" sets the constant
        // to 2.
        if (given)
            constant->SetKeyValue(0, keys.front().value);
        return constant;
    }
    if (kind == "noise" && !given)
        return Engine::ref_ptr<CController>(new CNoiseFloatControl);
    return Engine::ref_ptr<CController>();
}

// Handles what the controllers built for eval can give: nothing, a boolean or a float. Values of
// other types have to be dealt with before they get here, as FormatAnyValue does.
std::string FormatValue(const CValue& value)
{
    if (value.IsEmpty())
        return "none";
    if (value.GetType() == Engine::Reflection::GetType<bool>())
        return Engine::Reflection::CastValue<bool>(value) ? "true" : "false";
    return FormatFloat(Engine::Reflection::CastValue<float>(value));
}

int Evaluate(const std::vector<const char*>& args)
{
    std::vector<SKeySpec> keys;
    bool given = false;
    if (args.size() < 3 || !ParseKeys(args[1], keys, given))
        return Usage();
    // Index of the first time argument. It moves from 2 to 4 when "--ort TYPE" stands between the
    // keys and the times, which is also why at least five arguments are needed then. The option is
    // recognised only in that place; later on it would be read as a number and refused.
    size_t first = 2;
    // A negative type means none was requested, so the controller keeps its own out-of-range
    // behaviour on both sides.
    int type = -1;
    if (std::strcmp(args[2], "--ort") == 0) {
        if (args.size() < 5 || !ParseInt(args[3], type))
            return Usage();
        first = 4;
    }
    std::vector<double> times;
    if (!ParseNumbers(args, first, times))
        return Usage();
    Engine::ref_ptr<CController> controller = MakeController(args[0], keys, given);
    // Checked before the controller is first used, since MakeController reports a bad kind only
    // through a null reference.
    if (!controller)
        return Usage();
    if (type >= 0) {
        controller->SetOutOfRangeType(type, CController::kBefore);
        controller->SetOutOfRangeType(type, CController::kAfter);
    }
    std::string line;
    // One controller serves all the times, in the order given, and the results share one line.
    // Each pass starts with a fresh value, so a time without a result prints "none" and not the
    // previous number.
    for (double t : times) {
        CValue value;
        controller->GetValue(t, value);
        line += (line.empty() ? "" : " ") + FormatValue(value);
    }
    controller->ReleaseControllers();
    std::printf("%s\n", line.c_str());
    return 0;
}

// Checks the count before parsing and prints the usage itself on failure. Callers only test for a
// nonzero result and return 2, the status for bad arguments.
int Numbers(const std::vector<const char*>& args, size_t count, std::vector<double>& out)
{
    return args.size() == count && ParseNumbers(args, 0, out) ? 0 : Usage();
}

int Solve(const std::vector<const char*>& args)
{
    std::vector<double> n;
    if (Numbers(args, 3, n) != 0)
        return 2;
    // A and B are narrowed to float for the solver, while U stays a double. The result is printed
    // with double precision.
    std::printf("%s\n", FormatNumber(SolveBezierParameter(float(n[0]), float(n[1]), n[2])).c_str());
    return 0;
}

int Ease(const std::vector<const char*>& args)
{
    std::vector<double> n;
    if (Numbers(args, 3, n) != 0)
        return 2;
    std::printf("%s\n", FormatFloat(Engine::KeyFramer::EaseInOut(n[0], n[1], n[2])).c_str());
    return 0;
}

int Fall(const std::vector<const char*>& args)
{
    std::vector<double> n;
    if (Numbers(args, 4, n) != 0)
        return 2;
    // The curve starts at time 0, so T is also the time elapsed since its start.
    Engine::KeyFramer::COneTimeFallingCurve<float> curve(nullptr, 0.0, float(n[0]), float(n[1]), n[2]);
    // The time has to be set before the value is read. The duration is printed as a double, the
    // value as a float.
    curve.SetTime(n[3], 0.0);
    std::printf("%s %s\n", FormatFloat(curve.GetValue()).c_str(), FormatNumber(curve.GetDuration()).c_str());
    return 0;
}

int Event(const std::vector<const char*>& args)
{
    // START PERIOD T: whole periods move an event on only when they last.
    double start = 0.0, period = 0.0, time = 0.0;
    if (args.size() != 3 || !ParseNumber(args[0], start) || !Tools::ParsePositive(args[1], period) ||
        !ParseNumber(args[2], time))
        return Usage();
    // The order of the calls matters: the event learns the current time, is confirmed at that
    // time, and is only then moved on by whole periods. The start read at the end is the moved
    // one.
    Engine::KeyFramer::COneTimeEvent event(nullptr, start);
    event.SetTime(time, 0.0);
    event.Confirm();
    event.SkipPeriods(period);
    std::printf("%s\n", FormatNumber(event.GetStartTime()).c_str());
    return 0;
}

int Snap(const std::vector<const char*>& args)
{
    std::vector<double> values;
    if (args.empty() || !ParseNumbers(args, 0, values))
        return Usage();
    Engine::ref_ptr<CStepBoolCtrl> table(new CStepBoolCtrl);
    // Keys are placed at times 0, 1, 2 and so on, so they keep the order of the arguments. The raw
    // numbers are stored first and snapped together afterwards, which lets values other than 0 and
    // 1 reach the snapping.
    for (size_t i = 0; i < values.size(); ++i)
        static_cast<IBoolFloatKey*>(table->NewKey(double(i), 0))->value = float(values[i]);
    table->SnapKeyValues(false);
    std::string line;
    for (int i = 0; i < table->GetKeyCount(); ++i)
        line += (line.empty() ? "" : " ") + FormatFloat(table->GetTypedKey(i)->value);
    table->ReleaseControllers();
    std::printf("%s\n", line.c_str());
    return 0;
}

// Needs no scene object, since the mapping is a static function of the settings and the time.
// ParseInt limits the mode to 0 to 3, and a fifth argument is accepted only if it is exactly
// "unbounded".
int MapTime(const std::vector<const char*>& args)
{
    STimeSettings settings;
    int mode = 0;
    double t = 0.0;
    if (args.size() < 4 || args.size() > 5 || !ParseNumber(args[0], settings.start) ||
        !ParseNumber(args[1], settings.end) || !ParseInt(args[2], mode, 0, 3) || !ParseNumber(args[3], t))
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
    // Range and types must be in place before GetValue, which asks the controller for them. The
    // same type goes on both sides, so a T before START and one after END are treated by the same
    // rule.
    controller->m_range = range;
    controller->SetOutOfRangeType(type, CController::kBefore);
    controller->SetOutOfRangeType(type, CController::kAfter);
    CValue value;
    controller->GetValue(t, value);
    controller->ReleaseControllers();
    // The value is tested for emptiness before the cast, because some types give none outside the
    // range. The float is widened to double for printing, so a result of 0.1 appears as
    // 0.10000000149011612, where eval would print 0.1.
    if (value.IsEmpty())
        std::printf("none\n");
    else
        std::printf("%s\n", FormatNumber(Engine::Reflection::CastValue<float>(value)).c_str());
    return 0;
}

} // namespace

namespace {

// Releases the scene's graph on every way out of the enclosing function, exceptions included. It
// holds a reference of its own, so the scene is still alive when the destructor runs.
struct SReleaseAtEnd
{
    Engine::ref_ptr<CScene> scene;
    ~SReleaseAtEnd() { ReleaseSceneGraph(scene.Get()); }
};

int Types(const std::vector<const char*>& args)
{
    if (!args.empty())
        return Usage();
    for (Engine::Reflection::CTypeInfo* type : Engine::Reflection::GetTypeRegistry().GetRegisteredTypes()) {
        const std::string name = type->GetFullName();
        // The prefix "Engine::Scene::" is 15 characters long. Types of other modules in the same
        // registry are skipped.
        if (name.compare(0, 15, "Engine::Scene::") != 0)
            continue;
        std::printf("%s\t%s constructors=%d\n", name.c_str(), type->IsAbstract() ? "abstract" : "-",
                    int(type->GetConstructors().size()));
    }
    return 0;
}

int SaveScene(CScene& scene, const char* path)
{
    Engine::CMemoryFile file;
    {
        // The inner scope destroys the archive before the buffer is read, so its size and bytes
        // are taken only after the archive has finished. The flag true makes it a writing archive;
        // LoadScene passes false and calls the same Serialize.
        Engine::CArchive archive(file, true);
        scene.Serialize(archive);
    }
    const std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    std::string reason;
    if (!Tools::WriteWholeFile(path, bytes, reason))
        return Fail(Tools::CannotWrite(path, reason));
    return 0;
}

// 0, or 1 with the reader's reason printed.
int LoadScene(CScene& scene, const char* path)
{
    // An unreadable file returns 1 with its message already printed, whereas bad contents throw
    // out of Serialize. For that reason the callers run inside OnFile. The bytes are declared
    // first so that they outlive the memory file and the archive built on them.
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!Tools::ReadInput(path, bytes, failure))
        return Fail(failure);
    Engine::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    Engine::CArchive archive(file, false);
    scene.Serialize(archive);
    return 0;
}

// Runs a command that reads the file: whatever it throws is the reader's
// reason the file cannot be read.
template <class TBody> int OnFile(const char* path, TBody&& body)
{
    // Passes the body's status through untouched, so a failure already reported by LoadScene or
    // SaveScene is not printed again. The second handler is for exceptions that carry no text.
    try {
        return body();
    } catch (const std::exception& error) {
        return Fail(Tools::CannotRead(path, Tools::PlainReason(error.what(), "a scene file")));
    } catch (...) {
        return Fail(Tools::CannotRead(path, "not a scene file"));
    }
}

// Does for an existing table what MakeTable does for a new one: old keys go first, so the table
// ends up with just the listed ones.
template <class T> void SetKeys(T& table, const std::vector<SKeySpec>& keys)
{
    table.DeleteKeys(0);
    for (const SKeySpec& key : keys)
        static_cast<typename T::Key*>(table.NewKey(key.time, 0))->value = key.value;
}

int MakeDemo(const std::vector<const char*>& args)
{
    if (args.size() != 1)
        return Usage();
    Engine::ref_ptr<CScene> scene(new CScene);
    // Declared ahead of the controllers below, so their local references are gone by the time it
    // releases the graph.
    const SReleaseAtEnd release{scene};
    Engine::ref_ptr<CSubScene> subScene(new CSubScene);
    scene->AddMember(subScene);

    Engine::ref_ptr<CVector3Controller> vector(new CVector3Controller);
    Engine::ref_ptr<CLinearFloatCtrl> shared(new CLinearFloatCtrl);
    SetKeys(*shared, {{0.0, 0.0f}, {2.0, 10.0f}});
    // The same controller object goes into X and Z, while Y keeps its default. The saved scene
    // thus contains one object with two referrers, which a reader has to restore as one object and
    // not as two copies.
    vector->ReplaceController(vector->IndexOfSubAnimName("X", true), shared);
    vector->ReplaceController(vector->IndexOfSubAnimName("Z", true), shared);
    subScene->AddMember(vector);

    subScene->AddMember(Engine::ref_ptr<CAnimatable>(new CRGBAController));

    Engine::ref_ptr<CBezierFloatCtrl> bezier(new CBezierFloatCtrl);
    SetKeys(*bezier, {{0.0, 0.0f}, {1.0, 10.0f}});
    Engine::ref_ptr<CLinearFloatCtrl> ease(new CLinearFloatCtrl);
    // Leaves the ease curve without keys on purpose of contrast with the keyed Bezier table it is
    // attached to, so the demo also covers an attached curve whose table is empty.
    ease->DeleteKeys(0);
    bezier->AddEaseCurve(ease);
    subScene->AddMember(bezier);

    Engine::ref_ptr<CNoiseFloatControl> noise(new CNoiseFloatControl);
    noise->SetStrenght(3.5f);
    subScene->AddMember(noise);

    subScene->AddMember(Engine::ref_ptr<CAnimatable>(new CStepBoolCtrl));
    return SaveScene(*scene, args[0]);
}

std::string FormatAnyValue(const CValue& value)
{
    using namespace Engine::Reflection;
    using namespace Engine::Geometry;
    if (value.IsEmpty())
        return "none";
    CTypeInfo* type = value.GetType();
    // Large enough for the four-part case: FormatFloat returns at most 39 characters, and four of
    // those with three spaces and the terminator make 160.
    char text[160];
    if (type == GetType<CVector2>()) {
        const CVector2 v = CastValue<CVector2>(value);
        return FormatFloat(v.x) + " " + FormatFloat(v.y);
    }
    if (type == GetType<CVector3>()) {
        const CVector3 v = CastValue<CVector3>(value);
        return FormatFloat(v.x) + " " + FormatFloat(v.y) + " " + FormatFloat(v.z);
    }
    if (type == GetType<CVector4>()) {
        const CVector4 v = CastValue<CVector4>(value);
        return FormatFloat(v.x) + " " + FormatFloat(v.y) + " " + FormatFloat(v.z) + " " + FormatFloat(v.w);
    }
    if (type == GetType<CAXYZ>()) {
        const CAXYZ v = CastValue<CAXYZ>(value);
        // The angle is printed ahead of the axis.
        std::snprintf(text, sizeof(text), "%s %s %s %s", FormatFloat(v.angle).c_str(), FormatFloat(v.x).c_str(),
                      FormatFloat(v.y).c_str(), FormatFloat(v.z).c_str());
        return text;
    }
    return FormatValue(value);
}

// Declared early because Dump calls it from its lambda. Dump checks the arguments, and DumpScene
// does the work inside OnFile.
int DumpScene(const char* path, double time);

int Dump(const std::vector<const char*>& args)
{
    double time = 0.0;
    if (args.size() != 2 || !ParseNumber(args[1], time))
        return Usage();
    return OnFile(args[0], [&] { return DumpScene(args[0], time); });
}

int DumpScene(const char* path, double time)
{
    Engine::ref_ptr<CScene> scene(new CScene);
    const SReleaseAtEnd release{scene};
    if (LoadScene(*scene, path) != 0)
        return 1;
    for (int s = 0; s < scene->GetMemberCount(); ++s) {
        // Members of the scene that are not subscenes are passed over without a line.
        Engine::ref_ptr<CSubScene> subScene = Engine::dynamic_ref_cast<CSubScene>(scene->GetMember(s));
        if (!subScene.IsValid())
            continue;
        for (int i = 0; i < subScene->GetMemberCount(); ++i) {
            Engine::ref_ptr<CAnimatable> member = subScene->GetMember(i);
            // Stays empty for a member that is not a controller, which then prints "none" like a
            // controller without a value at that time.
            CValue value;
            if (auto controller = Engine::dynamic_ref_cast<CController>(member))
                controller->GetValue(time, value);
            // Taken as a reference to the object so that typeid reports its run-time class; the
            // name printed is that of the concrete controller.
            const CAnimatable& object = *member.Get();
            const std::string name = Engine::Reflection::GetTypeRegistry().GetType(typeid(object))->GetFullName();
            std::printf("%s %u %s\n", name.c_str(), unsigned(member->GetObjectId()), FormatAnyValue(value).c_str());
        }
    }
    return 0;
}

int Rewrite(const std::vector<const char*>& args)
{
    if (args.size() != 2)
        return Usage();
    // The whole input is read and parsed before SaveScene writes, so a scene that fails to load
    // leaves OUT untouched.
    return OnFile(args[0], [&] {
        Engine::ref_ptr<CScene> scene(new CScene);
        const SReleaseAtEnd release{scene};
        if (LoadScene(*scene, args[0]) != 0)
            return 1;
        return SaveScene(*scene, args[1]);
    });
}

} // namespace

static int Run(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    // The range is valid because argc is at least 2 here; it is empty when the command stands
    // alone, and each command checks its own argument count.
    const std::vector<const char*> args(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "maptime") == 0)
        return MapTime(args);
    if (std::strcmp(argv[1], "ort") == 0)
        return OutOfRange(args);
    // Every entry shares one signature, so a new command needs a function of that form and a row
    // here. maptime and ort are matched earlier and do not pass through the handler in the loop.
    const struct
    {
        const char* name;
        int (*run)(const std::vector<const char*>&);
    } commands[] = {{"eval", Evaluate}, {"solve", Solve},    {"ease", Ease},   {"fall", Fall},
                    {"event", Event},   {"snap", Snap},      {"types", Types}, {"make-demo", MakeDemo},
                    {"dump", Dump},     {"rewrite", Rewrite}};
    for (const auto& command : commands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            // Turns an exception from a command into a one-line failure. Dump and Rewrite have by
            // then already converted errors met while reading or writing their files into messages
            // that name the file.
            try {
                return command.run(args);
            } catch (const std::exception& error) {
                return Fail(error.what());
            }
        }
    }
    return Usage();
}

int main(int argc, char** argv)
{
    // Sets the name and usage text first, so that they are in place when Run prints usage or an
    // error.
    Tools::SetTool("sceneprobe", kUsage);
    return Tools::RunBatchOr(argc, argv, Run);
}
