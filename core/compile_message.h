// Compile messages: a severity, a text and the source position a problem or note belongs to.
// A message hangs on the compiler's line object of its position (CMessageSourceLine), or, when
// the position has no line, in its file's own list. The record lives here, below the compiler,
// because the text lines carry it; the report functions that all of the compiler calls are in
// compiler/frontend/compile_messages.h.
#pragma once
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

class CDocumentWithText;

enum eMessageSeverity : int32_t {
    sevNone = 0, // passed to a report function: nothing is reported
    sevDebug = 1,
    sevInfo = 2,
    sevWarning = 3,
    sevError = 4,
    sevSevere = 5,
    sevFatal = 6,
};

// How listings show a severity: one row per severity 1..6.
struct MessageSeverityRow {
    int32_t nSeverity;
    const char* pszName;
    const char* pszTag; // the listing tag, written with ':' after it
    uint32_t nTagColour;
    uint32_t nTextColour;
};
extern const MessageSeverityRow g_messageSeverityTable[6];
// The row of a severity; anything above 6 is shown like 6, anything below 1 like 1.
const MessageSeverityRow& GetSeverityRow(int nSeverity);

class CCompileMessage : public virtual CSyntaxObject {
  public:
    CCompileMessage(const CSourcePosition& position, int nSeverityIn, const std::string& strTextIn,
                    bool bAttached);
    // Deletes the messages chained after this one too.
    ~CCompileMessage() override;
    CCompileMessage(const CCompileMessage&) = delete;
    CCompileMessage& operator=(const CCompileMessage&) = delete;

    CSyntaxObject* FindBySerial(uint32_t nSerialWanted) override;

    CCompileMessage* pNext = nullptr;
    int32_t nSeverity;
    std::string strText;
    bool bAttachedToCode; // the code generator also attached it to an instruction
};

// A chain of messages in reporting order.
class CCompileMessageList {
  public:
    CCompileMessageList() = default;
    ~CCompileMessageList();
    CCompileMessageList(const CCompileMessageList&) = delete;
    CCompileMessageList& operator=(const CCompileMessageList&) = delete;

    CCompileMessage* GetHead() const { return pHead; }
    bool IsEmpty() const { return pHead == nullptr; }
    int GetCount() const;
    // Appends at the tail; the list owns the message afterwards.
    void Append(CCompileMessage* pMessage);
    // Deletes every message.
    void RemoveAll();

    int GetHighestSeverity() const; // 0 when empty
    bool HasMessageFor(uint32_t nSerialWanted) const;
    // Puts the source's messages in front of the target's and leaves the source empty.
    static void Splice(CCompileMessageList& source, CCompileMessageList& target);
    // Whether a message of exactly this text is in the list.
    bool HasText(const std::string& strText) const { return texts.count(strText) > 0; }
    // Writes the messages into the document: those from nMinSeverity up (at most 51 selected
    // ones), Severe and Fatal always, others while at most 51 were written.
    void Write(CDocumentWithText* pDocument, int nMinSeverity, bool bSkipFlagged) const;

  private:
    CCompileMessage* pHead = nullptr;
    CCompileMessage* pTail = nullptr;
    // The texts of the messages (each message owns its text): every report on a line asks whether
    // the line has its text already, and one line of a long macro expansion collects hundreds of
    // different texts, so walking the chain made a compile quadratic in its messages.
    std::unordered_set<std::string_view> texts;
};

// Adds a message to the list unless one with exactly the same text is already there. Only a
// Debug message with bAlwaysDeduplicate off may be repeated. Answers the new message, or null.
CCompileMessage* AddCompileMessageRecord(CCompileMessageList& list, int nSeverity,
                                         const CSourcePosition& position, const std::string& strText,
                                         bool bAttachedToCode, bool bAlwaysDeduplicate);

// Appends "tag:" in the tag colour and the text (trailing white space removed) in the text colour
// as one line tagged with the message's serial; line breaks in the text continue on new lines.
void WriteMessageLine(CDocumentWithText* pDocument, const CCompileMessage& message);

// The text a listing line shows for a message: "tag:text" with trailing white space removed.
std::string FormatMessageLineText(const CCompileMessage& message);
