// The undo drop-down: its rows are the document's undo actions, the label counts the selection,
// and releasing on row i undoes i + 1 actions.
#include "core/text_document.h"
#include "editor/tool_windows/undo_dropdown.h"
#include "editor_test_support.h"

namespace {

// Both pastes sit in undo groups of their own, so each becomes a separate row, newest first: "!"
// is row 0, "XY" row 1 and the typing follows.
TEST(UndoDropDown, RowsAreTheUndoActionsAndReleaseUndoesThatMany) {
    CFakeEditTarget target({""});
    target.Type("ab");
    target.document.PrepareUndoRecord(false);
    TextPosition end;
    // `end` comes back as the position after "XY", which is where the next insertion starts.
    target.document.InsertText(TextPosition{2, 0}, end, "XY", undoPaste);
    target.document.BeginEndUndoGroup();
    target.document.PrepareUndoRecord(false);
    target.document.InsertText(end, end, "!", undoPaste);
    target.document.BeginEndUndoGroup();

    CUndoDropDownModel model;
    model.Open(&target.document);
    // The lower bound leaves open how many records the typing makes.
    ASSERT_GE(model.GetActionNames().size(), 3u);
    EXPECT_EQ(model.GetActionNames()[0], GetUndoActionNameOfKind(undoPaste));
    EXPECT_EQ(model.GetUndoCount(), 0);

    model.OnMouseMove(2);
    EXPECT_TRUE(model.IsSelected(0) && model.IsSelected(1) && model.IsSelected(2));
    EXPECT_EQ(model.GetLabel(), "Undo 3 Actions");
    model.OnMouseMove(0);
    EXPECT_TRUE(model.IsSelected(0));
    EXPECT_FALSE(model.IsSelected(1));
    EXPECT_EQ(model.GetLabel(), "Undo 1 Actions");

    EXPECT_FALSE(model.OnMouseRelease(-1)); // outside the rows: nothing, the popup stays
    EXPECT_EQ(model.GetUndoCount(), 0);
    // Releasing only stores the count, row 1 + 1 = 2; the text changes in ApplyUndo, which takes
    // back "!" and "XY" and leaves "ab".
    EXPECT_TRUE(model.OnMouseRelease(1));
    EXPECT_EQ(model.GetUndoCount(), 2);
    EXPECT_EQ(model.ApplyUndo(target.document), 2);
    EXPECT_EQ(target.document.GetLineString(0).substr(0, 2), "ab");
    EXPECT_EQ(target.document.GetLineString(0).find('X'), std::string::npos);

    // Opening without a document must drop the rows of the previous one.
    model.Open(nullptr);
    EXPECT_TRUE(model.GetActionNames().empty());
}

} // namespace
