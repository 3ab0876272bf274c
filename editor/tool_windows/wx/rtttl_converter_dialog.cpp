// The ring-tone converter's window.
#include "editor/tool_windows/wx/rtttl_converter_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace {
constexpr int kPreviewTimerId = 1007;
constexpr int IDD_RTTTL_CONVERTER = 238;
CRtttlConverterDlg* g_pRtttlConverterDlg = nullptr;

// The generated text separates its lines with CR alone; the box shows them as lines.
wxString ToBoxText(const std::string& strText) {
    // Each CR is replaced in place. It is a single byte that never occurs inside a longer UTF-8
    // sequence, so other characters stay whole.
    std::string strOut = strText;
    for (char& c : strOut) {
        if (c == '\r')
            c = '\n';
    }
    return wxString::FromUTF8(strOut);
}
} // namespace

// A null player is replaced by the silent one, so the handlers use m_pPlayer without a check. The
// controls are children of the dialog, which deletes them; the pointers kept here do not own them.
CRtttlConverterDlg::CRtttlConverterDlg(wxWindow* pParent, std::unique_ptr<ITonePlayer> pPlayer)
    : wxDialog(pParent, IDD_RTTTL_CONVERTER, "Ring Tone Transfer Text Language Utility", wxDefaultPosition,
               wxSize(620, 560), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pPlayer(pPlayer ? std::move(pPlayer) : std::make_unique<CSilentTonePlayer>()),
      m_timer(this, kPreviewTimerId) {
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(new wxStaticText(this, wxID_ANY, "RTTTL (Ring-Tone Transfer Text Language)"), 0,
                wxLEFT | wxTOP, 6);
    m_pInput = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(-1, 70), wxTE_MULTILINE);
    pSizer->Add(m_pInput, 0, wxEXPAND | wxALL, 6);
    pSizer->Add(new wxStaticText(this, wxID_ANY, "C Programming Code"), 0, wxLEFT, 6);
    // Long lines of generated code are not wrapped. This box is the only one added with proportion
    // 1, so it takes the extra height when the window is resized.
    m_pOutput =
        new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_DONTWRAP);
    m_pOutput->SetFont(wxFont(wxFontInfo(9).FaceName("Courier New").Family(wxFONTFAMILY_TELETYPE)));
    pSizer->Add(m_pOutput, 1, wxEXPAND | wxALL, 6);
    m_pErrorLabel = new wxStaticText(this, wxID_ANY, "Conversion Errors");
    pSizer->Add(m_pErrorLabel, 0, wxLEFT, 6);
    m_pErrors =
        new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(-1, 50), wxTE_MULTILINE | wxTE_READONLY);
    pSizer->Add(m_pErrors, 0, wxEXPAND | wxALL, 6);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pConvert = new wxButton(this, wxID_ANY, "Convert to C");
    auto* pPlay = new wxButton(this, wxID_ANY, "Play on PC");
    auto* pHelp = new wxButton(this, wxID_HELP, "Help");
    pButtons->Add(pConvert, 0, wxRIGHT, 6);
    pButtons->Add(pPlay, 0, wxRIGHT, 6);
    pButtons->Add(pHelp, 0, wxRIGHT, 6);
    pButtons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    pSizer->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizer(pSizer);
    // The error box starts hidden. TransferToControls() compares its visibility with bErrorShown
    // and lays the window out again only when the two differ.
    m_pErrorLabel->Hide();
    m_pErrors->Hide();
    m_converter.errorText.clear();
    TransferToControls();

    pConvert->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConvert(); });
    pPlay->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlay(); });
    pHelp->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The opener is looked up at the click, so it can be set after the window is made. Until
        // then the button does nothing.
        if (fnOpenDocumentationPage)
            fnOpenDocumentationPage("RTTTL Converter");
    });
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnPreviewTimer(); }, kPreviewTimerId);
    // Closing only hides the window: it lives until the program ends.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // Both have to stop: a running timer would go on queueing notes, and the player may still
        // hold tones that have not been played.
        m_timer.Stop();
        m_pPlayer->Stop();
        Hide();
    });
    // Cancel does the same as closing the window. The event is not skipped, so the dialog's own
    // Cancel handling does not run as well.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            m_timer.Stop();
            m_pPlayer->Stop();
            Hide();
        },
        wxID_CANCEL);
}

void CRtttlConverterDlg::TransferFromControls() {
    m_converter.inputText = m_pInput->GetValue().utf8_string();
}

// ChangeValue sets the text without sending a text-changed event, which SetValue would send. The
// input box is written back too, so it shows what the converter holds after the conversion.
void CRtttlConverterDlg::TransferToControls() {
    m_pInput->ChangeValue(wxString::FromUTF8(m_converter.inputText));
    m_pOutput->ChangeValue(ToBoxText(m_converter.outputText));
    m_pErrors->ChangeValue(wxString::FromUTF8(m_converter.errorText));
    const bool bShowErrors = m_converter.bErrorShown;
    if (m_pErrors->IsShown() != bShowErrors) {
        m_pErrors->Show(bShowErrors);
        m_pErrorLabel->Show(bShowErrors);
        // Showing or hiding the error box changes the room left for the output box, so the sizer
        // has to run again.
        Layout();
    }
}

void CRtttlConverterDlg::OnConvert() {
    TransferFromControls();
    m_converter.ConvertRtttl();
    TransferToControls();
}

// The preview is started on the converter before the text is converted, and the timer runs only if
// the conversion succeeds. The first note comes from OnPreviewTimer() after 1 ms, like all later
// ones. A timer that is already running is left alone.
void CRtttlConverterDlg::OnPlay() {
    TransferFromControls();
    m_converter.StartPreview();
    const bool bOk = m_converter.ConvertRtttl();
    TransferToControls();
    if (bOk && !m_timer.IsRunning())
        m_timer.StartOnce(1);
}

// The timer is one-shot: each tick takes one note and starts the timer for the next.
void CRtttlConverterDlg::OnPreviewTimer() {
    // While the window is minimised or hidden no note is taken, so the preview keeps its place and
    // looks again every 100 ms.
    if (IsIconized() || !IsShown()) {
        m_timer.StartOnce(100); // resumes when the window is shown again
        return;
    }
    m_timer.Stop();
    RtttlTiming timing{};
    // No further note: the timer is not started again, which ends the preview.
    if (!m_converter.NextPreviewNote(timing))
        return;
    // Frequency 0 is a rest: nothing is queued, but its waiting time still passes.
    if (timing.nFrequency != 0)
        m_pPlayer->PlayTone(timing.nFrequency, timing.nToneMsec);
    // The tone plays on the player's thread, so the next note starts after the whole note time.
    m_timer.StartOnce(std::max(1, timing.nWaitMsec));
}

// pParent is used only when the window is made; later calls show the existing one under its first
// parent.
CRtttlConverterDlg* ShowRtttlConverter(wxWindow* pParent) {
    if (!g_pRtttlConverterDlg) {
        g_pRtttlConverterDlg = new CRtttlConverterDlg(pParent, MakeTonePlayer());
        // Its parent may destroy it first, at the end of the run.
        g_pRtttlConverterDlg->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
            event.Skip();
            // Destroy events also travel up from child controls, so only the dialog's own event
            // clears the pointer.
            if (event.GetEventObject() == g_pRtttlConverterDlg)
                g_pRtttlConverterDlg = nullptr;
        });
    }
    g_pRtttlConverterDlg->Show();
    g_pRtttlConverterDlg->Raise();
    return g_pRtttlConverterDlg;
}

void DeleteRtttlConverterDlg() {
    if (g_pRtttlConverterDlg)
        g_pRtttlConverterDlg->Destroy();
    // Cleared at once because Destroy() on a top-level window deletes it later. A call to
    // ShowRtttlConverter() in between then makes a new window, and the late destroy event of the
    // old one no longer matches.
    g_pRtttlConverterDlg = nullptr;
}
