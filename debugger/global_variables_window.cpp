/*
 * Keeps the table behind the global variables list and moves values between it, the screen and the
 * robot. RebuildRows turns the compiler's address map into rows; Refresh picks a piece of the
 * visible rows, RefreshGlobalRange reads it, and FormatGlobalValue turns the stored words into
 * cell text. One array serves two indexes: offset, type and symbol belong to row r, while nValue
 * belongs to memory word w, so a row's value is found through its nOffset / 2. Edits go the other
 * way, from text to words to the robot, and snapshots write out the cell texts as shown.
 */
#include "debugger/global_variables_window.h"

#include "compiler/codegen/memory_allocation.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/operand.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "debugger/debug_access.h"
#include "debugger/device_access.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"
#include "link/link_format.h"
#include "platform/nxt/nxt_transport.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int g_nGlobalsPieceEnd = -1;

namespace {

// The refresh's states: begun, the trace's clear, then the visible rows read piece by piece.
enum : int { GLOBALS_REFRESH_START = 0, GLOBALS_REFRESH_CLEAR = 1, GLOBALS_REFRESH_READ = 2 };

bool BigEndian() {
    return GetPlatformDescriptor().bBigEndian != 0;
}

bool IsHiddenDeclaration(const CSymbol& symbol) {
    if (symbol.bInSystemFile || symbol.IsDefinedInFlaggedFile())
        return true;
    // Index 0 is the program's main source file, the one NextSnapshotPath asks for, so only higher
    // indexes are looked up as system includes.
    const int nFile = symbol.posDeclared.nFileIndex;
    return nFile > 0 && TheCompilation().sourceFiles.IsSystemIncludeFile(nFile);
}

// Size in bytes of one value. A type with no fixed size here gives 0, which RowSize raises to 1. A
// string takes 20 bytes, which is ten words.
int DataSize(int nDataType) {
    switch (nDataType) {
    case dtByte:
        return 1;
    case dtShort:
        return 2;
    case dtLong:
    case dtFloat:
        return 4;
    case dtString:
        return 20;
    default:
        return 0;
    }
}

} // namespace

// Passing false keeps on disk a snapshot file that is still open; only its handle is released.
CGlobalVariablesWnd::~CGlobalVariablesWnd() {
    CloseSnapshotFile(false);
}

std::vector<CListColumn> CGlobalVariablesWnd::GetColumnTable() {
    return {{"Index", 1, 75}, {"Variable", 0, 200}, {"Value", 1, 100}};
}

// A part of a variable (an array element or a struct member) has a row of its own.
static bool IsVariablePart(const CSymbol* pSymbol) {
    auto* pVariable = dynamic_cast<const CVariableSymbol*>(pSymbol);
    return pVariable && (pVariable->pOwner || pVariable->IsArray());
}

// Walks the variable memory byte by byte and makes a row for each address that carries a symbol.
// Rows therefore stand in ascending offset order, which Refresh relies on when it looks for the
// next piece.
void CGlobalVariablesWnd::RebuildRows() {
    for (CGlobalEntry& e : m_table)
        e = CGlobalEntry{};
    // The row count is 0 first, so that the list is cleared of the earlier program's rows.
    m_nRows = 0;
    CDebugListWnd::RebuildRows();
    // The address names come with the debugger's start; a window made before it builds them.
    if (TheCompilation().pGlobalSymbolTable && TheCompilation().globalNameMaps.nAddressNamesWritten == 0)
        WriteAllDeclarations(TheCompilation().pGlobalSymbolTable);
    // The lower of the two sizes is used, so the loop stays inside the address map even when the
    // platform has more memory than the map has entries.
    const int nMemory = std::min<int>(GetPlatformDescriptor().nVariableMemory,
                                      int(TheCompilation().globalNameMaps.aAddresses.size()));
    CSymbol* pOwner = nullptr;
    for (int o = 0; o < nMemory; ++o) {
        CSymbol* pSymbol = TheCompilation().globalNameMaps.aAddresses[size_t(o)].pSymbol;
        if (!pSymbol)
            continue;
        // Elements and members stay with the variable they belong to.
        auto* pVariable = dynamic_cast<CVariableSymbol*>(pSymbol);
        // A symbol starts a new owner unless it is a variable with an owner of its own. The hidden
        // test below is made on the owner, so the members of a variable from a system file are
        // left out together with it.
        if (!pOwner || (pSymbol != pOwner && !(pVariable && pVariable->pOwner)))
            pOwner = pSymbol;
        if (IsHiddenDeclaration(*pOwner))
            continue;
        // The table's last entry is the end marker.
        if (m_nRows >= kGlobalTableEntries)
            break;
        CGlobalEntry& e = m_table[size_t(m_nRows++)];
        e.nOffset = o;
        pSymbol->GetResolvedType(e.type);
        e.pSymbol = pSymbol;
    }
    // The end marker's offset is the first byte after the last row: a struct member of type dtLong
    // at offset 10 puts it at 14. Refresh reads the entry after the last visible row to learn
    // where that row stops, so the marker must exist even when the last row of the table is in
    // view.
    CGlobalEntry& end = m_table[size_t(m_nRows)];
    end.nOffset = m_nRows ? m_table[size_t(m_nRows - 1)].nOffset + RowSize(m_nRows - 1) : 0;
    end.type = CTypeDescriptor(nullptr, btNumeric, GetPlatformDescriptor().bByteVariables ? dtByte : dtShort,
                               indNone);
    end.pSymbol = nullptr;
    EnsureRows(m_nRows);
    for (int r = 0; r < m_nRows; ++r)
        SetGlobalRow(r, std::string());
}

// The label is the word number, with H or L added for a byte variable to tell which half it fills.
// A byte at offset 7 is labelled 3H on a little-endian platform and 3L on a big-endian one.
void CGlobalVariablesWnd::FormatRowLabel(int nRow, std::string& strText) {
    if (nRow < 0 || nRow >= kGlobalTableEntries) {
        strText = FormatText("%d", nRow);
        return;
    }
    const CGlobalEntry& e = m_table[size_t(nRow)];
    const int o = e.nOffset;
    if (e.pSymbol && e.type.nDataType == dtByte) {
        // The half of the word that holds the byte follows the platform's byte order.
        const bool bHigh = BigEndian() ? (o % 2 == 0) : (o % 2 == 1);
        strText = FormatText("%d%c", o / 2, bHigh ? 'H' : 'L');
        return;
    }
    strText = FormatText("%d", o / 2);
}

// A whole variable counts with all its memory, an array element or struct member only with the
// size of its data type. The result is at least 1, so a row covers at least its own first byte in
// the piece arithmetic of Refresh.
int CGlobalVariablesWnd::RowSize(int nRow) const {
    const CGlobalEntry& e = m_table[size_t(nRow)];
    auto* pVariable = dynamic_cast<CVariableSymbol*>(e.pSymbol);
    if (pVariable && !IsVariablePart(pVariable)) {
        int32_t nClass = 0;
        return std::max(GetVariableMemorySize(*pVariable, nClass), 1);
    }
    return std::max(DataSize(e.type.nDataType), 1);
}

void CGlobalVariablesWnd::SetGlobalRow(int nRow, const std::string& strValue) {
    // The lock is recursive because Refresh already holds it when a read ends up here through
    // RefreshGlobalRange and ShowGlobalValue.
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    const CGlobalEntry& e = m_table[size_t(nRow)];
    std::string strName = "unused";
    if (e.pSymbol) {
        strName = TheCompilation().globalNameMaps.GetAddressName(e.nOffset);
        // The address has a symbol but the name map holds no text for it.
        if (strName.empty())
            strName = "Bad";
    }
    UpdateColumn1(nRow, strName);
    UpdateColumn2(nRow, strValue);
}

// Takes type and offset from the row's entry and the value from the word entries starting at w.
// Nothing is read from the robot, so the result is as fresh as the last RefreshGlobalRange or
// edit. A data type without a case gives an empty text.
std::string CGlobalVariablesWnd::FormatGlobalValue(int nRow) {
    const CGlobalEntry& e = m_table[size_t(nRow)];
    const int o = e.nOffset, w = o / 2;
    // Words beyond the table count as 0, so a long or a string at the very end does not index past
    // it.
    auto word = [&](int i) { return i >= 0 && i < kGlobalTableEntries ? m_table[size_t(i)].nValue : 0; };
    const bool bBig = BigEndian();
    const auto* pVariable = dynamic_cast<const CVariableSymbol*>(e.pSymbol);
    const bool bSigned = !pVariable || pVariable->IsSigned();
    int32_t v = 0;
    switch (e.type.nDataType) {
    case dtByte: {
        const bool bHigh = bBig ? (o % 2 == 0) : (o % 2 == 1);
        int32_t b = bHigh ? (word(w) >> 8) & 0xFF : word(w) & 0xFF;
        // The byte is widened by the variable's signedness: 0xFF becomes -1 when signed and 255
        // when unsigned. A symbol that is not a variable counts as signed.
        v = bSigned ? int32_t(int8_t(b)) : b;
        break;
    }
    case dtShort:
        v = word(w);
        break;
    case dtLong:
    case dtFloat: {
        // Stored words are sign-extended, so both are cut to 16 bits first; otherwise a negative
        // low word would fill the upper half with ones. Words 0x0001 and 0x8000 give 0x80000001 on
        // a little-endian platform and 0x00018000 on a big-endian one. A float takes the same
        // path, as its bit pattern.
        uint32_t a = uint32_t(word(w)) & 0xFFFF, b = uint32_t(word(w + 1)) & 0xFFFF;
        v = int32_t(bBig ? (a << 16) | b : (b << 16) | a);
        break;
    }
    case dtString: {
        std::string strText = "\"";
        for (int i = 0; i < 20; ++i) {
            int32_t x = word(w + i / 2);
            bool bHighFirst = bBig;
            // The first character of each pair is in the high byte on a big-endian platform and in
            // the low byte otherwise. The text ends at a zero byte or after 20 characters, as a
            // full string has no terminator.
            int c = ((i % 2 == 0) == bHighFirst) ? (x >> 8) & 0xFF : x & 0xFF;
            if (c == 0)
                break;
            strText += char(c);
        }
        strText += "\"";
        EscapeStringForDisplay(strText);
        return strText;
    }
    default:
        return std::string();
    }
    // When the type is a typedef that has a name for this value, the name is shown in place of the
    // number.
    if (auto* pTypedef = dynamic_cast<CVariableSymbol*>(e.type.pTypedef)) {
        std::string strName;
        if (pTypedef->GetValueName(v, strName))
            return strName;
    }
    std::string strText;
    FormatTypedValue(v, e.type.nBaseType, e.type.nDataType, bSigned, strText);
    return strText;
}

void CGlobalVariablesWnd::ShowGlobalValue(int nRow) {
    if (IsWindowVisible())
        SetGlobalRow(nRow, FormatGlobalValue(nRow));
}

// Reads whole words from the robot into the table and then redraws the rows that start in the
// range. A hidden window or an empty range counts as success without a read; a range over the
// buffer's 500 bytes or a failed link gives false and leaves the table as it was.
bool CGlobalVariablesWnd::RefreshGlobalRange(int nStart, int nCount) {
    nStart &= ~1;
    const int nWords = (nCount + 1) / 2;
    if (!IsWindowVisible() || nWords <= 0)
        return true;
    const int nFirst = nStart / 2, nLast = nFirst + nWords - 1;
    uint8_t buffer[500] = {};
    if (nWords * 2 > int(sizeof buffer))
        return false;
    if (IsNxtFamilyPlatform()) {
        std::string strText = LinkFormat("Loading global locations %d - %d", nFirst, nLast);
        LogMessage(strText, 15);
        ReportReadStatus(strText); // counts the attempt: a read that failed before is a retry
        // Only a read that the transport completed is fresh; the buffer of a failed one is dropped.
        platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
        if (!pTransport || !pTransport->readVariables(nStart, nWords * 2, buffer)) {
            const std::string strError = pTransport ? pTransport->lastErrorText() : "No NXT link";
            // The retry wording is used only when the failure before this one was recorded under
            // the same item number, 0. It has to be worked out before the two fields are set again
            // below.
            const bool bRetry = g_debugRetry.bLastReadFailed && g_debugRetry.nFailedItem == 0;
            if (CCommWindowDlg* pWindow = GetActiveCommWindowDlg())
                pWindow->SetStatusText(bRetry ? LinkFormat("Failure %s. Retry %d. %s", strText.c_str(),
                                                           int(g_debugRetry.nRetryCount), strError.c_str())
                                              : "Failure " + strText);
            g_debugRetry.bLastReadFailed = true;
            g_debugRetry.nFailedItem = 0;
            return false;
        }
        g_debugRetry.bLastReadFailed = false;
    } else {
        std::string strText = LinkFormat("Reading global locations %d - %d", nFirst, nLast);
        LogMessage(strText, 15);
        CProgramDebugDlg* pWindow = GetProgramDebugWindow();
        // The start goes out as a word number, high byte first, and the length as a word count in
        // one byte. The buffer check above keeps that count at 250 or less, so it fits. The NXT
        // branch passes a byte offset and a byte count instead.
        const uint8_t msg[4] = {opcUploadGlobals, uint8_t(nFirst >> 8), uint8_t(nFirst), uint8_t(nWords)};
        // The reply has one byte ahead of the data, hence the extra 1 in the expected length and
        // in the copy below. A shorter reply is handled as a failed read.
        if (!pWindow || !pWindow->SendMessageAndGetReply(msg, 4, nWords * 2 + 1, 1) ||
            pWindow->LinkReply().size() < size_t(nWords) * 2 + 1) {
            if (pWindow)
                pWindow->SetStatusText("Failure " + strText);
            g_debugRetry.bLastReadFailed = true;
            g_debugRetry.nFailedItem = 0;
            return false;
        }
        g_debugRetry.bLastReadFailed = false;
        std::string& strReply = pWindow->LinkReply();
        UnmaskReply(strReply);
        for (int i = 0; i < nWords * 2; ++i)
            buffer[i] = uint8_t(strReply[size_t(i) + 1]);
    }
    const bool bBig = BigEndian();
    for (int i = 0; i < nWords && nFirst + i < kGlobalTableEntries; ++i) {
        // Bytes 0x34, 0x12 make 0x1234 on a little-endian platform and 0x3412 on a big-endian one.
        uint16_t v = bBig ? uint16_t((buffer[2 * i] << 8) | buffer[2 * i + 1])
                          : uint16_t(buffer[2 * i] | (buffer[2 * i + 1] << 8));
        // The index is the word number, not a row; the cast to int16_t gives the sign extension
        // that the table's values have.
        m_table[size_t(nFirst + i)].nValue = int16_t(v);
    }
    // Redrawing waits until all words are stored, because a long, a float or a string is put
    // together from several of them.
    for (int r = 0; r < m_nRows; ++r)
        if (m_table[size_t(r)].nOffset >= nStart && m_table[size_t(r)].nOffset < nStart + nCount)
            ShowGlobalValue(r);
    return true;
}

// Does one step of a pass per call: it returns false while there may be more to do and true when
// the pass is over or the window is hidden. The first call only begins the pass, and each later
// one reads at most one piece, so a long list does not hold the link in a single call.
bool CGlobalVariablesWnd::Refresh(bool bFull, bool bTrace) {
    if (bFull)
        m_nRefreshState = GLOBALS_REFRESH_START;
    if (IsHiddenForRefresh(bTrace))
        return true;
    if (m_nRefreshState != GLOBALS_REFRESH_CLEAR && m_nRefreshState != GLOBALS_REFRESH_READ) {
        BeginRefresh(GLOBALS_REFRESH_CLEAR);
        return false;
    }
    if (m_nRefreshState == GLOBALS_REFRESH_CLEAR) {
        // Starting at -1 lets a row at offset 0 pass the "greater than" test below.
        g_nGlobalsPieceEnd = -1;
        // A trace only clears and reads nothing. The state stays at the clear step, so when
        // ClearValues fails the next call tries it again.
        if (bTrace)
            return ClearValues();
        m_nRefreshState = GLOBALS_REFRESH_READ;
    }
    int nTop = GetFirstVisibleRow(), nBottom = std::min(GetLastVisibleRow(), m_nRows - 1);
    if (nTop > nBottom)
        return true;
    int nFirstRow = -1;
    for (int r = nTop; r <= nBottom; ++r)
        if (m_table[size_t(r)].nOffset > g_nGlobalsPieceEnd) {
            nFirstRow = r;
            break;
        }
    if (nFirstRow < 0)
        return true;
    const int nStart = m_table[size_t(nFirstRow)].nOffset;
    // Both ends are inclusive. The piece is limited by the bytes one reply may carry and by the
    // start of the entry after the last visible row, which may be the end marker.
    int nEnd = std::min(nStart + GetPollReplyLimit() - 1, m_table[size_t(nBottom) + 1].nOffset - 1);
    // The first row that would be cut by the limit ends the piece just before it. With a limit of
    // 10 and longs at 0, 4 and 8, nEnd starts as 9, the row at 8 would reach 11, and nEnd becomes
    // 7; the next call goes on at 8.
    for (int r = nFirstRow; r <= nBottom; ++r)
        if (m_table[size_t(r)].nOffset + RowSize(r) - 1 > nEnd) {
            nEnd = m_table[size_t(r)].nOffset - 1;
            break;
        }
    if (nStart > nEnd)
        return true;
    // Set before the read so that a failure still moves the pass on: the next call starts at the
    // first row beyond nStart instead of repeating the same one. Only a successful read moves the
    // mark to the end of the piece.
    g_nGlobalsPieceEnd = nStart;
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    if (RefreshGlobalRange(nStart, nEnd - nStart + 1))
        g_nGlobalsPieceEnd = nEnd;
    return false;
}

bool CGlobalVariablesWnd::ClearValues() {
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    // The robot is cleared first. If that fails, the table and the cells keep what they had.
    if (!pWindow || !pWindow->ClearItems(4))
        return false;
    for (int r = 0; r < m_nRows; ++r) {
        m_table[size_t(r)].nValue = 0;
        SetGlobalRow(r, std::string());
    }
    return true;
}

// Parses the text by the row's type, puts the result into the word table and sends it to the
// robot. Empty text, text that does not parse and types without a case change nothing.
void CGlobalVariablesWnd::WriteEditedValue(int nRow, int /*nColumn*/, const std::string& strText) {
    if (nRow < 0 || nRow >= m_nRows || strText.empty())
        return;
    CGlobalEntry& e = m_table[size_t(nRow)];
    const int o = e.nOffset, w = o / 2;
    const int nDataType = e.type.nDataType;
    const bool bBig = BigEndian();
    auto setWord = [&](int i, int32_t v) {
        if (i >= 0 && i < kGlobalTableEntries)
            m_table[size_t(i)].nValue = int16_t(uint16_t(v));
    };
    // Splits 32 bits over two words in the order FormatGlobalValue joins them: 0x00012345 is
    // stored on a little-endian platform as 0x2345 in w and 0x0001 in w + 1.
    auto setPair = [&](uint32_t v) {
        setWord(w, int32_t(bBig ? v >> 16 : v & 0xFFFF));
        setWord(w + 1, int32_t(bBig ? v & 0xFFFF : v >> 16));
    };
    const std::string strName = e.pSymbol ? e.pSymbol->GetName() : std::string("unused");
    int32_t n = 0;
    switch (nDataType) {
    case dtByte: {
        if (!ParseTypedValue(strText, n))
            return;
        const auto* pVariable = dynamic_cast<const CVariableSymbol*>(e.pSymbol);
        const bool bSigned = !pVariable || pVariable->IsSigned();
        // A byte is addressed by its byte offset o, while the other types are written below word
        // by word under their word numbers.
        WriteWithRetry(strName, bSigned ? srcSignedByte : srcUnsignedByte, o, n & 0xFF);
        const bool bHigh = bBig ? (o % 2 == 0) : (o % 2 == 1);
        int32_t x = m_table[size_t(w)].nValue & 0xFFFF;
        // Replaces one half of the stored word and keeps the other, which may belong to another
        // variable: 0x1234 with a new high byte 0xAB becomes 0xAB34.
        x = bHigh ? (x & 0x00FF) | ((n & 0xFF) << 8) : (x & 0xFF00) | (n & 0xFF);
        setWord(w, x);
        ShowGlobalValue(nRow);
        return;
    }
    case dtShort:
        if (!ParseTypedValue(strText, n))
            return;
        setWord(w, n);
        break;
    case dtLong:
        if (!ParseTypedValue(strText, n))
            return;
        setPair(uint32_t(n));
        break;
    case dtFloat: {
        float f = 0;
        if (!ConvertValue(strText, f))
            return;
        // The words hold the float's bit pattern, not its rounded number: 1.0 is 0x3F800000, so on
        // a little-endian platform w gets 0 and w + 1 gets 0x3F80.
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        setPair(u);
        break;
    }
    case dtString: {
        // Shorter text is filled up with zeros, which also overwrites the rest of a longer earlier
        // string; text beyond 20 bytes is cut off.
        char text[20] = {};
        std::memcpy(text, strText.data(), std::min<size_t>(strText.size(), 20));
        for (int i = 0; i < 10; ++i) {
            uint8_t a = uint8_t(text[2 * i]), b = uint8_t(text[2 * i + 1]);
            setWord(w + i, bBig ? (a << 8) | b : a | (b << 8));
        }
        break;
    }
    default:
        return;
    }
    const int nWords = (DataSize(nDataType) + 1) / 2;
    // Sends one, two or ten words, depending on the type. The first word that fails ends the loop,
    // and the cell then keeps its earlier text.
    for (int i = 0; i < nWords; ++i)
        if (!WriteWithRetry(strName, srcGlobalWord, w + i, m_table[size_t(w + i)].nValue))
            return;
    ShowGlobalValue(nRow);
}

// Takes the text from the list cell and does not ask the robot. A variable with a row gives true
// even before its first read, with a hint in place of the value; one without a row falls back to
// the text of its operand, and false means there was nothing to show.
bool CGlobalVariablesWnd::GetVariableValueText(const CSymbol* pSymbol, std::string& strText) {
    for (int r = 0; r < m_nRows; ++r)
        if (m_table[size_t(r)].pSymbol == pSymbol) {
            strText = GetCellText(r, 2);
            if (strText.empty())
                strText = "refresh req'd";
            return true;
        }
    if (const auto* pVariable = dynamic_cast<const CVariableSymbol*>(pSymbol)) {
        strText = FormatOperandText(pVariable->opValue);
        return !strText.empty();
    }
    return false;
}

// ---- Snapshots ----------------------------------------------------------------------------------

void CGlobalVariablesWnd::CloseSnapshotFile(bool bDelete) {
    // The handle is null once a snapshot has been finished, so a later call with bDelete set
    // removes only a file that was still open, not a completed one.
    if (!m_pSnapshot)
        return;
    std::fclose(m_pSnapshot);
    m_pSnapshot = nullptr;
    if (bDelete)
        std::remove(m_strSnapshotPath.c_str());
}

std::string NextSnapshotPath(const std::string& strBase, const std::string& strExtension, int& nNumber) {
    const std::string strFolder = PathDriveDir(TheCompilation().sourceFiles.GetSourceFilePathName(0));
    // The counter is raised before use and keeps the number chosen, so the window's initial -1
    // makes the first file 000 and the next search starts after the last one. If 000 and 001
    // exist, the box lists "0, 1" and the path ends in 002.
    ++nNumber;
    std::string strPath, strSkipped;
    for (;;) {
        strPath = FormatText("%s%s%03d%s", strFolder.c_str(), strBase.c_str(), nNumber, strExtension.c_str());
        if (access(strPath.c_str(), F_OK) != 0)
            break;
        strSkipped = strSkipped.empty() ? FormatText("%d", nNumber)
                                        : FormatText("%s, %d", strSkipped.c_str(), nNumber);
        ++nNumber;
    }
    if (!strSkipped.empty())
        VeltraMessageBox(FormatText("Skipped existing snapshot files: %s", strSkipped.c_str()), 0);
    return strPath;
}

bool CGlobalVariablesWnd::OpenSnapshotFile(const std::string& strBase, const std::string& strExtension) {
    CloseSnapshotFile(true);
    m_strSnapshotPath = NextSnapshotPath(strBase, strExtension, m_nSnapshotNumber);
    // Created anew (never an existing file) and locked against other writers.
    int fd = ::open(m_strSnapshotPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // The lock attempt does not wait. If it is refused, the descriptor is closed and set to -1, so
    // this case shares the error path below.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
    }
    // fdopen takes over the descriptor only when it succeeds; after a failure it still has to be
    // closed here.
    if (fd < 0 || !(m_pSnapshot = ::fdopen(fd, "w"))) {
        if (fd >= 0)
            ::close(fd);
        // The path was free when NextSnapshotPath chose it, so a readable file at this point picks
        // the "already open" message, and otherwise the general one is shown.
        const bool bReadable = access(m_strSnapshotPath.c_str(), R_OK) == 0;
        VeltraMessageBox(FormatText(bReadable ? "Snapshot file '%s' is already open by another application"
                                              : "Snapshot file '%s' could not be opened",
                                    m_strSnapshotPath.c_str()),
                         0);
        return false;
    }
    VeltraMessageBox(FormatText("Saving to file '%s'", m_strSnapshotPath.c_str()), 0);
    return true;
}

// Goes over the rows twice: first to find the widest text of each column, then to write the
// aligned lines. Values come from the cells, so a row that has not been read yet is saved with an
// empty value.
void CGlobalVariablesWnd::WriteGlobalSnapshot() {
    if (!OpenSnapshotFile("GlobalSnapshot", ".txt"))
        return;
    size_t w1 = 0, w2 = 0, w3 = 0;
    for (int r = 0; r < m_nRows; ++r) {
        if (!m_table[size_t(r)].pSymbol)
            continue;
        w1 = std::max(w1, FormatText("%d", int(m_table[size_t(r)].nOffset)).size());
        w2 = std::max(w2, GetCellText(r, 1).size());
        w3 = std::max(w3, GetCellText(r, 2).size());
    }
    // Builds the format string for the lines, with the percent signs passed in as arguments so
    // that they survive this first formatting. Widths 4, 10 and 6 give the fields %-4d, %-10s and
    // %6s: offset and name left-aligned, value right-aligned.
    const std::string strFormat = FormatText("%s-%d%c, \t%s-%d%c, \t%s%d%c\n", " %", int(w1), 'd', "  %",
                                             int(w2), 's', "  %", int(w3), 's');
    bool bOk = true;
    for (int r = 0; r < m_nRows; ++r) {
        if (!m_table[size_t(r)].pSymbol)
            continue;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        bOk &= std::fprintf(m_pSnapshot, strFormat.c_str(), int(m_table[size_t(r)].nOffset),
                            GetCellText(r, 1).c_str(), GetCellText(r, 2).c_str()) >= 0;
#pragma GCC diagnostic pop
    }
    // Buffered text may reach the disk only now, so a write error can first show up in the flush
    // and has to count as well.
    bOk &= std::fflush(m_pSnapshot) == 0;
    std::fclose(m_pSnapshot);
    // Cleared so that CloseSnapshotFile, called by the next snapshot or the destructor, does not
    // close the handle a second time.
    m_pSnapshot = nullptr;
    if (!bOk) {
        // A partly written file is removed rather than left looking like a complete snapshot.
        std::remove(m_strSnapshotPath.c_str());
        VeltraMessageBox(FormatText("Snapshot file '%s' could not be opened", m_strSnapshotPath.c_str()), 0);
    }
}
