/*
 * Shows the robot's system parameters as a list and carries values between its rows and the robot.
 * Refresh drives the work: it either reads rows in view, in bulk or singly as the platform allows,
 * or on a trace pass writes the program's kept values back row by row. m_nRefreshIndex remembers
 * the position between calls, so each call does a limited piece of work. Values read or restored
 * reach the screen through SetSystemParameterRow, while a typed value goes through
 * WriteEditedValue to the robot first and into its cell only if that write succeeds.
 */
#include "debugger/system_parameters_window.h"

#include "compiler/codegen/operand_text.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/types.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "debugger/debug_access.h"
#include "debugger/program_debug.h"
#include "link/comm_link.h"
#include "robot_tools/system_parameters.h"

#include <algorithm>
#include <mutex>

namespace {

// The program's own declaration of a system parameter, when it has one.
CSymbol* DeclaredSymbol(const SystemParameter& p) {
    // The index is checked before it is used on the table. A null result sends callers to the
    // generic name and type.
    if (p.nSourceType != 24 || p.nIndex < 0 || p.nIndex >= CGlobalNameMaps::kSourceType24Values)
        return nullptr;
    return TheCompilation().globalNameMaps.apSourceType24[p.nIndex];
}

// Zero in both limits means the row has no range; 0 to 100 or -5 to 0 counts as one.
bool HasRange(const SystemParameter& p) {
    return p.nMinimum != 0 || p.nMaximum != 0;
}

// The value the program keeps for the row; false when it keeps none.
bool PcSideValue(const SystemParameter& p, int32_t& nValue) {
    // On false nValue is left as the caller set it, so the result must be tested first.
    switch (p.eValue) {
    case SystemParameter::Zero:
        nValue = 0;
        return true;
    case SystemParameter::Setting:
        nValue = ReadSetting(p.pSetting);
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<CListColumn> CSystemParametersWnd::GetColumnTable() {
    return {{"Index", 1, 75}, {"Variable", 0, 200}, {"Value", 1, 100}};
}

int CSystemParametersWnd::GetRowCount() {
    return GetSystemParameterCount();
}

std::string CSystemParametersWnd::GetSystemParameterName(int nRow) {
    const SystemParameter& p = GetSystemParameterRow(nRow);
    if (CSymbol* pSymbol = DeclaredSymbol(p))
        return pSymbol->GetName();
    return FormatOperandName(1, p.nSourceType, p.nIndex);
}

void CSystemParametersWnd::SetSystemParameterRow(int nRow, int32_t nValue) {
    // The mutex is recursive, so a thread that already holds it can come in here again.
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    const SystemParameter& p = GetSystemParameterRow(nRow);
    // Without a declaration the value is taken as a signed short number.
    CTypeDescriptor type(nullptr, btNumeric, dtShort, indNone);
    bool bSigned = true;
    if (CSymbol* pSymbol = DeclaredSymbol(p)) {
        type = pSymbol->GetTypeDescriptor();
        if (auto* pVariable = dynamic_cast<CVariableSymbol*>(pSymbol))
            bSigned = pVariable->IsSigned();
    }
    std::string strText;
    // A name the typedef gives for the value wins over a number. Plain short and long values then
    // follow the row's display type, and other types are formatted from the declared type.
    auto* pTypedef = dynamic_cast<CVariableSymbol*>(type.pTypedef);
    if (!(pTypedef && pTypedef->GetValueName(nValue, strText))) {
        if (type.nBaseType == btNumeric && (type.nDataType == dtShort || type.nDataType == dtLong))
            strText = FormatValueByDisplayType(p.nSourceType, p.nIndex, nValue);
        else
            FormatTypedValue(nValue, type.nBaseType, type.nDataType, bSigned, strText);
    }
    if (!IsWindowVisible())
        return;
    UpdateCell(GetSystemParameterName(nRow), 1, nRow);
    UpdateColumn2(nRow, strText);
}

bool CSystemParametersWnd::ReadSystemParametersBulk() {
    const int f = GetFirstVisibleRow(), l = std::min(GetLastVisibleRow(), GetRowCount() - 1);
    if (l < f)
        return true;
    // The view may have been scrolled since the last call, so the position is pulled back into it.
    // With rows 10 to 29 in view and a position of 0, the first call reads rows 10 to 23 and
    // leaves 24; the second reads the 6 rows 24 to 29, is complete and leaves 10.
    const int nFirst = std::clamp(m_nRefreshIndex, f, l);
    const int nCount = std::min(kBulkSystemParameterItems, l - nFirst + 1);
    const bool bComplete = nFirst + nCount - 1 == l;
    const int nNext = bComplete ? f : nFirst + nCount;
    uint8_t msg[3 + 3 * kBulkSystemParameterItems] = {opcSystemFunction, sysFuncBulkSysParms,
                                                      uint8_t(nCount)};
    for (int j = 0; j < nCount; ++j) {
        const SystemParameter& p = GetSystemParameterRow(nFirst + j);
        // Three bytes ask for each row: the type, then the index with its high byte first. Index
        // 300 goes out as 1 and 44.
        msg[3 + 3 * j] = uint8_t(p.nSourceType);
        msg[4 + 3 * j] = uint8_t(p.nIndex >> 8);
        msg[5 + 3 * j] = uint8_t(p.nIndex);
    }
    const int nReplyLength = 4 * nCount + 2;
    CProgramDebugDlg* pWindow = GetProgramDebugWindow();
    if (!pWindow || !pWindow->SendMessageAndGetReply(msg, 3 + 3 * nCount, nReplyLength, 1) ||
        pWindow->LinkReply().size() < size_t(nReplyLength)) {
        if (pWindow)
            pWindow->SetStatusText("Failure reading bulk system parms");
        // m_nRefreshIndex is not moved on failure, so the next call asks for the same rows again.
        g_debugRetry.bLastReadFailed = true;
        g_debugRetry.nFailedItem = 0;
        return false;
    }
    m_nRefreshIndex = nNext;
    g_debugRetry.bLastReadFailed = false;
    const std::string strReply = pWindow->LinkReply(); // the rows' texts may log, and a log may talk
    // The cast to uint8_t keeps a byte of 0x80 or more from spreading its sign over the higher
    // bytes when the parts are joined.
    auto at = [&](size_t i) { return uint32_t(uint8_t(strReply[i])); };
    for (int j = 0; j < nCount; ++j) {
        // Values start at byte 1 with four bytes each, low byte first. Row 2 of the reply starts
        // at byte 9, and 2C 01 00 00 there gives 300.
        const size_t b = 1 + 4 * size_t(j);
        SetSystemParameterRow(nFirst + j,
                              int32_t(at(b) | (at(b + 1) << 8) | (at(b + 2) << 16) | (at(b + 3) << 24)));
    }
    return bComplete;
}

bool CSystemParametersWnd::ReadSystemParameterRow(int nRow) {
    if (nRow < GetFirstVisibleRow() || nRow > GetLastVisibleRow())
        return true;
    const SystemParameter& p = GetSystemParameterRow(nRow);
    int32_t nValue = 0;
    bool bDone = false;
    // A row that keeps failing is given up after a few attempts, so the poll moves on.
    if (ReadForRefresh(nValue, p.nIndex, GetSystemParameterName(nRow), p.nSourceType, bDone))
        SetSystemParameterRow(nRow, nValue);
    return bDone;
}

bool CSystemParametersWnd::RestoreSystemParameter(int nRow) {
    const SystemParameter& p = GetSystemParameterRow(nRow);
    int32_t nValue = 0;
    // True means the row needs no more work, also when it is skipped; false makes Refresh try it
    // again on its next call.
    if (!PcSideValue(p, nValue) || (p.nSourceType == 24 && p.nIndex == 7))
        return true;
    // The robot window's connect-time write skips the same values: a negative power-down or servo
    // interval setting means "leave the robot's own", and a value out of the row's range is not one
    // the robot may be given.
    if (p.nSourceType == 24 && ((p.nIndex == 20 && nValue < 0) || (p.nIndex == 91 && nValue < 0)))
        return true;
    if (HasRange(p) && (nValue < p.nMinimum || nValue > p.nMaximum))
        return true;
    const std::string strName = GetSystemParameterName(nRow);
    if (!WriteWithRetry(strName, p.nSourceType, p.nIndex, nValue))
        return false;
    // A hidden window skips the read-back and keeps the written value. In a visible one nValue is
    // replaced by what the robot reports.
    if (IsWindowVisible() && !ReadWithRetry(nValue, p.nIndex, strName, p.nSourceType))
        return false;
    SetSystemParameterRow(nRow, nValue);
    return true;
}

bool CSystemParametersWnd::Refresh(bool bFull, bool bTrace) {
    if (bFull)
        m_nRefreshIndex = 0;
    if (m_nRefreshIndex >= GetRowCount())
        return true;
    if (IsHiddenForRefresh(bTrace))
        return true;
    // One row is handled per call, and false is returned even after the last one; the following
    // call finds the index at the row count and returns true.
    if (bTrace) {
        if (RestoreSystemParameter(m_nRefreshIndex))
            ++m_nRefreshIndex;
        return false;
    }
    if (GetPlatformDescriptor().bSystemParamRefresh)
        return ReadSystemParametersBulk();
    if (ReadSystemParameterRow(m_nRefreshIndex))
        ++m_nRefreshIndex;
    return false;
}

void CSystemParametersWnd::WriteEditedValue(int nRow, int nColumn, const std::string& strText) {
    if (nColumn != 2 || nRow < 0 || nRow >= GetRowCount())
        return;
    int32_t nValue = 0;
    if (!ParseTypedValue(strText, nValue))
        return;
    const SystemParameter& p = GetSystemParameterRow(nRow);
    if (p.eValue == SystemParameter::ReadOnly)
        return;
    // A typed value is moved to the nearest limit, so 25 in a range of 1 to 10 is written as 10.
    // RestoreSystemParameter skips such a value instead.
    if (HasRange(p))
        nValue = std::clamp(nValue, p.nMinimum, p.nMaximum);
    if (!WriteWithRetry(GetSystemParameterName(nRow), p.nSourceType, p.nIndex, nValue))
        return;
    UpdateCell(FormatValueByDisplayType(p.nSourceType, p.nIndex, nValue), 2, nRow);
}
