// The text search of every text view: a literal text in a document's lines, forward or backward,
// with or without letter case, optionally as a whole word, optionally wrapping around once. A
// search copies one line at a time (upper-cased when case does not matter) and is linear in the
// text searched. The last dialog search of the run lives here too, because Find Next and Find
// Previous repeat it.
#pragma once
#include "core/text_position.h"

#include <cstdint>
#include <string>

class CDocumentWithText;
class IEditTarget;

enum : int32_t {
    findMatchCase = 0x1,
    findWholeWord = 0x2,
    findUp = 0x10,
};

// The last search a find dialog ran in this run.
extern bool g_bLastFindValid;
extern int32_t g_nLastFindFlags;
extern std::string g_strLastFindText;
void ResetLastFind();

// Letters, digits and '_'.
bool IsFindWordChar(char c);
bool ContainsFindWordChar(const std::string& strText);
// The text upper-cased byte by byte (the C library's rule for 8-bit characters).
std::string UpperCaseText(const std::string& strText);
// The first occurrence that starts at nFrom or later, a whole word when asked (after a rejected
// candidate the search goes on one character after its start); -1 when none.
int FindInLine(const std::string& strLine, const std::string& strText, int nFrom, bool bWholeWord);
// The last such occurrence that starts before nLimit; -1 when none.
int FindLastInLine(const std::string& strLine, const std::string& strText, int nLimit, bool bWholeWord);

// "Cannot find string"%s"" with the text (no blank before the opening quote).
std::string FormatCannotFindMessage(const std::string& strText);

class SearchEngine {
  public:
    explicit SearchEngine(const CDocumentWithText& document) : m_document(document) {}

    // Searches for the text from start inside [rangeStart, rangeEnd] with the search flags;
    // found receives the first character of the match. Forward searches stop at the range's
    // end and wrap (once) to its start; backward searches take every occurrence that begins
    // before the start, run up to line 0 and wrap (once) to the end of the last line.
    bool FindText(const std::string& strText, const TextPosition& start, const TextPosition& rangeStart,
                  const TextPosition& rangeEnd, int32_t nFlags, bool bWrap, TextPosition& found) const;
    // FindText over the whole document.
    bool FindInDocument(const std::string& strText, const TextPosition& start, int32_t nFlags, bool bWrap,
                        TextPosition& found) const;
    // The end of the last line ({0, 0} for an empty document).
    TextPosition GetDocumentEnd() const;

  private:
    std::string LineForSearch(int nLine, bool bMatchCase) const;

    const CDocumentWithText& m_document;
};

// The text view's Find Next (bPrevious false) and Find Previous commands: the last dialog search
// again from the caret (Find Previous: upwards, before the selection's start, for this search
// only), wrapping. Found: the match is selected (the view then sets its bFoundByFindNext). Not
// found: the message box. False when nothing was found or no dialog search ran yet.
bool RepeatLastFind(IEditTarget& target, bool bPrevious);
bool IsRepeatFindEnabled();
// The menu text of command 57640: "Find Next" once a dialog search ran, "Repeat" before.
std::string GetRepeatFindMenuText();
