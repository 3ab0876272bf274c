// The base of every page of the Preferences sheet, without a window: the page's members, the
// table of its controls (what each control edits, its range, its text), the edits a control
// makes to a member and the page's modified state. The window page (wx/preferences_sheet_view.h)
// builds its controls from the table and forwards every user action here, so tests drive the
// same rules by calling SetControlValue and SetControlText.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class PreferencesSheet;

enum class EPrefControl : uint8_t {
    Check,    // pnValue 0/1 (bInverted: ticked while the value is 0)
    Radio,    // one button of a group: pnValue takes nMin when the button is chosen
    Number,   // pnValue, nMin..nMax
    Text,     // pstrValue
    Browse,   // a button that chooses the path of field nField
    Combo,    // pnValue holds the chosen item's data (or pstrValue its path); items from the page
    Label,    // a static text; the page may give it a text of its own (ControlText)
    Group,    // opens a group box captioned strText
    EndGroup, // closes the last group box
    Sample,   // a clickable sample (the Editor page's colours)
};

struct PrefControl {
    EPrefControl eKind;
    int nId;
    std::string strText;
    int32_t* pnValue = nullptr;
    std::string* pstrValue = nullptr;
    int32_t nMin = 0; // Number: lowest value; Radio: the value of this button
    int32_t nMax = 0;
    bool bInverted = false;
    int nField = 0; // Browse: the text field it fills
};

struct PrefComboItem {
    std::string strText;
    int32_t nData;
    std::string strPath; // port lists: the port name of the item
};

// What the system shows when a number field is out of range.
std::string PrefRangeMessage(int32_t nMin, int32_t nMax);

class PreferencePage {
  public:
    PreferencePage(int nSlot, const char* pszTitle);
    virtual ~PreferencePage();
    PreferencePage(const PreferencePage&) = delete;
    PreferencePage& operator=(const PreferencePage&) = delete;

    int Slot() const { return m_nSlot; }
    const std::string& Title() const { return m_strTitle; }

    virtual void LoadFromSettings() {}
    virtual void StoreToSettings() {}

    // The dialog initialisation: combo contents and the number fields registered for the Enter rule.
    virtual void OnInitDialog() {}
    // The controls were filled from the members (the loading direction of the exchange).
    virtual void OnFilled();
    // The page came to the front of the sheet.
    virtual void OnSetActive();

    const std::vector<PrefControl>& Controls();
    const PrefControl* FindControl(int nId);

    // A user action on a check box, radio button or list (for a radio button the value is
    // ignored; for a list it is the chosen item's data). Answers whether the member changed.
    bool SetControlValue(int nId, int32_t nValue);
    // The text of a number or text field as the user left it. A number outside its range or not
    // a number is refused with the range message: the member keeps its value. A port list takes
    // an item's text or a full device path.
    bool SetControlText(int nId, const std::string& strText, std::string* pstrError = nullptr);
    // The value a control shows now.
    int32_t ControlValue(int nId);
    std::string ControlTextValue(int nId);
    // The text of a label or sample that the page sets itself; empty: the table's text.
    virtual std::string ControlText(int nId);
    // Whether ControlText gives that label's text (also when the text is empty).
    virtual bool OwnsControlText(int /*nId*/) { return false; }
    virtual bool IsControlShown(int /*nId*/) { return true; }
    virtual std::vector<PrefComboItem> ComboItems(int /*nId*/) { return {}; }
    // A field got the keyboard focus; a Browse button or a sample was clicked.
    virtual void OnFocus(int /*nId*/) {}
    virtual void OnButton(int /*nId*/) {}

    // The Enter rule: Enter is kept from the sheet's default button while a registered field
    // has the keyboard focus.
    bool SwallowsEnter(int nFocusId) const;
    void RegisterNumberField(int nId);
    const std::vector<int>& NumberFields() const { return m_numberFields; }

    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified = true) { m_bModified = bModified; }
    // Set when the controls need filling again from the members (the refresh pattern).
    bool TakeRefreshRequest();
    void RequestRefresh() { m_bRefresh = true; }

    PreferencesSheet* m_pSheet = nullptr;
    int32_t m_bShownSinceApply = 0;

  protected:
    virtual void DescribeControls(std::vector<PrefControl>& controls) = 0;
    // After a user action: bChanged tells whether the member changed. The default is the
    // update-if-changed pattern.
    virtual void OnControlChanged(int nId, bool bChanged);

  private:
    int m_nSlot;
    std::string m_strTitle;
    bool m_bFirstFill = true;
    bool m_bModified = false;
    bool m_bRefresh = false;
    bool m_bDescribed = false;
    std::vector<PrefControl> m_controls;
    std::vector<int> m_numberFields;
};

// Table rows, so that the page tables read as data.
PrefControl PrefCheck(int nId, const char* pszText, int32_t& nValue, bool bInverted = false);
// A box the page shows but does not bind (the "Spare" boxes).
PrefControl PrefUnboundCheck(int nId, const char* pszText);
PrefControl PrefRadio(int nId, const char* pszText, int32_t& nValue, int32_t nButtonValue);
PrefControl PrefNumber(int nId, const char* pszLabel, int32_t& nValue, int32_t nMin, int32_t nMax);
PrefControl PrefText(int nId, const char* pszLabel, std::string& strValue);
PrefControl PrefBrowse(int nId, int nField);
PrefControl PrefLabel(int nId, const char* pszText);
PrefControl PrefGroup(int nId, const char* pszText);
PrefControl PrefEndGroup();
