/*
 * Puts a CCommWindowDlg model on screen as a resizable wxDialog. Text, visibility and enabling
 * flow from the model into the controls through the sync methods, while button presses and close
 * requests flow back to it. Controls are looked up by command id in a map that the constructor
 * fills. Dispatching posted messages and closing are queued with CallAfter, and the model pointer
 * is tested again when the queued call runs. An adapter lets the placement functions read and move
 * the dialog.
 */
#include "tools/comm_window_dlg.h"

#include "core/window_placement.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The dialog as the placement store sees it.
class CWxPlacementWindow : public IPlacementWindow {
  public:
    explicit CWxPlacementWindow(wxTopLevelWindow& window) : m_window(window) {}
    bool GetPlacement(WindowPlacement& placement) override {
        wxRect rect = m_window.GetRect();
        placement.showCmd = m_window.IsIconized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
        // Right and bottom are one past the last pixel: x 100 and width 420 give 520, and
        // SetPlacement subtracts them back to 420.
        placement.rcNormal = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
        return true;
    }
    void SetPlacement(const WindowPlacement& placement) override {
        const CPlacementRect& r = placement.rcNormal;
        // An empty or inverted rectangle leaves the dialog where it is.
        if (r.right > r.left && r.bottom > r.top)
            m_window.SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    bool IsZoomed() override { return m_window.IsMaximized(); }
    void ShowWindow(uint32_t nShowCmd) override { m_window.Show(nShowCmd != SW_HIDE); }
    void EnableWindow(bool bEnable) override { m_window.Enable(bEnable); }
    CPlacementRect GetWindowRect() override {
        wxRect rect = m_window.GetRect();
        return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    }
    CPlacementRect GetNearestWorkArea(const CPlacementRect& rect) override {
        // The top left corner alone picks the display; a corner on no display falls back to
        // display 0.
        int n = wxDisplay::GetFromPoint(wxPoint(rect.left, rect.top));
        wxRect area = wxDisplay(n == wxNOT_FOUND ? 0u : unsigned(n)).GetClientArea();
        return {area.x, area.y, area.x + area.width, area.y + area.height};
    }

  private:
    // Borrowed: the adapter lives on the stack of a single save or restore call of the dialog
    // itself.
    wxTopLevelWindow& m_window;
};

} // namespace

CCommWindowView::CCommWindowView(wxWindow* pParent, const std::string& strTitle, int nTemplateId,
                                 CCommWindowDlg& model)
    : wxDialog(pParent, wxID_ANY, wxString::FromUTF8(strTitle), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pModel(&model), m_nTemplateId(nTemplateId) {
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    auto* pStatus = new wxTextCtrl(this, IDC_STATUS_LINES, wxEmptyString, wxDefaultPosition, wxSize(420, 110),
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
    m_pOwnControls = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pOwnControls, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    // The one item with a proportion, so the status lines take the extra height when the dialog
    // grows.
    pSizer->Add(pStatus, 1, wxEXPAND | wxALL, 8);
    pSizer->Add(pDescription, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    pSizer->Add(pButtons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(pSizer);
    SetDefaultItem(pAbsorb);
    // Cancel is left out, so syncing never touches it.
    m_controls = {{IDC_STATUS_LINES, pStatus},
                  {IDC_LINK_DESCRIPTION, pDescription},
                  {IDC_CLEAR_LOG, pClearLog},
                  {IDC_ABSORB_RETURN, pAbsorb}};
    // Button events propagate up from the children to this one handler, which does not skip them,
    // so wxDialog's own Cancel handling does not run.
    Bind(wxEVT_BUTTON, &CCommWindowView::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CCommWindowView::OnClose, this);
}

CCommWindowView::~CCommWindowView() = default;

void CCommWindowView::QueueDispatch() {
    // Runs from the event loop after the current handler has returned.
    CallAfter([this] {
        if (m_pModel)
            m_pModel->DispatchPostedMessages();
    });
}

void CCommWindowView::SyncControl(int nId) {
    if (!m_pModel)
        return;
    auto it = m_controls.find(nId);
    if (it == m_controls.end())
        return;
    wxWindow* pControl = it->second;
    wxString strText = wxString::FromUTF8(m_pModel->GetControlText(nId));
    if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pControl)) {
        // Rewriting only on a difference keeps the scroll position; ChangeValue sends no text
        // event, unlike SetValue.
        if (pEdit->GetValue() != strText) {
            pEdit->ChangeValue(strText);
            pEdit->ShowPosition(pEdit->GetLastPosition());
        }
    } else if (nId != IDC_ABSORB_RETURN && pControl->GetLabel() != strText && !strText.empty()) {
        // An empty model text never gets here, so a button keeps the caption it was built with.
        pControl->SetLabel(strText);
    }
    if (nId != IDC_ABSORB_RETURN)
        pControl->Show(m_pModel->IsControlShown(nId));
    // The absorbing button is kept out of Show above and stays hidden, but its enabling still
    // follows the model.
    pControl->Enable(m_pModel->IsControlEnabled(nId));
    Layout();
}

void CCommWindowView::SyncAll() {
    for (const auto& control : m_controls)
        SyncControl(control.first);
}

int CCommWindowView::MeasureVisibleLines() {
    wxWindow* pStatus = m_controls[IDC_STATUS_LINES];
    int nLineHeight = pStatus->GetCharHeight();
    // Only whole lines count: a client height of 110 with 17 pixel characters gives 6. The result
    // is at least 1.
    int nLines = nLineHeight > 0 ? pStatus->GetClientSize().GetHeight() / nLineHeight : 1;
    return nLines < 1 ? 1 : nLines;
}

void CCommWindowView::SavePlacement(const std::string& strName) {
    CWxPlacementWindow placement(*this);
    SaveWindowPlacement(placement, strName, 0);
}

void CCommWindowView::RestorePlacement(const std::string& strName) {
    CWxPlacementWindow placement(*this);
    RestoreWindowPlacement(placement, strName, false, true);
}

void CCommWindowView::OnButton(wxCommandEvent& event) {
    if (!m_pModel)
        return;
    if (event.GetId() == wxID_CANCEL)
        m_pModel->OnCancel();
    else if (event.GetId() == IDC_ABSORB_RETURN)
        m_pModel->OnOK();
    else
        m_pModel->OnCommand(event.GetId());
}

void CCommWindowView::OnClose(wxCloseEvent& event) {
    // A close that can be vetoed is refused and left to the model, once this handler has returned.
    // A forced close, or one without a model, destroys the dialog directly.
    if (m_pModel && event.CanVeto()) {
        event.Veto();
        CallAfter([this] {
            if (m_pModel)
                m_pModel->CloseForReplacement();
        });
        return;
    }
    Destroy();
}
