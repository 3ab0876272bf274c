// The wx dialog around a robot window's model: a modeless dialog with the controls of every robot
// window (the status lines 1075, the link description 1116, Clear Log 1024, the hidden
// "Absorb Return" button 1720), mirroring the model's control states, draining the model's posted
// messages on the user-interface thread, and keeping its placement under "WindowPlacements".
// TWxCommWindow<TModel> puts the dialog under any window model.
#pragma once
#include "core/window_placement.h"
#include "platform/wx/frame_report.h"
#include "robot_tools/comm_window.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

#include <functional>
#include <map>

class wxWindow;
class wxSizer;

class CWxCommViewWindow : public wxDialog {
  public:
    // Commands and Cancel go to the model; nTemplateId is kept for the window's identity.
    CWxCommViewWindow(wxWindow* pParent, const std::string& strTitle, int nTemplateId, CCommWindowDlg& model);
    ~CWxCommViewWindow() override;

    // Copies one control's state from the model (user-interface thread).
    void SyncControl(int nId);
    void SyncAll();
    // The model went away: the view no longer calls it.
    void Detach() { m_pModel = nullptr; }
    CCommWindowDlg* GetModel() const { return m_pModel; }
    // Runs the model's posted messages later on the user-interface thread (any thread).
    void QueueDispatch();
    int GetTemplateId() const { return m_nTemplateId; }
    // How many status lines the status control can show.
    int MeasureVisibleLines();
    void SavePlacement(const std::string& strName);
    void RestorePlacement(const std::string& strName);
    // Moves (and, where it may, shrinks) the window into the screen's work area.
    void KeepOnScreen();
    // Where a window's own controls go (above the status lines), and a control the model's
    // state by id is mirrored into (buttons and edits).
    wxSizer* GetOwnControlsSizer() const { return m_pOwnControls; }
    void RegisterControl(int nId, wxWindow* pControl) { m_controls[nId] = pControl; }

    // The transfer windows' dialog.
    static constexpr int kTransferTemplateId = 160;

  private:
    void AddTransferControls(wxSizer* pSizer);
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CCommWindowDlg* m_pModel;
    int m_nTemplateId;
    std::map<int, wxWindow*> m_controls;
    wxSizer* m_pOwnControls = nullptr;
};

// A top-level window as the placement store sees it.
class CWxPlacementWindow : public IPlacementWindow {
  public:
    explicit CWxPlacementWindow(wxTopLevelWindow& window) : m_window(window) {}
    bool GetPlacement(WindowPlacement& placement) override;
    void SetPlacement(const WindowPlacement& placement) override;
    bool IsZoomed() override { return m_window.IsMaximized(); }
    void ShowWindow(uint32_t nShowCmd) override { m_window.Show(nShowCmd != SW_HIDE); }
    void EnableWindow(bool bEnable) override { m_window.Enable(bEnable); }
    CPlacementRect GetWindowRect() override;
    CPlacementRect GetNearestWorkArea(const CPlacementRect& rect) override;

  protected:
    wxTopLevelWindow& m_window;
};

// Copies one control's text (a label, or an edit's value scrolled to its end), visibility and
// enabling from the model (user-interface thread).
void MirrorControl(const CCommWindowDlg& model, int nId, wxWindow* pControl);
// Mirrors control nId of the model onto its window among controls and lays window out again; no
// model, or an id not among the controls, does nothing (user-interface thread).
void SyncMirroredControl(const CCommWindowDlg* pModel, const std::map<int, wxWindow*>& controls, int nId,
                         wxWindow& window);
// A model's control changed on any thread: the view mirrors it now on the user-interface thread,
// later there from any other.
template <class TView> void SyncControlFromAnyThread(TView* pView, int nId) {
    if (!pView)
        return;
    if (wxThread::IsMain())
        pView->SyncControl(nId);
    else
        pView->CallAfter([pView, nId] { pView->SyncControl(nId); });
}

// The height of a text box or list that shows that many lines of the window's font, with its frame
// and padding: a fixed height would cut the lines of a larger font.
inline int TextLinesHeight(const wxWindow& window, int nLines) {
    return window.GetCharHeight() * nLines + window.GetCharHeight() / 2 + 10;
}

// A robot window model with its dialog on screen.
template <class TModel> class TWxCommWindow : public TModel {
  public:
    using TModel::TModel;
    CWxCommViewWindow* GetView() const { return m_pView; }

  protected:
    // A window with controls of its own adds them to the view here.
    virtual void AddOwnControls(CWxCommViewWindow& /*view*/) {}
    bool CreateDialogWindow() override {
        m_pView = new CWxCommViewWindow(wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                                        this->GetWindowCaption(), this->GetDialogTemplateId(), *this);
        AddOwnControls(*m_pView);
        m_pView->GetSizer()->SetSizeHints(m_pView);
        m_pView->RestorePlacement(this->GetWindowName());
        // Without a stored placement the restore hides and disables the window; it is shown
        // below and must take input.
        m_pView->Enable();
        this->SetVisibleStatusLines(m_pView->MeasureVisibleLines());
        m_pView->SyncAll();
        m_pView->Show();
        m_pView->Update();
        return true;
    }
    void DestroyDialogWindow() override {
        if (!m_pView)
            return;
        m_pView->SavePlacement(this->GetWindowName());
        m_pView->Detach();
        DestroyWithoutFrameReport(*m_pView);
        m_pView = nullptr;
    }
    void HideDialogWindow() override {
        if (!m_pView)
            return;
        if (wxThread::IsMain())
            m_pView->Hide();
        else // before the box the worker asks for, which comes after it
            m_pView->CallAfter([pView = m_pView] { pView->Hide(); });
    }
    bool IsForegroundWindow() override { return m_pView && m_pView->IsActive(); }
    void OnControlChanged(int nId) override { SyncControlFromAnyThread(m_pView, nId); }
    void OnMessagePosted() override {
        if (m_pView)
            m_pView->QueueDispatch();
    }

  private:
    CWxCommViewWindow* m_pView = nullptr;
};
