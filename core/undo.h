// Undo records: one per elementary change of a document's text. An action (a paste, a run of
// typing, an automatic re-indent) is the run of records from one that starts an action up to the
// next such record; Undo and Redo move over whole actions.
#pragma once
#include "core/text_position.h"

#include <cstdint>
#include <string>

// The kinds of action; each has a name for the Undo and Redo menu items (kind 10 is never
// recorded and has none).
enum eUndoAction : int32_t {
    undoUnknown = 0,
    undoPaste = 1,
    undoDeleteSelection = 2,
    undoCut = 3,
    undoTyping = 4,
    undoBackspace = 5,
    undoIndent = 6,
    undoDragAndDrop = 7,
    undoReplace = 8,
    undoDelete = 9,
    undoNotRecorded = 10,
    undoAutoIndent = 11,
    undoTabify = 12,
    undoUntabify = 13,
    undoAutoFormat = 14,
    undoConfigurationEdit = 15,
};

enum : uint32_t {
    undoFlagInsertion = 0x001,
    undoFlagStartsAction = 0x100,
};

class CUndoRecord {
  public:
    CUndoRecord(uint32_t nRecordFlags, const TextPosition& posStart, const TextPosition& posEnd,
                int32_t nActionKind, const std::string& strRecordText);

    bool IsInsertion() const { return (nFlags & undoFlagInsertion) != 0; }
    bool StartsAction() const { return (nFlags & undoFlagStartsAction) != 0; }
    // Keeps a position on the same text after this record's change.
    void ShiftPosition(TextPosition& position) const;

    uint32_t nFlags;
    TextPosition start;
    TextPosition end; // after an insertion: the end of the inserted text
    int32_t nKind;
    std::string strText; // short texts stay inline (small-string storage)
};

// The name of the record's action kind; empty for kind 10 and unknown kinds.
std::string GetUndoActionName(const CUndoRecord* pRecord);
std::string GetUndoActionNameOfKind(int nKind);

// Where the names come from: the program's own table, or a translation registered by the
// application (the alternative resource module); null restores the own table.
using PfnUndoStringLoader = bool (*)(int nStringId, std::string& strText);
void SetUndoStringModule(PfnUndoStringLoader pfnLoader);
PfnUndoStringLoader GetUndoStringModule();
