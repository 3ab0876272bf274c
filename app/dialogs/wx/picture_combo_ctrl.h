// The window of a picture list: an owner-drawn drop-down list over CPictureCombo's items whose
// highlighted item shows its picture in the picture control beside it.
#pragma once
#include "app/dialogs/owner_draw_combo.h"

#include <string>
#include <wx/odcombo.h>

class wxStaticBitmap;

// The picture file as a bitmap; a missing or unreadable file gives an empty 1 x 1 bitmap.
wxBitmap LoadPictureBitmap(const std::string& strPath);

class CWxPictureComboWindow : public wxOwnerDrawnComboBox, public IPictureComboTarget {
  public:
    CWxPictureComboWindow(wxWindow* pParent, wxStaticBitmap* pPicture, CPictureCombo::PictureName pfnName,
                          void* pNameParent);

    const CPictureCombo& Items() const { return m_items; }
    void ResetContent();
    void AddItem(const std::string& strText, int32_t nData);
    // The open list's rows and show-all limit; the list's height follows.
    void SetDropDownRows(int nRows, int nLimit);
    // The picture of the value first, then the selection; false (nothing selected) when no item
    // has the value.
    bool SelectByItemData(int32_t nValue);
    int32_t GetSelectedItemData() const;

    void LoadPicture(const std::string& strPath) override;

  protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int nItem, int nFlags) const override;
    wxCoord OnMeasureItem(size_t nItem) const override;

  private:
    void FitPopupHeight();
    // Drawing the highlighted row moves the picture, so the items change under a const draw.
    mutable CPictureCombo m_items;
    wxStaticBitmap* m_pPicture;
};
