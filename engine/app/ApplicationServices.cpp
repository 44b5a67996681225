// The application's services around its lifecycle: names and folders, the
// crash handler, the fatal report, the cursor, the clipboard and the shell.
#include "engine/app/Application.h"

#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprFileManager.h"
#include "engine/sound/SampleManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Paths.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Engine {

CString CApplication::GetApplicationFolderName() const
{
    CString folder = m_name;
    folder.Replace(":", " -");
    return folder;
}

CString CApplication::GetExecutableName()
{
    return CString(Platform::GetExecutableName().c_str());
}

void CApplication::InitDataFolder()
{
    // Per user, mode 0700: a folder every user may write would let one user
    // rewrite another's saved games and log.
    const Platform::SUserFolder folder =
        Platform::CheckUserDataFolder(m_company.c_str(), GetApplicationFolderName().c_str());
    m_dataFolder = folder.path.c_str();
    m_dataFolderWritable = folder.problem.empty();
    // Never the current folder instead: the game runs without a log and
    // without saving, and says so once.
    if (!m_dataFolderWritable)
        std::fprintf(stderr, "%s: %s; running without a log and without saving settings\n", m_name.c_str(),
                     folder.problem.c_str());
}

void CApplication::InitCrashReporter()
{
    // No crash reporter library exists for this platform; processor
    // exceptions end the process with one line on stderr and in the log.
    m_crashReporterMissing = true;
    m_logPath = m_dataFolderWritable ? m_dataFolder + GetExecutableName() + ".log" : CString();
    Platform::InstallCrashHandler();
}

void CApplication::LogCrashReporterState()
{
    if (m_crashReporterMissing)
        CLog::GetInstance().WriteLine("Crash reporter is not available: unhandled exceptions are logged only");
    if (m_logPath.GetLength() > 0)
        Platform::SetCrashLogPath(m_logPath.c_str());
}

void CApplication::ReportFatalError()
{
    if (m_errorMessage.GetLength() == 0)
        return;
    ShowMessage("Application Error", m_errorMessage.c_str(), Platform::EMessageBoxKind::Error);
    // As the process dies without saving: nothing may run that could write
    // the config with half-released state. A quit signal that ended the box
    // ends the process.
    Platform::EndByQuitSignal();
    std::_Exit(255);
}

void CApplication::ShowMessage(const char* title, const std::string& text, Platform::EMessageBoxKind kind)
{
    std::string why;
    if (!Platform::ShowMessageBox(title, text, kind, &why))
        CLog::GetInstance().WriteLine("CApplication::ShowMessage() : no message box was shown to its end (%s) : '%s' "
                                      "is on stderr and in this log",
                                      why.c_str(), title);
}

void CApplication::SetClipboardText(const CWString& text)
{
    Platform::SetClipboardText(EncodeUTF8(text).c_str());
}

CWString CApplication::GetClipboardText() const
{
    return DecodeUTF8(Platform::GetClipboardText().c_str());
}

int CApplication::GetLogicalScreenWidth() const
{
    return m_graphics ? m_graphics->GetScreenWidth() : 800;
}

int CApplication::GetLogicalScreenHeight() const
{
    return m_graphics ? m_graphics->GetScreenHeight() : 600;
}

bool CApplication::IsFullScreen() const
{
    return m_graphics != nullptr && !m_graphics->IsWindowed();
}

void CApplication::ShowSystemCursor(int show)
{
    if (show == m_showSystemCursor)
        return;
    m_showSystemCursor = show;
    if (m_graphics)
        m_graphics->UpdateCursor(true);
}

void CApplication::SetCursorPosition(int x, int y)
{
    if (Platform::IWindow* window = m_graphics ? m_graphics->GetWindow() : nullptr) {
        const Geometry::CPoint client =
            m_graphics->DisplayToClient(m_graphics->LogicalToClient(Geometry::CPoint(x, y)));
        int width = 0, height = 0;
        window->GetClientSize(width, height);
        window->WarpPointer(std::clamp(client.x, 0, std::max(0, width - 1)),
                            std::clamp(client.y, 0, std::max(0, height - 1)));
    }
    // The application's own move: the window calls' gate is for the window's.
    HandleMouseMove(x, y);
}

void CApplication::ReportResources()
{
    CLog& log = CLog::GetInstance();
    CLogSection section("CApplication::ReportResources()");
    if (const auto& samples = Sound::CSoundManager::GetInstance().GetSampleManager()) {
        CLogSection block("SampleFileManager");
        for (int i = 0; i < samples->GetSampleCount(); ++i)
            if (ref_ptr<Sound::CSampleBase> sample = samples->GetObjectAt(i))
                log.WriteLine("'%s'", sample->GetName().c_str());
    }
    if (Graphics::CPlaceFileManager* places = m_graphics ? m_graphics->GetPlaceFileManager() : nullptr) {
        CLogSection block("PlaceFileManager");
        for (int i = 0; i < places->GetObjectCount(); ++i)
            if (ref_ptr<Graphics::PlaceFile::CPlaceFile> place = places->GetObjectAt(i))
                log.WriteLine("'%s'", place->GetName().c_str());
    }
    if (Graphics::CSprFileManager* sprFiles = m_graphics ? m_graphics->GetSprFileManager() : nullptr) {
        CLogSection block("SprFileManager");
        for (int i = 0; i < sprFiles->GetObjectCount(); ++i)
            if (ref_ptr<Graphics::CSprFile> file = sprFiles->GetObjectAt(i))
                log.WriteLine("'%s'", file->GetName().c_str());
    }
    if (Graphics::CMapFileManager* maps = m_graphics ? m_graphics->GetMapFileManager() : nullptr) {
        CLogSection block("MapFileManager");
        for (int i = 0; i < maps->GetObjectCount(); ++i)
            if (ref_ptr<Graphics::CMapFile> map = maps->GetObjectAt(i))
                log.WriteLine("'%s'", map->GetName().c_str());
    }
    if (m_particleSystem) {
        CLogSection block("LumoFileManager");
        for (const CString& name : m_particleSystem->GetFileManager().GetFileNames())
            log.WriteLine("'%s'", name.c_str());
    }
    log.WriteLine("Device Objects : %d", m_graphics ? int(m_graphics->GetDeviceObjects().size()) : 0);
}

bool CApplication::ShellOpen(const char* path)
{
    if (path == nullptr)
        return false;
    std::string target = path;
    std::string why;
    // An Internet shortcut names its page in a "URL=" line; only that page is
    // opened, and only when it is a web address or a page of the game's own
    // folder (the current one, where the shortcut itself is read).
    const std::string suffix = ".url";
    if (target.size() > suffix.size() && target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0) {
        why = Platform::DescribeReadProblem(target);
        std::ifstream in(target);
        std::string line;
        target.clear();
        while (why.empty() && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.compare(0, 4, "URL=") == 0) {
                target = line.substr(4);
                break;
            }
        }
        if (target.empty()) {
            // The player expected a page: the log says which and why not.
            CLog::GetInstance().WriteLine("CApplication::ShellOpen() : can't open the page of '%s' : %s", path,
                                          why.empty() ? "it names no page (no URL= line)" : why.c_str());
            return false;
        }
    }
    if (Platform::ShellOpen(target, Platform::GetCurrentFolder(), &why))
        return true;
    CLog::GetInstance().WriteLine("CApplication::ShellOpen() : can't open '%s' : %s", target.c_str(), why.c_str());
    return false;
}

} // namespace Engine
