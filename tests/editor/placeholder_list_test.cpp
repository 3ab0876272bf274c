// The placeholder report list and the completion list box: placeholder state, row search order,
// selection, keys and sizing.
#include "core/placeholder_list.h"

#include <gtest/gtest.h>

// Drives two list models without a window and checks what each call returns and leaves behind.
// Both answer a request for a row that does not exist with -1 or an empty string. The report list
// switches between a disabled placeholder state and enabled rows, and appending a row ends the
// placeholder; rows are then searched, selected and deleted by index or by text. The list box
// keeps its entries sorted and computes its size from them and a metrics object, which the size
// test fills with fixed values.
TEST(PlaceholderListCtrl, PlaceholderThenRows) {
    CPlaceholderListCtrlModel list;
    list.InitColumns();
    EXPECT_EQ(list.GetColumns(), std::vector<std::string>{"Column 1"});
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_EQ(list.SelectRow(0), -1);

    // The placeholder line counts as an item but not as a row, so the row calls below must treat
    // index 0 as missing although the control shows one line.
    list.ShowPlaceholder("Updating List");
    EXPECT_FALSE(list.IsEnabled());
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetRowText(0, 0), "");
    EXPECT_EQ(list.DeleteRow(0), -1);

    EXPECT_EQ(list.AppendRow("a"), 0);
    EXPECT_TRUE(list.IsEnabled());
    EXPECT_FALSE(list.IsPlaceholderShown());
    EXPECT_EQ(list.GetRowCount(), 1) << "the placeholder line went";

    // A null text still enters the placeholder state and drops row "a", but adds no line, hence
    // zero items.
    list.ShowPlaceholder(nullptr);
    EXPECT_TRUE(list.IsPlaceholderShown());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(list.IsEnabled());
}

TEST(PlaceholderListCtrl, FindRowStartsAfterTheStartAndWraps) {
    CPlaceholderListCtrlModel list;
    for (const char* psz : {"r0", "r1", "r2", "r3", "r4"})
        list.AddRow(psz);
    struct Row {
        int nStart;
        std::string strText;
        int nExpected;
    };
    // From start 2 the search visits 3, 4, 0, 1 and finally 2, so the start row itself is found
    // last. Start -1 begins at row 0. "R1" fails because the comparison is case-sensitive.
    const Row rows[] = {{2, "r3", 3}, {2, "r0", 0}, {2, "r2", 2}, {-1, "r0", 0}, {0, "r0", 0}, {0, "R1", -1}};
    for (const Row& row : rows)
        EXPECT_EQ(list.FindRow(row.nStart, row.strText, 0), row.nExpected)
            << row.nStart << " " << row.strText;

    EXPECT_EQ(list.SelectRowByText("r3"), 3);
    EXPECT_EQ(list.GetSelectionMark(), 3);
    EXPECT_EQ(list.GetSelectedRowText(), "r3");
    list.SelectRow(1);
    EXPECT_EQ(list.GetSelectedRow(), 1) << "single selection";
    // Row 1 is selected at this point; a text that is not found also clears that selection.
    EXPECT_EQ(list.SelectRowByText("none"), -1);
    EXPECT_EQ(list.GetSelectedRow(), -1);
    list.DeleteRowByText("r0");
    EXPECT_EQ(list.GetRowCount(), 4);
    EXPECT_EQ(list.GetRowText(0, 0), "r1");
    EXPECT_EQ(list.GetRowText(9, 0), "");
}

namespace {

class CPlaceholderMetrics : public IListMetrics {
  public:
    int GetItemHeight() const override { return 14; }
    int GetTextWidth(const std::string& strText) const override { return 7 * int(strText.size()); }
};

} // namespace

TEST(PlaceholderListBox, SortedEntriesPlaceholderAndKeys) {
    CPlaceholderListBoxModel list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.SelectFirst(), -1);
    EXPECT_EQ(list.DeleteString(0), -1);
    for (const char* psz : {"motorA", "MOTOR_X", "motor", "beep"})
        list.AddString(psz);
    EXPECT_FALSE(list.m_bPlaceholder);
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.GetItemText(i));
    // The order ignores case, and the underscore sorts before letters, as it does when both sides
    // are compared in lower case: "motor_x" comes before "motora".
    EXPECT_EQ(entries, (std::vector<std::string>{"beep", "motor", "MOTOR_X", "motorA"}));
    EXPECT_EQ(list.GetItemText(7), "");
    EXPECT_EQ(list.FindEntryNoCase("MOTORA"), 3);

    struct KeyRow {
        EListKey eKey;
        bool bControl;
        bool bShift;
        bool bExpected;
    };
    // Space belongs to the list only together with Control, and Down stops being a list key when
    // Shift is held.
    const KeyRow keys[] = {
        {EListKey::Enter, false, false, true},  {EListKey::Tab, false, false, true},
        {EListKey::Space, false, false, false}, {EListKey::Space, true, false, true},
        {EListKey::Up, false, false, true},     {EListKey::Down, false, true, false},
        {EListKey::Other, false, false, false},
    };
    for (const KeyRow& row : keys)
        EXPECT_EQ(list.IsListKey(row.eKey, row.bControl, row.bShift), row.bExpected) << int(row.eKey);
    while (list.GetCount() > 1)
        list.DeleteString(0);
    EXPECT_FALSE(list.IsListKey(EListKey::Down, false, false)) << "one entry: Down moves the caret";
}

TEST(PlaceholderListBox, SizesItselfToItsContents) {
    const CPlaceholderMetrics metrics;
    struct Row {
        int nEntries;
        bool bMaxRowsAndFit;
        int nHeight;
        int nWidth;
    };
    // Width is 7 characters of 7 pixels, 49, plus 13 for the scroll bar once the entries exceed
    // the row limit. Passing that limit shrinks the list to 7 rows instead of stopping at the
    // limit: 25 entries give 98 pixels, while 20 under the raised limit give 280.
    const Row rows[] = {
        {25, false, 7 * 14, 49 + 13},                    // more than the 12 rows: 7 rows and a scroll bar
        {20, true, 20 * 14, 49},                         // after SetMaxRowsAndFit: 20 rows fit
        {25, true, 7 * 14, 49 + 13},  {0, false, 14, 0}, // at least one row
        {300, true, 7 * 14, 49 + 13},
    };
    for (const Row& row : rows) {
        CPlaceholderListBoxModel list;
        // Numbering from 100 keeps each name at seven characters, so the expected width does not
        // depend on the count.
        for (int i = 0; i < row.nEntries; ++i)
            list.AddString("name" + std::to_string(100 + i));
        if (row.bMaxRowsAndFit)
            list.SetMaxRowsAndFit(&metrics);
        EXPECT_EQ(list.GetDropHeight(metrics), row.nHeight) << row.nEntries;
        EXPECT_EQ(list.GetDropWidth(metrics), row.nWidth) << row.nEntries;
        // The outer size adds 2 pixels to the height and 6 to the width. GetSize is read only
        // after this call has fitted the list.
        EXPECT_EQ(list.FitToContents(metrics).nHeight, row.nHeight + 2);
        EXPECT_EQ(list.GetSize().nWidth, row.nWidth + 6);
    }
    CPlaceholderListBoxModel wide;
    wide.AddString(std::string(100, 'w'));
    EXPECT_EQ(wide.GetDropWidth(metrics), 300) << "at most 300 pixels";
    CPlaceholderListBoxModel tall;
    // The raised limit is set while the list is still empty and has to hold for entries added
    // later; with the 12-row limit these 20 would give 98 pixels.
    tall.SetMaxRowsAndFit(&metrics);
    for (int i = 0; i < 20; ++i)
        tall.AddString("n" + std::to_string(i));
    EXPECT_EQ(tall.GetDropHeight(CPlaceholderMetrics()), 280);
}
