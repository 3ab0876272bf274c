/*
 * Builds the dialog in front of a robot window's model and keeps the two in step. Model changes
 * come in through SyncControl, which finds the control by id in m_controls and has MirrorControl
 * copy text, visibility and enabling onto it; button presses and the close box go the other way,
 * to the model's handlers. Both directions depend on m_pModel: once Detach has cleared it, late
 * callbacks and events find null and leave the model alone. Placement goes through a small adapter
 * that turns wx rectangles into edge coordinates.
 */
#include "robot_tools/wx/comm_window_view.h"

#include "core/window_placement.h"
#include "robot_tools/transfer_window.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>

// ---- the placement store's view of a window ----

bool CWxPlacementWindow::GetPlacement(WindowPlacement& placement) {
    wxRect rect = m_window.GetRect();
    placement.showCmd = m_window.IsIconized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    // The store keeps edges where wx keeps a size: x 100 with width 400 becomes left 100 and right
    // 500. SetPlacement subtracts to get the size back.
    placement.rcNormal = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    return true;
}

void CWxPlacementWindow::SetPlacement(const WindowPlacement& placement) {
    // An empty or inverted rectangle is ignored, and the window keeps the size it has.
    const CPlacementRect& r = placement.rcNormal;
    if (r.right > r.left && r.bottom > r.top)
        m_window.SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

CPlacementRect CWxPlacementWindow::GetWindowRect() {
    wxRect rect = m_window.GetRect();
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

CPlacementRect CWxPlacementWindow::GetNearestWorkArea(const CPlacementRect& rect) {
    // The top left corner alone picks the display; a corner that lies on no display falls back to
    // display 0.
    int n = wxDisplay::GetFromPoint(wxPoint(rect.left, rect.top));
    wxRect area = wxDisplay(n == wxNOT_FOUND ? 0u : unsigned(n)).GetClientArea();
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

CWxCommViewWindow::CWxCommViewWindow(wxWindow* pParent, const std::string& strTitle, int nTemplateId,
                                     CCommWindowDlg& model)
    : wxDialog(pParent, wxID_ANY, wxString::FromUTF8(strTitle), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pModel(&model), m_nTemplateId(nTemplateId) {
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    if (nTemplateId == kTransferTemplateId)
        AddTransferControls(pSizer);
    auto* pStatus = new wxTextCtrl(this, IDC_STATUS_LINES, wxEmptyString, wxDefaultPosition,
                                   wxSize(420, TextLinesHeight(*this, 6)),
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    auto* pDescription = new wxStaticText(this, IDC_LINK_DESCRIPTION, wxEmptyString);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pClearLog = new wxButton(this, IDC_CLEAR_LOG, "Clear Log");
    // Takes Enter so that it never reaches a button that closes or starts something.
    auto* pAbsorb = new wxButton(this, IDC_ABSORB_RETURN, "Absorb Return");
    auto* pCancel = new wxButton(this, wxID_CANCEL, "Cancel");
    pAbsorb->Hide();
    pButtons->Add(pClearLog, 0, wxRIGHT, 6);
    pButtons->Add(pAbsorb, 0, wxRIGHT, 6);
    pButtons->AddStretchSpacer();
    pButtons->Add(pCancel, 0);
    // Stays empty here. A window with controls of its own fills it later through
    // GetOwnControlsSizer.
    m_pOwnControls = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pOwnControls, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    pSizer->Add(pStatus, 1, wxEXPAND | wxALL, 8);
    pSizer->Add(pDescription, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    pSizer->Add(pButtons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(pSizer);
    SetDefaultItem(pAbsorb);
    // Ids in this map follow the model's state. Cancel is left out, so the mirroring does not hide
    // or disable it.
    m_controls.insert({{IDC_STATUS_LINES, pStatus},
                       {IDC_LINK_DESCRIPTION, pDescription},
                       {IDC_CLEAR_LOG, pClearLog},
                       {IDC_ABSORB_RETURN, pAbsorb}});
    // Button events climb from the child to the dialog, so this one binding also serves buttons
    // added later, unless a button's own handler ends the event first.
    Bind(wxEVT_BUTTON, &CWxCommViewWindow::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CWxCommViewWindow::OnClose, this);
}

CWxCommViewWindow::~CWxCommViewWindow() = default;

// The transfer dialog's own controls above the status lines: the bar with its percent, the
// transfer status, and the message statistics beside the link report.
void CWxCommViewWindow::AddTransferControls(wxSizer* pSizer) {
    auto* pBar = new wxBoxSizer(wxHORIZONTAL);
    auto* pGauge = new wxGauge(this, IDC_TRANSFER_PROGRESS, 100, wxDefaultPosition, wxSize(360, -1));
    auto* pPercent =
        new wxStaticText(this, IDC_TRANSFER_PERCENT, "0%", wxDefaultPosition, wxSize(48, -1), wxALIGN_RIGHT);
    pBar->Add(pGauge, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    pBar->Add(pPercent, 0, wxALIGN_CENTER_VERTICAL);
    auto* pStatus = new wxStaticText(this, IDC_TRANSFER_STATUS, wxEmptyString, wxDefaultPosition,
                                     wxSize(420, -1), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    auto* pTexts = new wxBoxSizer(wxHORIZONTAL);
    auto* pMessages = new wxTextCtrl(this, IDC_TRANSFER_MESSAGE_STATUS, wxEmptyString, wxDefaultPosition,
                                     wxSize(300, TextLinesHeight(*this, 9)),
                                     wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    auto* pLink = new wxTextCtrl(this, IDC_TRANSFER_LINK_STATUS, wxEmptyString, wxDefaultPosition,
                                 wxSize(200, TextLinesHeight(*this, 9)),
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    pTexts->Add(pMessages, 1, wxEXPAND | wxRIGHT, 8);
    pTexts->Add(pLink, 1, wxEXPAND);
    pSizer->Add(pBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    pSizer->Add(pStatus, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    pSizer->Add(pTexts, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    m_controls.insert({{IDC_TRANSFER_PROGRESS, pGauge},
                       {IDC_TRANSFER_PERCENT, pPercent},
                       {IDC_TRANSFER_STATUS, pStatus},
                       {IDC_TRANSFER_MESSAGE_STATUS, pMessages},
                       {IDC_TRANSFER_LINK_STATUS, pLink}});
}

void CWxCommViewWindow::QueueDispatch() {
    // The model is tested when the call runs, not when it is queued, because Detach may come in
    // between.
    CallAfter([this] {
        if (m_pModel)
            m_pModel->DispatchPostedMessages();
    });
}

void CWxCommViewWindow::SyncControl(int nId) {
    SyncMirroredControl(m_pModel, m_controls, nId, *this);
}

void SyncMirroredControl(const CCommWindowDlg* pModel, const std::map<int, wxWindow*>& controls, int nId,
                         wxWindow& window) {
    if (!pModel)
        return;
    auto it = controls.find(nId);
    if (it == controls.end())
        return;
    MirrorControl(*pModel, nId, it->second);
    window.Layout();
}

void MirrorControl(const CCommWindowDlg& model, int nId, wxWindow* pControl) {
    wxString strText = wxString::FromUTF8(model.GetControlText(nId));
    if (auto* pGauge = dynamic_cast<wxGauge*>(pControl)) {
        // The model keeps the bar as "minimum maximum position".
        long nMin = 0, nMax = 0, nPos = 0;
        // A text without three numbers leaves the bar as it is. The gauge starts at 0, so the
        // minimum is taken off: "10 60 35" gives range 50 and value 25. Equal limits give range 1,
        // and a position outside the limits is clamped.
        if (std::sscanf(model.GetControlText(nId).c_str(), "%ld %ld %ld", &nMin, &nMax, &nPos) == 3) {
            long nRange = nMax > nMin ? nMax - nMin : 1;
            pGauge->SetRange(int(nRange));
            pGauge->SetValue(int(std::clamp(nPos - nMin, 0L, nRange)));
        }
    } else if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pControl)) {
        // Writing an unchanged text would lose the user's scroll position and selection.
        // ChangeValue, unlike SetValue, sends no text event.
        if (pEdit->GetValue() != strText) {
            pEdit->ChangeValue(strText);
            // The status lines follow the newest line; the statistics read from the top.
            pEdit->ShowPosition(nId == IDC_STATUS_LINES ? pEdit->GetLastPosition() : 0);
        }
    } else if (nId != IDC_ABSORB_RETURN && pControl->GetLabel() != strText && !strText.empty()) {
        pControl->SetLabel(strText);
    }
    // The absorbing button has to stay hidden even if the model counts it as shown.
    if (nId != IDC_ABSORB_RETURN)
        pControl->Show(model.IsControlShown(nId));
    pControl->Enable(model.IsControlEnabled(nId));
}

void CWxCommViewWindow::SyncAll() {
    for (const auto& control : m_controls)
        SyncControl(control.first);
}

int CWxCommViewWindow::MeasureVisibleLines() {
    wxWindow* pStatus = m_controls[IDC_STATUS_LINES];
    int nLineHeight = pStatus->GetCharHeight();
    // Counts whole lines: 100 pixels at 16 per line give 6. The result is at least 1, also for a
    // font height of 0.
    int nLines = nLineHeight > 0 ? pStatus->GetClientSize().GetHeight() / nLineHeight : 1;
    return nLines < 1 ? 1 : nLines;
}

void CWxCommViewWindow::SavePlacement(const std::string& strName) {
    CWxPlacementWindow placement(*this);
    SaveWindowPlacement(placement, strName, 0);
}

void CWxCommViewWindow::RestorePlacement(const std::string& strName) {
    CWxPlacementWindow placement(*this);
    // Without a stored place the window is centred by us, not by the toolkit, which may put a tall
    // window half off a small screen.
    if (!RestoreWindowPlacement(placement, strName, false, true))
        CentreOnParent();
    // Also needed after a successful restore, as the stored place may lie on a screen that is no
    // longer there.
    KeepOnScreen();
}

void CWxCommViewWindow::KeepOnScreen() {
    const int nDisplay = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(nDisplay == wxNOT_FOUND ? 0u : unsigned(nDisplay)).GetClientArea();
    wxRect rect = GetRect();
    // Shrinking comes before moving, because std::clamp needs an upper bound not below the lower
    // one. With an area from 0 to 1920 and a window 400 wide at x 1700, GetRight() is 1919, so the
    // bound is 1520 and the window moves there.
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    if (rect != GetRect())
        SetSize(rect);
}

void CWxCommViewWindow::OnButton(wxCommandEvent& event) {
    if (!m_pModel)
        return;
    // No branch skips the event, so wxDialog's own Cancel handling does not run and the model
    // decides what happens.
    if (event.GetId() == wxID_CANCEL)
        m_pModel->OnCancel();
    else if (event.GetId() == IDC_ABSORB_RETURN)
        m_pModel->OnOK();
    else
        m_pModel->OnCommand(event.GetId());
}

void CWxCommViewWindow::OnClose(wxCloseEvent& event) {
    // The close is refused first and the model asked after this handler has returned, so the
    // dialog is not torn down inside its own event. Without a model, or when the close cannot be
    // refused, the dialog goes at once.
    if (m_pModel && event.CanVeto()) {
        event.Veto();
        CallAfter([this] {
            if (m_pModel)
                m_pModel->CloseForReplacement();
        });
        return;
    }
    DestroyWithoutFrameReport(*this);
}
