/*
 * Copies the controller's waiting debug text into a text document, with at most one transport read
 * per Refresh call. The header read brings the waiting count and the first bytes; the program-wide
 * state then carries what is left over to later calls. Refresh returns true when the pass is done
 * and false when it has to be called again. A pass has to begin with bFull set, since that alone
 * puts Refresh back to the header read.
 */
#include "debugger/debug_stream.h"

#include "core/info_output.h"
#include "core/text_document.h"
#include "debugger/device_access.h"
#include "platform/nxt/nxt_transport.h"

#include <algorithm>

int32_t nStreamReadState = STREAM_READ_HEADER;
int32_t nStreamBytesLeft = 0;

bool CDebugStream::Refresh(bool bFull, bool bTrace) {
    if (bFull)
        nStreamReadState = STREAM_READ_HEADER;
    platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
    if (!pTransport || !m_pDocument)
        return true;
    if (!IsShownForRefresh() && !bTrace)
        return true;
    if (bTrace) {
        ClearTextDocumentAndMessages(m_pDocument);
        ClearTextDocument(m_pDocument);
        caret = TextPosition();
    }
    if (nStreamReadState == STREAM_READ_HEADER) {
        uint8_t header[kDebugStreamHeaderSize] = {};
        if (!pTransport->readDebugStreamHeader(header, kDebugStreamHeaderSize))
            return false;
        // The count is 16 bits, low byte first: 0x2C, 0x01 gives 300, so 56 bytes come from this
        // header and 244 are left for one continuation read.
        int nCount = header[0] | (header[1] << 8);
        int n = std::min(nCount, kDebugStreamHeaderBytes);
        nStreamBytesLeft = nCount - n;
        if (n == 0)
            return true;
        AppendStreamText(header + 2, n);
        if (nStreamBytesLeft > 0) {
            nStreamReadState = STREAM_READ_MORE;
            return false;
        }
        return true;
    }
    int n = std::min<int>(nStreamBytesLeft, kDebugStreamReadBytes);
    uint8_t buffer[kDebugStreamReadBytes] = {};
    if (!pTransport->readDebugStream(buffer, n))
        return false;
    // Counted off only once read, so that a failed read asks for the same bytes again.
    nStreamBytesLeft -= n;
    if (n > 0)
        AppendStreamText(buffer, n);
    return nStreamBytesLeft <= 0;
}

void CDebugStream::InsertAtCaret(const std::string& strText) {
    TextPosition start = m_pDocument->ClampPosition(caret);
    TextPosition end = start;
    m_pDocument->InsertText(start, end, strText, 10);
    caret = end;
}

void CDebugStream::AppendStreamText(const uint8_t* pBytes, int nCount) {
    if (!m_pDocument)
        return;
    std::string strText;
    // Bytes after a zero are dropped from the text, yet Refresh still counts them as read.
    for (int i = 0; i < nCount && pBytes[i] != 0; ++i)
        strText += char(pBytes[i]);
    if (m_pDocument->GetLineCount() == 0) {
        caret = TextPosition(0, 0);
        InsertAtCaret("  \r");
    }
    int nLines = m_pDocument->GetLineCount();
    int nLast = nLines > 0 ? nLines - 1 : 0;
    // Set again for each append, so the text goes to the end even if the caret was moved in
    // between.
    caret = TextPosition(int32_t(m_pDocument->GetLineString(nLast).size()), nLast);
    InsertAtCaret(strText);
    TextAppended();
}
