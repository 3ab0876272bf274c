/*
 * Gives objects a source position and a serial number, and turns a serial back into a position. A
 * running counter supplies the serial, whose top byte SetKind replaces with the object's kind; the
 * lookup reads that byte to choose between scanning the source files' lines and asking the
 * compiled program. Everything that belongs to the compiler is reached through one registered
 * pointer, and while it is null no source lines are listed and lookups fail.
 */
#include "core/syntax_object.h"

#include "core/info_output.h"
#include "core/settings.h"
#include "core/slot.h"
#include "core/text_document.h"

#include <cstdio>

const CSourcePosition g_posNone{0, -1};
uint32_t g_nNextSerial = 0;

namespace {
ISyntaxObjectServices* g_pSyntaxObjectServices = nullptr;
} // namespace

ISyntaxObjectServices* SetSyntaxObjectServices(ISyntaxObjectServices* pServices) {
    return ReplaceSlot(g_pSyntaxObjectServices, pServices);
}

ISyntaxObjectServices* GetSyntaxObjectServices() {
    return g_pSyntaxObjectServices;
}

CSyntaxObject::CSyntaxObject() : pos(g_posNone), nSerial(++g_nNextSerial) {}

// A copy is a new object: it takes the position and the kind, but a serial of its own.
CSyntaxObject::CSyntaxObject(const CSyntaxObject& other) : pos(other.pos), nSerial(++g_nNextSerial) {
    SetKind(other.GetKind());
}

CSyntaxObject& CSyntaxObject::operator=(const CSyntaxObject& other) {
    // The serial and its kind stay, so lines already tagged with this object's serial still refer
    // to it.
    pos = other.pos;
    return *this;
}

CSyntaxObject::~CSyntaxObject() = default;

void CSyntaxObject::WriteTaggedLine(CDocumentWithText* pDocument, int nColourIndex,
                                    const std::string& strText) {
    // Must come before the append, so that the tagged text lands below the source line it belongs
    // to.
    if (g_pSyntaxObjectServices)
        g_pSyntaxObjectServices->ListSourceLinesUpTo(pDocument, pos);
    AppendTextLines(pDocument, 0, uint32_t(nColourIndex), strText, pos, nSerial);
}

CSyntaxObject* CSyntaxObject::FindBySerial(uint32_t) {
    return nullptr;
}

bool CSyntaxObject::HasSerial(uint32_t nSerialWanted) const {
    return nSerial == nSerialWanted;
}

void CSyntaxObject::GetPositionText(std::string& strText, uint32_t& nColour) const {
    if (pos == g_posNone) {
        strText.clear();
        return;
    }
    FormatPositionText(pos.nFileIndex, pos.nLine, strText, nColour);
}

void FormatPositionText(int nFileIndex, int nLine, std::string& strText, uint32_t& nColour) {
    strText.clear();
    if (nFileIndex < 0 || nLine < 0)
        return;
    char buffer[32];
    if (nFileIndex == 0)
        std::snprintf(buffer, sizeof buffer, "%5d", nLine + 1);
    else
        std::snprintf(buffer, sizeof buffer, "%1d.%03d", nFileIndex, nLine + 1);
    strText = buffer;
    nColour = uint32_t(theSettings.normalText);
}

bool GetPositionOfSerial(uint32_t nSerialWanted, CSourcePosition& posOut) {
    posOut = g_posNone;
    // 0x03000007 gives 3, a compile message; a negative result matches no kind and ends in false.
    int nKind = int32_t(nSerialWanted) >> 24; // arithmetic: a top bit makes the kind negative
    ISyntaxObjectServices* pServices = g_pSyntaxObjectServices;
    if (nKind == kindSourceLine || nKind == kindCompileMessage) {
        int nFiles = pServices ? pServices->GetSourceFileCount() : 0;
        for (int nFile = 0; nFile < nFiles; ++nFile) {
            CDocumentWithText* pDocument = pServices->GetSourceFileDocument(nFile);
            if (!pDocument)
                continue;
            int nLines = pDocument->GetLineCount();
            for (int n = 0; n < nLines; ++n) {
                CTextLine* pLine = pDocument->GetLine(n);
                if (pLine && pLine->HasSerial(nSerialWanted)) {
                    // The answer is where the line stands now in its document, not the position
                    // stored in the line object.
                    posOut = CSourcePosition{nFile, n};
                    return true;
                }
            }
        }
        // A message found on no source line may still belong to the program's code, so only source
        // lines stop here.
        if (nKind == kindSourceLine)
            return false;
    }
    if (nKind == kindInstruction || nKind == kindCompileMessage) {
        if (!pServices || !pServices->HasCompiledProgram())
            return false;
        return pServices->FindProgramSerialPosition(nSerialWanted, posOut);
    }
    return false;
}
