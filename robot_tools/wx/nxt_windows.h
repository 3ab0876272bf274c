// The NXT robot windows on screen: the brick window, the link selection window and the I2C test
// window, each its model with a thin dialog. Brick lists are list controls refilled from their
// models; blocking brick calls run behind the wait popup; the rename dialog asks for the name.
#pragma once
#include "robot_tools/nxt_i2c_test.h"
#include "robot_tools/nxt_link_selection.h"
#include "robot_tools/wx/comm_window_view.h"

#include <vector>

class wxListCtrl;
class wxListEvent;

// A list control that shows a brick list model and passes the user's selection back.
class CWxBrickList {
  public:
    // nLines: how many lines of the window's font the list shows (its header among them).
    CWxBrickList(wxWindow* pParent, int nId, CBrickListCtrl& model, std::function<void()> fnClicked,
                 int nLines);
    void Refill();
    wxListCtrl* GetControl() const { return m_pList; }

  private:
    void OnSelected(wxListEvent& event);
    wxListCtrl* m_pList;
    CBrickListCtrl& m_model;
    std::function<void()> m_fnClicked;
    bool m_bRefilling = false;
};

template <class TModel> class TWxBrickWindow : public TWxCommWindow<TModel> {
  public:
    bool RunBlocking(const std::string& strCaption, const std::string& strText,
                     const std::function<bool()>& fnCall) override;
    int RunRenameDialog(std::string& strName) override;
    bool IsMinimized() override { return this->GetView() && this->GetView()->IsIconized(); }
    void OnListsChanged() override;
    const std::vector<std::unique_ptr<CWxBrickList>>& GetLists() const { return m_lists; }

  protected:
    void DestroyDialogWindow() override {
        m_lists.clear();
        TWxCommWindow<TModel>::DestroyDialogWindow();
    }
    CWxBrickList* AddList(CWxCommViewWindow& view, wxSizer* pSizer, const char* pszTitle, int nId,
                          CBrickListCtrl& model, std::function<void()> fnClicked, int nLines);
    std::vector<std::unique_ptr<CWxBrickList>> m_lists;
    bool m_bRefillPending = false;
};

class CWxNxtBrickWindow : public TWxBrickWindow<CNxtBrickDlg> {
  protected:
    void AddOwnControls(CWxCommViewWindow& view) override;
};

class CWxNxtLinkSelectionWindow : public TWxBrickWindow<CNxtLinkSelectionDlg> {
  protected:
    void AddOwnControls(CWxCommViewWindow& view) override;
};

class CWxNxtI2CTestWindow : public TWxCommWindow<CNxtI2CTestDlg> {
  public:
    bool IsMinimized() override { return GetView() && GetView()->IsIconized(); }
    void OnControlsRefilled() override;

  protected:
    void AddOwnControls(CWxCommViewWindow& view) override;
    void DestroyDialogWindow() override {
        m_bHaveControls = false;
        TWxCommWindow<CNxtI2CTestDlg>::DestroyDialogWindow();
    }

  private:
    bool m_bHaveControls = false;
};

// The application's commands that open them.
void OnDownloadNxtFirmware();
void OnNxtLinkSetup();
void OnTestI2C();
