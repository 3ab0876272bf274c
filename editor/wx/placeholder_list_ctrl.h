// The report list that can show one disabled placeholder line instead of rows (a note that
// nothing was found): a wx list control in report style around its model. Every operation goes
// to the model first and the control then shows the model; the user's selection goes back to it.
// Lists with columns of their own give the control a model whose InitColumns makes them.
#pragma once
#include "core/placeholder_list.h"

#include <wx/listctrl.h>

#include <memory>

class CPlaceholderListCtrl : public wxListCtrl {
  public:
    CPlaceholderListCtrl(wxWindow* pParent, int nId,
                         std::unique_ptr<CPlaceholderListCtrlModel> pModel = nullptr);

    CPlaceholderListCtrlModel& Model() { return *m_pModel; }
    int GetRowCount() const { return m_pModel->GetRowCount(); }
    int AppendRow(const std::string& strText);
    int AddRow(const std::string& strText) { return AppendRow(strText); }
    void ShowPlaceholder(const char* pszText);
    int DeleteRow(int nRow);
    void DeleteRowByText(const std::string& strText);
    std::string GetRowText(int nRow, int nColumn) const { return m_pModel->GetRowText(nRow, nColumn); }
    void SetRowText(int nRow, int nColumn, const std::string& strText);
    int GetSelectedRow() const { return m_pModel->GetSelectedRow(); }
    std::string GetSelectedRowText() const { return m_pModel->GetSelectedRowText(); }
    int SelectRow(int nRow);
    int SelectRowByText(const std::string& strText);
    // The model's columns, rows, selection and enable state into the control.
    void ShowModel();

  private:
    void OnSelectionChanged(wxListEvent& event);

    std::unique_ptr<CPlaceholderListCtrlModel> m_pModel;
    bool m_bShowing = false;
};
