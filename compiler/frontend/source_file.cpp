#include "compiler/frontend/source_file.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/compile_options.h"
#include "core/format.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/slot.h"
#include "core/text_line.h"

#include <cctype>

namespace {

PfnMakeBreakpointList s_pfnMakeBreakpointList = nullptr;

constexpr int kNoLineObjectFrom = 59999; // lines at or above this never carry messages

std::string LowerCase(std::string strText) {
    for (char& c : strText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

} // namespace

const char* GetSourceFileKindName(int nKind) {
    static const char* const s_apszNames[4] = {"Main", "User Include", "Sys  Include", "Feat Include"};
    return nKind >= 0 && nKind < 4 ? s_apszNames[nKind] : "";
}

PfnMakeBreakpointList SetBreakpointListFactory(PfnMakeBreakpointList pfnFactory) {
    return ReplaceSlot(s_pfnMakeBreakpointList, pfnFactory);
}

bool CSourceFile::CFileReader::ReadNextLine(const char*& pszText, int& nLength) {
    ++nLineIndex;
    if (nLineIndex < 0 || nLineIndex >= file.GetLineCount())
        return false;
    currentToken.pos = CSourcePosition(nFileIndex, nLineIndex);
    const CTextLine* pLine = file.GetLine(nLineIndex);
    pszText = pLine->GetText();
    nLength = pLine->GetLength();
    return true;
}

CTextLine* CSourceFile::CreateLine(const CSourcePosition& position, uint32_t nRefId, int nTextLength) {
    return NewLineWithText<CMessageSourceLine>(nTextLength, position, nRefId);
}

CSourceFile::CSourceFile() : reader(*this) {
    pfnLineFactory = &CSourceFile::CreateLine;
    reader.Rewind();
    SetCurrentLine(-1);
    bDescendPending = false;
    ResetFileState();
    SetLineFileIndex(-1);
}

CSourceFile::~CSourceFile() {
    // Out of the registry and the compiler's lists before the lines go.
    ForgetSourceFile(this);
    DropMessages();
    delete pBreakpoints;
    pBreakpoints = nullptr;
}

int g_nSourceReloads = 0;

// The write leaves the trailing empty lines out; the lines shown and the undo history stay as the
// user left them, so a save is no step of Undo and a refused save changes nothing.
bool CSourceFile::OnSaveDocument(const std::string& strPath) {
    bool bSaved = CDocumentTextFile::OnSaveDocument(strPath);
    reader.ClearRecordedTokens();
    return bSaved;
}

void CSourceFile::SetModifiedFlag(bool bModified) {
    bool bChanged = bModified != IsModified();
    CVeltraDoc::SetModifiedFlag(bModified);
    if (bModified)
        reader.bRescanNeeded = true;
    if (bChanged)
        UpdateAllViews(hintModifiedChanged, -1, nullptr);
}

bool CSourceFile::IsUserProgram() const {
    if (IsSystemIncludeDocument(this))
        return false;
    return HasCSourceExtension() && (nKind == sfMain || nKind == sfUserInclude);
}

void CSourceFile::SetLineFileIndex(int nIndex) {
    nFileIndex = nIndex;
    reader.nFileIndex = nIndex;
    for (int i = 0; i < GetLineCount(); ++i)
        GetLine(i)->pos.nFileIndex = nIndex;
}

CMessageSourceLine* CSourceFile::GetMessageLine(int nLine) const {
    CTextLine* pLine = GetLine(nLine);
    return pLine ? pLine->AsMessageSourceLine() : nullptr;
}

void CSourceFile::DropMessages() {
    for (int i = 0; i < GetLineCount(); ++i)
        if (CMessageSourceLine* pLine = GetMessageLine(i))
            pLine->DetachMessages();
    delete pFileMessages;
    pFileMessages = nullptr;
}

// The disk's text replaces the window's as one undoable step, so the history stays and Undo
// brings back what was there before. The messages of the old lines go with them.
bool CSourceFile::ReloadIfNewerOnDisk() {
    // Unsaved edits are replaced only when the user says so (CheckNewerOnDisk).
    if (IsModified())
        return false;
    int64_t nDiskTime = 0;
    if (GetPathName().empty() || !GetFileModTime64(GetPathName(), nDiskTime) || nDiskTime <= nFileTime)
        return false;
    return ReadAgainFromDisk();
}

// Unsaved edits are never replaced without a word, and a Save never overwrites a newer file
// unasked: the user chooses, once for each version of the file on disk.
bool CSourceFile::CheckNewerOnDisk() {
    int64_t nDiskTime = 0;
    if (!IsModified() || GetPathName().empty() || !GetFileModTime64(GetPathName(), nDiskTime) ||
        nDiskTime <= nFileTime || nDiskTime == m_nKeptDiskTime)
        return false;
    m_nKeptDiskTime = nDiskTime;
    const std::string strQuestion = FormatText(
        "'%s'\r\nhas been changed on disk since it was read, and this window holds changes that are "
        "not saved.\r\n \r\nReload the file from disk? Yes replaces the window's text with the file "
        "(Undo brings your changes back); No keeps your changes, and a Save writes them over the file.",
        GetPathName().c_str());
    if (VeltraMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    return ReadAgainFromDisk();
}

bool CSourceFile::ReadAgainFromDisk() {
    int64_t nDiskTime = 0;
    GetFileModTime64(GetPathName(), nDiskTime);
    CDocumentTextFile disk;
    disk.pfnLineFactory = pfnLineFactory;
    const std::string strPath = GetPathName();
    if (!disk.ReadTextFile(strPath)) {
        nFileTime = nDiskTime; // unreadable: keep the text, and do not try again for this version
        return false;
    }
    std::string strText;
    for (int n = 0; n < disk.GetLineCount(); ++n) {
        if (n > 0)
            strText += "\r\n";
        strText += disk.GetLineString(n);
    }
    DropMessages();
    ++g_nSourceReloads;
    PrepareUndoRecord(false);
    const int nLast = GetLineCount() - 1;
    DeleteTextRange(undoReplace, TextPosition{0, 0}, TextPosition{GetLineLength(nLast), nLast});
    TextPosition end;
    InsertText(TextPosition{0, 0}, end, strText, undoReplace);
    BeginEndUndoGroup();
    bEightBit = disk.bEightBit;
    bByteOrderMark = disk.bByteOrderMark;
    bReadOnly = disk.bReadOnly;
    nFileTime = disk.nFileTime;
    m_nSavedPosition = m_nUndoPosition; // the text is the file's again
    SetModifiedFlag(false);
    SetLineFileIndex(nFileIndex);
    reader.bRescanNeeded = true;
    return true;
}

void CSourceFile::PrepareForCompile(int nNewKind) {
    DropMessages();
    if (reader.bRescanNeeded)
        for (int i = 0; i < GetLineCount(); ++i)
            GetLine(i)->pos.nLine = i;
    if ((nKind == sfMain || nKind == sfUserInclude) &&
        (nNewKind == sfSystemInclude || nNewKind == sfFeatureInclude))
        ReportAtCurrentToken(sevSevere,
                             "Compiling '%s' as source file, but is really a precompiled header file",
                             GetPathName().c_str());
    ReloadIfNewerOnDisk();
    SetCurrentLine(-1);
    nKind = nNewKind;
    bDescendPending = false;
    reader.Rewind();
}

bool CSourceFile::IsUnchangedSinceCompile() {
    if (reader.bRescanNeeded)
        return false;
    if (!FileExists(GetPathName()))
        return false;
    return !ReloadIfNewerOnDisk();
}

bool CSourceFile::AddFileMessage(int nLine, int nSeverity, const std::string& strText, bool bAttachedToCode,
                                 bool bAlwaysDeduplicate) {
    if (nLine == -1)
        nLine = 0;
    CMessageSourceLine* pLine = nullptr;
    if (nLine >= 0 && nLine < GetLineCount() && nLine < kNoLineObjectFrom)
        pLine = GetMessageLine(nLine);
    bool bKept = true;
    if (pLine) {
        // The line drops a text it already has (Debug texts only when asked to); count what stays.
        if (const CCompileMessageList* pList = pLine->GetMessages())
            if ((nSeverity > sevDebug || bAlwaysDeduplicate) && pList->HasText(strText))
                bKept = false;
        pLine->AddMessage(nSeverity, strText, bAttachedToCode, bAlwaysDeduplicate);
        ResetLineLexState(nLine);
    } else {
        if (!pFileMessages)
            pFileMessages = new CCompileMessageList;
        bKept =
            AddCompileMessageRecord(*pFileMessages, nSeverity, g_posNone, strText, false, true) != nullptr;
    }
    return bKept;
}

int CSourceFile::CountLines() const {
    return GetLineCount() > 0 ? GetLineCount() - 1 : 0;
}

bool CSourceFile::GetLineSerial(int nLine, uint32_t& nSerialOut) const {
    const CTextLine* pLine = GetLine(nLine);
    if (!pLine)
        return false;
    nSerialOut = pLine->nSerial;
    return true;
}

bool CSourceFile::FindLineBySerial(uint32_t nSerialWanted, CSourcePosition& posOut) const {
    for (int i = 0; i < GetLineCount(); ++i)
        if (GetLine(i)->HasSerial(nSerialWanted)) {
            posOut = CSourcePosition(nFileIndex, i);
            return true;
        }
    return false;
}

CBreakpointListBase* CSourceFile::GetBreakpointList() {
    if (!pBreakpoints && s_pfnMakeBreakpointList)
        pBreakpoints = s_pfnMakeBreakpointList();
    return pBreakpoints;
}

bool CSourceFile::HasCSourceExtension() const {
    if (IsSystemIncludeDocument(this))
        return false;
    std::string strExtension = LowerCase(PathExtension(GetPathName()));
    return strExtension.empty() || strExtension == ".c" || strExtension == ".cpp";
}

bool CSourceFile::OnCloseDocument() {
    if (nKind == sfMain) {
        DeleteContents();
        return true;
    }
    // An include file stays loaded for the compiler, but not with edits the user just discarded.
    if (IsModified()) {
        std::string strPath = GetPathName();
        if (strPath.empty() || !ReadTextFile(strPath))
            ResetContents();
        SetLineFileIndex(nFileIndex);
        reader.bRescanNeeded = true;
        CVeltraDoc::SetModifiedFlag(false);
    }
    KeepLoadedSourceFile(this);
    return false;
}
