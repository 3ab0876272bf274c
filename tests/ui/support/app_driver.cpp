#include "ui/support/app_driver.h"

#include "app/source_dialog_folder.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/source_file_list.h"
#include "core/info_output.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "debugger/program_debug.h"
#include "editor/templates/template_store.h"
#include "ui/support/own_display.h"
#include "ui/support/wx_process.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/aui/auibook.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/weakref.h>

namespace {
std::string MakeTempFolder() {
    char szTemplate[] = "/tmp/veltra-ui-XXXXXX";
    const char* pszFolder = ::mkdtemp(szTemplate);
    return pszFolder ? std::string(pszFolder) : std::string();
}

void RemoveTree(const std::string& strFolder) {
    if (strFolder.rfind("/tmp/veltra-ui-", 0) == 0)
        std::system(("rm -rf '" + strFolder + "'").c_str());
}

// An assert of the framework fails the test instead of opening a dialog nobody answers.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wx assert " << file.utf8_string() << ":" << line << " in " << func.utf8_string() << ": "
                  << cond.utf8_string() << " " << msg.utf8_string();
}
} // namespace

bool CAppDriver::InstallBuiltSystemInclude() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    std::ifstream file(exe.parent_path() / "Includes" / "VeltraIncludes.h", std::ios::binary);
    if (error || !file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    InstallFile("Includes/VeltraIncludes.h", text.str());
    return true;
}

void CAppDriver::SetScreenSize(int nWidth, int nHeight) {
    veltra_test::OwnDisplayScreen() = std::to_string(nWidth) + "x" + std::to_string(nHeight) + "x24";
}

CAppDriver::CAppDriver() {
    m_strTempFolder = MakeTempFolder();
    m_strProgramFolder = m_strTempFolder + "/program/";
    ::mkdir(m_strProgramFolder.c_str(), 0755);
    ::mkdir((m_strTempFolder + "/work").c_str(), 0755);
    // The code templates and their help index every installation has, from the build's own
    // program folder, so a compile's Function Library rebuild finds them.
    const std::filesystem::path installed =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Includes";
    for (const char* pszName : {"BuiltInVariables.txt", "BuiltInVariables.XRef"})
        InstallFile(std::string("Includes/") + pszName, ReadFile((installed / pszName).string()));
    ResetSettingsForTests();
    ResetSourceFilesForTests();
    InstallCompilerServices(); // the services a test may have replaced
    ResetInfoOutputForTests();
    SetProfileStoreForTests(nullptr);
    ResetProgramFolderForTests(m_strProgramFolder);
    ResetSourceDialogFolderForTests();
    // The code templates and the samples their help lists are read from this test's program
    // folder, not kept from the test before.
    ResetCodeTemplates();
    // Each test is a run of the application of its own: the debugger's first layout included.
    ResetDebuggerStateForTests();
    m_pModal = std::make_unique<platform::CScriptedModalHook>();
    wxSetAssertHandler(&FailOnAssert);
    veltra_test::EnsureOwnDisplay();
}

CAppDriver::~CAppDriver() {
    if (m_bRunning && !Close()) {
        // A test that left unsaved edits behind: they are dropped so the application can end.
        for (CShellDocument* pDocument : GetAllShellDocuments())
            pDocument->Modify(false);
        Close();
    }
    if (m_bEntered) {
        wxEventLoopBase::SetActive(nullptr);
        m_pLoop.reset();
        veltra_test::LeaveWx();
    }
    m_pModal.reset();
    ResetProgramFolderForTests("");
    SetProfileStoreForTests(nullptr);
    RemoveTree(m_strTempFolder);
}

void CAppDriver::SetSetting(const std::string& strSection, const std::string& strKey,
                            const std::string& strValue) {
    m_settings[strSection][strKey] = strValue;
}

void CAppDriver::SetSetting(const std::string& strSection, const std::string& strKey, int nValue) {
    SetSetting(strSection, strKey, std::to_string(nValue));
}

void CAppDriver::UseSimulatedRcxForDebugging(const std::string& strPort) {
    SetSetting("Settings", "PlatformType", 0);
    SetSetting("Communications", "RCXCommPort", strPort);
    SetSetting("Communications", "FirstCommunication", 0);
    SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    SetSetting("Debug", "AutostartContinuousPolling", 1);
}

std::string CAppDriver::WriteFile(const std::string& strName, const std::string& strBytes) {
    std::string strPath = m_strTempFolder + "/work/" + strName;
    std::ofstream(strPath, std::ios::binary) << strBytes;
    return strPath;
}

std::string CAppDriver::InstallFile(const std::string& strName, const std::string& strBytes) {
    std::filesystem::path path = std::filesystem::path(m_strProgramFolder) / strName;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << strBytes;
    return path.string();
}

std::string CAppDriver::ReadFile(const std::string& strPath) const {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool CAppDriver::Start(const std::vector<std::string>& args, bool bSplash) {
    std::ostringstream ini;
    for (const auto& [strSection, keys] : m_settings) {
        ini << "[" << strSection << "]\r\n";
        for (const auto& [strKey, strValue] : keys)
            ini << strKey << "=" << strValue << "\r\n";
    }
    std::ofstream(m_strProgramFolder + "VELTRA.ini", std::ios::binary) << ini.str();

    m_args = {"veltra"};
    if (!bSplash)
        m_args.push_back("/nosplash");
    m_args.insert(m_args.end(), args.begin(), args.end());
    for (std::string& strArg : m_args)
        m_argv.push_back(strArg.data());
    m_argv.push_back(nullptr);
    m_argc = int(m_args.size());

    if (!veltra_test::EnterWx(new CVeltraApp(), m_argc, m_argv.data()))
        return false;
    m_bEntered = true;
    m_pLoop.reset(new wxGUIEventLoop());
    wxEventLoopBase::SetActive(m_pLoop.get());
    if (!wxTheApp->CallOnInit())
        return false;
    m_bRunning = true;
    Pump();
    return true;
}

bool CAppDriver::Close() {
    if (!m_bRunning)
        return true;
    CMainFrame* pFrame = Frame();
    if (pFrame && !pFrame->Close())
        return false;
    Pump();
    if (Frame())
        return false;
    wxTheApp->OnExit();
    m_bRunning = false;
    return true;
}

// A robot window that polls wants idle passes for ever: once that many passes in a row brought no
// event, the application counts as quiet (tests that wait for the robot pump until its answer).
constexpr int kQuietRounds = 10;
// A robot that keeps answering keeps events coming: a pump hands back after this many passes, so
// that a test waiting for something looks again soon.
constexpr int kMaxRounds = 50;

bool CAppDriver::PumpRound(bool& bMore) {
    bool bAny = false;
    while (m_pLoop && m_pLoop->Pending()) {
        m_pLoop->Dispatch();
        bAny = true;
    }
    if (wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        bAny = true;
    }
    bMore = wxTheApp->ProcessIdle();
    return bAny;
}

void CAppDriver::Pump() {
    int nQuietRounds = 0;
    for (int nRound = 0; nRound < kMaxRounds; ++nRound) {
        bool bMore = false;
        const bool bAny = PumpRound(bMore);
        nQuietRounds = bAny ? 0 : nQuietRounds + 1;
        if (!bAny && (!bMore || nQuietRounds >= kQuietRounds))
            break;
    }
}

bool CAppDriver::Command(int nCommandId) {
    bool bRan = theApp && theApp->RouteCommand(nCommandId);
    Pump();
    return bRan;
}

CCmdUI CAppDriver::Query(int nCommandId) {
    return theApp ? theApp->QueryCommand(nCommandId) : CCmdUI{};
}

namespace {
wxWindow* FocusTarget() {
    CMainFrame* pFrame = GetMainFrame();
    CChildFrame* pChild = pFrame ? pFrame->GetActiveChild() : nullptr;
    return pChild ? pChild->GetContent() : nullptr;
}
} // namespace

void CAppDriver::TypeProgram(const std::string& strText) {
    std::istringstream lines(strText);
    for (std::string strLine; std::getline(lines, strLine);) {
        TypeText(strLine.substr(std::min(strLine.find_first_not_of(' '), strLine.size())));
        PressKey(WXK_RETURN);
    }
}

wxDialog* CAppDriver::FindOpenDialog(const std::string& strTitle) {
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pDialog = dynamic_cast<wxDialog*>(pWindow))
            if (pDialog->GetTitle().utf8_string() == strTitle && !pDialog->IsBeingDeleted())
                return pDialog;
    return nullptr;
}

void CAppDriver::TypeText(const std::string& strText) {
    wxWindow* pTarget = FocusTarget();
    if (!pTarget)
        return;
    for (wxUniChar c : wxString::FromUTF8(strText)) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = c == '\n' ? int(WXK_RETURN) : int(c.GetValue());
        event.m_uniChar = c == '\n' ? wxChar(WXK_RETURN) : wxChar(c.GetValue());
        event.SetEventObject(pTarget);
        pTarget->GetEventHandler()->ProcessEvent(event);
    }
    Pump();
}

void CAppDriver::PressKey(int nKeyCode) {
    wxWindow* pTarget = FocusTarget();
    if (!pTarget)
        return;
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = nKeyCode;
    down.SetEventObject(pTarget);
    if (!pTarget->GetEventHandler()->ProcessEvent(down) || nKeyCode == WXK_BACK) {
        wxKeyEvent chr(wxEVT_CHAR);
        chr.m_keyCode = nKeyCode;
        chr.m_uniChar = nKeyCode < int(WXK_START) ? wxChar(nKeyCode) : wxChar(0);
        chr.SetEventObject(pTarget);
        pTarget->GetEventHandler()->ProcessEvent(chr);
    }
    Pump();
}

CMainFrame* CAppDriver::Frame() const {
    return GetMainFrame();
}

std::vector<std::string> CAppDriver::TabTitles() const {
    std::vector<std::string> titles;
    if (CMainFrame* pFrame = Frame())
        for (size_t i = 0; i < pFrame->GetNotebook()->GetPageCount(); ++i)
            titles.push_back(pFrame->GetNotebook()->GetPageText(i).utf8_string());
    return titles;
}

std::string CAppDriver::TabToolTip(int nTab) const {
    return Frame() ? Frame()->GetPageToolTip(nTab) : std::string();
}

std::string CAppDriver::ActiveTabTitle() const {
    CMainFrame* pFrame = Frame();
    if (!pFrame || pFrame->GetNotebook()->GetSelection() == wxNOT_FOUND)
        return std::string();
    return pFrame->GetNotebook()->GetPageText(size_t(pFrame->GetNotebook()->GetSelection())).utf8_string();
}

std::string CAppDriver::StatusPane(int nPaneId) const {
    return Frame() ? Frame()->GetStatusPane(nPaneId) : std::string();
}

bool CAppDriver::PaneShown(int nPaneId) const {
    return Frame() && Frame()->IsPaneShown(nPaneId);
}

bool CAppDriver::ToolbarShown(int nBarId) const {
    return Frame() && Frame()->IsToolbarShown(nBarId);
}

std::vector<std::string> CAppDriver::MenuTitles() const {
    std::vector<std::string> titles;
    if (Frame() && Frame()->GetMenuBar())
        for (size_t i = 0; i < Frame()->GetMenuBar()->GetMenuCount(); ++i)
            titles.push_back(Frame()->GetMenuBar()->GetMenuLabelText(i).utf8_string());
    return titles;
}

std::string CAppDriver::StoredSetting(const std::string& strSection, const std::string& strKey) const {
    std::istringstream in(ReadFile(m_strProgramFolder + "VELTRA.ini"));
    std::string strLine, strCurrent;
    while (std::getline(in, strLine)) {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!strLine.empty() && strLine.front() == '[') {
            strCurrent = strLine.substr(1, strLine.find(']') - 1);
            continue;
        }
        size_t eq = strLine.find('=');
        if (strCurrent == strSection && eq != std::string::npos && strLine.substr(0, eq) == strKey)
            return strLine.substr(eq + 1);
    }
    return std::string();
}

std::string CAppDriver::OutputFolder() {
    const auto* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string strName = pInfo ? std::string(pInfo->test_suite_name()) + "." + pInfo->name() : "unnamed";
    for (char& c : strName)
        if (c == '/')
            c = '_';
    const char* pszRoot = std::getenv("VELTRA_TEST_OUTPUT");
    std::string strFolder = std::string(pszRoot ? pszRoot : "test-output") + "/" + strName;
    std::system(("mkdir -p '" + strFolder + "'").c_str());
    return strFolder;
}

namespace {
struct CPaintWatch {
    void OnPaint(wxPaintEvent& event) {
        bPainted = true;
        event.Skip();
    }
    bool bPainted = false;
};
} // namespace

// Whether the toolkit has put the window on the screen. GTK is loaded with the framework; its
// query is looked up at run time, as the tests build without the toolkit's own headers.
// The screen's drawing surface is kept for the process, and the drawing library keeps a copy of a
// surface once it served as a source: without this every later capture would give the pixels of
// the first one (a dialog shown later was "never painted"). Marking the surface changed drops the
// copy, so the capture reads the screen as it is now.
static void ForgetScreenSnapshot(wxScreenDC& screen) {
    using PfnTarget = void* (*)(void*);
    using PfnMarkDirty = void (*)(void*);
    static auto pfnTarget = reinterpret_cast<PfnTarget>(::dlsym(RTLD_DEFAULT, "cairo_get_target"));
    static auto pfnMarkDirty =
        reinterpret_cast<PfnMarkDirty>(::dlsym(RTLD_DEFAULT, "cairo_surface_mark_dirty"));
    void* pContext = screen.GetHandle();
    if (pContext && pfnTarget && pfnMarkDirty)
        if (void* pSurface = pfnTarget(pContext))
            pfnMarkDirty(pSurface);
}

static bool IsMappedOnScreen(wxWindow* pWindow) {
    using PfnIsMapped = int (*)(void*);
    static auto pfnIsMapped = reinterpret_cast<PfnIsMapped>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    return pWindow->IsShownOnScreen() && (!pfnIsMapped || pfnIsMapped(pWindow->GetHandle()));
}

bool CAppDriver::WaitUntilPainted(wxWindow* pWindow) {
    // Events run while it waits: a window that shows for a moment (a transfer's progress) may be
    // gone when they have, and then nothing more is asked of it.
    wxWeakRef<wxWindow> window(pWindow);
    wxStopWatch mapClock;
    while (window && !IsMappedOnScreen(window) && mapClock.Time() < 10000) {
        m_pLoop->DispatchTimeout(20);
        Pump();
    }
    if (!window)
        return false;
    // A window its children cover whole (a frame, a panel of controls) gets no paint event of its
    // own: the toolkit draws a window with its children in one pass, so a paint of any of them is
    // that pass, and the wait ends there rather than at the time-out.
    std::vector<wxWeakRef<wxWindow>> watched;
    std::function<void(wxWindow*)> fnWatch = [&](wxWindow* pShown) {
        watched.push_back(pShown);
        for (wxWindow* pChild : pShown->GetChildren())
            if (!pChild->IsTopLevel())
                fnWatch(pChild);
    };
    fnWatch(window);
    CPaintWatch watch;
    for (wxWindow* pWatched : watched)
        pWatched->Bind(wxEVT_PAINT, &CPaintWatch::OnPaint, &watch);
    window->Refresh();
    wxStopWatch clock;
    while (window && !watch.bPainted && clock.Time() < 10000) {
        m_pLoop->DispatchTimeout(20);
        Pump();
    }
    for (wxWindow* pWatched : watched)
        if (pWatched)
            pWatched->Unbind(wxEVT_PAINT, &CPaintWatch::OnPaint, &watch);
    return window && watch.bPainted;
}

// The screen's pixels under the window: what a user would see, children and all. The window that
// draws itself (pPainted, else the window) has painted once the X server delivered its expose
// events; the native controls around it get a few more rounds of events to finish theirs. A capture
// of one plain colour means the window was not on the screen yet: it is taken again, a few times.
// A window gone while the events ran leaves no picture: the path is then empty.
std::string CAppDriver::Screenshot(const std::string& strName, wxWindow* pWindow, wxWindow* pPainted) {
    if (!pWindow)
        pWindow = Frame();
    if (!pWindow)
        return std::string();
    wxWeakRef<wxWindow> window(pWindow);
    wxWeakRef<wxWindow> painted(pPainted ? pPainted : pWindow);
    std::string strPath = OutputFolder() + "/" + strName + ".png";
    for (int nAttempt = 0; nAttempt < 5; ++nAttempt) {
        window->Raise();
        Pump();
        if (painted)
            WaitUntilPainted(painted);
        // Rounds of events, not whole pumps: with a polling robot window each pump runs its
        // fifty rounds, and ten of them took seconds a screenshot.
        for (int i = 0; window && i < 10; ++i) {
            m_pLoop->DispatchTimeout(10);
            bool bMore = false;
            PumpRound(bMore);
        }
        if (!window)
            return std::string();
        wxRect rect = window->GetScreenRect();
        wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
        {
            wxMemoryDC memory(bitmap);
            wxScreenDC screen;
            ForgetScreenSnapshot(screen);
            memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
        }
        bitmap.SaveFile(wxString::FromUTF8(strPath), wxBITMAP_TYPE_PNG);
        if (ImageHasContent(strPath))
            break;
    }
    return strPath;
}

std::string CAppDriver::ScreenAsShown(const std::string& strName, wxWindow* pWindow) {
    wxWeakRef<wxWindow> window(pWindow);
    Pump();
    for (int i = 0; window && i < 10; ++i) {
        m_pLoop->DispatchTimeout(10);
        bool bMore = false;
        PumpRound(bMore);
    }
    if (!window)
        return std::string();
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        ForgetScreenSnapshot(screen);
        memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
    }
    const std::string strPath = OutputFolder() + "/" + strName + ".png";
    bitmap.SaveFile(wxString::FromUTF8(strPath), wxBITMAP_TYPE_PNG);
    return strPath;
}

bool CAppDriver::ImageHasContent(const std::string& strPath) {
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(strPath), wxBITMAP_TYPE_PNG))
        return false;
    // Drawn things have more than the background's colours: count a few distinct ones.
    std::set<uint32_t> colours;
    for (int y = 0; y < image.GetHeight(); y += 5)
        for (int x = 0; x < image.GetWidth(); x += 5)
            colours.insert(uint32_t(image.GetRed(x, y)) << 16 | uint32_t(image.GetGreen(x, y)) << 8 |
                           image.GetBlue(x, y));
    return colours.size() > 8;
}
