/*
 * Stores compile messages as singly linked chains and turns them into coloured listing lines.
 * Records enter through AddCompileMessageRecord, which consults the list's set of texts before it
 * allocates and appends. That set holds views into the messages' own strings, so chain and set
 * have to change together. For output, Write walks the chain, picks messages by severity and
 * count, and hands each to WriteMessageLine, which takes tag and colours from the severity table.
 */
#include "core/compile_message.h"

#include "core/info_output.h"
#include "core/text_document.h"

// Rows must stay in severity order, because GetSeverityRow indexes by severity minus 1 and never
// looks at nSeverity: 4 reads row 3, Error.
const MessageSeverityRow g_messageSeverityTable[6] = {
    // severity      name       tag          tag colour  text colour
    {sevDebug, "Debug", "**Debug**", 20, 27},     {sevInfo, "Info", "**Info***", 18, 17},
    {sevWarning, "Warning", "*Warning*", 20, 27}, {sevError, "Error", "**Error**", 20, 20},
    {sevSevere, "Severe", "**Severe*", 20, 33},   {sevFatal, "Fatal", "**FATAL**", 20, 20},
};

const MessageSeverityRow& GetSeverityRow(int nSeverity) {
    if (nSeverity < sevDebug)
        nSeverity = sevDebug;
    if (nSeverity > sevFatal)
        nSeverity = sevFatal;
    return g_messageSeverityTable[nSeverity - 1];
}

CCompileMessage::CCompileMessage(const CSourcePosition& position, int nSeverityIn,
                                 const std::string& strTextIn, bool bAttached)
    : nSeverity(nSeverityIn), strText(strTextIn), bAttachedToCode(bAttached) {
    // Kind and position are inherited members, so they are set here and not in the initialiser
    // list.
    SetKind(kindCompileMessage);
    pos = position;
}

CCompileMessage::~CCompileMessage() {
    // Iteratively, so a long chain cannot exhaust the stack.
    CCompileMessage* pMessage = pNext;
    // Each link is cleared before its message is deleted, so the nested destructor finds no chain
    // and does not recurse.
    pNext = nullptr;
    while (pMessage) {
        CCompileMessage* pFollowing = pMessage->pNext;
        pMessage->pNext = nullptr;
        delete pMessage;
        pMessage = pFollowing;
    }
}

CSyntaxObject* CCompileMessage::FindBySerial(uint32_t nSerialWanted) {
    // Answers for this message alone; the chain behind pNext is not searched.
    return nSerial == nSerialWanted ? this : nullptr;
}

CCompileMessageList::~CCompileMessageList() {
    RemoveAll();
}

void CCompileMessageList::RemoveAll() {
    CCompileMessage* pMessage = pHead;
    pHead = pTail = nullptr;
    // The views go before the strings they point into are deleted.
    texts.clear();
    while (pMessage) {
        CCompileMessage* pFollowing = pMessage->pNext;
        // Without this, deleting the head would delete the whole chain and leave pFollowing
        // dangling.
        pMessage->pNext = nullptr;
        delete pMessage;
        pMessage = pFollowing;
    }
}

int CCompileMessageList::GetCount() const {
    int nCount = 0;
    for (const CCompileMessage* p = pHead; p; p = p->pNext)
        ++nCount;
    return nCount;
}

void CCompileMessageList::Append(CCompileMessage* pMessage) {
    if (!pMessage)
        return;
    // Takes a single message: a chain behind it would be cut off here, which keeps pTail the true
    // last element.
    pMessage->pNext = nullptr;
    if (pTail)
        pTail->pNext = pMessage;
    else
        pHead = pMessage;
    pTail = pMessage;
    // The set keeps a view, not a copy, so strText must not change while the message is in the
    // list.
    texts.insert(pMessage->strText);
}

int CCompileMessageList::GetHighestSeverity() const {
    int nHighest = 0;
    for (const CCompileMessage* p = pHead; p; p = p->pNext)
        if (p->nSeverity > nHighest)
            nHighest = p->nSeverity;
    return nHighest;
}

bool CCompileMessageList::HasMessageFor(uint32_t nSerialWanted) const {
    for (const CCompileMessage* p = pHead; p; p = p->pNext)
        if (p->HasSerial(nSerialWanted))
            return true;
    return false;
}

void CCompileMessageList::Splice(CCompileMessageList& source, CCompileMessageList& target) {
    // Splicing a list into itself would link its tail to its own head and make an endless chain.
    if (&source == &target || !source.pHead)
        return;
    source.pTail->pNext = target.pHead;
    target.pHead = source.pHead;
    // Only an empty target takes over the source's tail. A,B spliced into C gives A,B,C, and C
    // stays the tail.
    if (!target.pTail)
        target.pTail = source.pTail;
    source.pHead = source.pTail = nullptr;
    target.texts.merge(source.texts); // the views stay valid: the messages move, not their texts
    source.texts.clear();
}

CCompileMessage* AddCompileMessageRecord(CCompileMessageList& list, int nSeverity,
                                         const CSourcePosition& position, const std::string& strText,
                                         bool bAttachedToCode, bool bAlwaysDeduplicate) {
    // Only the text is compared. An Error that repeats an earlier Warning's text is dropped, and
    // the Warning keeps its severity and position.
    if ((nSeverity > sevDebug || bAlwaysDeduplicate) && list.HasText(strText))
        return nullptr;
    auto* pMessage = new CCompileMessage(position, nSeverity, strText, bAttachedToCode);
    list.Append(pMessage);
    return pMessage;
}

std::string FormatMessageLineText(const CCompileMessage& message) {
    std::string strText = message.strText;
    size_t nEnd = strText.find_last_not_of(" \t\r\n");
    // With nothing but white space the search gives npos and the whole text goes; "abc \n" gives 2
    // and is cut from index 3.
    strText.erase(nEnd == std::string::npos ? 0 : nEnd + 1);
    return std::string(GetSeverityRow(message.nSeverity).pszTag) + ":" + strText;
}

void WriteMessageLine(CDocumentWithText* pDocument, const CCompileMessage& message) {
    if (!pDocument)
        return;
    const MessageSeverityRow& row = GetSeverityRow(message.nSeverity);
    AppendTextLines(pDocument, message.nSeverity, row.nTagColour, std::string(row.pszTag) + ":", message.pos,
                    message.nSerial);
    std::string strText = message.strText;
    size_t nEnd = strText.find_last_not_of(" \t\r\n");
    strText.erase(nEnd == std::string::npos ? 0 : nEnd + 1);
    // The tag line is already written, so a blank message shows as its tag alone.
    if (strText.empty())
        return;
    if (auto* pTextFile = dynamic_cast<CDocumentTextFile*>(pDocument)) {
        AppendRawTextToDocument(pTextFile, strText, row.nTextColour, true);
        return;
    }
    // A document without editing: the first piece goes on the tag's line, the rest on new lines.
    size_t nBreak = strText.find('\n');
    // The tag was appended just before, so the last line is the tag's. For "a\nb", "a" joins it
    // and "b" starts a new line.
    pDocument->AppendToLine(pDocument->GetLineCount() - 1, strText.c_str(),
                            int(nBreak == std::string::npos ? strText.size() : nBreak), row.nTextColour);
    if (nBreak != std::string::npos)
        AppendTextLines(pDocument, message.nSeverity, row.nTextColour, strText.substr(nBreak + 1),
                        message.pos, message.nSerial);
}

void CCompileMessageList::Write(CDocumentWithText* pDocument, int nMinSeverity, bool bSkipFlagged) const {
    int nSelected = 0;
    int nWritten = 0;
    for (const CCompileMessage* p = pHead; p; p = p->pNext) {
        // The cap tests the count before this message, so 51 pass: of 60 unattached warnings with
        // minimum Warning, the 52nd finds nSelected at 51, is not selected, and is then stopped by
        // nWritten at 51. Severe and Fatal ignore the cap, as does Info when Info is the minimum.
        bool bSelected = (nSelected <= 50 && p->nSeverity >= nMinSeverity) || p->nSeverity >= sevSevere ||
                         (nMinSeverity == sevInfo && p->nSeverity == sevInfo);
        if (bSelected) {
            // Counted before the attached test, so a skipped message uses up a place in nSelected
            // but not in nWritten.
            ++nSelected;
            if (bSkipFlagged && p->bAttachedToCode)
                continue;
        } else if (nWritten > 50) {
            continue;
        }
        ++nWritten;
        WriteMessageLine(pDocument, *p);
    }
}
