// The tokenizer's recording: every scanned token kept, its text in one shared string, and replayed
// after a rewind instead of scanned again; the recording is cleared for a rescan and released once
// the whole source has been read.
#include "compiler/frontend/tokenizer.h"

#include "compiler/frontend/operator_table.h"
#include "compiler/ir/compile_options.h"

#include "compiler/frontend/compile_messages.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

void CSourceReader::CopyRecordedToken(int i, CToken& token) const {
    const CRecordedToken& recorded = RecordedAt(i);
    token.nCode = recorded.nCode;
    token.pos = CSourcePosition(nFileIndex, recorded.nLine);
    token.pReference = nullptr;
    token.bIsFloat = recorded.bIsFloat != 0;
    if (token.bIsFloat) {
        std::memcpy(&token.fValue, &recorded.nValueBits, sizeof token.fValue);
        token.nValue = 0;
    } else {
        token.nValue = int32_t(recorded.nValueBits);
        token.fValue = 0.0f;
    }
    if (recorded.bHasText) {
        const size_t nEnd = i + 1 < nRecordedCount ? RecordedAt(i + 1).nTextOffset : strRecordedText.size();
        token.SetText(strRecordedText.data() + recorded.nTextOffset, nEnd - recorded.nTextOffset);
    } else
        token.FreeText();
}

CToken CSourceReader::GetRecordedToken(int i) const {
    CToken token;
    if (i >= 0 && i < nRecordedCount && !bRecordingReleased)
        CopyRecordedToken(i, token);
    return token;
}

bool CSourceReader::ReplayNextToken() {
    ++nReplayIndex;
    if (nReplayIndex >= GetRecordedCount()) {
        nReplayIndex = GetRecordedCount();
        currentToken.nCode = tokEOF;
        return false;
    }
    CopyRecordedToken(nReplayIndex, currentToken);
    nLineIndex = currentToken.pos.nLine;
    return true;
}

void CSourceReader::RecordToken() {
    if (pRecordFree == pRecordEnd) {
        recordedBlocks.push_back(
            std::make_unique_for_overwrite<CRecordedToken[]>(kRecordBlock)); // every field is set below
        pRecordFree = recordedBlocks.back().get();
        pRecordEnd = pRecordFree + kRecordBlock;
    }
    CRecordedToken& recorded = *pRecordFree++;
    recorded.nCode = int16_t(currentToken.nCode);
    recorded.nLine = currentToken.pos.nLine;
    recorded.bIsFloat = currentToken.bIsFloat;
    if (currentToken.bIsFloat)
        std::memcpy(&recorded.nValueBits, &currentToken.fValue, sizeof recorded.nValueBits);
    else
        recorded.nValueBits = uint32_t(currentToken.nValue);
    recorded.bHasText = currentToken.HasOwnText();
    const std::string& strText = currentToken.GetOwnText();
    recorded.nTextOffset = uint32_t(strRecordedText.size());
    if (!strText.empty())
        strRecordedText += strText;
    ++nRecordedCount;
    if (CompileOptions().traceScanner) {
        char szCount[16];
        std::snprintf(szCount, sizeof szCount, "%4d", GetRecordedCount());
        AddCompileMessage(currentToken.pos, TheCompilation().sourceFiles, sevDebug,
                          "getSourceFileToken " + std::string(szCount) + ">> " + currentToken.GetText() +
                              " <<",
                          false, false);
    }
}

void CSourceReader::ClearRecordedTokens() {
    bReplaying = false;
    bRescanNeeded = false;
    // From the last block to the first, as the recording was made.
    while (!recordedBlocks.empty())
        recordedBlocks.pop_back();
    pRecordFree = pRecordEnd = nullptr;
    std::string().swap(strRecordedText);
    nRecordedCount = 0;
    nReplayIndex = -1;
    bRecordingReleased = false;
}

void CSourceReader::ReleaseRecording() {
    if (currentToken.nCode != tokEOF)
        return; // a reader left before its end may still be read
    recordedBlocks.clear();
    recordedBlocks.shrink_to_fit();
    pRecordFree = pRecordEnd = nullptr;
    std::string().swap(strRecordedText);
    bRecordingReleased = true;
}

void CSourceReader::Rewind() {
    if (bRescanNeeded || bRecordingReleased)
        ClearRecordedTokens();
    previousToken.Reset(CSourcePosition(0, -1));
    currentToken.Reset(CSourcePosition(0, 0));
    bAtEnd = false;
    nLineIndex = -1;
    pLineText = "";
    nLineLength = 0;
    // Past the end of the empty line before the first: the first read fetches line 0.
    nColumn = 1;
    nWhitespaceMode = wsSkipAll;
    bNewLine = false;
    nReplayIndex = -1;
    bReplaying = GetRecordedCount() > 0;
}
