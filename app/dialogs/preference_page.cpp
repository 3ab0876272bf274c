/*
 * Gives preference pages a common way to read and change their controls by id. A page describes
 * its controls once, each bound by pointer to a member, and input is then checked against that
 * description, written to the member and passed to OnControlChanged, where a page can react.
 * Values are read back through the same pointers, so a handler may change other members and ask
 * for a refresh to have them shown. The small functions at the end build the descriptions.
 */
#include "app/dialogs/preference_page.h"

#include "app/dialogs/preferences_sheet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

std::string PrefRangeMessage(int32_t nMin, int32_t nMax) {
    char sz[96];
    std::snprintf(sz, sizeof sz, "Please enter an integer between %d and %d.", static_cast<int>(nMin),
                  static_cast<int>(nMax));
    return sz;
}

PreferencePage::PreferencePage(int nSlot, const char* pszTitle) : m_nSlot(nSlot), m_strTitle(pszTitle) {}

PreferencePage::~PreferencePage() = default;

// Records that the controls have been filled. A page may test m_bShownSinceApply when storing, so
// an override has to call this version.
void PreferencePage::OnFilled() {
    m_bShownSinceApply = 1;
    m_bFirstFill = false;
}

// A page can exist without a sheet, in which case there is nobody to tell.
void PreferencePage::OnSetActive() {
    if (m_pSheet)
        m_pSheet->PageActivated(this);
}

// Built on first use rather than in the constructor, where a call to DescribeControls would not
// reach the derived class. It is built once, so pointers into the list stay valid, and later
// changes to the bound members need no new description.
const std::vector<PrefControl>& PreferencePage::Controls() {
    if (!m_bDescribed) {
        DescribeControls(m_controls);
        m_bDescribed = true;
    }
    return m_controls;
}

// Labels and groups are passed over, as they hold no value. Unknown ids give null, which callers
// must test.
const PrefControl* PreferencePage::FindControl(int nId) {
    for (const PrefControl& c : Controls())
        if (c.nId == nId && c.eKind != EPrefControl::Label && c.eKind != EPrefControl::Group)
            return &c;
    return nullptr;
}

// Returns whether the member changed; false also covers an unknown id or a refused value. The
// member is written before OnControlChanged runs, because handlers read it, and they are called
// even when the value stayed the same.
bool PreferencePage::SetControlValue(int nId, int32_t nValue) {
    const PrefControl* pControl = FindControl(nId);
    if (!pControl)
        return false;
    bool bChanged = false;
    switch (pControl->eKind) {
    case EPrefControl::Check: {
        if (!pControl->pnValue) { // a box the page does not bind: only the click is told
            OnControlChanged(nId, false);
            return false;
        }
        // An inverted box stores the opposite of its tick: ticking it writes 0 and clearing it
        // writes 1.
        int32_t nNew = (nValue != 0) != pControl->bInverted ? 1 : 0;
        bChanged = *pControl->pnValue != nNew;
        *pControl->pnValue = nNew;
        break;
    }
    case EPrefControl::Radio:
        // A radio keeps its own value in nMin, and nValue is ignored: a click can only choose the
        // button. The other buttons of the group go off because they share the member.
        bChanged = *pControl->pnValue != pControl->nMin;
        *pControl->pnValue = pControl->nMin;
        break;
    case EPrefControl::Combo: {
        // Only an item the list holds can be chosen.
        std::vector<PrefComboItem> items = ComboItems(nId);
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const PrefComboItem& item) { return item.nData == nValue; });
        if (it == items.end())
            return false;
        // A combo bound to a string stores the item's path; nValue merely identified the item.
        if (pControl->pstrValue) {
            bChanged = *pControl->pstrValue != it->strPath;
            *pControl->pstrValue = it->strPath;
        } else {
            bChanged = *pControl->pnValue != nValue;
            *pControl->pnValue = nValue;
        }
        break;
    }
    // Number and text fields are changed through SetControlText instead.
    default:
        return false;
    }
    OnControlChanged(nId, bChanged);
    return bChanged;
}

// Like SetControlValue, but for typed input; it also returns false for refused text. The error
// text is set only for a number field.
bool PreferencePage::SetControlText(int nId, const std::string& strText, std::string* pstrError) {
    const PrefControl* pControl = FindControl(nId);
    if (!pControl)
        return false;
    bool bChanged = false;
    if (pControl->eKind == EPrefControl::Number) {
        // A number field holds a whole number in its range; anything else is refused and the
        // member keeps its value.
        std::string s = strText;
        // Trims blanks at both ends. For text that is all blank, the first erase empties it and
        // the second then starts at position 0, which is valid on an empty string.
        s.erase(0, s.find_first_not_of(" \t"));
        s.erase(s.find_last_not_of(" \t") + 1);
        char* pEnd = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old error must be
        // removed first.
        errno = 0;
        long n = std::strtol(s.c_str(), &pEnd, 10);
        // The empty test is needed because the end pointer of an empty string also points at a
        // terminator. The range is checked on the long, before the cast, so nothing is cut off.
        // With limits 0 and 10, " 7 " is taken, while "7x" and "11" are refused.
        if (s.empty() || *pEnd != '\0' || errno == ERANGE || n < pControl->nMin || n > pControl->nMax) {
            if (pstrError)
                *pstrError = PrefRangeMessage(pControl->nMin, pControl->nMax);
            return false;
        }
        bChanged = *pControl->pnValue != static_cast<int32_t>(n);
        *pControl->pnValue = static_cast<int32_t>(n);
    } else if (pControl->eKind == EPrefControl::Text) {
        // Free text is stored as typed, blanks included.
        bChanged = *pControl->pstrValue != strText;
        *pControl->pstrValue = strText;
    } else if (pControl->eKind == EPrefControl::Combo && pControl->pstrValue) {
        // A port list takes an item's text, or a device path typed in full: a port the list cannot
        // know of (a pseudo-terminal, a device plugged in later).
        std::string s = strText;
        s.erase(0, s.find_first_not_of(" \t"));
        s.erase(s.find_last_not_of(" \t") + 1);
        std::string strPath;
        // The search does not stop at a match, so of several items with the same text the last one
        // gives the path.
        for (const PrefComboItem& item : ComboItems(nId))
            if (!s.empty() && item.strText == s)
                strPath = item.strPath;
        if (strPath.empty() && !s.empty() && s[0] == '/')
            strPath = s;
        if (strPath.empty())
            return false;
        bChanged = *pControl->pstrValue != strPath;
        *pControl->pstrValue = strPath;
    } else {
        return false;
    }
    OnControlChanged(nId, bChanged);
    return bChanged;
}

// Returns -1 when there is no value to give: an unknown id, an unbound box, or a path that is not
// in the list. For a path-bound combo, the path is looked up and the item's data returned.
int32_t PreferencePage::ControlValue(int nId) {
    const PrefControl* pControl = FindControl(nId);
    if (!pControl || !pControl->pnValue) {
        if (pControl && pControl->eKind == EPrefControl::Combo && pControl->pstrValue) {
            for (const PrefComboItem& item : ComboItems(nId))
                if (item.strPath == *pControl->pstrValue)
                    return item.nData;
        }
        return -1;
    }
    switch (pControl->eKind) {
    case EPrefControl::Check:
        return (*pControl->pnValue != 0) != pControl->bInverted ? 1 : 0;
    case EPrefControl::Radio:
        return *pControl->pnValue == pControl->nMin ? 1 : 0;
    default:
        return *pControl->pnValue;
    }
}

// Only text and number fields have a text here; a path-bound combo gives an empty string.
std::string PreferencePage::ControlTextValue(int nId) {
    const PrefControl* pControl = FindControl(nId);
    if (!pControl)
        return "";
    if (pControl->pstrValue && pControl->eKind == EPrefControl::Text)
        return *pControl->pstrValue;
    if (pControl->eKind == EPrefControl::Number)
        return std::to_string(*pControl->pnValue);
    return "";
}

std::string PreferencePage::ControlText(int /*nId*/) {
    return "";
}

bool PreferencePage::SwallowsEnter(int nFocusId) const {
    return std::find(m_numberFields.begin(), m_numberFields.end(), nFocusId) != m_numberFields.end();
}

void PreferencePage::RegisterNumberField(int nId) {
    // A window made anew registers its fields again: keep each once.
    if (!SwallowsEnter(nId))
        m_numberFields.push_back(nId);
}

// Reading the request clears it, so several requests made before one call lead to a single
// refresh.
bool PreferencePage::TakeRefreshRequest() {
    bool b = m_bRefresh;
    m_bRefresh = false;
    return b;
}

// The plain reaction for controls without side effects. Overrides pass on the ids they do not
// handle, otherwise those changes would not mark the page.
void PreferencePage::OnControlChanged(int /*nId*/, bool bChanged) {
    if (bChanged)
        SetModified();
}

// This and the other builders that take a reference keep its address, so the variable must outlive
// the description.
PrefControl PrefCheck(int nId, const char* pszText, int32_t& nValue, bool bInverted) {
    PrefControl c{EPrefControl::Check, nId, pszText};
    c.pnValue = &nValue;
    c.bInverted = bInverted;
    return c;
}

// Has no bound member: SetControlValue reports the click to the page and stores nothing.
PrefControl PrefUnboundCheck(int nId, const char* pszText) {
    return PrefControl{EPrefControl::Check, nId, pszText};
}

// nMin carries the button's value here, whereas for a number field it is the lower limit.
PrefControl PrefRadio(int nId, const char* pszText, int32_t& nValue, int32_t nButtonValue) {
    PrefControl c{EPrefControl::Radio, nId, pszText};
    c.pnValue = &nValue;
    c.nMin = nButtonValue;
    return c;
}

PrefControl PrefNumber(int nId, const char* pszLabel, int32_t& nValue, int32_t nMin, int32_t nMax) {
    PrefControl c{EPrefControl::Number, nId, pszLabel};
    c.pnValue = &nValue;
    c.nMin = nMin;
    c.nMax = nMax;
    return c;
}

PrefControl PrefText(int nId, const char* pszLabel, std::string& strValue) {
    PrefControl c{EPrefControl::Text, nId, pszLabel};
    c.pstrValue = &strValue;
    return c;
}

PrefControl PrefBrowse(int nId, int nField) {
    PrefControl c{EPrefControl::Browse, nId, "Browse"};
    c.nField = nField;
    return c;
}

PrefControl PrefLabel(int nId, const char* pszText) {
    return PrefControl{EPrefControl::Label, nId, pszText};
}
PrefControl PrefGroup(int nId, const char* pszText) {
    return PrefControl{EPrefControl::Group, nId, pszText};
}
// Closes the group opened by the last PrefGroup; the controls listed between the two belong to it.
PrefControl PrefEndGroup() {
    return PrefControl{EPrefControl::EndGroup, 0, ""};
}
