// The text view's search and print commands: Find, Find Next and Previous, Find in Files,
// Replace, Print, Print Preview and Page Setup, run from the view and enabled from its state.
#include "editor/search_engine.h"
#include "editor/wx/find_dialogs.h"
#include "editor/wx/text_printout.h"
#include "editor/wx/text_view.h"

bool CTextView::RunSearchOrPrintCommand(int nId) {
    EditEngine* pEngine = Editor();
    switch (nId) {
    case ID_EDIT_REPEAT:
    case ID_EDIT_FIND_PREVIOUS:
        if (pEngine && RepeatLastFind(pEngine->GetEditTarget(), nId == ID_EDIT_FIND_PREVIOUS))
            m_pModel->bFoundByFindNext = 1;
        return true;
    case ID_EDIT_FIND:
    case ID_FIND_IN_ALL_FILES: {
        if (!pEngine)
            return true;
        // The selection stays drawn while the dialog has the focus.
        m_pModel->bKeepSelectionVisible = 1;
        if (nId == ID_EDIT_FIND)
            RunFindDialog(this, pEngine->GetEditTarget());
        else
            RunFindInFilesDialog(this, pEngine->GetEditTarget());
        m_pModel->bKeepSelectionVisible = 1;
        if (nId == ID_EDIT_FIND && !IsBeingDeleted())
            SetFocus();
        return true;
    }
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        PrintTextView(*this);
        return true;
    case ID_FILE_PRINT_PREVIEW:
        PreviewTextView(*this);
        return true;
    case ID_FILE_PAGE_SETUP:
        RunPageSetup(this);
        return true;
    default:
        return false;
    }
}

bool CTextView::UpdateSearchOrPrintCommand(int nId, bool& bEnabled, std::string& strText) {
    switch (nId) {
    case ID_EDIT_REPEAT:
        bEnabled = IsRepeatFindEnabled();
        strText = GetRepeatFindMenuText();
        return true;
    case ID_EDIT_FIND_PREVIOUS:
        bEnabled = IsRepeatFindEnabled();
        return true;
    case ID_EDIT_FIND:
    case ID_FIND_IN_ALL_FILES:
        bEnabled = Editor() != nullptr;
        return true;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_FILE_PAGE_SETUP:
        bEnabled = true;
        return true;
    default:
        return false;
    }
}

void CTextView::RunReplaceDialog() {
    if (EditEngine* pEngine = Editor())
        ::RunReplaceDialog(this, pEngine->GetEditTarget());
}
