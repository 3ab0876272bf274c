#include "debugger/exception_report.h"

#include "platform/modal.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

enum : int { IDD_EXCEPTION_REPORT = 197, IDC_EXCEPTION_INFO = 1167 };

class CExceptionReportDlg : public wxDialog {
  public:
    CExceptionReportDlg(wxWindow* pParent, const std::string& strText)
        : wxDialog(pParent, IDD_EXCEPTION_REPORT, kExceptionReportTitle) {
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        // The report's lines end in carriage returns; the text control breaks at line feeds.
        std::string strShown = strText;
        for (char& c : strShown)
            if (c == '\r')
                c = '\n';
        auto* pInfo = new wxStaticText(this, IDC_EXCEPTION_INFO, wxString::FromUTF8(strShown));
        pSizer->Add(pInfo, 1, wxALL | wxEXPAND, 12);
        pSizer->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL | wxALIGN_RIGHT, 8);
        SetSizerAndFit(pSizer);
    }
};

} // namespace

void ShowExceptionReport(const std::string& strReport) {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::Dialog;
    request.strDialogName = kExceptionReportTitle;
    request.strCaption = kExceptionReportTitle;
    request.strText = strReport;
    request.fnRun = [strReport] {
        wxWindow* pParent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        CExceptionReportDlg dlg(pParent, strReport);
        dlg.ShowModal();
        return IDCANCEL;
    };
    platform::AskModal(request);
}
