// The list in which the brick windows show bricks: a placeholder list whose rows are a brick's
// name and its resource name. Instead of rows it can show one message row (column 0 empty, the
// message in column 1); the list is then disabled, counts no rows and finds nothing.
#pragma once
#include "core/placeholder_list.h"
#include "core/shell_services.h"

#include <functional>
#include <string>

class CBrickListCtrl : public CPlaceholderListCtrlModel, public INxtBrickList {
  public:
    // Full-row selection, "Brick" (60 pixels) and "Address" (the rest).
    void InitColumns() override;
    void InsertBrickRow(const std::string& strName, const std::string& strResource) override;
    void ShowMessageRow(const std::string& strText) override;
    // Lookups by text go by the resource (column 1).
    void DeleteRowByResource(const std::string& strResource) override;
    std::string GetSelectedResource() const { return GetRowText(GetSelectedRow(), 1); }
    // Selects the row with the resource; a list without it loses its selection. The row or -1.
    int SelectRowByResource(const std::string& strResource);
    // The first row whose resource equals the text; -1 when none.
    int FindRowByAddress(const std::string& strResource) const { return FindRow(-1, strResource, 1); }
    // The resource of row 0 ("" with a message row or no rows).
    std::string FirstResource() const { return GetRowText(0, 1); }
    bool HasSelection() const { return GetSelectedRow() >= 0; }
    // The message row's text ("" while rows show).
    std::string GetMessageText() const;

    // The window that shows the list hears of every change (any thread that changed it).
    std::function<void()> fnChanged;

  private:
    void Changed() {
        if (fnChanged)
            fnChanged();
    }
};
