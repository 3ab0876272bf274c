// The editor's windows that the application opens: the template help window and the template
// editor (at most one of the two at a time, kept in m_pTemplateHelpWnd), the ringtone converter,
// and the drop-down of the Undo toolbar button.
#pragma once
#include "app/wx/program_commands.h"
#include "editor/templates/function_library.h"

#include <vector>

class CTemplateHelpWnd;
class wxAuiToolBar;

const std::vector<AppCommandRow>& GetEditorToolCommandRows();

// The Function Library's selected leaf: the template window shows it while one is in use.
void ShowTemplateItemHelp(TemplateTreeItem item);
// A new run of the application: the hints shown once per run may come again.
void ResetOncePerRunHints();
// The tree is being cleared: the template window forgets its item.
void ForgetTemplateWindowItem();
CTemplateHelpWnd* GetTemplateHelpWindow();
void ShowTemplateHelpWindow();
void ShowTemplateEditor();

// Gives the bar's Undo button its drop-down of undoable actions.
void InstallUndoDropDown(wxAuiToolBar* pBar);
// Opens the drop-down below the Undo button (its arrow's click).
void OpenUndoDropDown(wxAuiToolBar* pBar);
