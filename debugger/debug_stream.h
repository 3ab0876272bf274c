// The controller debug stream: the text the NXT program writes to its debug stream, read in
// every poll pass with one header read (the waiting count and its first 56 bytes) and, one poll
// step each, continuation reads of up to 250 bytes, appended at the end of a text document.
#pragma once
#include "core/text_position.h"

#include <cstdint>
#include <string>

class CDocumentTextFile;

constexpr int kDebugStreamHeaderSize = 58;
constexpr int kDebugStreamHeaderBytes = 56;
constexpr int kDebugStreamReadBytes = 250;

// The stream read state, program-wide (one debug stream window at a time).
// The stream read's state: the next read is the header's, or continuation reads follow.
enum : int32_t { STREAM_READ_HEADER = 0, STREAM_READ_MORE = 1 };
extern int32_t nStreamReadState;
extern int32_t nStreamBytesLeft;

class CDebugStream {
  public:
    explicit CDebugStream(CDocumentTextFile* pDocument) : m_pDocument(pDocument) {}
    virtual ~CDebugStream() = default;

    bool Refresh(bool bFull, bool bTrace);
    // The bytes as text, one character a byte, up to the first zero byte; at the document's end.
    void AppendStreamText(const uint8_t* pBytes, int nCount);

    CDocumentTextFile* GetDocument() const { return m_pDocument; }
    TextPosition caret;

  protected:
    virtual bool IsShownForRefresh() { return true; }
    virtual void TextAppended() {}

  private:
    void InsertAtCaret(const std::string& strText);
    CDocumentTextFile* m_pDocument;
};
