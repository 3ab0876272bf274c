/*
 * Builds the wxWidgets controls of the link test windows and the NXT file manager on top of the
 * shared robot window dialog, and keeps them in step with their models. The base dialog has to be
 * created first, since its view and sizer receive the new controls. User events call the models'
 * methods; results come back by control id, through the chart's copy callback or through ShowList.
 * Controls are held as plain pointers that stay null or unlisted until creation, so the update
 * paths check for that.
 */
#include "tools/link_tool_views.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// An id that was never added is ignored, which lets OnControlChanged pass on every id it gets, the
// base dialog's own included.
void CExtraControls::Mirror(const CCommWindowDlg& model, int nId) {
    auto it = m_controls.find(nId);
    if (it != m_controls.end())
        MirrorControl(model, nId, it->second);
}

void CExtraControls::MirrorAll(const CCommWindowDlg& model) {
    for (const auto& [nId, pControl] : m_controls)
        MirrorControl(model, nId, pControl);
}

wxWindow* CExtraControls::Find(int nId) const {
    auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

// ---- the link test windows ------------------------------------------------------------------------

template <class TModel> void TWxLinkTestWindow<TModel>::PaintChart() {
    // Only queues a repaint, and the paint handler does the copying. The false skips erasing the
    // background, since the handler covers the panel itself.
    if (m_pChart)
        m_pChart->Refresh(false);
}

template <class TModel> bool TWxLinkTestWindow<TModel>::CreateDialogWindow() {
    if (!TWxCommWindow<TModel>::CreateDialogWindow())
        return false;
    CCommWindowView* pView = this->GetView();
    auto* pTop = new wxBoxSizer(wxVERTICAL);

    wxString aTypes[] = {"Silent", "Blip 1", "Get Errors", "Counter", "Variable Length"};
    // Template 156, the RCX window, offers the first four types; the other window adds "Variable
    // Length". The button's index is the ping type passed to OnPingType, so the order of the names
    // matters.
    const int nTypes = this->GetDialogTemplateId() == 156 ? 4 : 5;
    auto* pTypes =
        new wxRadioBox(pView, 1085, "Ping Type", wxDefaultPosition, wxDefaultSize, nTypes, aTypes, 1);
    // Clamped because an index outside the box is invalid: an nPingType of 4 shows entry 3 when
    // there are four. The model's value is left alone.
    pTypes->SetSelection(std::clamp(this->nPingType, 0, nTypes - 1));
    pTypes->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& event) { this->OnPingType(event.GetSelection()); });

    // The chart with its axis labels, largest at the top.
    auto* pChartRow = new wxBoxSizer(wxHORIZONTAL);
    auto* pAxis = new wxBoxSizer(wxVERTICAL);
    // Listed from top to bottom, so the 100 percent label comes first. The four spacers between
    // the five labels spread them over the chart's height.
    const int anAxis[5] = {IDC_AXIS_100, IDC_AXIS_75, IDC_AXIS_50, IDC_AXIS_25, IDC_AXIS_0};
    for (int i = 0; i < 5; ++i) {
        auto* pLabel =
            new wxStaticText(pView, anAxis[i], "0", wxDefaultPosition, wxSize(40, -1), wxALIGN_RIGHT);
        pAxis->Add(pLabel, 0, wxALIGN_RIGHT);
        if (i < 4)
            pAxis->AddStretchSpacer();
        m_extra.Add(anAxis[i], pLabel);
    }
    m_pChart = new wxPanel(pView, IDC_CHART, wxDefaultPosition, wxSize(400, 106), wxBORDER_SUNKEN);
    // wxAutoBufferedPaintDC needs this style, set before the first paint; it also keeps the system
    // from erasing the panel.
    m_pChart->SetBackgroundStyle(wxBG_STYLE_PAINT);
    this->chart.SetClientSize(m_pChart->GetClientSize().x, m_pChart->GetClientSize().y);
    this->chart.fnCopyToScreen = [this] { PaintChart(); };
    m_pChart->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        // Created before the bitmap check because a paint handler has to make a paint DC even when
        // there is little to draw.
        wxAutoBufferedPaintDC dc(m_pChart);
        const CChartButton& chart = this->chart;
        if (!chart.HasBitmap()) {
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            return;
        }
        const int w = chart.BitmapWidth(), h = chart.BitmapHeight();
        wxImage image(w, h);
        unsigned char* p = image.GetData();
        // wxImage wants three bytes a pixel, red first, from the top row down. The lowest byte
        // goes out first, so 0x00332211 is written as 0x11, 0x22, 0x33. The buffer holds w * h * 3
        // bytes, so Bitmap() must have no more than w * h pixels.
        for (uint32_t c : chart.Bitmap()) {
            *p++ = uint8_t(c);
            *p++ = uint8_t(c >> 8);
            *p++ = uint8_t(c >> 16);
        }
        dc.DrawBitmap(wxBitmap(image), 0, 0);
    });
    pChartRow->Add(pAxis, 0, wxEXPAND | wxRIGHT, 4);
    pChartRow->Add(m_pChart, 1, wxEXPAND);

    // The counters: the robot's error names and values, the link's.
    auto* pCounters = new wxBoxSizer(wxHORIZONTAL);
    auto* pNames =
        new wxStaticText(pView, IDC_ROBOT_ERROR_NAMES, this->GetControlText(IDC_ROBOT_ERROR_NAMES));
    // Eight lines, as many as anRobotErrors has entries.
    auto* pErrors = new wxStaticText(pView, IDC_ROBOT_ERRORS, "0\n0\n0\n0\n0\n0\n0\n0", wxDefaultPosition,
                                     wxSize(50, -1), wxALIGN_RIGHT);
    auto* pLinkErrors =
        new wxStaticText(pView, IDC_LINK_ERRORS, "", wxDefaultPosition, wxSize(50, -1), wxALIGN_RIGHT);
    pCounters->Add(pTypes, 0, wxRIGHT, 10);
    pCounters->Add(pNames, 0, wxRIGHT, 4);
    pCounters->Add(pErrors, 0, wxRIGHT, 10);
    pCounters->Add(pLinkErrors, 0);
    m_extra.Add(IDC_ROBOT_ERROR_NAMES, pNames);
    m_extra.Add(IDC_ROBOT_ERRORS, pErrors);
    m_extra.Add(IDC_LINK_ERRORS, pLinkErrors);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pPause = new wxButton(pView, IDC_PAUSE, "Pause");
    auto* pClear = new wxButton(pView, IDC_CLEAR_COUNTERS, "Clear Counters");
    auto* pSave = new wxButton(pView, IDC_SAVE_PARMS, "Save Parms");
    auto* pRestore = new wxButton(pView, IDC_RESTORE_PARMS, "Restore Parms");
    pPause->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { this->OnPause(); });
    pClear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        this->OnClearBuffer();
        PaintChart();
    });
    pSave->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { this->SaveToStore(); });
    pRestore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { this->OnRestoreParms(); });
    // Registered by id as well, so a model change to one of these buttons reaches it through
    // Mirror.
    for (wxButton* p : {pPause, pClear, pSave, pRestore}) {
        pButtons->Add(p, 0, wxRIGHT, 6);
        m_extra.Add(p->GetId(), p);
    }

    pTop->Add(pChartRow, 0, wxEXPAND | wxALL, 8);
    pTop->Add(pCounters, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    pTop->Add(pButtons, 0, wxEXPAND | wxALL, 8);
    // Position 0 puts the block above what the base dialog has already placed in the sizer.
    pView->GetSizer()->Insert(0, pTop, 0, wxEXPAND);
    // Texts are taken from the model before the size hints, so the window is measured with what it
    // will show.
    m_extra.MirrorAll(*this);
    pView->GetSizer()->SetSizeHints(pView);
    pView->Fit();
    pView->Layout();
    // The chart's bitmap has the panel's size; a new size starts a new bitmap.
    this->chart.SetClientSize(m_pChart->GetClientSize().x, m_pChart->GetClientSize().y);
    // A size event that leaves the dimensions as they were must not touch the chart, or its drawn
    // contents would be lost to a new bitmap. Skip lets the normal size handling go on.
    m_pChart->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        const wxSize size = m_pChart->GetClientSize();
        if (size.x != this->chart.BitmapWidth() || size.y != this->chart.BitmapHeight())
            this->chart.SetClientSize(size.x, size.y);
        event.Skip();
    });
    return true;
}

// The template's larger members are defined in this source file, so other files can link only
// against the models instantiated here. Another model needs its own line.
template class TWxLinkTestWindow<CRcxIrTestDlg>;
template class TWxLinkTestWindow<CRobotPingTestDlg>;

// ---- the NXT file manager ---------------------------------------------------------------------------

bool CWxNxtFileManagerWindow::CreateDialogWindow() {
    if (!TWxCommWindow<CNxtFileManagerDlg>::CreateDialogWindow())
        return false;
    CCommWindowView* pView = GetView();
    pView->SetTitle("Robot File Management Utility");
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    m_pCombo = new wxComboBox(pView, 1334, wxEmptyString, wxDefaultPosition, wxSize(250, -1), 0, nullptr,
                              wxCB_READONLY | wxCB_SORT);
    // The combo box sorts its entries, so a position says nothing about the filter. Each entry
    // therefore carries its filter index as client data, stored in the pointer itself.
    for (int i = 0; i < kNxtFileFilterCount; ++i)
        m_pCombo->Append(NxtFileFilters[i].pszText, reinterpret_cast<void*>(intptr_t(i)));
    // Finds filter 0 wherever sorting put it: if it landed at position 3, position 3 is selected.
    for (unsigned i = 0; i < m_pCombo->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(m_pCombo->GetClientData(i)) == 0)
            m_pCombo->SetSelection(int(i));
    m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        // With nothing selected the position is negative, and filter 0 is used.
        const int n = m_pCombo->GetSelection();
        manager.nFilterRow =
            n < 0 ? 0 : int(reinterpret_cast<intptr_t>(m_pCombo->GetClientData(unsigned(n))));
        manager.RefreshFileList();
        ShowList();
    });
    m_pList = new wxListCtrl(pView, 1333, wxDefaultPosition, wxSize(250, 260), wxLC_REPORT | wxBORDER_SUNKEN);
    for (int i = 0; i < CRobotFileListCtrl::kColumns; ++i)
        m_pList->AppendColumn(CRobotFileListCtrl::kHeadings[i], wxLIST_FORMAT_LEFT,
                              CRobotFileListCtrl::kWidths[i]);
    // Both events reread the whole selection, because one event tells of a single row while
    // several may be selected.
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { ReadSelection(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { ReadSelection(); });
    m_pList->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
        // The model is sorted, not the control: ReadSelection uses list positions as model rows,
        // so both must keep the same order.
        manager.list.SortByColumn(event.GetColumn());
        ShowList();
    });
    m_pList->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& event) {
        // Other keys are skipped so that the list's own keyboard handling still works.
        if (event.GetKeyCode() == WXK_DELETE) {
            manager.OnDelete();
            ShowList();
        } else {
            event.Skip();
        }
    });
    pLeft->Add(m_pCombo, 0, wxEXPAND | wxBOTTOM, 6);
    pLeft->Add(m_pList, 1, wxEXPAND);

    // Each row ties a button id and its first label to a manager method, so one handler form
    // serves them all.
    struct ButtonRow {
        int nId;
        const char* pszLabel;
        void (CNxtFileManager::*pfn)();
    } const rows[] = {
        {1341, "Refresh Files", &CNxtFileManager::RefreshFileList},
        {1337, "Run", &CNxtFileManager::OnRun},
        {1345, "Stop", &CNxtFileManager::OnStop},
        {1343, "Info", &CNxtFileManager::OnInfo},
        {1346, "Upload", &CNxtFileManager::OnUpload},
        {1347, "Download", &CNxtFileManager::OnDownload},
        {1342, "Delete", &CNxtFileManager::OnDelete},
        {1348, "Erase\nAll Files", &CNxtFileManager::OnEraseAll},
        {1387, "Deframent File System", &CNxtFileManager::OnDefragment},
        {1419, "Compress", &CNxtFileManager::OnCompress},
        {1386, "Create Image", &CNxtFileManager::OnCreateImage},
    };
    auto* pRight = new wxBoxSizer(wxVERTICAL);
    for (const auto& row : rows) {
        auto* pButton = new wxButton(pView, row.nId, row.pszLabel);
        // Copied for the lambda because the table is local and gone by the time a button is
        // clicked.
        auto pfn = row.pfn;
        pButton->Bind(wxEVT_BUTTON, [this, pfn](wxCommandEvent&) {
            (manager.*pfn)();
            ShowList();
        });
        pRight->Add(pButton, 0, wxEXPAND | wxBOTTOM, 4);
        m_buttons[row.nId] = pButton;
    }
    pTop->Add(pLeft, 1, wxEXPAND | wxALL, 8);
    pTop->Add(pRight, 0, wxALL, 8);
    pView->GetSizer()->Insert(0, pTop, 1, wxEXPAND);
    // Set once the list and buttons exist, so changes the model reports itself are shown too. The
    // ShowList that follows fills the controls before the window is measured.
    fnListChanged = [this] { ShowList(); };
    ShowList();
    pView->GetSizer()->SetSizeHints(pView);
    pView->Fit();
    pView->Layout();
    return true;
}

// Carries the selection from the control to the model, lets the model work out its buttons again,
// then shows the result.
void CWxNxtFileManagerWindow::ReadSelection() {
    if (!m_pList)
        return;
    std::vector<int> rows;
    // The search starts at -1 and ends when it returns -1. The row check drops the placeholder,
    // which sits at position 0 when the model has no rows.
    for (long n = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); n >= 0;
         n = m_pList->GetNextItem(n, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (n < manager.list.RowCount())
            rows.push_back(int(n));
    manager.list.SelectOnly(rows);
    manager.UpdateButtons();
    ShowList();
}

// Brings the list and buttons in line with the model; called after each user action here and
// whenever the model reports a change.
void CWxNxtFileManagerWindow::ShowList() {
    if (!m_pList)
        return;
    const auto& rows = manager.list.Rows();
    // Rebuilt only when the rows changed, so a click keeps its selection.
    bool bSame = m_pList->GetItemCount() == long(rows.empty() ? 1 : rows.size());
    // The item count and the first column's texts, in order, decide whether the list is the same.
    // An empty model expects one item, the placeholder.
    for (size_t i = 0; bSame && i < rows.size(); ++i)
        bSame = m_pList->GetItemText(long(i)) == wxString::FromUTF8(rows[i].astrText[0]);
    // One item could also be a single leftover file, so its text is compared too. The item is read
    // only if the count matched, so item 0 exists.
    if (rows.empty())
        bSame = bSame && m_pList->GetItemText(0) == wxString::FromUTF8(manager.list.Placeholder());
    if (!bSame) {
        m_pList->DeleteAllItems();
        if (rows.empty()) {
            m_pList->InsertItem(0, wxString::FromUTF8(manager.list.Placeholder()));
        } else {
            for (size_t i = 0; i < rows.size(); ++i) {
                long n = m_pList->InsertItem(long(i), wxString::FromUTF8(rows[i].astrText[0]));
                m_pList->SetItem(n, 1, wxString::FromUTF8(rows[i].astrText[1]));
                m_pList->SetItem(n, 2, wxString::FromUTF8(rows[i].astrText[2]));
                m_pList->SetItemData(n, rows[i].nItemData);
                // Deleting the items dropped the control's selection, so it is restored from the
                // model's flags.
                if (rows[i].bSelected)
                    m_pList->SetItemState(n, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            }
        }
    }
    // Disabled when there are no files, which keeps the placeholder from being picked.
    m_pList->Enable(!rows.empty());
    // The buttons whose text and enabled state follow the model; the others stay as they were
    // created.
    const std::pair<int, int> buttons[] = {
        {1337, CNxtFileManager::kRun},    {1345, CNxtFileManager::kStop},
        {1343, CNxtFileManager::kInfo},   {1419, CNxtFileManager::kCompress},
        {1342, CNxtFileManager::kDelete}, {1346, CNxtFileManager::kUpload}};
    for (const auto& [nId, nButton] : buttons) {
        auto it = m_buttons.find(nId);
        if (it == m_buttons.end())
            continue;
        const CFileManagerButton& b = manager.buttons[nButton];
        // Set only when it differs, to spare a needless redraw on each selection change.
        if (it->second->GetLabel() != b.strLabel)
            it->second->SetLabel(b.strLabel);
        it->second->Enable(b.bEnabled);
    }
}

void InstallLinkToolViews() {
    SetLinkTestWindowFactory([](bool bRcx) -> CMessagingTestDlg* {
        // Without a wxWidgets application object no window can be made, so the factory returns
        // null; the file manager's factory does likewise.
        if (!wxTheApp)
            return nullptr;
        if (bRcx)
            return new CWxRcxIrTestWindow();
        return new CWxRobotPingTestWindow();
    });
    SetNxtFileManagerFactory(
        []() -> CNxtFileManagerDlg* { return wxTheApp ? new CWxNxtFileManagerWindow() : nullptr; });
}
