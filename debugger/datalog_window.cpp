/*
 * Keeps a local copy of the robot's log in m_anSources and m_anValues and shows the part that fits
 * the rows. Refresh moves through its states over repeated calls: ReadDatalogCounts sets size and
 * count, then UploadDatalog fetches the entries in view, one message per call, and passes them to
 * ShowDatalogEntry. The counts must come first, since SetDatalogRow checks both m_nSize and
 * m_nCount. SaveDatalog uses the same two readers but runs through all counted entries in one call
 * and writes them to a file.
 */
#include "debugger/datalog_window.h"

#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbols.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "debugger/debug_access.h"
#include "debugger/global_variables_window.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"
#include "platform/files.h"

#include <algorithm>
#include <array>

namespace {

// The refresh's states: begun, the trace's clear, the counts, then the visible entries.
enum : int {
    DATALOG_REFRESH_START = 0,
    DATALOG_REFRESH_CLEAR = 1,
    DATALOG_REFRESH_COUNTS = 2,
    DATALOG_REFRESH_ENTRIES = 3
};

// The first code of each source type's range; every other type has none.
struct DatalogFirstCode {
    int nSourceType;
    int nFirstCode;
};
constexpr DatalogFirstCode kDatalogFirstCodes[] = {
    {43, 0}, {1, 32}, {26, 40}, {22, 48}, {9, 64}, {12, 72}, {15, 80}, {2, 112},
};

// Expands the first codes into two 256-entry lookups, so decoding a code is one index and one
// subtraction. Code 66 falls in the range starting at 64, which gives source type 9 and index 2.
struct DatalogSourceTables {
    std::array<uint8_t, 256> kind{};
    std::array<uint8_t, 256> base{};
    DatalogSourceTables() {
        kind.fill(63);
        base.fill(0);
        for (const DatalogFirstCode& row : kDatalogFirstCodes) {
            // A range ends where the nearest higher first code begins, so the rows may stand in
            // any order; the highest range runs on to 255.
            int nEnd = 256;
            for (const DatalogFirstCode& other : kDatalogFirstCodes)
                if (other.nFirstCode > row.nFirstCode)
                    nEnd = std::min(nEnd, other.nFirstCode);
            for (int c = row.nFirstCode; c < nEnd; ++c) {
                kind[size_t(c)] = uint8_t(row.nSourceType);
                base[size_t(c)] = uint8_t(row.nFirstCode);
            }
        }
    }
};

const DatalogSourceTables& SourceTables() {
    static const DatalogSourceTables tables;
    return tables;
}

// The operand's text with its index in brackets replaced by the program's name for it.
std::string NamedOperand(int nSourceType, int nIndex, const CSymbol* pName) {
    std::string strText = FormatOperandName(1, nSourceType, nIndex);
    if (!pName || pName->GetName().empty())
        return strText;
    const size_t nOpen = strText.rfind('[');
    // Text without a bracket pair is returned unchanged. Otherwise only the part between the
    // brackets is swapped: "x[2]" with the name "left" becomes "x[left]".
    const size_t nClose = nOpen == std::string::npos ? nOpen : strText.find(']', nOpen);
    if (nClose == std::string::npos)
        return strText;
    return strText.substr(0, nOpen + 1) + pName->GetName() + strText.substr(nClose);
}

// The array's length comes from its type, so the bound follows the map's size. An index outside it
// gives null, which NamedOperand treats as having no name.
template <size_t N> const CSymbol* NameAt(CSymbol* const (&apMap)[N], int n) {
    return n >= 0 && size_t(n) < N ? apMap[n] : nullptr;
}

} // namespace

void GetDatalogSource(int nCode, int& nSourceType, int& nIndex) {
    const DatalogSourceTables& t = SourceTables();
    const size_t c = size_t(nCode & 0xFF);
    nSourceType = t.kind[c];
    nIndex = int(c) - t.base[c];
}

CDatalogWnd::CDatalogWnd() : CDebugListWnd(7) {
    // Builds the shared tables when the window is made, ahead of the first decoded entry.
    SourceTables();
}

int CDatalogWnd::EntriesPerUpload() {
    // The upper bound matters to SaveDatalog, whose stack buffer holds exactly
    // kDatalogUploadBuffer entries.
    return std::clamp(GetPlatformDescriptor().nUploadMessageBytes / 3, 1, kDatalogUploadBuffer);
}

std::vector<CListColumn> CDatalogWnd::GetColumnTable() {
    return {{"Index", 1, 75}, {"Variable", 0, 200}, {"Value", 1, 100}};
}

// Every entry up to the size has its row, after the size and count rows.
int CDatalogWnd::GetRowCount() {
    // A size of 50 still gives 202 rows, and a size of 600 gives 602.
    return std::clamp(m_nSize + 2, 202, kDatalogShownEntries + 2);
}

void CDatalogWnd::FormatRowLabel(int nRow, std::string& strText) {
    strText = FormatText("%d", nRow + 1);
}

void CDatalogWnd::ShowDatalogSize() {
    UpdateCell(std::string(), 0, 0);
    UpdateCell("nDatalogSize", 1, 0);
    UpdateCell(FormatText("%d", int(m_nReportedSize)), 2, 0);
    // The size cell shows the robot's own figure, while rows go by this clamped one. It must be
    // set before EnsureRows, because GetRowCount reads it.
    m_nSize = std::clamp<int32_t>(m_nReportedSize, 0, kDatalogShownEntries);
    EnsureRows(GetRowCount());
}

void CDatalogWnd::ShowDatalogNext() {
    UpdateCell(std::string(), 0, 1);
    UpdateCell("nNextDatalog", 1, 1);
    UpdateCell(FormatText("%d", int(m_nCount)), 2, 1);
}

std::string CDatalogWnd::DatalogSourceName(int nEntry) {
    // Entry 0 is labelled as the log's next position, whatever its source code says.
    if (nEntry == 0)
        return "nNextDatalog";
    const int c = nEntry >= 0 && nEntry < kDatalogEntries ? m_anSources[size_t(nEntry)] : 0;
    // Codes from 128 up are user codes and are caught before the table lookup, which would place
    // them in the range starting at 112: code 130 is "User2".
    if (c >= 128)
        return FormatText("User%d", c - 128);
    int t = 0, n = 0;
    GetDatalogSource(c, t, n);
    switch (t) {
    // These three source types share the timer names, as 9 and 12 below share the sensor names.
    case 1:
    case 22:
    case 26:
        return NamedOperand(t, n, NameAt(TheCompilation().globalNameMaps.apTimers, n));
    case 9:
    case 12:
        return NamedOperand(t, n, NameAt(TheCompilation().globalNameMaps.apSensors, n));
    case 43: {
        // Names are looked up by twice the index, so index 5 asks for address 10. An address with
        // no name falls back to the operand text.
        const std::string& strName = TheCompilation().globalNameMaps.GetAddressName(2 * n);
        return strName.empty() ? FormatOperandName(1, 43, n) : strName;
    }
    default:
        return FormatOperandName(1, t, n);
    }
}

void CDatalogWnd::ShowDatalogEntry(int nEntry) {
    if (nEntry < 0 || nEntry >= kDatalogEntries)
        return;
    // While the log has entries, entry 0 refreshes the count cell in row 1 instead of filling a
    // row of its own.
    if (nEntry == 0 && m_nCount > 0) {
        UpdateCell(FormatText("%d", int(m_nCount)), 2, 1);
        return;
    }
    int t = 0, n = 0;
    GetDatalogSource(m_anSources[size_t(nEntry)], t, n);
    SetDatalogRow(nEntry, FormatValueByDisplayType(t, n, m_anValues[size_t(nEntry)]));
}

void CDatalogWnd::SetDatalogRow(int nEntry, const std::string& strValue) {
    // Entries past the size are still kept in the arrays but have no row. The two rows on top
    // account for the offset of 2 below.
    if (nEntry >= m_nSize)
        return;
    // An entry at or past the count gets an empty name, which is how dropped entries lose their
    // label.
    UpdateColumn1(nEntry + 2, nEntry < m_nCount ? DatalogSourceName(nEntry) : std::string());
    UpdateColumn2(nEntry + 2, strValue);
}

bool CDatalogWnd::UploadDatalog(int nFirst, int nCount, CDatalogEntry* pEntries) {
    const std::string strText = FormatText("Uploading datalog at %d for %d", nFirst, nCount);
    LogMessageAlways(strText);
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    const uint8_t msg[5] = {opcUploadDatalog, uint8_t(nFirst), uint8_t(nFirst >> 8), uint8_t(nCount),
                            uint8_t(nCount >> 8)};
    // One leading byte, then three for each entry: source, value low byte, value high byte. The
    // size is checked against this before any byte is indexed.
    const int nReply = 3 * nCount + 1;
    if (!pWindow || !pWindow->SendMessageAndGetReply(msg, 5, nReply, 1) ||
        pWindow->LinkReply().size() < size_t(nReply)) {
        if (CCommWindowDlg* pActive = GetActiveCommWindowDlg())
            pActive->SetStatusText("Failure " + strText);
        return false;
    }
    for (int j = 0; j < nCount; ++j) {
        auto at = [&](int i) { return uint8_t(pWindow->LinkReply()[size_t(i)]); };
        CDatalogEntry entry;
        entry.nSource = at(1 + 3 * j);
        // The cast to 16 bits brings back the sign: bytes FE FF give -2, not 65534.
        entry.nValue = int16_t(at(2 + 3 * j) | (at(3 + 3 * j) << 8));
        if (pEntries)
            pEntries[j] = entry;
        const int i = nFirst + j;
        // The caller's buffer gets every entry read, while the window's arrays take just those
        // within their bounds.
        if (i >= 0 && i < kDatalogEntries) {
            m_anSources[size_t(i)] = entry.nSource;
            m_anValues[size_t(i)] = entry.nValue;
            ShowDatalogEntry(i);
        }
    }
    return true;
}

bool CDatalogWnd::ReadDatalogCounts() {
    int32_t nSize = 0, nNext = 0;
    if (!ReadWithRetry(nSize, 42, "DatalogSize", 24))
        return false;
    if (nSize != m_nReportedSize) {
        m_nReportedSize = nSize;
        ShowDatalogSize();
    }
    if (!ReadWithRetry(nNext, 64, "DatalogNext", 24))
        return false;
    // The robot counts bytes, three to an entry; a count past the entries kept is held there.
    const int32_t nCount = std::clamp<int32_t>(nNext / 3, 0, kDatalogEntries);
    // When the count falls from 12 to 4, entries 4 to 11 are zeroed and redrawn. m_nCount is
    // changed first, because the redraw uses it to decide that those rows have no name.
    if (nCount != m_nCount) {
        const int32_t nOld = m_nCount;
        m_nCount = nCount;
        for (int i = std::max(nCount, 0); i < nOld && i < kDatalogEntries; ++i) {
            m_anValues[size_t(i)] = 0;
            m_anSources[size_t(i)] = 0;
            ShowDatalogEntry(i);
        }
        ShowDatalogNext();
    }
    return true;
}

bool CDatalogWnd::ClearDatalog() {
    std::fill(m_anValues.begin(), m_anValues.end(), 0);
    std::fill(m_anSources.begin(), m_anSources.end(), 0);
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    if (!pWindow || !pWindow->ClearItems(128))
        return false;
    for (int i = 0; i < m_nSize; ++i)
        SetDatalogRow(i, "cleared");
    return true;
}

bool CDatalogWnd::Refresh(bool bFull, bool bTrace) {
    if (bFull)
        m_nRefreshState = DATALOG_REFRESH_START;
    if (IsHiddenForRefresh(bTrace) || !GetPlatformDescriptor().bDatalogRefresh)
        return true;
    if (m_nRefreshState == DATALOG_REFRESH_START) {
        BeginRefresh(DATALOG_REFRESH_CLEAR);
    }
    if (m_nRefreshState == DATALOG_REFRESH_CLEAR) {
        // A successful clear ends the call with the state unchanged, so the first call without
        // bTrace goes on to the counts. If the clear fails, the counts are read in this same call.
        if (bTrace && ClearDatalog())
            return true;
        m_nRefreshState = DATALOG_REFRESH_COUNTS;
    }
    if (m_nRefreshState == DATALOG_REFRESH_COUNTS) {
        if (!ReadDatalogCounts())
            return false;
        // Starts at 1 because entry 0 is covered by the count row.
        m_nRefreshIndex = 1;
        m_nRefreshState = DATALOG_REFRESH_ENTRIES;
    }
    if (m_nRefreshState != DATALOG_REFRESH_ENTRIES)
        return false;
    const int f = GetFirstVisibleRow() - 2, l = GetLastVisibleRow() - 2;
    // Skips entries scrolled off the top. With rows 10 to 30 in view, f is 8 and l is 28; with 20
    // entries logged, at most 12 are asked for, 8 to 19, fewer if the upload limit is lower.
    if (m_nRefreshIndex < f)
        m_nRefreshIndex = f;
    if (m_nRefreshIndex > l || m_nRefreshIndex >= m_nCount)
        return true;
    const int n = std::min(std::min(m_nCount - 1, l) - m_nRefreshIndex + 1, EntriesPerUpload());
    if (n <= 0)
        return true;
    // An invisible window passes over the entries without link traffic. A failed upload leaves the
    // index, so the next call asks for the same entries.
    if (!IsWindowVisible() || UploadDatalog(m_nRefreshIndex, n, nullptr))
        m_nRefreshIndex += n;
    return false;
}

void CDatalogWnd::SaveDatalog() {
    // Without fresh counts there is no telling how much to save, so no file is started.
    if (!ReadDatalogCounts())
        return;
    const std::string strPath = NextSnapshotPath("Datalog", ".csv", m_nSnapshotNumber);
    VeltraMessageBox(FormatText("Saving to file '%s'", strPath.c_str()), 0);
    const int k = EntriesPerUpload();
    std::string strText;
    CDatalogEntry entries[kDatalogUploadBuffer];
    // Starts at entry 0, unlike Refresh, and the uploads also update the window's arrays and rows
    // along the way.
    for (int s = 0; s < m_nCount; s += k) {
        const int n = std::min(m_nCount - s, k);
        if (!UploadDatalog(s, n, entries)) {
            VeltraMessageBox(FormatText("Datalog read failure at data point: %d to %d", s, s + n),
                             MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
            // Leaves only the loop: the entries gathered so far still go to the file below.
            break;
        }
        for (int j = 0; j < n; ++j)
            strText +=
                FormatText("%-4d, %-4d, %-7d\n", s + j, int(entries[j].nSource), int(entries[j].nValue));
    }
    // The file appears whole or not at all; what was read before a failure is kept.
    std::string strError;
    if (!platform::WriteFileAtomically(strPath, strText, &strError)) {
        VeltraMessageBox(FormatText("Snapshot file '%s' could not be opened", strPath.c_str()), 0);
        return;
    }
    // Set only after a successful write, so GetSavedPath keeps naming the last file that was
    // written.
    m_strSavedPath = strPath;
}

void SaveDatalogSnapshot() {
    if (!GetProgramDebugWindow())
        return;
    if (auto* pWindow = dynamic_cast<CDatalogWnd*>(GetDebugWindow(7)))
        pWindow->SaveDatalog();
}
