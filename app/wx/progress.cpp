#include "app/wx/progress.h"

#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "platform/wx/frame_report.h"

#include <algorithm>
#include <cstdlib>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

bool IsProgressStepShown(int nShown, int nPosition, int nLow, int nHigh) {
    const long nMove = std::labs(long(nPosition) - long(nShown));
    const long nRange = std::labs(long(nHigh) - long(nLow));
    return nMove > 4 && 3 * nMove > nRange / 200;
}

CProgressDlg::CProgressDlg(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, "Progress", wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    m_pStatus = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(320, -1),
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    m_pGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(320, -1));
    pSizer->Add(m_pStatus, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    pSizer->Add(m_pGauge, 0, wxEXPAND | wxALL, 12);
    pSizer->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM,
                12);
    SetSizerAndFit(pSizer);
    Bind(wxEVT_BUTTON, &CProgressDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CProgressDlg::OnClose, this);
    if (pParent)
        CentreOnParent();
}

void CProgressDlg::SetStatusText(const std::string& strText) {
    m_pStatus->SetLabel(wxString::FromUTF8(strText));
    PumpMessages();
}

std::string CProgressDlg::GetStatusText() const {
    return m_pStatus->GetLabel().utf8_string();
}

void CProgressDlg::SetRange(int nLow, int nHigh) {
    m_nLow = std::min(nLow, nHigh);
    m_nHigh = std::max(nLow, nHigh);
    // The bar counts from 0; a range of nothing still draws an empty bar.
    m_pGauge->SetRange(std::max(1, m_nHigh - m_nLow));
    m_nShown = m_nLow;
    m_pGauge->SetValue(0);
    PumpMessages();
}

void CProgressDlg::SetPos(int nPosition) {
    if (!IsProgressStepShown(m_nShown, nPosition, m_nLow, m_nHigh))
        return;
    m_nShown = std::clamp(nPosition, m_nLow, m_nHigh);
    m_pGauge->SetValue(m_nShown - m_nLow);
    PumpMessages();
}

// A query only: the listings ask once per instruction, and the bar's shown steps pump already.
bool CProgressDlg::IsCancelled() {
    return m_bCancelled;
}

void CProgressDlg::OnCancel(wxCommandEvent&) {
    m_bCancelled = true;
}

void CProgressDlg::OnClose(wxCloseEvent& event) {
    // Closing the window is a cancel; the listing that owns it takes it down.
    m_bCancelled = true;
    event.Veto();
}

void CProgressDlg::PumpMessages() {
    // The scope that shows the window keeps every other window disabled, so only this one takes
    // input: no command can start under the running listing. Disabling and enabling every window
    // again for each step (a safe yield) would redraw the whole frame each time.
    if (IsShown() && wxTheApp)
        wxTheApp->Yield(true);
}

CProgressWindowScope::CProgressWindowScope() {
    if (theApp && theApp->m_pProgressDlg) {
        // A listing inside another's window reports to that window; no second one opens.
        m_pDialog = theApp->m_pProgressDlg;
        m_bOwned = false;
        m_pSavedListing = SetListingProgress(m_pDialog);
        return;
    }
    m_pDialog = new CProgressDlg(GetMainFrame());
    m_pDialog->Show();
    m_pDisabler = std::make_unique<wxWindowDisabler>(m_pDialog);
    if (theApp) {
        m_pSavedApp = theApp->m_pProgressDlg;
        theApp->m_pProgressDlg = m_pDialog;
    }
    m_pSavedListing = SetListingProgress(m_pDialog);
}

CProgressWindowScope::~CProgressWindowScope() {
    SetListingProgress(m_pSavedListing);
    if (!m_bOwned)
        return;
    if (theApp && theApp->m_pProgressDlg == m_pDialog)
        theApp->m_pProgressDlg = m_pSavedApp;
    m_pDisabler.reset();
    DestroyWithoutFrameReport(*m_pDialog);
}
