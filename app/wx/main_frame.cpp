// The main frame: its making, the docking panes, the commands it takes itself, the document tabs,
// the messages other threads post, its placement and close, and its look (the toolbars and the
// status bar are main_frame_bars.cpp's).
#include "app/wx/main_frame.h"

#include "app/wx/debugger_open.h"
#include "app/wx/doc_templates.h"
#include "app/wx/error_list.h"
#include "app/wx/info_windows.h"
#include "app/wx/menu_bar.h"
#include "app/wx/shell_commands.h"
#include "app/wx/shell_panes.h"

#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/info_output.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "core/window_placement.h"
#include "debugger/debug_window_manager.h"
#include "editor/wx/find_dialogs.h"
#include "platform/wx/show_at_once.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/transfer_window.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/treectrl.h>
#include <wx/wupdlock.h>

#include <vector>

namespace {
CMainFrame* g_pMainFrame = nullptr;

struct DockingPane {
    int nID;
    const char* pszName; // the pane's name in the saved layouts
    const char* pszTitle;
    int nToggleCommand;
};
// In creation order.
const DockingPane kDockingPanes[] = {
    {ID_FUNCTION_LIBRARY_PANE, "FunctionLibrary", "Function Library", ID_VIEW_FUNCTION_LIBRARY},
    {ID_FILE_EXPLORER_PANE, "FileExplorer", "File Explorer", ID_VIEW_FILE_EXPLORER},
    {ID_ERRORS_PANE, "Errors", "Errors", ID_VIEW_ERRORS_PANE},
    {ID_FIND_IN_FILES_PANE, "FindInFiles", "Find In Files", ID_VIEW_FIND_IN_FILES},
};

// The frame as the window-placement store sees it.
class CFramePlacement : public IPlacementWindow {
  public:
    explicit CFramePlacement(wxFrame& frame) : m_frame(frame) {}
    bool GetPlacement(WindowPlacement& placement) override {
        placement.showCmd = m_frame.IsMaximized()  ? SW_SHOWMAXIMIZED
                            : m_frame.IsIconized() ? SW_SHOWMINIMIZED
                                                   : SW_SHOWNORMAL;
        placement.flags = m_frame.IsMaximized() ? uint32_t(WPF_RESTORETOMAXIMIZED) : 0u;
        wxRect rect = m_frame.IsMaximized() || m_frame.IsIconized() ? m_normal : m_frame.GetRect();
        if (rect.IsEmpty())
            rect = m_frame.GetRect();
        placement.rcNormal = {rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetBottom() + 1};
        return true;
    }
    void SetPlacement(const WindowPlacement& placement) override {
        const CPlacementRect& r = placement.rcNormal;
        m_frame.SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    bool IsZoomed() override { return m_frame.IsMaximized(); }
    void ShowWindow(uint32_t nShowCmd) override {
        if (nShowCmd == SW_HIDE)
            return;
        m_frame.Show();
        if (nShowCmd == SW_SHOWMAXIMIZED)
            m_frame.Maximize();
    }
    void EnableWindow(bool bEnable) override { m_frame.Enable(bEnable); }
    CPlacementRect GetWindowRect() override {
        wxRect rect = m_frame.GetRect();
        return {rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetBottom() + 1};
    }
    CPlacementRect GetNearestWorkArea(const CPlacementRect& rect) override {
        int nDisplay =
            wxDisplay::GetFromPoint(wxPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        wxDisplay display(nDisplay < 0 ? 0u : unsigned(nDisplay));
        wxRect area = display.GetClientArea();
        return {area.GetLeft(), area.GetTop(), area.GetRight() + 1, area.GetBottom() + 1};
    }
    wxRect m_normal;

  private:
    wxFrame& m_frame;
};
} // namespace

CMainFrame* GetMainFrame() {
    return g_pMainFrame;
}

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, "VELTRA", wxDefaultPosition, wxSize(1100, 760)) {
    g_pMainFrame = this;
    SetAppLookTarget(this);
}

CMainFrame::~CMainFrame() {
    // The debugger's windows go before the frame's children are destroyed under them.
    DestroyDebugWindows();
    for (wxWindow*& pWindow : m_apDebugWindows) {
        if (pWindow)
            pWindow->Destroy();
        pWindow = nullptr;
    }
    m_mgr.UnInit();
    SetFindInFilesOutput(nullptr);
    if (IAppLookTarget* pOld = SetAppLookTarget(nullptr); pOld != this)
        SetAppLookTarget(pOld); // another frame's look stays with it
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
    if (theApp && theApp->m_pMainFrame == this)
        theApp->m_pMainFrame = nullptr;
}

bool CMainFrame::CreateFrame() {
    SetMinSize(wxSize(480, 320));
    m_mgr.SetManagedWindow(this);
    m_mgr.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_ALLOW_ACTIVE_PANE);
    BuildMenuBar();
    if (!CreateToolbars())
        return false;
    CreateStatusPanes();
    m_pNotebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_WINDOWLIST_BUTTON | wxNO_BORDER);
    m_mgr.AddPane(m_pNotebook, wxAuiPaneInfo().Name("Documents").CenterPane().PaneBorder(false));
    if (!CreateDockingWindows())
        return false;
    // The stored look; the frame is laid out and painted in it when it shows, not twice now.
    SetFrameLook(theSettings.ApplicationLook);
    SetFindInFilesOutput(&GetFindInFilesPaneOutput());
    CreateListDebugWindows(); // the debugger's list windows, hidden until the debugger shows them

    std::string strUserImages = GetProgramFolder() + "UserImages.bmp";
    if (!m_userImages.IsOk() && FileExists(strUserImages)) {
        wxLogNull quiet; // an unreadable file simply leaves the user toolbars without images
        m_userImages.LoadFile(wxString::FromUTF8(strUserImages), wxBITMAP_TYPE_BMP);
    }
    // The layout is applied once the frame is shown (RestorePlacementOrShow): a hidden frame has
    // no window to lay out yet.

    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUI, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    // Coming back to the program from another one is when a file may have changed under it.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (event.GetActive())
            CallAfter([this] { CheckActiveDocumentOnDisk(); });
        event.Skip();
    });
    m_pNotebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMainFrame::OnPageChanged, this);
    m_pNotebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &CMainFrame::OnPageClose, this);
    AddFrameCommands();

    if (theApp) {
        CPostedMessages& posted = theApp->GetPostedMessages();
        posted.SetHandler(WM_TRANSFER_DONE, [] {
            if (g_pMainFrame)
                g_pMainFrame->OnTransferFinished();
        });
        posted.SetHandler(WM_TEMPLATE_HELP_REFRESH, [] {});
        posted.SetHandler(WM_TEXT_APPENDED, [] {
            if (g_pMainFrame)
                g_pMainFrame->OnLogTextAppended();
        });
    }
    return true;
}

// Six popups holding "Dummy"; the run-time menus replace each whole (RefreshDynamicMenus).
void CMainFrame::BuildMenuBar() {
    SetMenuBar(CreatePlaceholderMenuBar());
}

// The panes hold their own windows; the Function Library tree, the File Explorer and the two
// lists fill them as those come.
bool CMainFrame::CreateDockingWindows() {
    const wxSize iconSize(16, 16);
    for (const DockingPane& pane : kDockingPanes) {
        wxWindow* pWindow = nullptr;
        wxBitmap icon;
        switch (pane.nID) {
        case ID_FUNCTION_LIBRARY_PANE:
            pWindow = CreateFunctionLibraryPane(this, pane.nID);
            icon = wxArtProvider::GetBitmap(wxART_LIST_VIEW, wxART_MENU, iconSize);
            break;
        case ID_FILE_EXPLORER_PANE:
            pWindow = CreateFileExplorerPane(this, pane.nID);
            icon = wxArtProvider::GetBitmap(wxART_FOLDER, wxART_MENU, iconSize);
            break;
        default:
            pWindow = new CSourceReferencesPane(this, pane.nID,
                                                pane.nID == ID_ERRORS_PANE ? "ErrorList" : "FindInFiles");
            icon = wxArtProvider::GetBitmap(pane.nID == ID_ERRORS_PANE ? wxART_WARNING : wxART_FIND,
                                            wxART_MENU, iconSize);
            break;
        }
        if (!pWindow)
            return false;
        m_paneIcons[pane.pszName] = icon;
        bool bLeft = pane.nID == ID_FUNCTION_LIBRARY_PANE || pane.nID == ID_FILE_EXPLORER_PANE;
        bool bFirst = pane.nID == ID_FUNCTION_LIBRARY_PANE || pane.nID == ID_ERRORS_PANE;
        wxAuiPaneInfo info;
        info.Name(pane.pszName)
            .Caption(pane.pszTitle)
            .Icon(icon)
            .Layer(1)
            .Row(0)
            .Position(bFirst ? 0 : 1)
            .CloseButton(true)
            .MaximizeButton(false)
            .Show(bFirst);
        if (bLeft)
            info.Left().BestSize(200, 200).MinSize(120, 100);
        else
            info.Bottom().BestSize(100, 100).MinSize(100, 80);
        m_mgr.AddPane(pWindow, info);
    }
    return true;
}

void CMainFrame::AddFrameCommands() {
    for (const DockingPane& pane : kDockingPanes) {
        int nPane = pane.nID;
        m_frameCommands.Add(
            pane.nToggleCommand, [this, nPane](int) { TogglePane(nPane); },
            [this, nPane](CCmdUI& cmdUI) { cmdUI.SetCheck(IsPaneShown(nPane)); });
    }
    // The error list's Previous, Current and Next from the menus.
    m_frameCommands.Add(
        ID_REFERENCE_CURRENT, ID_REFERENCE_NEXT,
        [](int nID) {
            if (CSourceReferencesPane* pPane = GetErrorListPane())
                pPane->RunReferenceCommand(nID);
        },
        [](CCmdUI& cmdUI) {
            CSourceReferencesPane* pPane = GetErrorListPane();
            cmdUI.Enable(pPane && pPane->IsReferenceCommandEnabled());
        });
    m_frameCommands.Add(ID_FONT_INCREASE, [this](int) { ChangeEditorFontSize(true); });
    m_frameCommands.Add(ID_FONT_DECREASE, [this](int) { ChangeEditorFontSize(false); });
    m_frameCommands.Add(ID_VIEW_SOURCE_FILE_FIRST, ID_VIEW_SOURCE_FILE_LAST, [](int nID) {
        wxBusyCursor wait;
        if (CVeltraView* pView = OpenSourceFileByIndex(nID - ID_VIEW_SOURCE_FILE_FIRST))
            ActivateViewFrame(pView);
    });
    m_frameCommands.AddUpdate(ID_INDICATOR_PROGRAM, ID_INDICATOR_PROGRAM,
                              [](CCmdUI& cmdUI) { cmdUI.Enable(); });
    m_frameCommands.AddUpdate(ID_INDICATOR_COMPILE, ID_INDICATOR_COMPILE,
                              [](CCmdUI& cmdUI) { cmdUI.Enable(); });
    m_frameCommands.Add(
        ID_APP_LOOK_FIRST, ID_APP_LOOK_LAST, [this](int nID) { OnApplicationLook(nID); },
        [](CCmdUI& cmdUI) { cmdUI.SetRadio(cmdUI.nID == theSettings.ApplicationLook); });
    // Commands the frame takes and ignores.
    for (int nID : {59408, 59409, 59410, 59411, 59412, 59413, 33342, 33343, 32968})
        m_frameCommands.Add(nID, [](int) {});
}

bool CMainFrame::RunCommand(int nID) {
    return theApp && theApp->RouteCommand(nID);
}

void CMainFrame::UpdateCommand(CCmdUI& cmdUI) {
    if (theApp)
        cmdUI = theApp->QueryCommand(cmdUI.nID);
}

void CMainFrame::OnMenu(wxCommandEvent& event) {
    if (!RunCommand(FromItemId(event.GetId())))
        event.Skip();
}

// Only menu items and tools are commands; a window asking about itself is left alone.
void CMainFrame::OnUpdateUI(wxUpdateUIEvent& event) {
    auto* pWindow = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (pWindow && pWindow->GetId() == event.GetId()) {
        event.Skip();
        return;
    }
    // A popup item is no command: it stays enabled whatever its id.
    auto* pMenu = dynamic_cast<wxMenu*>(event.GetEventObject());
    wxMenuItem* pMenuItem = pMenu ? pMenu->FindItem(event.GetId()) : nullptr;
    if (!pMenuItem && GetMenuBar())
        pMenuItem = GetMenuBar()->FindItem(event.GetId());
    if (pMenuItem && pMenuItem->IsSubMenu())
        return;
    CCmdUI cmdUI;
    cmdUI.nID = FromItemId(event.GetId());
    UpdateCommand(cmdUI);
    event.Enable(cmdUI.bEnabled);
    // A menu item takes a check mark only when it was made a check item.
    if (cmdUI.bCheckable && (!pMenuItem || pMenuItem->IsCheckable()))
        event.Check(cmdUI.bChecked);
    if (!cmdUI.strText.empty())
        event.SetText(wxString::FromUTF8(cmdUI.strText));
}

void CMainFrame::ChangeEditorFontSize(bool bUp) {
    {
        CSettingsWriteGuard guard;
        theSettings.FontSize = NextEditorFontSize(theSettings.FontSize, bUp);
    }
    SerializeFontSize(PROFILE_SAVE);
    for (CShellDocument* pDocument : GetAllShellDocuments())
        if (CDocumentWithText* pText = pDocument->GetTextDocument())
            pText->UpdateAllViews(0x0800, -1, nullptr);
}

// ---- Panes ----

wxAuiPaneInfo* CMainFrame::FindPane(int nPaneID) {
    for (const DockingPane& pane : kDockingPanes)
        if (pane.nID == nPaneID) {
            wxAuiPaneInfo& info = m_mgr.GetPane(pane.pszName);
            return info.IsOk() ? &info : nullptr;
        }
    return nullptr;
}

bool CMainFrame::IsPaneShown(int nPaneID) {
    wxAuiPaneInfo* pInfo = FindPane(nPaneID);
    return pInfo && pInfo->IsShown();
}

void CMainFrame::TogglePane(int nPaneID) {
    wxAuiPaneInfo* pInfo = FindPane(nPaneID);
    if (!pInfo)
        return;
    bool bShow = !pInfo->IsShown();
    pInfo->Show(bShow);
    m_mgr.Update();
    if (bShow && pInfo->window)
        pInfo->window->SetFocus();
}

wxWindow* CMainFrame::GetPaneWindow(int nPaneID) {
    wxAuiPaneInfo* pInfo = FindPane(nPaneID);
    return pInfo ? pInfo->window : nullptr;
}

wxWindow* CMainFrame::GetToolbar(int nBarID) {
    wxWindow* pBar = FindWindow(ToItemId(nBarID));
    return dynamic_cast<wxAuiToolBar*>(pBar);
}

bool CMainFrame::IsToolbarShown(int nBarID) {
    wxWindow* pBar = GetToolbar(nBarID);
    return pBar && m_mgr.GetPane(pBar).IsShown();
}

void CMainFrame::SaveDockingState(const std::string& strContext) {
    WriteProfileString(strContext, "Perspective", m_mgr.SavePerspective().utf8_string());
}

// A stored layout places and sizes the panes and bars; what each one is (its caption, icon,
// buttons, the kind of bar, its least and largest size) stays as the frame made it, whatever an
// older layout or the docking manager's own reading of it says.
bool CMainFrame::LoadDockingState(const std::string& strContext) {
    std::string strPerspective = GetProfileString(strContext, "Perspective", "");
    if (strPerspective.empty())
        return false;
    const wxAuiPaneInfoArray& panes = m_mgr.GetAllPanes();
    std::vector<wxAuiPaneInfo> made;
    for (size_t i = 0; i < panes.GetCount(); ++i)
        made.push_back(panes.Item(i));
    if (!m_mgr.LoadPerspective(wxString::FromUTF8(strPerspective), false))
        return false;
    constexpr unsigned kPlaceStates =
        wxAuiPaneInfo::optionHidden | wxAuiPaneInfo::optionFloating | wxAuiPaneInfo::optionMaximized;
    for (const wxAuiPaneInfo& pane : made) {
        wxAuiPaneInfo& loaded = m_mgr.GetPane(pane.window);
        if (!loaded.IsOk())
            continue;
        wxAuiPaneInfo kept = pane;
        kept.state = (pane.state & ~kPlaceStates) | (loaded.state & kPlaceStates);
        kept.dock_direction = loaded.dock_direction;
        kept.dock_layer = loaded.dock_layer;
        kept.dock_row = loaded.dock_row;
        kept.dock_pos = loaded.dock_pos;
        kept.dock_proportion = loaded.dock_proportion;
        kept.best_size = loaded.best_size;
        kept.floating_pos = loaded.floating_pos;
        kept.floating_size = loaded.floating_size;
        kept.rect = loaded.rect;
        kept.frame = loaded.frame;
        loaded = kept;
    }
    m_mgr.Update();
    return true;
}

// ---- Tabs ----

void CMainFrame::AddDocumentPage(CChildFrame* pChild, const std::string& strTitle,
                                 const std::string& strPath) {
    m_pNotebook->AddPage(pChild, wxString::FromUTF8(strTitle), true);
    m_pNotebook->SetPageToolTip(m_pNotebook->GetPageIndex(pChild), wxString::FromUTF8(strPath));
}

void CMainFrame::UpdateDocumentPage(CChildFrame* pChild, const std::string& strTitle,
                                    const std::string& strPath) {
    int nPage = m_pNotebook->GetPageIndex(pChild);
    if (nPage == wxNOT_FOUND)
        return;
    m_pNotebook->SetPageText(size_t(nPage), wxString::FromUTF8(strTitle));
    m_pNotebook->SetPageToolTip(size_t(nPage), wxString::FromUTF8(strPath));
}

void CMainFrame::RemoveDocumentPage(CChildFrame* pChild) {
    if (!m_pNotebook)
        return;
    int nPage = m_pNotebook->GetPageIndex(pChild);
    if (nPage != wxNOT_FOUND)
        m_pNotebook->RemovePage(size_t(nPage));
}

void CMainFrame::ActivateChild(CChildFrame* pChild) {
    int nPage = m_pNotebook->GetPageIndex(pChild);
    if (nPage == wxNOT_FOUND)
        return;
    m_pNotebook->SetSelection(size_t(nPage));
    if (pChild->GetView())
        pChild->GetView()->Activate(true);
    if (pChild->GetContent())
        pChild->GetContent()->SetFocus();
}

CChildFrame* CMainFrame::GetActiveChild() const {
    if (!m_pNotebook || m_pNotebook->GetSelection() == wxNOT_FOUND)
        return nullptr;
    return dynamic_cast<CChildFrame*>(m_pNotebook->GetCurrentPage());
}

std::string CMainFrame::GetPageToolTip(int nPage) const {
    return m_pNotebook->GetPageToolTip(size_t(nPage)).utf8_string();
}

std::vector<std::string> CMainFrame::GetOpenDocumentPaths() const {
    std::vector<std::string> paths;
    for (size_t i = 0; i < m_pNotebook->GetPageCount(); ++i)
        if (auto* pChild = dynamic_cast<CChildFrame*>(m_pNotebook->GetPage(i)))
            if (auto* pDocument = dynamic_cast<CShellDocument*>(pChild->GetDocument()))
                if (pDocument->GetSourceFile() && !pDocument->GetPath().empty())
                    paths.push_back(pDocument->GetPath());
    return paths;
}

void CMainFrame::CheckActiveDocumentOnDisk() {
    CChildFrame* pChild = GetActiveChild();
    if (auto* pDocument = pChild ? dynamic_cast<CShellDocument*>(pChild->GetDocument()) : nullptr)
        pDocument->CheckFileOnDisk();
}

std::string CMainFrame::GetActiveDocumentPath() const {
    CChildFrame* pChild = GetActiveChild();
    auto* pDocument = pChild ? dynamic_cast<CShellDocument*>(pChild->GetDocument()) : nullptr;
    return pDocument ? pDocument->GetPath() : std::string();
}

CChildFrame* CMainFrame::CreateDocumentWindow(const std::string& strPath) {
    if (strPath.empty() || !theApp)
        return nullptr;
    CShellDocument* pDocument = theApp->OpenDocumentFile(strPath);
    wxView* pView = GetFirstView(pDocument);
    return pView ? dynamic_cast<CChildFrame*>(pView->GetFrame()) : nullptr;
}

void CMainFrame::OnPageChanged(wxAuiNotebookEvent& event) {
    if (auto* pChild = dynamic_cast<CChildFrame*>(m_pNotebook->GetPage(size_t(event.GetSelection()))))
        if (pChild->GetView())
            pChild->GetView()->Activate(true);
    event.Skip();
}

void CMainFrame::OnPageClose(wxAuiNotebookEvent& event) {
    event.Veto(); // the view decides, and removes its own tab
    if (auto* pChild = dynamic_cast<CChildFrame*>(m_pNotebook->GetPage(size_t(event.GetSelection()))))
        pChild->CloseChild(false);
}

// ---- Messages ----

void CMainFrame::OnTransferFinished() {
    CloseActiveCommWindow();
    if (g_bCompiledCodeDownloaded && theSettings.debuggerAfterDownload) {
        g_bCompiledCodeDownloaded = false; // once per download
        OpenDebugger();
    }
}

void CMainFrame::OnLogTextAppended() {
    if (::OnLogTextAppended())
        ++m_nLogRefreshes;
    RefreshMessageLogView();
}

// ---- Placement and shut-down ----

void CMainFrame::RestorePlacementOrShow() {
    // The bars take their commands' states before the first paint, which then shows them as they
    // are, instead of the first idle pass repainting every bar whose buttons it disables.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // The panes and the documents' tabs get their places before the frame shows: a source view
    // still at its first few pixels would be given less than its scroll bar needs.
    m_mgr.Update();
    // Laid out at its size at once, not at a pixel or two while the window manager is asked
    // for its decorations (a menu bar given less than its items need).
    ShowWithoutWaitingForDecorations(*this);
    CFramePlacement placement(*this);
    if (!RestoreWindowPlacement(placement, "CMainFrame", true, false) || !IsShown())
        Show();
    m_mgr.Update();
}

bool CMainFrame::CloseFrame() {
    if (m_bClosing)
        return true;
    if (!theApp)
        return false;
    // A box posted for the loop waits while the questions are up: the frame may be going.
    m_bAskingToClose = true;
    const bool bSaved = theApp->SaveAllModified();
    m_bAskingToClose = false;
    if (!bSaved) {
        theApp->ResumeCompileFailureBox();
        return false;
    }
    m_bClosing = true;
    // Every setting the close keeps goes to the store in one write: each write is made durable on
    // disk before it replaces the file, which on a busy disk costs a good part of a second.
    TheProfileStore().BeginBatch();
    struct EndBatchOnReturn {
        ~EndBatchOnReturn() { TheProfileStore().EndBatch(); }
    } endBatch;
    // The frame's place is kept first, then it leaves the screen: what the close still does to
    // its panes and documents (the debugger hands back the frame's usual layout, each document's
    // tab goes) is then neither laid out nor painted, which took most of the close's time.
    CFramePlacement placement(*this);
    SaveWindowPlacement(placement, "CMainFrame", 0);
    Hide();
    CloseHelpWindows();
    CloseActiveCommWindow();
    theApp->SaveOpenDocuments();
    theApp->SaveDockingState();
    theApp->RefreshDynamicMenus(false);
    // Closing the documents clears "LastProject"; the project of this run is the one to keep.
    std::string strLastProject = theSettings.LastProject;
    while (m_pNotebook->GetPageCount() > 0) {
        auto* pChild = dynamic_cast<CChildFrame*>(m_pNotebook->GetPage(0));
        if (!pChild) {
            m_pNotebook->DeletePage(0);
            continue;
        }
        pChild->CloseChild(true);
    }
    for (CShellDocument* pDocument : GetAllShellDocuments()) {
        pDocument->DeleteAllViews();
    }
    SetLastProject(strLastProject.c_str());
    return true;
}

// ---- Visual style ----

void CMainFrame::OnApplicationLook(int nCommand) {
    wxBusyCursor wait;
    if (!SetFrameLook(nCommand))
        return;
    m_mgr.Update();
    Refresh(true);
}

bool CMainFrame::SetFrameLook(int nCommand) {
    FrameLook look;
    if (!FrameLookForCommand(nCommand, theSettings.RoundedTabs != 0, look))
        return false; // a stored value of no look keeps the frame as it is
    SetApplicationLook(nCommand);
    m_look = look;
    ApplyFrameLook(m_look, m_mgr, m_pNotebook);
    return true;
}

void CMainFrame::ApplyLook(const CAppLookValues& values) {
    wxBusyCursor wait;
    wxWindowUpdateLocker lock(this);
    FrameLook look;
    if (FrameLookForListEntry(values.nLook, values.nStyle, values.bRoundedTabs != 0, look)) {
        m_look = look;
        ApplyFrameLook(m_look, m_mgr, m_pNotebook);
    }
    if (theApp) {
        const bool bHiColourLook = values.nLook >= 2 && values.nLook <= 5;
        theApp->m_bHiColorIcons = bHiColourLook && wxDisplayDepth() > 15;
    }
    ReloadToolbarImages(values.bOneNoteTabs != 0, values.bOneNoteTabs != 0, values.bDockTabColors != 0,
                        values.nLook == 3, values.bActiveTabCloseButton != 0);
}

void CMainFrame::ReloadToolbarImages(bool bOneNoteTabs, bool, bool bDockTabColors, bool,
                                     bool bCloseOnActiveTab) {
    FrameTabOptions options;
    options.bOneNoteTabs = bOneNoteTabs;
    options.bDockTabColors = bDockTabColors;
    options.bCloseOnActiveTab = bCloseOnActiveTab;
    ApplyFrameTabOptions(m_look, options, m_mgr, m_pNotebook);
    const bool bHiColour = theApp && theApp->m_bHiColorIcons;
    for (int nBar : {ID_STANDARD_TOOLBAR, ID_EDIT_TOOLBAR, ID_BOOKMARK_TOOLBAR, ID_DEBUG_TOOLBAR}) {
        auto* pBar = dynamic_cast<wxAuiToolBar*>(GetToolbar(nBar));
        if (!pBar)
            continue;
        for (const auto& [nTool, bitmap] : m_toolImages)
            if (pBar->FindTool(ToItemId(nTool)))
                pBar->SetToolBitmap(ToItemId(nTool), ImageForColourDepth(bitmap, bHiColour));
        pBar->Realize();
        pBar->Refresh();
    }
    for (const auto& [strName, icon] : m_paneIcons) {
        wxAuiPaneInfo& info = m_mgr.GetPane(wxString(strName));
        if (info.IsOk())
            info.Icon(ImageForColourDepth(icon, bHiColour));
    }
    if (CFileExplorerPane* pExplorer = GetFileExplorerPane())
        pExplorer->ReloadImages(bHiColour);
    m_mgr.Update();
    Refresh(true);
    Update();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (!CloseFrame() && event.CanVeto()) {
        event.Veto();
        return;
    }
    Destroy();
}
