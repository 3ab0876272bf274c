/*
 * Builds the preference pages' windows from each page's list of control descriptions and carries
 * values between the two. The page object holds the values: a control's event passes the edit to
 * it, then AfterChange refills the controls from it and updates the Apply button. Typed text is
 * committed when a field loses the focus and again before a tab change, OK or Apply, which a
 * rejected value stops. The sheet window is the PreferencesSheet's view for as long as it exists.
 * ShowPreferences opens, runs and closes the sheet, and a separate dialog chooses the editor's
 * font and colour.
 */
#include "app/dialogs/wx/preferences_sheet_view.h"

#include "app/dialogs/pref_page_editor.h"
#include "core/message_box.h"
#include "platform/modal.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/gdicmn.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The low byte is red, then green, then blue: 0xFF8000 gives red 0, green 128 and blue 255.
wxColour ColourOf(int32_t nColorRef) {
    return wxColour(static_cast<unsigned char>(nColorRef & 0xFF),
                    static_cast<unsigned char>((nColorRef >> 8) & 0xFF),
                    static_cast<unsigned char>((nColorRef >> 16) & 0xFF));
}

// The inverse of ColourOf; alpha is dropped and the top byte stays zero.
int32_t ColorRefOf(const wxColour& colour) {
    return static_cast<int32_t>(colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16));
}

// The editor's face, or the system's fixed-pitch font where that face is not installed
// ("Courier New" is rarely there).
wxFont EditorFont(const std::string& strFace, int nPoints) {
    int nSize = nPoints > 0 ? nPoints : 10;
    wxString face = wxString::FromUTF8(strFace);
    if (!face.empty() && wxFontEnumerator::IsValidFacename(face))
        return wxFont(wxFontInfo(nSize).FaceName(face));
    return wxFont(wxFontInfo(nSize).Family(wxFONTFAMILY_TELETYPE));
}

wxString Text(const std::string& s) {
    return wxString::FromUTF8(s);
}

// The window id of a control: the system's id where wx can carry it (ids end at 32767; the
// Debugger page's check boxes are above), else one of wx's own.
wxWindowID WxId(int nId) {
    // Since some controls get an id from wx, code here finds a control through m_controls, which
    // is keyed by the description's own id, and not by window id.
    return nId > 0 && nId < 32767 ? nId : wxID_ANY;
}

} // namespace

// ---- CWxPreferencePageWindow ----

CWxPreferencePageWindow::CWxPreferencePageWindow(wxWindow* pParent, PreferencePage& page)
    : wxPanel(pParent, wxID_ANY), m_page(page) {
    Build();
}

// Walks the flat list of descriptions once and creates the windows without values; Fill supplies
// those later. Group and EndGroup entries nest through a stack whose top gives the parent window
// and sizer for the next control.
void CWxPreferencePageWindow::Build() {
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    struct Level {
        wxWindow* pParent;
        wxSizer* pSizer;
    };
    // The panel itself is the bottom level and is never popped, so back() is valid even where an
    // EndGroup has no matching Group.
    std::vector<Level> stack{{this, pTop}};
    const std::vector<PrefControl>& controls = m_page.Controls();

    for (size_t i = 0; i < controls.size(); ++i) {
        const PrefControl& c = controls[i];
        wxWindow* pParent = stack.back().pParent;
        wxSizer* pSizer = stack.back().pSizer;
        switch (c.eKind) {
        case EPrefControl::Group: {
            auto* pBox = new wxStaticBoxSizer(wxVERTICAL, pParent, Text(c.strText));
            if (c.nId)
                m_controls[c.nId] = pBox->GetStaticBox();
            pSizer->Add(pBox, 0, wxEXPAND | wxALL, 4);
            stack.push_back({pBox->GetStaticBox(), pBox});
            break;
        }
        case EPrefControl::EndGroup:
            if (stack.size() > 1)
                stack.pop_back();
            break;
        case EPrefControl::Check:
            AddCheck(pParent, pSizer, c);
            break;
        case EPrefControl::Radio: {
            // Neighbouring radio buttons that share one pnValue form a wx group. Three buttons on
            // one value followed directly by two on another make two groups, the second starting
            // where the pointer changes; without that, choosing in one set would clear the other.
            const bool bFirst = i == 0 || controls[i - 1].eKind != EPrefControl::Radio ||
                                controls[i - 1].pnValue != c.pnValue;
            AddRadio(pParent, pSizer, c, bFirst);
            break;
        }
        case EPrefControl::Number:
        case EPrefControl::Text: {
            const PrefControl* pBrowse = nullptr;
            // A browse button belongs to the field only if it comes directly after it and names it
            // in nField. Advancing i consumes that entry; one found anywhere else gets no window.
            if (i + 1 < controls.size() && controls[i + 1].eKind == EPrefControl::Browse &&
                controls[i + 1].nField == c.nId)
                pBrowse = &controls[++i];
            AddField(pParent, pSizer, c, pBrowse);
            break;
        }
        case EPrefControl::Browse:
            break; // placed beside its field
        case EPrefControl::Combo:
            AddCombo(pParent, pSizer, c);
            break;
        case EPrefControl::Label: {
            auto* p = new wxStaticText(pParent, WxId(c.nId), Text(c.strText));
            if (c.nId)
                m_controls[c.nId] = p;
            pSizer->Add(p, 0, wxALL, 2);
            break;
        }
        case EPrefControl::Sample:
            AddSample(pParent, pSizer, c);
            break;
        }
    }
    // The arrangement may delete pTop and return another sizer, so the panel must take the
    // returned one and pTop must not be used afterwards.
    SetSizer(ArrangeInColumns(pTop));
    // At its own size from the start: a page not yet in the book would otherwise lay its controls
    // out in a panel of the default few pixels, narrower than a check box's mark.
    Fit();
}

void CWxPreferencePageWindow::AddCheck(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c) {
    const int nId = c.nId;
    auto* p = new wxCheckBox(pParent, WxId(nId), Text(c.strText));
    // The id is captured by value and the page is asked by id, so the handler doesn't depend on
    // the description or on the position in the list.
    p->Bind(wxEVT_CHECKBOX, [this, nId](wxCommandEvent& e) {
        if (m_bFilling)
            return;
        m_page.SetControlValue(nId, e.IsChecked() ? 1 : 0);
        AfterChange();
    });
    m_controls[nId] = p;
    pSizer->Add(p, 0, wxALL, 2);
}

void CWxPreferencePageWindow::AddRadio(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c,
                                       bool bFirst) {
    const int nId = c.nId;
    auto* p = new wxRadioButton(pParent, WxId(nId), Text(c.strText), wxDefaultPosition, wxDefaultSize,
                                bFirst ? wxRB_GROUP : 0);
    // wx sends this event for the button that becomes set, not for the one it clears, so 1 is the
    // only value passed.
    p->Bind(wxEVT_RADIOBUTTON, [this, nId](wxCommandEvent&) {
        if (m_bFilling)
            return;
        m_page.SetControlValue(nId, 1);
        AfterChange();
    });
    m_controls[nId] = p;
    pSizer->Add(p, 0, wxALL, 2);
}

// A number or text field with its label, and the browse button that fills it where it has one.
void CWxPreferencePageWindow::AddField(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c,
                                       const PrefControl* pBrowse) {
    const int nId = c.nId;
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    if (!c.strText.empty()) {
        auto* pLabel = new wxStaticText(pParent, wxID_ANY, Text(c.strText));
        m_labels[nId] = pLabel;
        // For a number the label takes the spare width, which lines the short fields up at the
        // right edge; for a text the field takes it.
        pRow->Add(pLabel, c.eKind == EPrefControl::Text ? 0 : 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    }
    const std::vector<int>& registered = m_page.NumberFields();
    // Without this style wx sends no wxEVT_TEXT_ENTER. Only the fields the page lists in
    // NumberFields get it.
    long nStyle =
        std::find(registered.begin(), registered.end(), nId) != registered.end() ? wxTE_PROCESS_ENTER : 0;
    wxSize size = c.eKind == EPrefControl::Number ? wxSize(FromDIP(70), -1) : wxSize(FromDIP(300), -1);
    auto* p = new wxTextCtrl(pParent, WxId(nId), "", wxDefaultPosition, size, nStyle);
    // Enter in a registered field stays in the field: the sheet's default button is not pressed.
    if (nStyle)
        p->Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
    p->Bind(wxEVT_KILL_FOCUS, [this, nId](wxFocusEvent& e) {
        // Focus events must be skipped, or the native control misses its own focus handling.
        e.Skip();
        OnFieldLeft(nId);
    });
    p->Bind(wxEVT_SET_FOCUS, [this, nId](wxFocusEvent& e) {
        e.Skip();
        m_page.OnFocus(nId);
    });
    m_controls[nId] = p;
    pRow->Add(p, c.eKind == EPrefControl::Text ? 1 : 0, wxALIGN_CENTER_VERTICAL);
    if (pBrowse) {
        const int nBrowse = pBrowse->nId;
        auto* pButton = new wxButton(pParent, WxId(nBrowse), Text(pBrowse->strText));
        pButton->Bind(wxEVT_BUTTON, [this, nBrowse](wxCommandEvent&) {
            // The button works on the page, not on the text control; the refill in AfterChange is
            // what shows the result in the field.
            m_page.OnButton(nBrowse);
            AfterChange();
        });
        m_controls[nBrowse] = pButton;
        pRow->Add(pButton, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
    }
    pSizer->Add(pRow, 0, wxEXPAND | wxALL, 2);
}

// A list to choose from; a port list (a text member) also takes a typed device path.
void CWxPreferencePageWindow::AddCombo(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c) {
    const int nId = c.nId;
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    if (!c.strText.empty()) {
        auto* pLabel = new wxStaticText(pParent, wxID_ANY, Text(c.strText));
        m_labels[nId] = pLabel;
        pRow->Add(pLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    }
    auto onChoice = [this, nId](wxCommandEvent& e) {
        if (m_bFilling)
            return;
        // Fill lists the rows in ComboItems order, so the chosen index picks the matching item and
        // its data is what gets stored. An index outside the current list stores nothing, and the
        // refill shows the old value again.
        std::vector<PrefComboItem> items = m_page.ComboItems(nId);
        int nSel = e.GetSelection();
        if (nSel >= 0 && nSel < static_cast<int>(items.size()))
            m_page.SetControlValue(nId, items[static_cast<size_t>(nSel)].nData);
        AfterChange();
    };
    wxControl* p = nullptr;
    // A description with a text member gets an editable combo box, any other a plain choice list.
    // Fill and CommitFields later tell the two apart by a dynamic_cast to wxComboBox.
    if (c.pstrValue) {
        auto* pCombo = new wxComboBox(pParent, WxId(nId), wxString(), wxDefaultPosition,
                                      wxSize(FromDIP(260), -1), wxArrayString(), wxTE_PROCESS_ENTER);
        pCombo->Bind(wxEVT_COMBOBOX, onChoice);
        // Both handlers below hold a copy of this lambda, because the local is gone when they run.
        // The combo pointer in it stays good, as the handlers are bound to that same combo.
        auto onTyped = [this, nId, pCombo]() {
            if (m_bFilling)
                return;
            m_page.SetControlText(nId, pCombo->GetValue().utf8_string());
            AfterChange(); // not a port: the list shows the port it had
        };
        pCombo->Bind(wxEVT_TEXT_ENTER, [onTyped](wxCommandEvent&) { onTyped(); });
        pCombo->Bind(wxEVT_KILL_FOCUS, [onTyped](wxFocusEvent& e) {
            onTyped();
            e.Skip();
        });
        p = pCombo;
    } else {
        auto* pChoice = new wxChoice(pParent, WxId(nId), wxDefaultPosition, wxSize(FromDIP(260), -1));
        pChoice->Bind(wxEVT_CHOICE, onChoice);
        p = pChoice;
    }
    m_controls[nId] = p;
    pRow->Add(p, 0, wxALIGN_CENTER_VERTICAL);
    pSizer->Add(pRow, 0, wxALL, 2);
}

// A clickable sample (the Editor page's colours): a click opens its chooser.
void CWxPreferencePageWindow::AddSample(wxWindow* pParent, wxSizer* pSizer, const PrefControl& c) {
    const int nId = c.nId;
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    auto* pLabel = new wxStaticText(pParent, wxID_ANY, Text(c.strText));
    m_labels[nId] = pLabel;
    pRow->Add(pLabel, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // wxST_NO_AUTORESIZE keeps the sample at its fixed width when Fill sets a label of another
    // length.
    auto* p = new wxStaticText(pParent, WxId(nId), "", wxDefaultPosition, wxSize(FromDIP(260), -1),
                               wxBORDER_SUNKEN | wxST_NO_AUTORESIZE);
    p->SetBackgroundColour(*wxWHITE);
    p->SetCursor(wxCursor(wxCURSOR_HAND));
    p->Bind(wxEVT_LEFT_DOWN, [this, nId](wxMouseEvent&) {
        m_page.OnButton(nId);
        AfterChange();
    });
    m_controls[nId] = p;
    pRow->Add(p, 0, wxALIGN_CENTER_VERTICAL);
    pSizer->Add(pRow, 0, wxEXPAND | wxALL, 2);
}

// A long page is laid out in two columns, split between its top-level rows at about half height,
// so that the sheet fits on the screen.
wxSizer* CWxPreferencePageWindow::ArrangeInColumns(wxBoxSizer* pTop) {
    // Measured at build time with every control shown, so rows that Fill later hides still count
    // towards the height.
    int nTotal = pTop->CalcMin().GetHeight();
    if (nTotal <= FromDIP(480))
        return pTop;
    struct Row {
        wxWindow* pWindow;
        wxSizer* pSizer;
        int nProportion, nFlag, nBorder, nHeight;
    };
    std::vector<Row> rows;
    // Each sizer item holds either a window or a nested sizer. Its layout settings and height are
    // copied now, because the items are destroyed when the rows are detached.
    for (wxSizerItem* pItem : pTop->GetChildren())
        rows.push_back(Row{pItem->GetWindow(), pItem->GetSizer(), pItem->GetProportion(), pItem->GetFlag(),
                           pItem->GetBorder(), pItem->CalcMin().GetHeight()});
    for (const Row& row : rows) {
        // Detach takes a row out without destroying it. Deleting pTop with the rows still inside
        // would delete the nested sizers that are added to the columns below.
        if (row.pWindow)
            pTop->Detach(row.pWindow);
        else
            pTop->Detach(row.pSizer);
    }
    delete pTop;
    auto* pColumns = new wxBoxSizer(wxHORIZONTAL);
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    auto* pRight = new wxBoxSizer(wxVERTICAL);
    // The split that leaves the taller column lowest: a tall group that starts above half height
    // no longer drags the left column past the sheet.
    size_t nSplit = 0;
    int nBest = nTotal;
    // nSoFar is the height of the first n rows. Rows of 100, 400 and 200 total 700: n = 1 leaves
    // the taller column at 600, n = 2 at 500 and n = 3 at 700, so two rows go left. The comparison
    // is strict, so of two equal splits the earlier one is kept.
    for (size_t n = 0, nSoFar = 0; n <= rows.size(); nSoFar += n < rows.size() ? rows[n].nHeight : 0, ++n) {
        const int nTaller = std::max(int(nSoFar), nTotal - int(nSoFar));
        if (nTaller < nBest) {
            nBest = nTaller;
            nSplit = n;
        }
    }
    for (size_t n = 0; n < rows.size(); ++n) {
        const Row& row = rows[n];
        wxBoxSizer* pColumn = n < nSplit ? pLeft : pRight;
        if (row.pWindow)
            pColumn->Add(row.pWindow, row.nProportion, row.nFlag, row.nBorder);
        else
            pColumn->Add(row.pSizer, row.nProportion, row.nFlag, row.nBorder);
    }
    pColumns->Add(pLeft, 1, wxRIGHT, FromDIP(8));
    pColumns->Add(pRight, 1);
    return pColumns;
}

// Copies the page's state into its controls: values, list rows, owned label texts and visibility.
// m_bFilling is raised throughout, so that events caused by the filling aren't taken for edits and
// sent back to the page. It overwrites text typed but not yet committed.
void CWxPreferencePageWindow::Fill() {
    m_bFilling = true;
    // Null on the other pages; only the Editor page supplies the font in which samples are drawn.
    auto* pEditor = dynamic_cast<EditorPage*>(&m_page);
    for (const PrefControl& c : m_page.Controls()) {
        auto it = m_controls.find(c.nId);
        if (it == m_controls.end())
            continue;
        wxWindow* pWnd = it->second;
        switch (c.eKind) {
        case EPrefControl::Check:
            if (c.pnValue)
                static_cast<wxCheckBox*>(pWnd)->SetValue(m_page.ControlValue(c.nId) != 0);
            break;
        case EPrefControl::Radio:
            // Only the chosen button is set; wx clears the others of its group.
            if (m_page.ControlValue(c.nId))
                static_cast<wxRadioButton*>(pWnd)->SetValue(true);
            break;
        case EPrefControl::Number:
        case EPrefControl::Text:
            // ChangeValue, unlike SetValue, sends no text event.
            static_cast<wxTextCtrl*>(pWnd)->ChangeValue(Text(m_page.ControlTextValue(c.nId)));
            break;
        case EPrefControl::Combo: {
            auto* pChoice = dynamic_cast<wxItemContainer*>(pWnd);
            if (!pChoice)
                break;
            std::vector<PrefComboItem> items = m_page.ComboItems(c.nId);
            wxArrayString texts;
            for (const PrefComboItem& item : items)
                texts.Add(Text(item.strText));
            // The rows are replaced only when they differ, since Set throws away the current
            // selection.
            if (pChoice->GetStrings() != texts)
                pChoice->Set(texts);
            // The stored value is matched against each item's data, not used as an index. If two
            // items have the same data the first is selected, and with no match the list shows no
            // selection.
            int32_t nData = m_page.ControlValue(c.nId);
            int nSel = wxNOT_FOUND;
            for (size_t k = 0; k < items.size(); ++k)
                if (items[k].nData == nData) {
                    nSel = static_cast<int>(k);
                    break;
                }
            pChoice->SetSelection(nSel);
            if (auto* pCombo = dynamic_cast<wxComboBox*>(pWnd); pCombo && nSel == wxNOT_FOUND && c.pstrValue)
                pCombo->ChangeValue(Text(*c.pstrValue)); // a stored port the list does not hold
            break;
        }
        case EPrefControl::Label: {
            // Other labels keep the text they were built with.
            if (m_page.OwnsControlText(c.nId))
                static_cast<wxStaticText*>(pWnd)->SetLabel(Text(m_page.ControlText(c.nId)));
            break;
        }
        case EPrefControl::Sample:
            if (pEditor && c.pnValue) {
                pWnd->SetForegroundColour(ColourOf(*c.pnValue));
                pWnd->SetFont(EditorFont(pEditor->m_strFontFace, pEditor->m_nFontSize));
                static_cast<wxStaticText*>(pWnd)->SetLabel(Text(m_page.ControlText(c.nId)));
                // The sample keeps its width but is as tall as its text in the editor's font,
                // which may be taller than the dialog's.
                pWnd->SetMinSize(wxSize(FromDIP(260), pWnd->GetTextExtent(pWnd->GetLabel()).GetHeight() +
                                                          pWnd->GetWindowBorderSize().GetHeight()));
            }
            break;
        default:
            break;
        }
        // Visibility is applied after the value, so a hidden control is up to date when it appears
        // again. It is disabled as well as hidden, and its separate label follows it.
        bool bShown = m_page.IsControlShown(c.nId);
        pWnd->Show(bShown);
        pWnd->Enable(bShown);
        auto label = m_labels.find(c.nId);
        if (label != m_labels.end())
            label->second->Show(bShown);
    }
    for (const PrefControl& c : m_page.Controls())
        if (c.eKind == EPrefControl::Group && c.nId && m_controls.count(c.nId))
            m_controls[c.nId]->Show(m_page.IsControlShown(c.nId));
    // Needed after controls were shown or hidden and samples changed their minimum height.
    Layout();
    m_bFilling = false;
}

// Passes the field's text to the page when the focus leaves it. A rejected text stays in the field
// to be corrected, because the method returns before AfterChange would refill it.
void CWxPreferencePageWindow::OnFieldLeft(int nId) {
    if (m_bFilling)
        return;
    auto it = m_controls.find(nId);
    if (it == m_controls.end())
        return;
    std::string strError;
    std::string strText = static_cast<wxTextCtrl*>(it->second)->GetValue().utf8_string();
    m_page.SetControlText(nId, strText, &strError);
    if (!strError.empty()) {
        // Shown after the focus change has settled, so the box does not fight the focus.
        m_nPendingMessageField = nId;
        // The id and message are copied, as this call has returned by the time the lambda runs.
        // Until then m_nPendingMessageField names the field: if leaving it was caused by a click
        // on OK, CommitFields refuses without showing the same message twice. It is cleared before
        // the box opens, so a later attempt reports the error again.
        CallAfter([this, nId, strError] {
            m_nPendingMessageField = 0;
            VeltraMessageBox(strError, MB_OK | MB_ICONEXCLAMATION);
            if (m_controls.count(nId))
                m_controls[nId]->SetFocus();
        });
        return;
    }
    AfterChange();
}

// Sends all visible typed text to the page and answers whether it was accepted. It stops at the
// first rejected field, with the fields before it already stored. On success the refill shows the
// values as the page now holds them.
bool CWxPreferencePageWindow::CommitFields() {
    for (const PrefControl& c : m_page.Controls()) {
        auto found = m_controls.find(c.nId);
        auto* pCombo = found == m_controls.end() ? nullptr : dynamic_cast<wxComboBox*>(found->second);
        // Plain choice lists fail the cast and are passed over below; their value was stored when
        // it was chosen.
        if (pCombo && pCombo->IsShown()) {
            m_page.SetControlText(c.nId, pCombo->GetValue().utf8_string()); // a path typed, then OK
            continue;
        }
        if (c.eKind != EPrefControl::Number && c.eKind != EPrefControl::Text)
            continue;
        auto* pField = static_cast<wxTextCtrl*>(m_controls[c.nId]);
        // IsShown tests the control's own flag, which Fill sets, so a field the page has hidden
        // can't block OK with text the user can't see.
        if (!pField->IsShown())
            continue;
        std::string strError;
        m_page.SetControlText(c.nId, pField->GetValue().utf8_string(), &strError);
        if (!strError.empty()) {
            // A field just left says so itself, once.
            if (m_nPendingMessageField != c.nId) {
                VeltraMessageBox(strError, MB_OK | MB_ICONEXCLAMATION);
                pField->SetFocus();
            }
            return false;
        }
    }
    Fill();
    return true;
}

void CWxPreferencePageWindow::AfterChange() {
    // The answer is dropped because the refill follows in either case; the call only takes the
    // request.
    m_page.TakeRefreshRequest();
    Fill();
    if (auto* pSheet = dynamic_cast<CWxPreferencesSheetWindow*>(wxGetTopLevelParent(this)))
        pSheet->UpdateApplyButton();
}

// ---- CWxPreferencesSheetWindow ----

CWxPreferencesSheetWindow::CWxPreferencesSheetWindow(wxWindow* pParent, PreferencesSheet& sheet,
                                                     PreferencePage* pStart)
    : m_sheet(sheet) {
    // The base was default-constructed, so the window and its book exist only from here on;
    // GetBookCtrl must not be used earlier.
    Create(pParent, wxID_ANY, PreferencesSheet::kCaption, wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateButtons(wxOK | wxCANCEL | wxAPPLY | wxHELP);
    m_sheet.SetView(this);
    for (PreferencePage* pPage : m_sheet.ShownPages())
        PageAdded(pPage);
    // Every page gets its window now, so that the sheet is sized for the largest page.
    for (int nSlot = 0; nSlot < PreferencesSheet::kPages; ++nSlot)
        if (!m_pages.count(nSlot) && m_sheet.Page(nSlot)) {
            // These windows are children of the book without being tabs. They are hidden so they
            // don't cover it, and PageAdded uses them if their page is shown later.
            auto* pWnd = new CWxPreferencePageWindow(GetBookCtrl(), *m_sheet.Page(nSlot));
            pWnd->Hide();
            m_pages[nSlot] = pWnd;
        }
    LayoutDialog();
    // Grows the sheet to the largest page plus 40 by 120 DIPs for what surrounds it, then limits
    // it to nine tenths of the display: at most 1728 by 972 on a 1920 by 1080 screen.
    wxSize best = GetSize();
    for (auto& entry : m_pages)
        best.IncTo(entry.second->GetBestSize() + wxSize(FromDIP(40), FromDIP(120)));
    wxSize screen = wxGetDisplaySize();
    best.DecTo(wxSize(screen.GetWidth() * 9 / 10, screen.GetHeight() * 9 / 10));
    SetSize(best);
    Centre();
    // The book still reports the old page as current during this event, so that page's fields are
    // committed, and the veto keeps the user there while one is rejected.
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
        if (auto* pWnd = dynamic_cast<CWxPreferencePageWindow*>(GetBookCtrl()->GetCurrentPage()))
            if (!pWnd->CommitFields())
                e.Veto();
    });
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent&) { OnPageChanged(); });
    // These handlers don't skip the event, so wxDialog's own button handling doesn't run and a
    // refused OK leaves the sheet open.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { PressOk(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { PressApply(); }, wxID_APPLY);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_sheet.ShowHelp(ActivePage()); }, wxID_HELP);
    SelectPage(pStart);
    UpdateApplyButton();
}

CWxPreferencesSheetWindow::~CWxPreferencesSheetWindow() {
    // The sheet outlives this window and must not keep a pointer to it.
    m_sheet.SetView(nullptr);
}

void CWxPreferencesSheetWindow::PageAdded(PreferencePage* pPage) {
    // A reference to the map's entry: a new slot starts as null and the window created below is
    // stored through it. A page that was removed gets its earlier window back.
    CWxPreferencePageWindow*& pWnd = m_pages[pPage->Slot()];
    if (!pWnd)
        pWnd = new CWxPreferencePageWindow(GetBookCtrl(), *pPage);
    GetBookCtrl()->AddPage(pWnd, Text(pPage->Title()));
}

void CWxPreferencesSheetWindow::PageRemoved(PreferencePage* pPage) {
    auto it = m_pages.find(pPage->Slot());
    if (it == m_pages.end())
        return;
    wxBookCtrlBase* pBook = GetBookCtrl();
    for (size_t i = 0; i < pBook->GetPageCount(); ++i)
        if (pBook->GetPage(i) == it->second) {
            // RemovePage drops the tab but leaves the window alive, and m_pages keeps it for a
            // later PageAdded. It is still the book's child, hence the Hide.
            pBook->RemovePage(i);
            it->second->Hide();
            break;
        }
}

CWxPreferencePageWindow* CWxPreferencesSheetWindow::PageWindow(int nSlot) const {
    auto it = m_pages.find(nSlot);
    return it == m_pages.end() ? nullptr : it->second;
}

PreferencePage* CWxPreferencesSheetWindow::ActivePage() const {
    auto* pWnd = dynamic_cast<CWxPreferencePageWindow*>(GetBookCtrl()->GetCurrentPage());
    return pWnd ? &pWnd->Page() : nullptr;
}

std::vector<std::string> CWxPreferencesSheetWindow::TabTitles() const {
    std::vector<std::string> titles;
    for (size_t i = 0; i < GetBookCtrl()->GetPageCount(); ++i)
        titles.push_back(GetBookCtrl()->GetPageText(i).utf8_string());
    return titles;
}

void CWxPreferencesSheetWindow::SelectPage(PreferencePage* pPage) {
    if (!pPage)
        return;
    wxBookCtrlBase* pBook = GetBookCtrl();
    for (size_t i = 0; i < pBook->GetPageCount(); ++i)
        if (pBook->GetPage(i) == PageWindow(pPage->Slot())) {
            // ChangeSelection sends no page events, so OnPageChanged is called by hand and the
            // fields of the page being left are not committed. A page without a tab changes
            // nothing.
            pBook->ChangeSelection(i);
            OnPageChanged();
            return;
        }
}

void CWxPreferencesSheetWindow::OnPageChanged() {
    auto* pWnd = dynamic_cast<CWxPreferencePageWindow*>(GetBookCtrl()->GetCurrentPage());
    if (!pWnd)
        return;
    // Activation comes before the fill, so that anything it changes on the page is shown.
    m_sheet.ActivatePage(&pWnd->Page());
    pWnd->Fill();
}

void CWxPreferencesSheetWindow::UpdateApplyButton() {
    bool bModified = false;
    // Asks every slot, not just the pages with tabs, so an edit on a page since removed still
    // enables Apply.
    for (int nSlot = 0; nSlot < PreferencesSheet::kPages; ++nSlot)
        if (m_sheet.Page(nSlot) && m_sheet.Page(nSlot)->IsModified())
            bModified = true;
    if (wxWindow* pApply = FindWindow(wxID_APPLY))
        pApply->Enable(bModified);
}

bool CWxPreferencesSheetWindow::PressOk() {
    auto* pWnd = dynamic_cast<CWxPreferencePageWindow*>(GetBookCtrl()->GetCurrentPage());
    // Committing the current page is enough after ordinary tab changes, because the page-changing
    // handler has already committed the ones left. A rejected field keeps the sheet open with
    // nothing applied.
    if (pWnd && !pWnd->CommitFields())
        return false;
    m_sheet.ApplyAll();
    // EndModal is valid only inside ShowModal; a sheet shown without it is just hidden.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
    return true;
}

bool CWxPreferencesSheetWindow::PressApply() {
    auto* pWnd = dynamic_cast<CWxPreferencePageWindow*>(GetBookCtrl()->GetCurrentPage());
    if (pWnd && !pWnd->CommitFields())
        return false;
    m_sheet.ApplyAll();
    // Applying may change what the page holds, so its controls are refilled before the Apply state
    // is worked out.
    if (pWnd)
        pWnd->Fill();
    UpdateApplyButton();
    return true;
}

// Neither commits the fields nor applies the pages.
void CWxPreferencesSheetWindow::PressCancel() {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void ShowPreferences(wxWindow* pParent, PreferencesSheet& sheet) {
    PreferencePage* pStart = sheet.Open();
    {
        // The inner block destroys the window, whose destructor detaches it from the sheet, before
        // Closed is called. The modal answer isn't needed, since PressOk has already applied the
        // changes.
        CWxPreferencesSheetWindow dlg(pParent, sheet, pStart);
        platform::ModalRequest request;
        request.eKind = platform::EModalKind::Dialog;
        request.strDialogName = PreferencesSheet::kCaption;
        request.fnRun = [&dlg] { return dlg.ShowModal() == wxID_OK ? IDOK : IDCANCEL; };
        platform::AskModal(request);
    }
    sheet.Closed();
}

// ---- The font and colour chooser ----

namespace {

// The arguments supply the starting choice and are written only after OK; on cancel they keep
// their values and the result is false.
bool RunEditorFontChooser(std::string& strFace, int32_t& nSize, int32_t& nColour) {
    wxDialog dlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, "Font");
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    // Only fixed-pitch faces: the editor lays text out in columns.
    wxArrayString faces = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, true);
    faces.Sort();
    auto* pFaces =
        new wxListBox(&dlg, wxID_ANY, wxDefaultPosition, wxSize(dlg.FromDIP(240), dlg.FromDIP(200)), faces);
    int nFace = pFaces->FindString(Text(strFace));
    // If the current face isn't listed the first one is selected, so OK then replaces the stored
    // face. With no faces at all nothing is selected and the name is left alone.
    pFaces->SetSelection(nFace != wxNOT_FOUND ? nFace : (faces.empty() ? wxNOT_FOUND : 0));
    auto* pSize = new wxSpinCtrl(&dlg, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 6, 72,
                                 nSize > 0 ? nSize : 10);
    auto* pColour = new wxColourPickerCtrl(&dlg, wxID_ANY, ColourOf(nColour));
    pTop->Add(pFaces, 1, wxEXPAND | wxALL, 6);
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    pRow->Add(pSize, 0, wxRIGHT, 6);
    pRow->Add(pColour, 0);
    pTop->Add(pRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
    pTop->Add(dlg.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dlg.SetSizerAndFit(pTop);

    platform::ModalRequest request;
    request.eKind = platform::EModalKind::Dialog;
    request.strDialogName = "Font";
    request.fnRun = [&dlg] { return dlg.ShowModal() == wxID_OK ? IDOK : IDCANCEL; };
    // The controls belong to dlg, which lives to the end of this function, so they can still be
    // read after the modal run.
    if (platform::AskModal(request).nResult != IDOK)
        return false;
    if (pFaces->GetSelection() != wxNOT_FOUND)
        strFace = pFaces->GetStringSelection().utf8_string();
    nSize = pSize->GetValue();
    nColour = ColorRefOf(pColour->GetColour());
    return true;
}

} // namespace

void InstallEditorFontChooser() {
    // The chooser is local to this file; other code reaches it through the registered pointer.
    SetEditorFontChooser(&RunEditorFontChooser);
}
