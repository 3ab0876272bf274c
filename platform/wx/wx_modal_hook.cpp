/*
 * Answers modal requests with wxWidgets dialogs. A request made on the main thread runs there
 * directly; one from a worker is passed to the main thread and the worker blocks until the answer
 * comes back. Message boxes have their MB_ flags turned into wx styles on the way in, and the wx
 * button id turned back into an ID result on the way out. The message boxes and choosers take
 * their parent from one pointer shared by the whole file.
 */
#include "platform/wx/wx_modal_hook.h"

#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/thread.h>
#include <wx/wx.h>

#include <future>

namespace platform {

namespace {
// Held without ownership: it has to be replaced or cleared before the window it points to is
// deleted.
wxWindow* g_pOwner = nullptr;

long IconStyle(unsigned nStyle) {
    switch (nStyle & MB_ICONMASK) {
    case MB_ICONERROR:
        return wxICON_ERROR;
    case MB_ICONQUESTION:
        return wxICON_QUESTION;
    case MB_ICONWARNING:
        return wxICON_WARNING;
    case MB_ICONINFORMATION:
        return wxICON_INFORMATION;
    default:
        return 0;
    }
}

// The wx buttons of a message-box type, and the result of each wx answer.
long ButtonStyle(unsigned nStyle) {
    // Yes, No and Cancel stand in for Abort, Retry and Ignore, and OK for Retry. AskOnUiThread
    // changes the labels to match and ResultOf maps the answers back, so the three must agree.
    switch (nStyle & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
        return wxOK | wxCANCEL;
    case MB_YESNOCANCEL:
    case MB_ABORTRETRYIGNORE:
        return wxYES_NO | wxCANCEL;
    case MB_YESNO:
        return wxYES_NO;
    default:
        return wxOK;
    }
}

// The same wx id means different things by box type: wxID_NO is IDRETRY for an abort/retry/ignore
// box and IDNO for the others. An id other than Cancel, Yes or No is taken as the OK button.
int ResultOf(unsigned nStyle, int nWx) {
    unsigned nType = nStyle & MB_TYPEMASK;
    if (nWx == wxID_CANCEL)
        return nType == MB_ABORTRETRYIGNORE ? IDIGNORE : IDCANCEL;
    if (nWx == wxID_YES)
        return nType == MB_ABORTRETRYIGNORE ? IDABORT : IDYES;
    if (nWx == wxID_NO)
        return nType == MB_ABORTRETRYIGNORE ? IDRETRY : IDNO;
    return nType == MB_RETRYCANCEL ? IDRETRY : IDOK;
}

ModalAnswer AskOnUiThread(const ModalRequest& request) {
    ModalAnswer answer;
    wxWindow* pOwner = g_pOwner;
    switch (request.eKind) {
    case EModalKind::MessageBox:
    case EModalKind::DontShowAgain: {
        long style = ButtonStyle(request.nStyle) | IconStyle(request.nStyle) | wxCENTRE;
        // The second button is No where the box has Yes and No, otherwise Cancel.
        if (request.nStyle & MB_DEFBUTTON2)
            style |= (style & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
        wxRichMessageDialog dlg(pOwner, wxString::FromUTF8(request.strText),
                                wxString::FromUTF8(request.strCaption), style);
        if ((request.nStyle & MB_TYPEMASK) == MB_ABORTRETRYIGNORE)
            dlg.SetYesNoCancelLabels("Abort", "Retry", "Ignore");
        else if ((request.nStyle & MB_TYPEMASK) == MB_RETRYCANCEL)
            dlg.SetOKCancelLabels("Retry", "Cancel");
        if (request.eKind == EModalKind::DontShowAgain)
            dlg.ShowCheckBox(wxString::FromUTF8(request.strCheckBox));
        answer.nResult = ResultOf(request.nStyle, dlg.ShowModal());
        answer.bChecked = dlg.IsCheckBoxChecked();
        break;
    }
    case EModalKind::FileOpen:
    case EModalKind::FileSave: {
        long style = request.eKind == EModalKind::FileOpen ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST)
                                                           : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (request.bMultiple)
            style |= wxFD_MULTIPLE;
        wxFileDialog dlg(pOwner, wxString::FromUTF8(request.strCaption),
                         wxString::FromUTF8(request.strFolder), wxString::FromUTF8(request.strFileName),
                         request.strFilter.empty() ? wxString(wxFileSelectorDefaultWildcardStr)
                                                   : wxString::FromUTF8(request.strFilter),
                         style);
        // A cancelled chooser leaves the answer as it was constructed, without paths.
        if (dlg.ShowModal() == wxID_OK) {
            answer.nResult = IDOK;
            answer.strPath = dlg.GetPath().utf8_string();
            // A single choice fills the list too, with its one path, so a caller can read the list
            // in both cases.
            wxArrayString paths;
            if (request.bMultiple)
                dlg.GetPaths(paths);
            else
                paths.Add(dlg.GetPath());
            for (const auto& p : paths)
                answer.paths.push_back(p.utf8_string());
        }
        break;
    }
    case EModalKind::ChooseFolder: {
        wxDirDialog dlg(pOwner, wxString::FromUTF8(request.strCaption), wxString::FromUTF8(request.strFolder),
                        wxDD_DEFAULT_STYLE);
        if (dlg.ShowModal() == wxID_OK) {
            answer.nResult = IDOK;
            answer.strPath = dlg.GetPath().utf8_string();
        }
        break;
    }
    case EModalKind::Dialog:
        // A dialog request without a function to run counts as cancelled.
        answer.nResult = request.fnRun ? request.fnRun() : IDCANCEL;
        break;
    }
    return answer;
}
} // namespace

void CWxModalHook::SetOwner(wxWindow* pOwner) {
    g_pOwner = pOwner;
}

wxWindow* CWxModalHook::GetOwner() {
    return g_pOwner;
}

ModalAnswer CWxModalHook::Ask(const ModalRequest& request) {
    // Without an application object there is no event queue to post to, so the box runs on the
    // calling thread.
    if (wxThread::IsMain() || !wxTheApp)
        return AskOnUiThread(request);
    // A worker's box is shown by the user-interface thread; the worker waits for the answer.
    std::promise<ModalAnswer> promise;
    // The promise can be captured by reference because get() keeps this frame alive until the
    // value is set. The main thread must go on handling events meanwhile: if it waited for this
    // worker, neither would continue.
    auto future = promise.get_future();
    wxTheApp->CallAfter([&promise, request] { promise.set_value(AskOnUiThread(request)); });
    return future.get();
}

void InstallWxModalHook() {
    // Static, because the hook is handed over by address and has to outlive this call.
    static CWxModalHook hook;
    SetModalHook(&hook);
}

} // namespace platform
