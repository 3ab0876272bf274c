// Drag and drop in the editable view: text dragged from the view and moved or copied, text dropped
// at the position under the pointer (one undo step), and the view scrolled while a drag nears its
// edge.
#include "editor/edit_engine.h"

#include "core/settings.h"
#include "core/text_encoding.h"
#include "core/veltra_doc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

void EditEngine::OnDragSourceEnd(int nEffect) {
    if (bDraggingFromHere && (nEffect & dropEffectMove) && CanEdit())
        DeleteRange(ClampPosition(dragStart), ClampPosition(dragEnd), undoDragAndDrop);
}

int EditEngine::OnDragEnter(bool bCtrl, bool bHasText) {
    bDropCaret = 1;
    Host().DestroyCaret();
    Host().MakeCaret(true);
    savedCaret = m_caret;
    if (!bHasText)
        return dropEffectNone;
    return bCtrl ? dropEffectCopy : dropEffectMove;
}

int EditEngine::OnDragOver(int x, int y, bool bCtrl, bool bHasText) {
    if (!CanEdit() || !bHasText)
        return dropEffectNone;
    if (bDropCaret)
        SetCaretAndUpdate(MousePosition(x, y, true));
    return bCtrl ? dropEffectCopy : dropEffectMove;
}

void EditEngine::OnDragLeave() {
    // Leaving without a drop puts back what a drop would have put back.
    if (!bDropCaret)
        return;
    bDropCaret = 0;
    Host().DestroyCaret();
    if (bHasFocus)
        Host().MakeCaret(false);
    if (savedCaret.nLine >= 0)
        SetCaretPosition(savedCaret);
}

bool EditEngine::OnDrop(int x, int y, int nEffect, bool bHasText, const std::string& strText) {
    bDropCaret = 0;
    Host().DestroyCaret();
    if (savedCaret.nLine >= 0) {
        m_caret = ClampPosition(savedCaret);
        if (nEffect == dropEffectNone)
            SetSelection(m_caret, m_caret);
    }
    bool bInserted = false;
    if (CanEdit() && bHasText)
        bInserted = InsertDroppedText(x, y, strText);
    Host().TakeFocus();
    Host().MakeCaret(false);
    UpdateCaretPos();
    return bInserted;
}

bool EditEngine::InsertDroppedText(int x, int y, const std::string& strTextIn) {
    const TextPosition pos = ClampPosition(MousePosition(x, y, true));
    if (IsInSelection(pos)) {
        MoveCaretTo(pos);
        if (bDraggingFromHere)
            return false; // a drop onto its own selection does nothing
    }
    // Template lines line up under the drop point.
    const int nBlanks = std::min(CharToColumn(pos.nLine, pos.nColumn), 63);
    std::string strText;
    for (size_t i = 0; i < strTextIn.size();) {
        if (strTextIn.compare(i, 3, "<=>") == 0) {
            strText.append(size_t(nBlanks), ' ');
            i += 3;
        } else {
            strText += strTextIn[i++];
        }
    }
    const TextPosition end = InsertAt(pos, m_pTextFile->FromUtf8(strText), undoDragAndDrop);
    SetAnchor(end);
    SetSelection(pos, end);
    SetCaretPosition(end);
    EnsureLineVisible(end, false);
    return true;
}

bool EditEngine::OnDragScroll(int x, int y) {
    bool bScrolled = false;
    if (y < 5) {
        ScrollOneLine(false);
        bScrolled = true;
    } else if (y > m_nClientHeight - 5) {
        ScrollOneLine(true);
        bScrolled = true;
    } else if (nLeftColumn > 0 && x < GetMarginWidth() + GetTextGap() + 5) {
        ScrollToColumn(nLeftColumn - 1, false, true);
        bScrolled = true;
    } else if (x > m_nClientWidth - 5) {
        ScrollToColumn(nLeftColumn + 1, false, true);
        bScrolled = true;
    }
    if (bScrolled)
        Host().UpdateWindow();
    return bScrolled;
}
