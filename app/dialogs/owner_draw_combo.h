// The item logic of the dialogs' owner-drawn lists: items with a number each, the selection by
// that number, the drop-down height, and the port list that keeps a port name per item. The
// window list mirrors these items; tests use them as they are.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class COwnerDrawCombo {
  public:
    virtual ~COwnerDrawCombo() = default;

    void AddItem(const std::string& strText, int32_t nData, bool bRefit = true);
    // The rows the open list shows: all items up to the show-all limit, else the row count; at least 1.
    int FitDropDownHeight();
    void SetDropDownRows(int nRows, int nLimit);
    virtual void ResetContent();
    // The item data of the selection; -1 without one.
    virtual int32_t GetSelectedItemData() const;
    // Selects the first item with this data. When none has it, nothing is selected and the
    // answer is false (the list shows no choice rather than a wrong one).
    virtual bool SelectByItemData(int32_t nValue);
    virtual std::string GetItemText(int nIndex) const;
    virtual std::string GetSelectedText() const;

    int GetCount() const { return m_nItemCount; }
    int GetCurSel() const { return m_nSelection; }
    void SetCurSel(int nIndex) { m_nSelection = nIndex >= 0 && nIndex < m_nItemCount ? nIndex : -1; }
    int32_t GetItemData(int nIndex) const;
    int DropDownRows() const { return m_nShownRows; }

  protected:
    struct Item {
        std::string strText;
        int32_t nData;
    };
    std::vector<Item> m_items;
    int m_nItemCount = 0;
    int m_nDropDownRows = 7;
    int m_nShowAllLimit = 12;
    int m_nSelection = -1;
    int m_nShownRows = 1;
};

// A list of ports: each item's data is its index, and the item keeps the port's name.
class CPortComboBox : public COwnerDrawCombo {
  public:
    static constexpr int kMaxPorts = 20;
    // False when the list is full (the port is not added).
    bool AddPort(const std::string& strDisplay, const std::string& strPath);
    void AddUsbTowers();
    // Selects the item whose name equals the path (letter case counts); none: false, selection unchanged.
    bool SelectByPath(const std::string& strPath);
    // The name of the selected port; empty without a selection.
    std::string GetComboSelectionText() const;
    std::string GetPath(int nIndex) const;
    void ResetContent() override;

  private:
    std::vector<std::string> m_paths;
};

// A drop-down list with strings; everything else is the base's.
class CDropListCombo : public COwnerDrawCombo {};

// Where a picture list shows the picture of the highlighted item: the picture control beside
// the list and the parent's change counter (control 1835, where the parent has one).
class IPictureComboTarget {
  public:
    virtual ~IPictureComboTarget() = default;
    virtual void LoadPicture(const std::string& strPath) = 0;
    virtual void SetChangeCounterText(const std::string& /*strText*/) {}
};

// A list whose highlighted item shows its picture beside the list.
class CPictureCombo : public COwnerDrawCombo {
  public:
    // The picture file of an item's data; null: no pictures.
    using PictureName = std::string (*)(void* pParent, int32_t nData);
    void SetPictureSource(PictureName pfnName, void* pParent, IPictureComboTarget* pTarget);

    // The text an item is drawn with: "No Item Selected" for an item without text.
    std::string GetDrawText(int nIndex) const;
    std::string GetItemText(int nIndex) const override; // "No Selection" for -1
    bool SelectByItemData(int32_t nValue) override;
    // Drawing the highlighted item shows its picture, so the picture follows the open list.
    void OnHighlight(int nIndex);
    void ShowPicture(int32_t nValue);
    int PictureChanges() const { return m_nPictureChanges; }

  private:
    int m_nPictureChanges = 0;
    PictureName m_pfnName = nullptr;
    void* m_pParent = nullptr;
    IPictureComboTarget* m_pTarget = nullptr;
    std::string m_strLastPicture;
};
