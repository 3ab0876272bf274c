/*
 * Runs the editor's helper windows: the template window, the ring tone converter and the drop-down
 * of the Undo button. Template help and the template editor share one window pointer in the
 * application object, so at most one of the two is registered, and asking for the other kind
 * destroys the first and makes a new one. Two settings, one for help and one for edit mode, decide
 * which kind a chosen library item appears in. The command table at the end of the first block
 * links the menu commands to these functions.
 */
#include "app/wx/editor_tool_windows.h"

#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_commands.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_panes.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/settings.h"
#include "core/veltra_doc.h"
#include "core/view_services.h"
#include "core/window_placement.h"
#include "editor/templates/wx/function_library_pane.h"
#include "editor/templates/wx/template_help_window.h"
#include "editor/tool_windows/wx/rtttl_converter_dialog.h"
#include "editor/tool_windows/wx/undo_dropdown_popup.h"
#include "editor/wx/text_view.h"
#include "robot_tools/wx/comm_window_view.h"

#include <wx/aui/auibar.h>

namespace {

// Null while there is no function library pane; the template windows are then made without a tree.
CBuiltInVariablesTreeView* Tree() {
    CBuiltInVariablesListView* pPane = GetFunctionLibraryPane();
    return pPane ? &pPane->GetTree() : nullptr;
}

// Separate names let the help window and the editor each keep a position and size of their own.
const char* PlacementName(CTemplateHelpWnd* pWindow) {
    return pWindow->Model().IsHelpWindow() ? "Templates Help" : "Templates Editor";
}

void SavePlacement(CTemplateHelpWnd* pWindow) {
    CWxPlacementWindow placement(*pWindow);
    SaveWindowPlacement(placement, PlacementName(pWindow), 0);
}

void DestroyTemplateWindow() {
    if (CTemplateHelpWnd* pWindow = GetTemplateHelpWindow()) {
        // The pointer is cleared first because the framework may delete a top-level window later
        // than the call to Destroy. GetTemplateHelpWindow then answers null at once, and the
        // replacement can be made without waiting.
        theApp->m_pTemplateHelpWnd = nullptr;
        pWindow->Destroy();
    }
}

// Needs theApp, which the callers check. The new window is registered before its placement is
// restored and its first item shown.
CTemplateHelpWnd* MakeTemplateWindow(bool bEditor) {
    wxWindow* pFrame = GetMainFrame();
    CTemplateHelpWnd* pWindow =
        bEditor ? new CTemplateInputFileDlg(pFrame, Tree()) : new CTemplateHelpWnd(pFrame, Tree());
    theApp->m_pTemplateHelpWnd = pWindow;
    CWxPlacementWindow placement(*pWindow);
    // Restored before the handlers below are bound, so the moves and sizes of restoring are not
    // written back as if the user had made them.
    RestoreWindowPlacement(placement, PlacementName(pWindow), false, false);
    // Every move and size is kept under the window's placement name.
    pWindow->Bind(wxEVT_MOVE, [pWindow](wxMoveEvent& event) {
        event.Skip();
        if (pWindow->IsShown())
            SavePlacement(pWindow);
    });
    pWindow->Bind(wxEVT_SIZE, [pWindow](wxSizeEvent& event) {
        event.Skip();
        if (pWindow->IsShown())
            SavePlacement(pWindow);
    });
    pWindow->Bind(wxEVT_DESTROY, [pWindow](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events of child windows also arrive here, hence the test of the event's object.
        // The pointer is compared as well: when an old window goes away late, the application may
        // already hold its replacement, which must stay registered.
        if (event.GetEventObject() == pWindow && theApp && theApp->m_pTemplateHelpWnd == pWindow)
            theApp->m_pTemplateHelpWnd = nullptr;
    });
    // The first entry is shown when the library has none selected.
    if (CBuiltInVariablesTreeView* pTree = Tree()) {
        const wxTreeItemId selected = pTree->GetSelection();
        if (selected.IsOk())
            pWindow->ShowItem(CBuiltInVariablesTreeView::ToItem(selected));
        else
            pWindow->MoveToLeaf(true);
    }
    return pWindow;
}

// 32836: "BuiltInVariablesHelp" is inverted and saved; on, the help window is shown.
void OnToggleTemplateHelp(CVeltraApp&, int) {
    SetBuiltInVariablesHelp(theSettings.BuiltInVariablesHelp ? 0 : 1);
    if (theSettings.BuiltInVariablesHelp) {
        // Edit mode has to go off, because the one window cannot be help and editor at the same
        // time.
        theSettings.bTemplateEditMode = 0;
        ShowTemplateHelpWindow();
        if (CTemplateHelpWnd* pWindow = GetTemplateHelpWindow())
            pWindow->Show();
    } else if (CTemplateHelpWnd* pWindow = GetTemplateHelpWindow()) {
        pWindow->Hide();
    }
}

void OnUpdateTemplateHelp(CVeltraApp&, CCmdUI& cmdUI) {
    cmdUI.Enable();
    cmdUI.SetCheck(theSettings.BuiltInVariablesHelp != 0);
}

// 32876: the template editing mode is inverted; on, the editor comes to the front.
void OnToggleTemplateEditMode(CVeltraApp&, int) {
    theSettings.bTemplateEditMode = theSettings.bTemplateEditMode ? 0 : 1;
    if (theSettings.bTemplateEditMode) {
        ShowTemplateEditor();
        if (CTemplateHelpWnd* pWindow = GetTemplateHelpWindow()) {
            pWindow->Show();
            pWindow->Raise();
        }
    } else if (CTemplateHelpWnd* pWindow = GetTemplateHelpWindow()) {
        // When edit mode ends, only an editor is hidden; a help window found in its place stays as
        // it is.
        if (!pWindow->Model().IsHelpWindow())
            pWindow->Hide();
    }
}

void OnUpdateTemplateEditMode(CVeltraApp&, CCmdUI& cmdUI) {
    cmdUI.Enable();
    cmdUI.SetCheck(theSettings.bTemplateEditMode != 0);
}

// 33133: the one converter window of the run.
void OnRingToneConverter(CVeltraApp&, int) {
    CRtttlConverterDlg* pDialog = ShowRtttlConverter(GetMainFrame());
    // The dialog is reused, so the callback is set only the first time.
    if (pDialog && !pDialog->fnOpenDocumentationPage)
        pDialog->fnOpenDocumentationPage = [](const std::string& strPage) { OpenDocumentationPage(strPage); };
}

const std::vector<AppCommandRow> kEditorToolRows = {
    {32836, 32836, "Built-in Variables Help", "", &OnToggleTemplateHelp, &OnUpdateTemplateHelp},
    {32876, 32876, "Edit Code Template Input", "", &OnToggleTemplateEditMode, &OnUpdateTemplateEditMode},
    {33133, 33133, "Ring Tone Converter", "", &OnRingToneConverter, nullptr},
};

} // namespace

const std::vector<AppCommandRow>& GetEditorToolCommandRows() {
    return kEditorToolRows;
}

CTemplateHelpWnd* GetTemplateHelpWindow() {
    return theApp ? theApp->m_pTemplateHelpWnd : nullptr;
}

// Ensures that the registered window is the help kind: an editor is destroyed and replaced, a help
// window is kept. Callers show the window themselves.
void ShowTemplateHelpWindow() {
    CTemplateHelpWnd* pWindow = GetTemplateHelpWindow();
    if (pWindow && !pWindow->Model().IsHelpWindow())
        DestroyTemplateWindow();
    if (!GetTemplateHelpWindow() && theApp)
        MakeTemplateWindow(false);
}

// The counterpart of ShowTemplateHelpWindow: here a help window gives way to the editor, and an
// existing editor is kept with its state.
void ShowTemplateEditor() {
    CTemplateHelpWnd* pWindow = GetTemplateHelpWindow();
    if (pWindow && pWindow->Model().IsHelpWindow())
        DestroyTemplateWindow();
    if (!GetTemplateHelpWindow() && theApp)
        MakeTemplateWindow(true);
}

namespace {
bool g_bHelpHintShownThisRun = false;
} // namespace

void ResetOncePerRunHints() {
    g_bHelpHintShownThisRun = false;
}

// Once per run, while the setting asks for it, the user learns the two ways help is shown.
void ShowBuiltInVariableHelpHint() {
    if (g_bHelpHintShownThisRun || !theSettings.ShowTooltipVsHelpWindowPrompt)
        return;
    // Set before the message opens, so another request for help while it is on screen does not
    // bring up a second one. The setting itself is cleared only when the user asks not to see the
    // message again.
    g_bHelpHintShownThisRun = true;
    if (ShowDontShowAgainMessage(
            "VELTRA can display help for a built-in variable as either a 'tooltip' or in a 'Help Window' "
            "containing expanded information and sample 'code snippets'.\r\n \r\nThis is controlled with the "
            "'Built-in Variables Help' command found in the 'Help' menu"))
        ClearTooltipVsHelpPrompt();
}

void ShowTemplateItemHelp(TemplateTreeItem item) {
    if (!theApp)
        return;
    // The hint comes before the test of the settings, so it also reaches users who have the help
    // window switched off.
    ShowBuiltInVariableHelpHint();
    if (!theSettings.BuiltInVariablesHelp && !theSettings.bTemplateEditMode)
        return;
    // Edit mode wins when both settings are on.
    if (theSettings.bTemplateEditMode)
        ShowTemplateEditor();
    else
        ShowTemplateHelpWindow();
    if (CTemplateHelpWnd* pWindow = GetTemplateHelpWindow()) {
        pWindow->Show();
        pWindow->ShowItem(item);
    }
}

void ForgetTemplateWindowItem() {
    if (CTemplateHelpWnd* pWindow = GetTemplateHelpWindow())
        pWindow->Model().ForgetItem();
}

// ---- the Undo button's drop-down ----

void InstallUndoDropDown(wxAuiToolBar* pBar) {
    // A toolbar without an Undo button is left untouched.
    if (!pBar || !pBar->FindTool(ToItemId(ID_EDIT_UNDO)))
        return;
    pBar->SetToolDropDown(ToItemId(ID_EDIT_UNDO), true);
    pBar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [pBar](wxAuiToolBarEvent& event) {
        if (event.GetId() != ToItemId(ID_EDIT_UNDO)) {
            event.Skip();
            return;
        }
        // Only a click on the arrow opens the list. A click on the button itself, like events of
        // other tools, is skipped so that the toolbar carries on and a plain undo still works.
        if (event.IsDropDownClicked())
            OpenUndoDropDown(pBar);
        else
            event.Skip();
    });
}

void OpenUndoDropDown(wxAuiToolBar* pBar) {
    if (!pBar || !pBar->GetToolEnabled(ToItemId(ID_EDIT_UNDO)))
        return; // a disabled button opens nothing
    CVeltraView* pView = GetActiveVeltraView();
    CShellDocument* pDocument = pView ? pView->GetShellDocument() : nullptr;
    // Null when no view is active or its document is not a CDocumentTextFile; the popup is made
    // with that null.
    const CDocumentTextFile* pText =
        pDocument ? dynamic_cast<const CDocumentTextFile*>(pDocument->GetTextDocument()) : nullptr;
    // The view undoes each action, so its caret and selection follow the text.
    auto* pPopup = new CWxUndoDropDownWindow(pBar, pText, [](int nCount) {
        // Choosing the third entry, for example, sends the undo command three times, one action
        // each. theApp is tested again before every round.
        for (int n = 0; n < nCount && theApp; ++n)
            theApp->RouteCommand(ID_EDIT_UNDO);
    });
    const wxRect rect = pBar->GetToolRect(ToItemId(ID_EDIT_UNDO));
    // The list hangs from the lower left corner of the button, converted to screen coordinates.
    pPopup->Position(pBar->ClientToScreen(rect.GetBottomLeft()), wxSize(0, 0));
    pPopup->Popup();
}
