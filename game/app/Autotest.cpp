/*
 * Plays a parsed script against the running game, frame by frame, and prints what it finds.
 * FromFile parses the script and Install puts in the scripted clock; from then on the tick hooks
 * call Advance with their phase (start, draw or end), and RunLine either finishes the current line
 * or leaves it for a later hook. Input goes out at the start of a tick, and its releases wait in
 * m_releases for the start of the next. Pictures are queued during the tick and read in
 * OnFrameDrawn. The first failure prints one line, stops the script and asks the game to quit.
 */
#include "game/app/Autotest.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Slider.h"
#include "engine/app/GraphicsDriver.h"
#include "engine/core/Profiling.h"
#include "engine/core/Random.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/core/Stopwatch.h"
#include "engine/core/String.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/d3d8/Direct3DDriver.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/platform/Ascii.h"
#include "engine/graphics/sftw/SoftwareDriver.h"
#include "engine/input/MouseState.h"
#include "engine/platform/Keys.h"
#include "engine/resources/BitmapIO.h"
#include "game/app/AutotestPlayer.h"
#include "game/app/GameApplication.h"
#include "game/app/PlayerProfile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Game {

namespace {

// The scripted clock in microseconds; starts far from 0 so that the
// stopwatch's start is never 0.
std::atomic<uint64_t> g_clock{1000000};

// Handed to the stopwatch by Install. The clock moves only in OnLoadingFrame and OnTickStart, so
// time follows the number of frames and not the speed of the machine.
uint64_t ScriptedClock()
{
    return g_clock.load();
}

// Keeps a value to one word of a space-separated line: "Ann Lee" becomes "Ann%20Lee" and an empty
// text "-". Holds compares against this form, so a condition's value has to be in it too.
std::string Encode(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out.empty() ? "-" : out;
}

// Text beyond 63 characters is cut off by the buffer.
std::string FormatNumber(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

// The whole text must be a number: "12" and "1e3" pass, while "", "-" and a pair such as "300,200"
// do not and are compared as text by Holds.
bool ToNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

using Engine::Controls::CBaseControl;

CBaseControl* FindControl(Engine::Controls::CControlsManager& controls, int id, const std::string& dialogClass)
{
    return FindAutotestControl(controls, id, dialogClass);
}

std::string ClassNameOf(const CBaseControl& control)
{
    return AutotestClassName(control);
}

} // namespace

CAutotest::CAutotest(std::vector<SAutotestLine> lines, FILE* out) : m_lines(std::move(lines)), m_out(out)
{
    // Advance works out a due frame only after finishing a line, so the first line's is set here.
    // With an empty script Advance has nothing to run and m_due is not used.
    if (!m_lines.empty())
        m_due = DueFrame(m_lines[0], m_previous);
}

// Undoes only what this object switched on. The stopwatch and the sample listener are left alone
// unless Install ran; after Install they must be reset, since the listener points to this object.
CAutotest::~CAutotest()
{
    if (m_timing) {
        Engine::Profiling::SetEnabled(false);
        Engine::Graphics::FillCounter::SetEnabled(false);
    }
    if (!m_installed)
        return;
    Engine::CStopwatch::GetInstance().SetTimeSource(nullptr);
    Engine::Sound::SetSampleListener(nullptr);
}

std::unique_ptr<CAutotest> CAutotest::FromFile(const std::string& path, FILE* out)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(out, "AUTOTEST FAILED: cannot read the script '%s' (line 0, frame 0)\n", path.c_str());
        std::fflush(out);
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<SAutotestLine> lines;
    SAutotestError error;
    if (!ParseAutotestScript(text.str(), lines, error)) {
        std::fprintf(out, "AUTOTEST FAILED: %s (line %d, frame 0)\n", error.reason.c_str(), error.line);
        std::fflush(out);
        return nullptr;
    }
    return std::make_unique<CAutotest>(std::move(lines), out);
}

uint64_t CAutotest::GetClock()
{
    return g_clock.load();
}

// The fixed seed makes runs repeat the same random numbers until a "seed" line changes it. The
// object registers its own address as listener, so it must stay in place until it is destroyed.
void CAutotest::Install()
{
    Engine::CStopwatch::GetInstance().SetTimeSource(&ScriptedClock);
    Engine::CRandom::GetInstance().Seed(1);
    Engine::Sound::SetSampleListener(this);
    m_installed = true;
}

void CAutotest::Print(const std::string& text)
{
    std::fputs(text.c_str(), m_out);
    std::fputc('\n', m_out);
    // Flushed line by line, so that what was printed is not lost if the game crashes later.
    std::fflush(m_out);
}

// Only the first failure is reported, since later ones may just follow from it. RequestQuit does
// not end the current call, so callers still have to return; m_failed is what keeps Advance from
// running further lines.
void CAutotest::Fail(CGameApplication& app, const std::string& reason, int line)
{
    if (m_failed)
        return;
    m_failed = true;
    std::fprintf(m_out, "AUTOTEST FAILED: %s (line %d, frame %d)\n", reason.c_str(), line, m_frame < 0 ? 0 : m_frame);
    std::fflush(m_out);
    app.RequestQuit();
}

// Gives the first frame in which a line may run, counted from the frame the line before it
// finished. With previous 10, absolute 25 gives 25, absolute 8 gives 10 (already past, so due at
// once), after 5 gives 15 and next gives 11.
int CAutotest::DueFrame(const SAutotestLine& line, int previous)
{
    switch (line.when) {
    case SAutotestLine::EWhen::Absolute:
        return std::max(line.frame, previous);
    case SAutotestLine::EWhen::After:
        // Before any line has run, previous may be negative; counting from 0 then makes "after 5"
        // mean frame 5.
        return std::max(previous, 0) + line.frame;
    case SAutotestLine::EWhen::Next:
        break;
    }
    return previous + 1;
}

// --- hooks --------------------------------------------------------------------------------

void CAutotest::OnStart(CGameApplication& /*app*/) {}

// Moves the clock but not m_frame, so loading frames do not bring script lines closer to being
// due.
void CAutotest::OnLoadingFrame()
{
    // One more microsecond than a tick: a minimum of 1 s is 30 loading frames.
    g_clock += kTickMicroseconds + 1;
}

// The order matters: the clock moves first, then last tick's buttons and keys are released, then
// new lines may press again.
void CAutotest::OnTickStart(CGameApplication& app)
{
    ++m_frame;
    g_clock += kTickMicroseconds;
    // Swapped out before they run, so that a release queued from here on waits for the next tick.
    // A click sent in frame 5 is thus released at the start of frame 6.
    std::vector<std::function<void()>> releases;
    releases.swap(m_releases);
    app.SendScriptInput([&] {
        for (const auto& release : releases)
            release();
    });
    // Comes before Advance, so with a cap of 100 frame 99 is the last whose lines run. The line
    // reported is the one still waiting, or 0 if the script has ended.
    if (m_frame >= m_exitCap) {
        const int line = m_index < m_lines.size() ? m_lines[m_index].line : 0;
        Fail(app, "frame cap " + std::to_string(m_exitCap) + " reached", line);
        return;
    }
    Advance(app, EPhase::Start);
    // The script's own work stays out of the frame's times.
    m_timingFrame = m_timing;
    // Fixed for the whole tick, after the start lines have run, so the frame in which "timing" is
    // switched on is already measured. The totals taken here are dropped, to keep work done before
    // this point out of the frame's figures.
    if (m_timingFrame) {
        uint64_t sections[Engine::Profiling::Section_Count];
        Engine::Profiling::TakeTotals(sections);
        Engine::Graphics::FillCounter::TakeFrame();
        // Zero marks that nothing has been drawn yet; OnTickEnd leaves out a tick in which either
        // mark stays zero.
        m_drawStart = m_drawEnd = 0;
        m_tickStart = Engine::Profiling::CpuMicroseconds();
    }
}

void CAutotest::OnDrawStart()
{
    if (m_timingFrame)
        m_drawStart = Engine::Profiling::CpuMicroseconds();
}

void CAutotest::OnAfterDraw(CGameApplication& app)
{
    // The draw time ends before the script's draw lines run and the present time starts after
    // them, so their work falls into neither.
    if (m_timingFrame)
        m_drawEnd = Engine::Profiling::CpuMicroseconds();
    Advance(app, EPhase::Draw);
    TakeScreenShots(app);
    if (m_timingFrame)
        m_presentStart = Engine::Profiling::CpuMicroseconds();
}

void CAutotest::OnTickEnd(CGameApplication& app)
{
    // Measured before Advance, so the end lines' own work is not counted, while a "timing report"
    // in this frame already includes the frame.
    if (m_timingFrame && m_drawStart != 0 && m_drawEnd != 0) {
        const uint64_t end = Engine::Profiling::CpuMicroseconds();
        uint64_t sections[Engine::Profiling::Section_Count];
        Engine::Profiling::TakeTotals(sections);
        STiming timing;
        timing.update = m_drawStart - m_tickStart;
        timing.draw = m_drawEnd - m_drawStart;
        // Counted from the end of the script's draw lines up to this hook, so it covers all that
        // the game does in between, not just the present call.
        timing.present = end - m_presentStart;
        timing.board = sections[Engine::Profiling::Section_Board];
        timing.sprites = sections[Engine::Profiling::Section_Sprites];
        timing.particles = sections[Engine::Profiling::Section_Particles];
        m_timings.push_back(timing);
        AddFill(Engine::Graphics::FillCounter::TakeFrame());
    }
    m_timingFrame = false;
    Advance(app, EPhase::End);
}

// Queues one picture for each screen, 60 frames after the switch to it. A switch in frame 100
// makes it due in 160; another switch before that starts the wait again, so a screen left sooner
// gets no picture.
void CAutotest::TakeScreenShots(CGameApplication& app)
{
    if (m_shotsFolder.empty() || m_failed)
        return;
    const CGamePart* part = app.GetCurrentPart();
    if (app.GetPartSwitchCount() != m_shotSwitch) {
        m_shotSwitch = app.GetPartSwitchCount();
        // Without a current part nothing is due until the next switch.
        m_shotDue = part ? m_frame + 60 : -1;
        m_shotClass = part ? part->GetClassName() : "";
    }
    if (m_shotDue < 0 || m_frame < m_shotDue)
        return;
    // Cleared so that the screen is taken once and not in each later frame.
    m_shotDue = -1;
    char name[16];
    std::snprintf(name, sizeof(name), "%02d-", ++m_shotCount);
    const std::string path = (std::filesystem::path(m_shotsFolder) / (name + m_shotClass + ".png")).string();
    m_pendingShots.push_back({path, 0});
}

// Reads the queued pictures once the frame is complete. The queue is emptied first, and after a
// failure the remaining ones are dropped.
void CAutotest::OnFrameDrawn(CGameApplication& app)
{
    std::vector<SPendingShot> shots;
    shots.swap(m_pendingShots);
    for (const SPendingShot& shot : shots) {
        if (m_failed)
            return;
        const std::string problem = Shot(app, shot.path);
        if (problem.empty())
            continue;
        // An automatic picture has no line of its own, so its failure names the line the script is
        // at, or 0 after the last.
        if (shot.line > 0)
            Fail(app, "shot '" + shot.path + "': " + problem, shot.line);
        else
            Fail(app, "shots '" + shot.path + "': " + problem, m_index < m_lines.size() ? m_lines[m_index].line : 0);
    }
}

// Times and shares are medians over the measured frames, so a few slow frames hardly move them;
// the fill figures are means.
std::string CAutotest::TimingReport(const CGameApplication& app) const
{
    // An even count takes the mean of the middle two: 2, 4, 10 and 20 give 7. No values give 0.
    auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    };
    std::vector<double> frame, update, draw, present, board, sprites, particles;
    for (const STiming& t : m_timings) {
        const double total = double(t.update + t.draw + t.present);
        frame.push_back(total / 1000.0);
        update.push_back(double(t.update) / 1000.0);
        draw.push_back(double(t.draw) / 1000.0);
        present.push_back(double(t.present) / 1000.0);
        // The share is taken within each frame and the median afterwards, so it need not match the
        // ratio of the printed medians. A frame of zero length counts as 0 percent.
        auto share = [total](uint64_t part) { return total > 0 ? 100.0 * double(part) / total : 0.0; };
        board.push_back(share(t.board));
        sprites.push_back(share(t.sprites));
        particles.push_back(share(t.particles));
    }
    const Engine::SGraphicsDriver* driver = app.GetGraphicsDriver();
    const std::string renderer = driver ? Encode(driver->shortName.c_str()) : "-";
    // The fill figures are means a frame: the layers' add up to the frame's.
    Engine::Graphics::FillCounter::SFillFigures total;
    for (const auto& layer : m_fill)
        total += layer.figures;
    // At least 1, so that a report without measured frames prints zeros instead of dividing by
    // zero.
    const double frames = double(std::max<size_t>(m_timings.size(), 1));
    char line[512];
    std::snprintf(line, sizeof(line),
                  "TIMING renderer=%s frames=%zu frame_ms=%.2f board=%.1f%% sprites=%.1f%% particles=%.1f%% "
                  "update_ms=%.2f draw_ms=%.2f present_ms=%.2f fill_draws=%.1f fill_px=%.0f blended_px=%.0f "
                  "filtered_px=%.0f",
                  renderer.c_str(), m_timings.size(), median(frame), median(board), median(sprites), median(particles),
                  median(update), median(draw), median(present), double(total.draws) / frames,
                  double(total.pixels) / frames, double(total.blended) / frames, double(total.filtered) / frames);
    std::string report = line;
    // One further line per layer, using the same buffer again; the text is joined into one report
    // that Print writes in one go.
    for (const auto& layer : m_fill) {
        const Engine::Graphics::FillCounter::SFillFigures& f = layer.figures;
        std::snprintf(line, sizeof(line),
                      "\nFILL renderer=%s layer=%s draws=%.1f px=%.0f blended_px=%.0f filtered_px=%.0f",
                      renderer.c_str(), Encode(layer.name).c_str(), double(f.draws) / frames, double(f.pixels) / frames,
                      double(f.blended) / frames, double(f.filtered) / frames);
        report += line;
    }
    return report;
}

// Adds up the figures by layer name and keeps the layers in the order they first appeared. A layer
// missing from a frame adds nothing, yet the report still divides its sum by all frames.
void CAutotest::AddFill(const std::vector<Engine::Graphics::FillCounter::SFillLayer>& frame)
{
    for (const auto& layer : frame) {
        auto sum = std::find_if(m_fill.begin(), m_fill.end(), [&](const auto& l) { return l.name == layer.name; });
        if (sum == m_fill.end())
            sum = m_fill.insert(m_fill.end(), {layer.name, {}});
        sum->figures += layer.figures;
    }
}

// Called for sounds as they start or stop, at any point of a frame. Sounds before the first tick
// are shown under frame 0.
void CAutotest::OnSound(const Engine::CString& name, bool stopped)
{
    Print(std::string("SOUND frame=") + std::to_string(m_frame < 0 ? 0 : m_frame) + (stopped ? " stop " : " ") +
          Encode(name.c_str()));
}

// --- running the lines ----------------------------------------------------------------------

void CAutotest::Advance(CGameApplication& app, EPhase phase)
{
    // Several lines can finish in one call if they are due and take this phase. A line that cannot
    // finish holds up those after it, since m_index moves only on success.
    while (!m_failed && !m_quit && m_index < m_lines.size()) {
        const SAutotestLine& line = m_lines[m_index];
        if (m_frame < m_due || !RunLine(app, line, phase))
            return;
        // The next line counts from the frame this one finished, not from when it was due: after a
        // wait due in frame 10 that holds in 50, "after 5" is due in 55.
        m_previous = m_frame;
        // Both belong to the line in progress, and -1 means not started; a value left over would
        // give the next line a wrong start frame or body position.
        m_lineStart = -1;
        m_bodyIndex = -1;
        if (++m_index < m_lines.size())
            m_due = DueFrame(m_lines[m_index], m_previous);
    }
}

// Returns true when the line is done. False means it must be tried again in a later phase or tick,
// or that it failed. A picture needs the draw phase, checks and printed state the end of the tick,
// and input the start; "quit" and "exit-cap" run in any phase.
bool CAutotest::RunLine(CGameApplication& app, const SAutotestLine& line, EPhase phase)
{
    const std::string& c = line.command;
    if (c == "quit") {
        m_quit = true;
        app.RequestQuit();
        return true;
    }
    if (c == "exit-cap") {
        m_exitCap = std::atoi(line.args[0].c_str());
        return true;
    }
    if (c == "shot") {
        if (phase != EPhase::Draw)
            return false;
        // Only queued here; the frame is read in OnFrameDrawn, so a failure shows up after the
        // script has moved on. That is why the line number goes along.
        m_pendingShots.push_back({line.args[0], line.line});
        return true;
    }
    if (c == "dump") {
        // Left to the end of the tick, so the state shows what this frame's update and input have
        // led to.
        if (phase != EPhase::End)
            return false;
        Dump(app);
        return true;
    }
    if (c == "wait") {
        if (phase != EPhase::End)
            return false;
        // The count starts at the first check, not at the due frame.
        if (m_lineStart < 0)
            m_lineStart = m_frame;
        if (Holds(app, line.conditions))
            return true;
        // Checked after the conditions, so one that comes true in the last allowed frame still
        // passes. A limit of 0 allows a single check, a negative one waits without end.
        if (line.maxFrames >= 0 && m_frame - m_lineStart >= line.maxFrames)
            Fail(app, "wait did not hold within " + std::to_string(line.maxFrames) + " frames", line.line);
        return false;
    }
    if (c == "until")
        return RunUntil(app, line, phase);
    if (c == "autoplay") {
        if (m_lineStart < 0) {
            m_lineStart = m_frame;
            // A player goes on as before from one goal to the next; after
            // other lines of the script he looks afresh.
            if (m_index == 0 || m_lines[m_index - 1].command != "autoplay")
                m_player.Reset();
        }
        // Stays the current line over many ticks: the player acts at each start, the goal is
        // checked at each end. Starting never finishes the line, so at least one action comes
        // before the first check. The player gets m_releases to queue his own button releases for
        // the next tick.
        if (phase == EPhase::Start) {
            const std::string problem =
                m_player.Tick(app, line.args.empty() ? std::string() : line.args[0], m_releases);
            if (!problem.empty())
                Fail(app, problem, line.line);
            return false;
        }
        if (phase != EPhase::End)
            return false;
        if (Holds(app, line.conditions))
            return true;
        if (line.maxFrames >= 0 && m_frame - m_lineStart >= line.maxFrames)
            Fail(app, "autoplay did not reach its goal within " + std::to_string(line.maxFrames) + " frames",
                 line.line);
        return false;
    }
    // Waits for the end so that OnTickEnd has added this frame first. Any other argument goes on
    // to RunInput, which starts the measuring.
    if (c == "timing" && line.args[0] == "report") {
        if (phase != EPhase::End)
            return false;
        Print(TimingReport(app));
        return true;
    }
    // What is left is input, sent before the update so that the game reacts to it in the same
    // tick.
    if (phase != EPhase::Start)
        return false;
    return RunInput(app, line);
}

// Repeats the body until the conditions hold. m_bodyIndex is -1 between two passes and otherwise
// the body line in progress.
bool CAutotest::RunUntil(CGameApplication& app, const SAutotestLine& line, EPhase phase)
{
    if (m_lineStart < 0)
        m_lineStart = m_frame;
    for (;;) {
        if (m_failed)
            return false;
        if (m_bodyIndex < 0) {
            if (phase != EPhase::End)
                return false;
            // The conditions and the limit are looked at only between passes, at the end of a
            // tick. A pass that has begun runs to its last line, even if the limit runs out
            // meanwhile, and conditions that hold at the first check skip the body altogether.
            if (Holds(app, line.conditions))
                return true;
            if (line.maxFrames >= 0 && m_frame - m_lineStart >= line.maxFrames) {
                Fail(app, "until did not hold within " + std::to_string(line.maxFrames) + " frames", line.line);
                return false;
            }
            m_bodyIndex = 0;
            m_bodyPrevious = m_frame;
            // Body lines count their frames from the line before them within the pass, and the
            // first from the frame of this check.
            m_bodyDue = DueFrame(line.body[0], m_bodyPrevious);
            return false;
        }
        const SAutotestLine& sub = line.body[size_t(m_bodyIndex)];
        if (m_frame < m_bodyDue || !RunLine(app, sub, phase))
            return false;
        m_bodyPrevious = m_frame;
        // After the last body line the loop goes round once more, so if this is the end phase the
        // conditions are checked in the same frame.
        if (++m_bodyIndex >= int(line.body.size()))
            m_bodyIndex = -1;
        else
            m_bodyDue = DueFrame(line.body[size_t(m_bodyIndex)], m_bodyPrevious);
    }
}

// Carries out a line at the start of a tick. False means a failure or, for "type", characters
// still to come.
bool CAutotest::RunInput(CGameApplication& app, const SAutotestLine& line)
{
    const std::string& c = line.command;
    const auto& a = line.args;
    if (c == "shots") {
        std::error_code error;
        std::filesystem::create_directories(a[0], error);
        // A folder that already exists is no error, while a path that turns out not to be a folder
        // is caught by the second test.
        if (error || !std::filesystem::is_directory(a[0])) {
            Fail(app, "shots: cannot make the folder '" + a[0] + "'" + (error ? ": " + error.message() : ""),
                 line.line);
            return false;
        }
        // The screen current now counts as just switched to.
        m_shotsFolder = a[0];
        m_shotSwitch = -1;
        return true;
    }
    if (c == "pace") {
        m_paced = a[0] == "on";
        return true;
    }
    // Starts from nothing: figures of an earlier measurement are cleared, so the next report
    // covers only the frames from this one on.
    if (c == "timing") {
        m_timing = true;
        m_timings.clear();
        m_fill.clear();
        Engine::Profiling::SetEnabled(true);
        Engine::Graphics::FillCounter::SetEnabled(true);
        return true;
    }
    if (c == "seed") {
        Engine::CRandom::GetInstance().Seed(uint32_t(std::strtoul(a[0].c_str(), nullptr, 10)));
        return true;
    }
    if (c == "move" || c == "click") {
        const int x = std::atoi(a[0].c_str()), y = std::atoi(a[1].c_str());
        // A third argument, whatever it says, means button 1 instead of 0.
        const int button = a.size() == 3 ? 1 : 0;
        // The pointer is moved before the press, so that the press lands on the new place.
        app.SendScriptInput([&] {
            app.SetCursorPosition(x, y);
            if (c == "click")
                app.OnMouseButtonDown(button);
        });
        // Runs in the next tick, when this call is long over, so the button is captured by value;
        // app is held by reference and has to live until then.
        if (c == "click")
            m_releases.push_back([&app, button] { app.OnMouseButtonUp(button); });
        return true;
    }
    if (c == "play") {
        // The main menu's play request: scripts reach the later screens
        // without the menu's dialogs.
        app.Play();
        return true;
    }
    if (c == "move-cell" || c == "move-item-row") {
        // "move-item-row" has the row as its only argument, whereas "move-cell" has column and
        // row. The column stays 0 for a row search.
        const bool inRow = c == "move-item-row";
        const int col = inRow ? 0 : std::atoi(a[0].c_str());
        const int row = std::atoi(a[inRow ? 0 : 1].c_str());
        const CGamePart* part = app.GetCurrentPart();
        int x = 0, y = 0;
        // The current screen turns the cell into a point on the screen; one without such a cell,
        // or no screen at all, fails the line.
        if (!part || !part->FindBoardPoint(col, row, inRow, x, y)) {
            Fail(app, inRow ? "no item in row " + a[0] : "no board cell " + a[0] + "," + a[1], line.line);
            return false;
        }
        app.SendScriptInput([&] { app.SetCursorPosition(x, y); });
        return true;
    }
    if (c == "key") {
        const int code = AutotestKeyCode(a[0]);
        // The characters the window sends with these keys.
        char16_t character = 0;
        namespace Key = Engine::Platform::Key;
        // Keys outside these cases send no character. Letters go as lower case, so "A" sends the
        // key and then 'a'.
        if (code == Key::Escape)
            character = 27;
        else if (code == Key::Enter)
            character = 13;
        else if (code == Key::Tab)
            character = 9;
        else if (code == Key::Backspace)
            character = 8;
        else if (code == Key::Space)
            character = u' ';
        else if (a[0].size() == 1 && std::isalnum(static_cast<unsigned char>(a[0][0])))
            character = char16_t(Engine::Platform::ToLowerAscii(a[0][0]));
        // Key first, then its character, both in one tick; the key comes up at the start of the
        // next.
        app.SendScriptInput([&] {
            app.OnKeyDown(code);
            if (character)
                app.OnChar(character);
        });
        m_releases.push_back([&app, code] { app.OnKeyUp(code); });
        return true;
    }
    if (c == "type") {
        // One character a tick, as a player types: the controls send the
        // events of one tick newest first.
        const Engine::CWString text = Engine::DecodeUTF8(Engine::CString(a[0].c_str()));
        // m_typed keeps the place between ticks: "abc" returns false twice and true in the third
        // tick. An empty text sends nothing and is done at once.
        if (m_typed < text.GetLength())
            app.SendScriptInput([&] { app.OnChar(text[m_typed]); });
        if (++m_typed < text.GetLength())
            return false;
        m_typed = 0;
        return true;
    }
    // click-id and drag-id: the controls tree answers them.
    Engine::Controls::CControlsManager* controls = app.GetControlsManager();
    // Only "click-id" takes a dialog class, as its third argument; an empty one leaves the search
    // without it.
    const std::string dialogClass = c == "click-id" && a.size() == 3 ? a[2] : std::string();
    CBaseControl* control = controls ? FindControl(*controls, std::atoi(a[0].c_str()), dialogClass) : nullptr;
    if (!control) {
        Fail(app, "no visible control with id " + a[0] + (dialogClass.empty() ? "" : " in " + dialogClass), line.line);
        return false;
    }
    if (c == "drag-id") {
        auto* slider = dynamic_cast<Engine::Controls::CSlider*>(control);
        if (!slider) {
            Fail(app, "control " + a[0] + " (" + ClassNameOf(*control) + ") is not a slider", line.line);
            return false;
        }
        // Where a drag ends: the position at that fraction of the range, with
        // the slider's own notification.
        const double fraction = std::clamp(std::atof(a[1].c_str()), 0.0, 1.0);
        // The range is scaled and rounded to the nearest step: a range of 10 to 20 at 0.25 gives
        // 10 + 3 = 13, since lround takes 2.5 away from zero. The fraction is clamped first, so
        // the position stays within the range.
        const int32_t position =
            slider->GetMin() + int32_t(std::lround(fraction * double(slider->GetMax() - slider->GetMin())));
        app.SendScriptInput([&] { slider->SetPos(position); });
        return true;
    }
    // The click goes through the application as a mouse press at the control's centre, not
    // straight to the control, so it takes the same way as a player's.
    const Engine::Geometry::CPoint centre = control->GetScreenRect().GetCenter();
    const int x = centre.x, y = centre.y;
    app.SendScriptInput([&] {
        app.SetCursorPosition(x, y);
        app.OnMouseButtonDown(0);
    });
    m_releases.push_back([&app] { app.OnMouseButtonUp(0); });
    return true;
}

// --- state --------------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> CAutotest::DescribeState(const CGameApplication& app) const
{
    // The keys common to all screens come first and the screen's own after them. Values that need
    // a screen or a profile read "-" when there is none, so the keys are there at any time.
    std::vector<std::pair<std::string, std::string>> state;
    const CGamePart* part = app.GetCurrentPart();
    const Engine::CStdGamePlayerProfiles* profiles = app.GetPlayerProfiles();
    const CPlayerProfile* profile = app.GetPlayerProfile();
    auto number = [](int value) { return std::to_string(value); };
    state.emplace_back("frame", number(m_frame < 0 ? 0 : m_frame));
    state.emplace_back("time", FormatNumber("%.3f", m_stepTime));
    state.emplace_back("screen", part ? part->GetClassName() : "-");
    state.emplace_back("result", part ? number(part->GetResult()) : "-");
    state.emplace_back("profiles", number(profiles ? profiles->GetCount() : 0));
    state.emplace_back("current", profile ? Encode(profile->GetName().c_str()) : "-");
    state.emplace_back("level", profile ? number(profile->GetLevel()) : "-");
    state.emplace_back("sub", profile ? number(profile->GetSubLevel()) : "-");
    state.emplace_back("lives", profile ? number(profile->GetLives()) : "-");
    state.emplace_back("score", profile ? number(profile->GetScore()) : "-");
    const Engine::Input::CMouseState& mouse = app.GetMouse();
    state.emplace_back("pointer", number(mouse.GetX()) + "," + number(mouse.GetY()));
    // The pointer counts as shown only when the frame exists, the screen wants it and the common
    // sprites are there.
    const bool cursor = app.IsFrameCreated() && part && part->IsCursorVisible() && app.GetCommonSprites();
    state.emplace_back("cursor", cursor ? "1" : "0");
    state.emplace_back("capture", AutotestCaptureName(app.GetControlsManager()));
    if (part) {
        CPartState fields;
        part->DescribeState(fields);
        for (const auto& field : fields)
            state.emplace_back(field.first, Encode(field.second));
    }
    return state;
}

void CAutotest::Dump(const CGameApplication& app)
{
    std::string line = "STATE";
    for (const auto& field : DescribeState(app))
        line += " " + field.first + "=" + field.second;
    Print(line);
}

// All conditions must hold, so an empty list holds at once. If a key occurs twice the later one
// counts, which lets a screen's own field take the place of a common one.
bool CAutotest::Holds(const CGameApplication& app, const std::vector<SAutotestCondition>& conditions) const
{
    const auto state = DescribeState(app);
    for (const SAutotestCondition& condition : conditions) {
        const std::string* value = nullptr;
        for (const auto& field : state)
            if (field.first == condition.key)
                value = &field.second;
        // An unknown key is not an error, because a screen's own keys exist only while it is
        // current; a wait simply goes on.
        if (!value)
            return false;
        double have = 0, want = 0;
        // Compared as numbers only if both sides are: "3" then equals "3.000". Otherwise equality
        // compares the text and the two orderings fail, so "at least 5" does not hold for "-".
        const bool numbers = ToNumber(*value, have) && ToNumber(condition.value, want);
        switch (condition.op) {
        case SAutotestCondition::EOp::Equal:
            if (numbers ? std::fabs(have - want) > 1e-6 : *value != condition.value)
                return false;
            break;
        case SAutotestCondition::EOp::AtLeast:
            // The small margin keeps a rounding error from failing a value that lies on the limit.
            if (!numbers || have < want - 1e-9)
                return false;
            break;
        case SAutotestCondition::EOp::AtMost:
            if (!numbers || have > want + 1e-9)
                return false;
            break;
        }
    }
    return true;
}

// Returns an empty text on success and otherwise the reason, which OnFrameDrawn puts into the
// failure line.
std::string CAutotest::Shot(CGameApplication& app, const std::string& path)
{
    Engine::Graphics::CGraphics* graphics = app.GetGraphics();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The back buffer before it is presented (OpenGL, or Direct3D 8 through
    // its device), or the software renderer's frame buffer.
    const bool read = graphics &&
        (Engine::Graphics::ReadBackBuffer_OGL(*graphics, width, height, pixels) ||
         Engine::Graphics::ReadBackBuffer_D3D8(*graphics, width, height, pixels) ||
         Engine::Graphics::ReadFrameBuffer_SFTW(*graphics, width, height, pixels));
    if (!read || width <= 0)
        return "the frame cannot be read (not the OpenGL, Direct3D 8 or software renderer)";
    // A frame of another size than the game's window is refused and not scaled, so that a picture
    // matches the game's own coordinates pixel by pixel.
    if (width != app.GetWindowWidth() || height != app.GetWindowHeight())
        return "the frame is " + std::to_string(width) + "x" + std::to_string(height) + ", not the game's " +
            std::to_string(app.GetWindowWidth()) + "x" + std::to_string(app.GetWindowHeight()) + " (full screen)";
    Engine::Resources::CBitmapIO::CImage image;
    image.m_width = width;
    image.m_height = height;
    image.m_data.resize(pixels.size() * 4);
    // Copied byte for byte, four bytes a pixel and with no change of channel order, so the readers
    // above have to deliver the layout that WritePNG takes.
    std::memcpy(image.m_data.data(), pixels.data(), image.m_data.size());
    std::vector<uint8_t> png;
    if (!Engine::Resources::CBitmapIO::WritePNG(image, png, false, -1))
        return "the PNG cannot be made";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    out.close();
    // Tested after closing, because buffered data may fail to reach the disk only then; a file
    // that could not be opened ends up here too.
    return out ? std::string() : "cannot write the file";
}

} // namespace Game
