// The dialogs of the link test windows and the NXT file manager: the robot window's dialog with
// the windows' own controls above its status lines, mirroring their models.
#pragma once
#include "robot_tools/link_test_windows.h"
#include "robot_tools/nxt_file_manager_window.h"
#include "robot_tools/wx/comm_window_view.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class wxListCtrl;
class wxComboBox;
class wxPanel;

// Controls of the NXT file manager's dialog.
enum : int {
    IDC_FILE_LIST = 1333,
    IDC_FILE_TYPE_FILTER = 1334,
    IDC_FILE_RUN = 1337,
    IDC_FILE_REFRESH = 1341,
    IDC_FILE_DELETE = 1342,
    IDC_FILE_INFO = 1343,
    IDC_FILE_DUMP_INFO = 1344,
    IDC_FILE_STOP = 1345,
    IDC_FILE_UPLOAD = 1346,
    IDC_FILE_DOWNLOAD = 1347,
    IDC_FILE_ERASE_ALL = 1348,
    IDC_FILE_DUMP_VTOC = 1349,
    IDC_FILE_CREATE_IMAGE = 1386,
    IDC_FILE_DEFRAGMENT = 1387,
    IDC_FILE_COMPRESS = 1419,
};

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
    // The link settings and the ping window's edits show the model's fields: every control with
    // bAll, else only those whose field the model changed since they were last shown (so an edit
    // being typed into keeps its text).
    void ShowPanelValues(bool bAll);
    // One of the window's own controls by id (null when this window has none).
    wxWindow* FindOwnControl(int nId) const;
    bool IdleStep(int nIdleCount) override {
        const bool bResult = TModel::IdleStep(nIdleCount);
        if (this->GetView() && wxThread::IsMain())
            ShowPanelValues(false); // a refused baud change or an applied tower range shows
        return bResult;
    }

  protected:
    bool CreateDialogWindow() override;
    void DestroyDialogWindow() override {
        *m_pAlive = false;
        m_pChart = nullptr;
        m_extra = CExtraControls();
        m_panel.clear();
        m_values.clear();
        TWxCommWindow<TModel>::DestroyDialogWindow();
    }
    void OnControlChanged(int nId) override {
        TWxCommWindow<TModel>::OnControlChanged(nId);
        if (!this->GetView() || !wxThread::IsMain())
            return;
        m_extra.Mirror(*this, nId);
        MirrorPanelState(nId);
    }

  private:
    // A field of the model shown by controls of the panel.
    struct PanelValue {
        std::function<int()> fnGet;
        std::function<void(int)> fnShow;
        int nShown = 0;
    };
    void AddLinkPanel(wxWindow* pView, wxSizer* pSizer);
    wxSizer* AddPingEdits(wxWindow* pView);
    void AddRadios(wxWindow* pParent, wxSizer* pSizer,
                   std::initializer_list<std::pair<int, const char*>> radios, std::function<int()> fnGet,
                   std::function<void(int)> fnClick, int nOrient = wxVERTICAL);
    void AddEdit(wxWindow* pParent, wxSizer* pSizer, int nId, int nLabelId, const char* pszLabel, int nLow,
                 int nHigh, std::function<int()> fnGet, std::function<void(int)> fnApply);
    void AddPanelControl(int nId, wxWindow* pControl);
    // Reads an edit that was left: unchanged text does nothing, a number in its range goes to the
    // model, anything else is refused with a message and the model's value shown again.
    void ApplyEdit(int nId, int nLow, int nHigh, const std::function<int()>& fnGet,
                   const std::function<void(int)>& fnApply);
    // The model's enabling and showing of a panel control (its text is the control's own).
    void MirrorPanelState(int nId);

    CExtraControls m_extra;
    wxPanel* m_pChart = nullptr;
    std::map<int, wxWindow*> m_panel;
    std::vector<PanelValue> m_values;
    bool m_bApplying = false; // a refusal's message box takes the focus from the edit
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(false); // the dialog's handlers may run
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
