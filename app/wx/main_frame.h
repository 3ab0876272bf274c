// The main frame: tabbed documents in a notebook, four docking panes and four toolbars under one
// docking manager (with a layout saved per docking context), the status bar with its panes, the
// 24 debugger window slots, and the handlers of the messages other threads post to it.
#pragma once
#include "app/app_services.h"
#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/dialogs/app_look.h"
#include "app/wx/frame_look.h"

#include <array>
#include <map>
#include <string>
#include <vector>
#include <wx/aui/aui.h>
#include <wx/frame.h>

class CChildFrame;
class wxAuiNotebook;
class wxAuiNotebookEvent;

class CMainFrame : public wxFrame, public IAppLookTarget {
  public:
    CMainFrame();
    ~CMainFrame() override;

    // OnCreate: menus, toolbars, status bar, panes and their start states. False on any failure.
    bool CreateFrame();

    // Status bar.
    void SetCompileSummary(int nErrors, int nWarnings);
    void SetCompileStatusPane(const std::string& strText);
    void SetProgramNamePane(const std::string& strTitle);
    void SetStatusPane(int nPaneID, const std::string& strText);
    std::string GetStatusPane(int nPaneID) const;
    void SetMessageText(const std::string& strText);

    // "FontSize" one step up or down, saved, and every text view refreshed.
    void ChangeEditorFontSize(bool bUp);

    // Docking panes by id (293, 292, 323, 330).
    bool IsPaneShown(int nPaneID);
    void TogglePane(int nPaneID);
    wxWindow* GetPaneWindow(int nPaneID);
    bool IsToolbarShown(int nBarID);
    wxWindow* GetToolbar(int nBarID);
    // The layout of a docking context, in the profile section of that name.
    void SaveDockingState(const std::string& strContext);
    bool LoadDockingState(const std::string& strContext);

    // Tabs.
    wxAuiNotebook* GetNotebook() const { return m_pNotebook; }
    void AddDocumentPage(CChildFrame* pChild, const std::string& strTitle, const std::string& strPath);
    void UpdateDocumentPage(CChildFrame* pChild, const std::string& strTitle, const std::string& strPath);
    void RemoveDocumentPage(CChildFrame* pChild);
    void ActivateChild(CChildFrame* pChild);
    CChildFrame* GetActiveChild() const;
    std::string GetPageToolTip(int nPage) const;

    // The paths of the open program sources in tab order, and of the active one.
    std::vector<std::string> GetOpenDocumentPaths() const;
    std::string GetActiveDocumentPath() const;
    // The active window's program changed on disk under unsaved edits: ask what to keep.
    void CheckActiveDocumentOnDisk();
    // The placement saved under "CMainFrame", or the plain show when none is saved.
    void RestorePlacementOrShow();

    // Reopens a saved document (the saved set of open documents); the child frame or null.
    CChildFrame* CreateDocumentWindow(const std::string& strPath);

    // Panes 32881 and 32883 as the active text window answers them (idle).
    void UpdateStatusPanesFromView();

    // Messages 0x407 and 0x412.
    void OnTransferFinished();
    void OnLogTextAppended();
    int GetLogRefreshCount() const { return m_nLogRefreshes; }

    // The frame's own command table (after the application's table and the active view).
    CCommandTable& GetFrameCommands() { return m_frameCommands; }
    bool RunCommand(int nID);
    void UpdateCommand(CCmdUI& cmdUI);

    // The debugger's window of each kind, null while it has none; the frame deletes them.
    std::array<wxWindow*, kDebugWindowKinds> m_apDebugWindows{};

    // Images of user toolbars, from "./UserImages.bmp" in the program folder when it exists.
    bool HasUserImages() const { return m_userImages.IsOk(); }

    // The application's shut-down step 1: false when a save was refused.
    bool CloseFrame();
    // From the close's questions on, unless they refuse it.
    bool IsClosing() const { return m_bClosing || m_bAskingToClose; }

    // The Application Look dialog's choices: the look, the tab options and the images redone.
    void ApplyLook(const CAppLookValues& values) override;
    // Commands 273-281: the setting "ApplicationLook" and the look it names.
    void OnApplicationLook(int nCommand);
    // The toolbar options, the toolbars', panes' and File Explorer's images in the colour depth of
    // the application's flag, the layout recalculated and the frame repainted.
    void ReloadToolbarImages(bool bOneNoteTabs, bool bMdiTabColors, bool bDockTabColors, bool bVs2005Look,
                             bool bCloseOnActiveTab);
    const FrameLook& GetLook() const { return m_look; }
    wxAuiManager& GetDockingManager() { return m_mgr; }

  private:
    // The look of a command 273-281 taken by the frame, the setting and the docking manager,
    // without laying out or repainting; false for a value that names no look.
    bool SetFrameLook(int nCommand);
    void BuildMenuBar();
    bool CreateToolbars();
    void CreateStatusPanes();
    bool CreateDockingWindows();
    void AddFrameCommands();
    void OnMenu(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnPageClose(wxAuiNotebookEvent& event);
    int PaneFieldIndex(int nPaneID) const;
    wxAuiPaneInfo* FindPane(int nPaneID);

    wxAuiManager m_mgr;
    wxAuiNotebook* m_pNotebook = nullptr;
    CCommandTable m_frameCommands;
    wxBitmap m_userImages;
    // The images the toolbars and panes were made with, by tool id and pane name, so that a look
    // can show them again in either colour depth.
    std::map<int, wxBitmap> m_toolImages;
    std::map<std::string, wxBitmap> m_paneIcons;
    FrameLook m_look;
    int m_nLogRefreshes = 0;
    bool m_bClosing = false;
    bool m_bAskingToClose = false;
};

CMainFrame* GetMainFrame();
