/*
 * Keeps the cached cells of a debugger table and converts between robot values and text.
 * CreateListWindow has to run first, as it loads the columns, saved widths and rows; a view may be
 * attached afterwards, and without one the table works headless. New values reach a cell through
 * UpdateCell, which sets its colours and asks the view for a repaint, and edits come back through
 * OnCellEdited to the derived window's write. Column widths return to the profile in the
 * destructor.
 */
#include "debugger/debug_list_window.h"

#include "core/format.h"
#include "core/info_output.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "debugger/debug_access.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"
#include "link/link_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// FormatTypedValue accepts the whole range from the first to the last of these, so they must stay
// consecutive.
constexpr int kDataByte = 0, kDataShort = 1, kDataLong = 2, kDataFloat = 3;
constexpr int kBaseBool = 2;
constexpr int kMaxTableColumns = 20;

std::string Trimmed(const std::string& strText) {
    size_t b = strText.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = strText.find_last_not_of(" \t\r\n");
    return strText.substr(b, e - b + 1);
}

} // namespace

std::string FormatDebugValue(int32_t nValue, int nBaseType, int nDataType, bool bSigned, bool bHexadecimal) {
    const uint32_t u = uint32_t(nValue);
    // Zero and a bool's 1 fall through to the plain form. Otherwise the width follows the value: a
    // long of 0x1234 gives 0x1234, but 0x12345 gives 0x00012345. A float shows its raw bits, so
    // 1.0 reads 0x3F800000.
    if (bHexadecimal && nValue != 0 && !(nBaseType == kBaseBool && nValue == 1)) {
        switch (nDataType) {
        case kDataByte:
            return FormatText("0x%02X", u & 0xFF);
        case kDataShort:
            return (u & 0xFF00) ? FormatText("0x%04X", u & 0xFFFF) : FormatText("0x%02X", u & 0xFF);
        case kDataLong:
        case kDataFloat:
            if (u & 0xFFFF0000)
                return FormatText("0x%08X", u);
            return (u & 0xFF00) ? FormatText("0x%04X", u) : FormatText("0x%02X", u & 0xFF);
        default:
            return std::string();
        }
    }
    // A bool holding another number, such as 5, is shown by its data type instead, so the odd
    // value stays visible.
    if (nBaseType == kBaseBool && (nValue == 0 || nValue == 1))
        return nValue ? "true" : "false";
    switch (nDataType) {
    case kDataByte: {
        // A signed byte is taken as passed, with no sign extension here, while an unsigned one is
        // cut to 8 bits: -1 becomes 255.
        int32_t v = bSigned ? nValue : int32_t(u & 0xFF);
        if (v == 0)
            return FormatText("%d ('%s')", 0, "NULL");
        // The character as display text: a control code or a byte of 128 and above is no
        // character on its own (and no UTF-8 text), so it shows escaped as strings do.
        std::string strChar(1, char(u & 0xFF));
        EscapeStringForDisplay(strChar);
        return FormatText("%d ('%s')", int(v), strChar.c_str());
    }
    case kDataShort:
    case kDataLong:
        return FormatText("%d", int(nValue));
    case kDataFloat: {
        // Copies the bit pattern without converting the number: 0x3F800000 becomes 1.0.
        float f;
        std::memcpy(&f, &u, sizeof f);
        std::string strText;
        FormatFloatValue(f, strText);
        return strText;
    }
    default:
        return std::string();
    }
}

// Ignores case and outer blanks. Empty text, a lone minus sign and a bare 0x succeed with 0; any
// other character fails and leaves nValue at 0. Overflow is not detected: the digits wrap at 32
// bits, so 4294967295 gives -1.
bool ParseDebugValue(const std::string& strText, int32_t& nValue) {
    std::string s = Trimmed(strText);
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    uint32_t n = 0;
    nValue = 0;
    if (s.size() >= 2 && s[0] == '0' && s[1] == 'X') {
        for (size_t i = 2; i < s.size(); ++i) {
            char c = s[i];
            if (c >= '0' && c <= '9')
                n = n * 16 + uint32_t(c - '0');
            else if (c >= 'A' && c <= 'F')
                n = n * 16 + uint32_t(c - 'A' + 10);
            else
                return false;
        }
        nValue = int32_t(n);
        return true;
    }
    bool bNegative = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '-' && i == 0)
            bNegative = true;
        else if (c >= '0' && c <= '9')
            n = n * 10 + uint32_t(c - '0');
        else
            return false;
    }
    // Negated as unsigned, because -2147483648 has no positive counterpart in int32_t.
    nValue = int32_t(bNegative ? 0u - n : n);
    return true;
}

// Text starting with 0x is read as raw float bits, matching the hexadecimal display. In decimal
// text the digits are gathered as one number and divided once: -1.25 is 125, negated, over 100.
// Exponents, plus signs and blanks are refused there, and a failure leaves 0.
bool ConvertDebugFloat(const std::string& strText, float& fValue) {
    fValue = 0;
    if (strText.size() >= 2 && strText[0] == '0' && (strText[1] == 'x' || strText[1] == 'X')) {
        int32_t n = 0;
        bool bOk = ParseDebugValue(strText, n);
        uint32_t u = uint32_t(n);
        std::memcpy(&fValue, &u, sizeof fValue);
        return bOk;
    }
    bool bNegative = false, bPoint = false;
    double f = 0, fDivisor = 1;
    for (size_t i = 0; i < strText.size(); ++i) {
        char c = strText[i];
        if (c == '-' && i == 0) {
            bNegative = true;
            continue;
        }
        if (c == '.') {
            if (bPoint)
                return false;
            bPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        f = f * 10 + (c - '0');
        if (bPoint)
            fDivisor *= 10;
    }
    if (bNegative)
        f = -f;
    fValue = float(f / fDivisor);
    return true;
}

// Cells keep their present text until they are formatted again, since only the setting changes
// here.
void ToggleHexadecimalDisplay() {
    theSettings.HexadecimalVariableDisplay = theSettings.HexadecimalVariableDisplay ? 0 : 1;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
}

// ---- The list window ----------------------------------------------------------------------------

CDebugListWnd::~CDebugListWnd() {
    // Runs while the view is still attached, because the final widths are read from it.
    if (m_bWidthsRead)
        SaveColumnWidths();
    if (IDebugListView* pView = m_pView) {
        m_pView = nullptr;
        pView->Release();
    }
}

void CDebugListWnd::CreateListWindow() {
    m_cells.clear();
    // CellAt returns null until this is set, so it must precede RebuildRows.
    m_bCellsMade = true;
    // Fetched now because a virtual call in the destructor would no longer reach the derived
    // window.
    m_strProfileKey = GetProfileKey();
    m_columns = GetColumnTable();
    if (m_columns.size() > size_t(kMaxTableColumns))
        m_columns.resize(kMaxTableColumns);
    ReadColumnWidths();
    bool bAnySaved =
        std::any_of(std::begin(m_anSavedWidths), std::end(m_anSavedWidths), [](int w) { return w >= 1; });
    if (m_bWidthsRead && bAnySaved)
        for (size_t c = 0; c < m_columns.size() && c < size_t(kSavedColumnWidths); ++c)
            m_columns[c].nWidth = m_anSavedWidths[c];
    RebuildRows();
    ApplyColumnWidths();
}

void CDebugListWnd::AttachView(IDebugListView* pView) {
    m_pView = pView;
    if (m_pView) {
        m_pView->SetTitle(GetTitle());
        m_pView->SetRowCount(m_nListRows);
    }
}

bool CDebugListWnd::IsWindowVisible() {
    return m_pView ? m_pView->IsShown() : bHeadlessVisible;
}

void CDebugListWnd::Hide() {
    if (m_pView)
        m_pView->Hide();
    bHeadlessVisible = false;
}

void CDebugListWnd::ShowPane(int nMode) {
    if (m_pView)
        m_pView->Show(nMode);
    bHeadlessVisible = true;
    RequestRefresh();
}

bool CDebugListWnd::IsHiddenForRefresh(bool bTrace) {
    if (bTrace)
        return false;
    return !IsWindowVisible() || (m_pView && m_pView->IsMinimised());
}

void CDebugListWnd::RebuildRows() {
    ClearAllRows();
    int n = std::min(std::max(GetRowCount(), 0), kCellCacheRows);
    for (int r = 0; r < n; ++r)
        InsertRow(r);
    m_nListRows = n;
    if (m_pView)
        m_pView->SetRowCount(n);
}

void CDebugListWnd::ClearAllRows() {
    m_cells.clear(); // every cell blank again
    m_nListRows = 0;
}

void CDebugListWnd::RequestRefresh() {
    if (CProgramDebugDlg* pWindow = GetProgramDebugWindow())
        if (g_debugger.nDebugRefreshMode != REFRESH_CONTINUOUS)
            pWindow->RequestOneShotRefresh();
}

void CDebugListWnd::FormatRowLabel(int nRow, std::string& strText) {
    strText = FormatText("%d", nRow);
}

void CDebugListWnd::FormatTypedValue(int32_t nValue, int nBaseType, int nDataType, bool bSigned,
                                     std::string& strText) {
    if (nDataType < kDataByte || nDataType > kDataFloat)
        return; // other types leave the text as it was
    strText =
        FormatDebugValue(nValue, nBaseType, nDataType, bSigned, theSettings.HexadecimalVariableDisplay != 0);
}

bool CDebugListWnd::ParseTypedValue(const std::string& strText, int32_t& nValue) {
    return ParseDebugValue(strText, nValue);
}

bool CDebugListWnd::ConvertValue(const std::string& strText, float& fValue) {
    return ConvertDebugFloat(strText, fValue);
}

// Three outcomes: null outside the cache or before creation, a shared blank cell for a row without
// storage, and else the stored cell. Cells lie row by row, so row 2, column 3 is index 2 * 11 + 3
// = 25.
const CGridCell* CDebugListWnd::GetCell(int nRow, int nColumn) const {
    static const CGridCell blank;
    if (nRow < 0 || nRow >= kCellCacheRows || nColumn < 0 || nColumn >= kCellCacheColumns || !m_bCellsMade)
        return nullptr;
    size_t nIndex = size_t(nRow) * kCellCacheColumns + size_t(nColumn);
    return nIndex < m_cells.size() ? &m_cells[nIndex] : &blank;
}

// Grows the storage to the end of the wanted row: row 9 needs 110 cells. Growing may move the
// vector, so a pointer from an earlier call must not be kept across this one.
CGridCell* CDebugListWnd::CellAt(int nRow, int nColumn) {
    if (!GetCell(nRow, nColumn))
        return nullptr;
    if (m_cells.size() < size_t(nRow + 1) * kCellCacheColumns)
        m_cells.resize(size_t(nRow + 1) * kCellCacheColumns);
    return &m_cells[size_t(nRow) * kCellCacheColumns + size_t(nColumn)];
}

std::string CDebugListWnd::GetCellText(int nRow, int nColumn) const {
    const CGridCell* pCell = GetCell(nRow, nColumn);
    return pCell ? pCell->strText : std::string();
}

// Takes the column before the row. Changed text in column 2 or beyond turns red; the next update
// with the same text turns it black, and further ones return without a repaint. A blank cell's
// first value counts as a change too.
void CDebugListWnd::UpdateCell(const std::string& strText, int nColumn, int nRow) {
    CGridCell* pCell = CellAt(nRow, nColumn);
    if (!pCell)
        return;
    if (strText == pCell->strText && !pCell->bChanged)
        return;
    const bool bSame = strText == pCell->strText;
    pCell->strText = strText;
    pCell->bChanged = false;
    if (bSame) {
        pCell->nTextColour = kCellBlack;
    } else if (nColumn == 0) {
        pCell->nBackColour = kCellLightBlue;
        pCell->nTextColour = kCellBlack;
    } else if (nColumn == 1) {
        pCell->nBackColour = kCellLightGrey;
        pCell->nTextColour = kCellBlack;
    } else {
        pCell->nTextColour = kCellRed;
        pCell->bChanged = true;
    }
    if (m_pView)
        m_pView->RepaintCell(nRow, nColumn);
}

void CDebugListWnd::UpdateColumn1(int nRow, const std::string& strText) {
    if (nRow < GetRowCount())
        UpdateCell(strText, 1, nRow);
}

void CDebugListWnd::UpdateColumn2(int nRow, const std::string& strText) {
    if (nRow < GetRowCount())
        UpdateCell(strText, 2, nRow);
}

// Overwrites the row in place and moves no others; old text and highlights are lost.
void CDebugListWnd::InsertRow(int nRow) {
    for (int c = 0; c < kCellCacheColumns; ++c) {
        CGridCell* pCell = CellAt(nRow, c);
        if (!pCell)
            return;
        *pCell = CGridCell{};
        pCell->nBackColour = c == 0 ? kCellLightBlue : c == 1 ? kCellLightGrey : kCellWhite;
    }
    std::string strLabel;
    FormatRowLabel(nRow, strLabel);
    UpdateCell(strLabel, 0, nRow);
    if (CGridCell* pCell = CellAt(nRow, 0))
        pCell->bChanged = false;
}

// Never shrinks the list: going from 10 rows to 15 fills rows 10 to 14 and leaves the others with
// their text and highlights. The cap lies below the cache height, so each inserted row has
// storage.
void CDebugListWnd::EnsureRows(int nRows) {
    nRows = std::min(nRows, kMaxEnsuredRows);
    if (m_nListRows >= nRows)
        return;
    // A list of one row holds only the placeholder of a cleared list: it is built again.
    for (int r = m_nListRows == 1 ? 0 : m_nListRows; r < nRows; ++r)
        InsertRow(r);
    m_nListRows = nRows;
    if (m_pView)
        m_pView->SetRowCount(nRows);
}

int CDebugListWnd::GetFirstVisibleRow() {
    int nTop = 0, nPerPage = m_nListRows;
    if (m_pView)
        m_pView->GetVisibleRows(nTop, nPerPage);
    return std::max(nTop, 0);
}

// The index is inclusive and reaches one row past the full page, to take in a partly shown row:
// top 10 with 20 a page gives 30, or 24 in a list of 25. An empty list gives 0, which is then no
// existing row.
int CDebugListWnd::GetLastVisibleRow() {
    int nTop = 0, nPerPage = m_nListRows;
    if (m_pView)
        m_pView->GetVisibleRows(nTop, nPerPage);
    nTop = std::max(nTop, 0);
    if (nPerPage < 1)
        return nTop;
    return std::min(nTop + nPerPage, std::max(m_nListRows - 1, 0));
}

// Counts on while the last read failed with failed item 0, and otherwise restarts at 1, so the
// first repeat is logged as Retry 2. Counting precedes the setting test, so the numbers run on
// while logging is off.
void CDebugListWnd::ReportReadStatus(const std::string& strText) {
    if (g_debugRetry.bLastReadFailed && g_debugRetry.nFailedItem == 0)
        ++g_debugRetry.nRetryCount;
    else
        g_debugRetry.nRetryCount = 1;
    if (theSettings.bTraceTowerMessages < 1)
        return;
    if (g_debugRetry.bLastReadFailed && g_debugRetry.nFailedItem == 0)
        LogMessageAlways(LinkFormat("%s. Retry %d. %s", strText.c_str(), int(g_debugRetry.nRetryCount),
                                    LastLinkError().c_str()));
    else
        LogMessageAlways(strText);
}

void CDebugListWnd::OnCellEdited(int nRow, int nColumn, const std::string& strText) {
    // Tested again because the cell may have lost its edit permission while the editor was open.
    if (!CanEditCell(nRow, nColumn)) {
        if (m_pView)
            m_pView->Beep();
        return;
    }
    WriteEditedValue(nRow, nColumn, strText);
}

// ---- Column widths --------------------------------------------------------------------------------

void CDebugListWnd::ReadColumnWidths() {
    std::fill(std::begin(m_anSavedWidths), std::end(m_anSavedWidths), 0);
    m_bWidthsRead = true;
    std::string strEntry = GetProfileString("ListColumnWidths", m_strProfileKey, "");
    if (strEntry.empty())
        return;
    int a[kSavedColumnWidths] = {};
    int n =
        std::sscanf(strEntry.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &a[0], &a[1], &a[2],
                    &a[3], &a[4], &a[5], &a[6], &a[7], &a[8], &a[9], &a[10], &a[11], &a[12], &a[13], &a[14]);
    // An entry with fewer numbers than the table has columns is ignored as a whole: 50,60,70 does
    // not fit a table of six. Parsing into a local array keeps a partial result out of the saved
    // widths.
    if (n < int(std::min<size_t>(m_columns.size(), kSavedColumnWidths)))
        return;
    for (int i = 0; i < kSavedColumnWidths; ++i)
        m_anSavedWidths[i] = a[i];
}

void CDebugListWnd::ApplyColumnWidths() {
    const int nColumns = std::min(int(m_columns.size()), kSavedColumnWidths);
    // These widths become the baseline that SaveColumnWidths compares with to find out whether
    // anything changed.
    for (int c = 0; c < kSavedColumnWidths; ++c)
        m_anCurrentWidths[c] =
            c < nColumns ? (m_pView ? m_pView->GetColumnWidth(c) : m_columns[size_t(c)].nWidth) : 0;
    bool bAnySaved =
        std::any_of(std::begin(m_anSavedWidths), std::end(m_anSavedWidths), [](int w) { return w != 0; });
    if (!bAnySaved) {
        std::copy(std::begin(m_anCurrentWidths), std::end(m_anCurrentWidths), m_anSavedWidths);
        return;
    }
    for (int c = 0; c < nColumns; ++c) {
        // A column saved at 0 could never be dragged open again.
        int w = std::max(m_anSavedWidths[c], kMinSavedColumnWidth);
        m_columns[size_t(c)].nWidth = w;
        m_anCurrentWidths[c] = w;
        if (m_pView)
            m_pView->SetColumnWidth(c, w);
    }
}

void CDebugListWnd::SaveColumnWidths() {
    const int nColumns = std::min(int(m_columns.size()), kSavedColumnWidths);
    bool bChanged = false;
    for (int c = 0; c < nColumns; ++c) {
        if (m_pView)
            m_columns[size_t(c)].nWidth = m_pView->GetColumnWidth(c);
        m_anSavedWidths[c] = m_columns[size_t(c)].nWidth;
        // Compared with the baseline, so an unchanged table writes nothing. A last column refitted
        // by the pane counts as a change too.
        bChanged |= m_anSavedWidths[c] != m_anCurrentWidths[c];
    }
    if (!bChanged)
        return;
    const int* w = m_anSavedWidths;
    WriteProfileString("ListColumnWidths", m_strProfileKey,
                       FormatText("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", w[0], w[1], w[2], w[3],
                                  w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14]));
    std::copy(std::begin(m_anSavedWidths), std::end(m_anSavedWidths), m_anCurrentWidths);
}
