/*
 * Shows an exception report in a modal dialog that holds the text and a Cancel button.
 * InstallExceptionReportBox registers a maker; when the maker is called it builds the dialog over
 * the application's top window and hands it back wrapped in an adapter. The adapter passes
 * ShowModal on and ends the dialog's life with its own. CreateExceptionReportDialog gives out the
 * bare dialog instead, which the caller then has to show and destroy.
 */
#include "debugger/wx/exception_report_box.h"

#include "debugger/exception_report.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

enum : int { IDD_EXCEPTION_REPORT = 197 };

class CExceptionReportDlg : public wxDialog {
  public:
    CExceptionReportDlg(wxWindow* pParent, const std::string& strText)
        : wxDialog(pParent, wxID_ANY, kExceptionReportTitle) {
        auto* pPanel = new wxPanel(this);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        // The report's lines end in carriage returns; the text control breaks at line feeds.
        std::string strShown = strText;
        for (char& c : strShown)
            if (c == '\r')
                c = '\n';
        auto* pInfo = new wxStaticText(pPanel, IDC_EXCEPTION_INFO, wxString::FromUTF8(strShown));
        pSizer->Add(pInfo, 1, wxALL | wxEXPAND, 12);
        // The stock cancel id lets wxDialog end the modal loop by itself, for this button and for
        // Escape, so no handler is bound.
        pSizer->Add(new wxButton(pPanel, wxID_CANCEL, "Cancel"), 0, wxALL | wxALIGN_RIGHT, 8);
        pPanel->SetSizer(pSizer);
        auto* pOuter = new wxBoxSizer(wxVERTICAL);
        pOuter->Add(pPanel, 1, wxEXPAND);
        SetSizerAndFit(pOuter);
    }
};

class CWxExceptionReportBox : public IExceptionReportBox {
  public:
    explicit CWxExceptionReportBox(CExceptionReportDlg* pDialog) : m_pDialog(pDialog) {}
    ~CWxExceptionReportBox() override {
        m_pDialog->Destroy();
    } // a top-level window goes when the event loop lets it
    int ShowModal() override { return m_pDialog->ShowModal(); }

  private:
    CExceptionReportDlg* m_pDialog;
};

} // namespace

wxDialog* CreateExceptionReportDialog(wxWindow* pParent, const std::string& strReport) {
    return new CExceptionReportDlg(pParent, strReport);
}

void InstallExceptionReportBox() {
    SetExceptionReportBoxMaker([](const std::string& strReport) -> std::unique_ptr<IExceptionReportBox> {
        // Without an application or a top window there is no parent for the dialog, so the maker
        // answers null and its caller must cope without a box.
        if (!wxTheApp || !wxTheApp->GetTopWindow())
            return nullptr;
        return std::make_unique<CWxExceptionReportBox>(
            new CExceptionReportDlg(wxTheApp->GetTopWindow(), strReport));
    });
}
