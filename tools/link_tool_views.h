// The dialogs of the link test windows and the NXT file manager: the robot window's dialog with
// the windows' own controls above its status lines, mirroring their models.
#pragma once
#include "tools/comm_window_dlg.h"
#include "tools/link_test_windows.h"
#include "tools/nxt_file_manager_window.h"

#include <map>

class wxListCtrl;
class wxComboBox;
class wxPanel;

// The controls a dialog adds to the base's, by id, mirrored from the model.
class CExtraControls {
  public:
    void Add(int nId, wxWindow* pControl) { m_controls[nId] = pControl; }
    void Mirror(const CCommWindowDlg& model, int nId);
    void MirrorAll(const CCommWindowDlg& model);
    wxWindow* Find(int nId) const;

  private:
    std::map<int, wxWindow*> m_controls;
};

template <class TModel> class TWxLinkTestWindow : public TWxCommWindow<TModel> {
  public:
    wxPanel* GetChartPanel() const { return m_pChart; }
    // Copies the chart's bitmap to the screen.
    void PaintChart();

  protected:
    bool CreateDialogWindow() override;
    void DestroyDialogWindow() override {
        m_pChart = nullptr;
        m_extra = CExtraControls();
        TWxCommWindow<TModel>::DestroyDialogWindow();
    }
    void OnControlChanged(int nId) override {
        TWxCommWindow<TModel>::OnControlChanged(nId);
        if (this->GetView() && wxThread::IsMain())
            m_extra.Mirror(*this, nId);
    }

  private:
    CExtraControls m_extra;
    wxPanel* m_pChart = nullptr;
};

using CWxRcxIrTestWindow = TWxLinkTestWindow<CRcxIrTestDlg>;
using CWxRobotPingTestWindow = TWxLinkTestWindow<CRobotPingTestDlg>;

class CWxNxtFileManagerWindow : public TWxCommWindow<CNxtFileManagerDlg> {
  public:
    wxListCtrl* GetList() const { return m_pList; }
    // Shows the model's rows, placeholder and buttons.
    void ShowList();

  protected:
    bool CreateDialogWindow() override;
    void DestroyDialogWindow() override {
        m_pList = nullptr;
        m_pCombo = nullptr;
        m_buttons.clear();
        TWxCommWindow<CNxtFileManagerDlg>::DestroyDialogWindow();
    }

  private:
    void ReadSelection();
    wxListCtrl* m_pList = nullptr;
    wxComboBox* m_pCombo = nullptr;
    std::map<int, wxWindow*> m_buttons;
};

// The windows on screen from now on (the application calls it at start-up).
void InstallLinkToolViews();
