// The window-test driver: starts the application in-process under the virtual X server with a
// temporary program folder (holding "VELTRA.ini", so the settings live there) and a scripted
// modal hook, sends command ids and keys, reads tabs, status panes, panes, menus and settings,
// and saves screenshots into the test's output folder. One application per test process (ctest
// runs every test in a process of its own).
#pragma once
#include "app/command_table.h"
#include "platform/modal.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class wxDialog;
class CShellDocument;
class wxWindow;
class wxEventLoopBase;

class CAppDriver {
  public:
    CAppDriver();
    ~CAppDriver();
    // The virtual screen's size, before the first driver of the process (1280x1024 otherwise).
    static void SetScreenSize(int nWidth, int nHeight);
    CAppDriver(const CAppDriver&) = delete;
    CAppDriver& operator=(const CAppDriver&) = delete;

    // Before Start: settings written into the program folder's "VELTRA.ini".
    void SetSetting(const std::string& strSection, const std::string& strKey, const std::string& strValue);
    void SetSetting(const std::string& strSection, const std::string& strKey, int nValue);
    // Before Start: an RCX on the simulated robot's port, met before, programs compiled without
    // the system include, and the debugger polling as soon as it opens.
    void UseSimulatedRcxForDebugging(const std::string& strPort);
    // A file under the temporary folder; answers its full path.
    std::string WriteFile(const std::string& strName, const std::string& strBytes);
    std::string ReadFile(const std::string& strPath) const;
    // A file installed beside the program (pages, help books), folders made as needed.
    std::string InstallFile(const std::string& strName, const std::string& strBytes);
    // The system include file the build put beside the test program, installed beside the
    // application as a user's installation has it; false when the build has none.
    bool InstallBuiltSystemInclude();
    const std::string& ProgramFolder() const { return m_strProgramFolder; }

    // Starts the application with these command-line arguments ("/nosplash" is added unless
    // bSplash). False when start-up failed.
    bool Start(const std::vector<std::string>& args = {}, bool bSplash = false);
    bool IsRunning() const { return m_bRunning; }
    // Closes the main frame as the user would and runs the application's exit; false when the
    // frame stayed open (a save was refused).
    bool Close();

    // Runs every pending event and idle pass until the application is quiet: nothing pending and
    // no idle pass asking for more, or only a polling robot window asking for more idle passes
    // (a test that waits for the robot pumps until what it waits for is there).
    void Pump();
    bool Command(int nCommandId);
    CCmdUI Query(int nCommandId);
    // Keys to the window with the focus in the active tab: characters, or special key codes.
    void TypeText(const std::string& strText);
    void PressKey(int nKeyCode);
    // A program typed line by line into the editor, which indents each line as the one before:
    // every line is typed from its first character that is not a space.
    void TypeProgram(const std::string& strText);
    // The open dialog with the title (shown or not), null when there is none.
    static wxDialog* FindOpenDialog(const std::string& strTitle);

    CMainFrame* Frame() const;
    std::vector<std::string> TabTitles() const;
    std::string TabToolTip(int nTab) const;
    std::string ActiveTabTitle() const;
    std::string StatusPane(int nPaneId) const;
    bool PaneShown(int nPaneId) const;
    bool ToolbarShown(int nBarId) const;
    std::vector<std::string> MenuTitles() const;
    // A setting as stored in the program folder's ini file now ("" when absent).
    std::string StoredSetting(const std::string& strSection, const std::string& strKey) const;

    // The scripted answerer: every message box, chooser and modal dialog goes to it.
    platform::CScriptedModalHook& Modal() { return *m_pModal; }

    // Saves the window (the main frame when null) as PNG into the test's output folder, once the
    // window that draws itself (pPainted; the window when null) has painted; an empty path when
    // the window was gone before it could be taken.
    std::string Screenshot(const std::string& strName, wxWindow* pWindow = nullptr,
                           wxWindow* pPainted = nullptr);
    // Saves, as PNG into the test's output folder, what the screen shows of the window once the
    // pending events and paints have run, without asking anything to repaint: what the user sees
    // after a command. Answers the path ("" when the window went).
    std::string ScreenAsShown(const std::string& strName, wxWindow* pWindow);
    // Runs events until the window or one of its children paints (at most 10 s); false when none
    // did or the window went meanwhile.
    bool WaitUntilPainted(wxWindow* pWindow);
    static std::string OutputFolder();
    // The image shows drawn content: more than a handful of colours.
    static bool ImageHasContent(const std::string& strPath);

  private:
    // One round of Pump: the pending events, then one idle pass (bMore: it asks for another);
    // true when there were events.
    bool PumpRound(bool& bMore);
    std::string m_strTempFolder;
    std::string m_strProgramFolder;
    std::map<std::string, std::map<std::string, std::string>> m_settings;
    std::unique_ptr<platform::CScriptedModalHook> m_pModal;
    std::unique_ptr<wxEventLoopBase> m_pLoop;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    int m_argc = 0;
    bool m_bRunning = false;
    bool m_bEntered = false;
};
