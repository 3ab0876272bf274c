// The application's progress window: a status line, a bar and a Cancel button, shown while the
// long listings (the assembly listing, the system defines) are written. The listings find it
// through the compiler's progress registration only while it is shown.
#pragma once
#include "compiler/codegen/listing_progress.h"

#include <memory>
#include <string>
#include <wx/dialog.h>

class wxGauge;
class wxWindowDisabler;
class wxStaticText;

// Whether a new bar position is worth drawing: it moved by more than 4 and three times the move
// exceeds a two-hundredth of the range.
bool IsProgressStepShown(int nShown, int nPosition, int nLow, int nHigh);

class CProgressDlg : public wxDialog, public IListingProgress {
  public:
    explicit CProgressDlg(wxWindow* pParent);

    void SetStatusText(const std::string& strText);
    // Also shows position 0 (the low end).
    void SetRange(int nLow, int nHigh) override;
    // Throttled; a shown step pumps the window's messages so that Cancel can be pressed.
    void SetPos(int nPosition);
    int GetShownPos() const { return m_nShown; }
    std::string GetStatusText() const;
    void PressCancel() { m_bCancelled = true; }

    void SetText(const std::string& strText) override { SetStatusText(strText); }
    void SetPosition(int nPosition) override { SetPos(nPosition); }
    bool IsCancelled() override;

  private:
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void PumpMessages();

    wxStaticText* m_pStatus = nullptr;
    wxGauge* m_pGauge = nullptr;
    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nShown = 0;
    bool m_bCancelled = false;
};

// While it lives: the progress window shown over the main frame, held by the application object
// and registered with the listings; afterwards both registrations are back as they were and the
// window is gone. Every other window is disabled meanwhile. Inside another scope it reports to the
// window already shown.
class CProgressWindowScope {
  public:
    CProgressWindowScope();
    ~CProgressWindowScope();
    CProgressWindowScope(const CProgressWindowScope&) = delete;
    CProgressWindowScope& operator=(const CProgressWindowScope&) = delete;

    CProgressDlg* GetWindow() const { return m_pDialog; }

  private:
    CProgressDlg* m_pDialog = nullptr;
    CProgressDlg* m_pSavedApp = nullptr;
    IListingProgress* m_pSavedListing = nullptr;
    std::unique_ptr<wxWindowDisabler> m_pDisabler;
    bool m_bOwned = true;
};
