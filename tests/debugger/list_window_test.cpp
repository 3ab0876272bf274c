// The debugger tables' shared rules: the value texts and the parsing of typed values, change
// highlighting, rows, the saved column widths and the cell editor's keyboard moves.
#include "core/format.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "debugger/debug_list_window.h"
#include "debugger/device_list_windows.h"
#include "debugger/list_cell_moves.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Copies the bit pattern instead of converting the number, because FormatDebugValue receives
// floats in the same int32_t as other values: 1.5f becomes 0x3FC00000, not 1. memcpy does this
// without breaking the aliasing rules.
int32_t FloatBits(float f) {
    int32_t n;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

// One call of FormatDebugValue and its text. In the rows below, base type 2 gives true or false,
// data type 0 adds the character in decimal display, and data type 3 reads nValue as float bits.
struct FormatRow {
    int32_t nValue;
    int nBaseType, nDataType;
    bool bSigned, bHex;
    const char* pszExpected;
};

TEST(DebugValueText, FormsByTypeAndHexadecimalSwitch) {
    // The hexadecimal width follows the value and not the type: 255 takes two digits, 256 and 300
    // four, 70000 eight. Zero stays a plain 0 even with the switch on, and a boolean ignores the
    // switch. A boolean other than 0 or 1 shows its number, so that an odd value in memory is not
    // hidden behind true.
    const FormatRow rows[] = {
        {255, 1, 1, true, true, "0xFF"},
        {256, 1, 1, true, true, "0x0100"},
        {70000, 1, 2, true, true, "0x00011170"},
        {300, 1, 2, true, true, "0x012C"},
        {0x41, 1, 0, true, true, "0x41"},
        {0, 1, 0, false, true, "0 ('NULL')"},
        {0, 1, 1, true, true, "0"},
        {1, 2, 0, false, true, "true"},
        {0, 2, 1, false, false, "false"},
        {1, 2, 1, false, false, "true"},
        {2, 2, 1, false, false, "2"},
        // A byte that is no text on its own shows escaped, never raw.
        {0xC8, 1, 0, false, false, "200 ('.')"},
        {-56, 1, 0, true, false, "-56 ('.')"},
        {-15, 1, 0, true, false, "-15 ('.')"},
        {128, 1, 0, false, false, "128 ('.')"},
        {7, 1, 0, true, false, "7 ('.')"},
        {127, 1, 0, true, false, "127 ('.')"},
        {9, 1, 0, true, false, "9 ('\\t')"},
        {39, 1, 0, true, false, "39 ('\\'')"},
        {65, 1, 0, true, false, "65 ('A')"},
        {-12, 1, 1, true, false, "-12"},
        {FloatBits(1.5f), 1, 3, true, false, "1.5"},
        {FloatBits(2.0f), 1, 3, true, false, "2"},
        {FloatBits(1500.25f), 1, 3, true, false, "1500.25"},
        {FloatBits(0.0000005f), 1, 3, true, false, "5.0000e-07"},
    };
    for (const FormatRow& row : rows)
        EXPECT_EQ(row.pszExpected,
                  FormatDebugValue(row.nValue, row.nBaseType, row.nDataType, row.bSigned, row.bHex))
            << row.nValue << " type " << row.nDataType;
}

TEST(DebugValueText, ParsesDecimalAndHexadecimalAndRefusesTheRest) {
    // Surrounding blanks and upper or lower case hexadecimal digits are accepted, and both an
    // empty text and a bare 0x count as 0. 0xFFFFFFFF fills all 32 bits and so reads as -1. A
    // minus sign is accepted only in front, and one bad digit refuses the whole text.
    const struct {
        const char* pszText;
        bool bOk;
        int32_t nValue;
    } rows[] = {
        {"0x10", true, 16},   {" 0XfF ", true, 255},    {"0x", true, 0},   {"", true, 0},
        {"-12", true, -12},   {"0xfg", false, 0},       {"1-2", false, 0}, {"1.5", false, 0},
        {"2000", true, 2000}, {"0xFFFFFFFF", true, -1},
    };
    for (const auto& row : rows) {
        int32_t n = 99;
        EXPECT_EQ(row.bOk, ParseDebugValue(row.pszText, n)) << row.pszText;
        // The number is compared only for accepted texts; what the variable holds after a refusal
        // is not part of the rule.
        if (row.bOk) {
            EXPECT_EQ(row.nValue, n) << row.pszText;
        }
    }
    // For a float a hexadecimal text is the bit pattern, not a number to convert: 0x3F800000 is
    // 1.0 and 0xBE800000 is -0.25. Decimal texts are read as usual, with a single point allowed.
    const struct {
        const char* pszText;
        bool bOk;
        float fValue;
    } floats[] = {
        {"0x3F800000", true, 1.0f}, {"0xBE800000", true, -0.25f}, {"-0.25", true, -0.25f},
        {"12.5", true, 12.5f},      {"1.2.3", false, 0},          {"1-", false, 0},
        {"abc", false, 0},
    };
    for (const auto& row : floats) {
        float f = 99;
        EXPECT_EQ(row.bOk, ConvertDebugFloat(row.pszText, f)) << row.pszText;
        if (row.bOk) {
            EXPECT_FLOAT_EQ(row.fValue, f) << row.pszText;
        }
    }
}

TEST(DebugValueText, SensorAndTimerTexts) {
    std::string strText;
    // 65000 ms is one minute and 5.000 seconds, hence 1:05.000 with the seconds padded to two
    // digits. Below a minute, as with 59999, the minutes part is dropped altogether.
    FormatElapsedMsec(65000, strText);
    EXPECT_EQ("1:05.000 sec", strText);
    FormatElapsedMsec(59999, strText);
    EXPECT_EQ("59.999 sec", strText);
    // The second argument is the sensor mode. Modes 160 and 192 carry tenths, so 235 reads 23.5,
    // but only when the last argument asks for it; mode 0 shows the plain number either way.
    EXPECT_EQ("23.5", FormatSensorValueText(235, 160, true));
    EXPECT_EQ("-12.5", FormatSensorValueText(-125, 192, true));
    EXPECT_EQ("235", FormatSensorValueText(235, 0, true));
    EXPECT_EQ("235", FormatSensorValueText(235, 160, false));
}

// A three-column table of five rows that records what it was asked to write.
class CTestListWnd : public CDebugListWnd {
  public:
    CTestListWnd() : CDebugListWnd(4) {}
    std::string GetTitle() override { return "Test"; }
    std::string GetProfileKey() override { return "TestTable"; }
    std::vector<CListColumn> GetColumnTable() override {
        return {{"Index", 1, 75}, {"Name", 0, 200}, {"Value", 1, 100}};
    }
    int GetRowCount() override { return nRows; }
    // Only the Value column takes edits, which lets the tests tell an accepted edit from a refused
    // one.
    bool CanEditCell(int, int nColumn) override { return nColumn == 2; }
    bool Refresh(bool, bool) override { return true; }
    // Records an accepted edit as row,column=text, for example 1,2=12, instead of sending it
    // anywhere.
    void WriteEditedValue(int nRow, int nColumn, const std::string& strText) override {
        writes.push_back(std::to_string(nRow) + "," + std::to_string(nColumn) + "=" + strText);
    }
    // The starting row count. A test that wants another number sets it before CreateListWindow.
    int nRows = 5;
    std::vector<std::string> writes;
};

// A view without a window: it keeps the repaints, beeps and column widths it is told of, so that
// the tests can count them. It always claims to be shown, with ten rows visible from the top. The
// widths need one entry for each column, because the index is not checked.
class CRecordingView : public IDebugListView {
  public:
    void SetRowCount(int n) override { nRows = n; }
    void RepaintCell(int nRow, int nColumn) override { repaints.push_back({nRow, nColumn}); }
    bool IsShown() override { return true; }
    void GetVisibleRows(int& nTop, int& nPerPage) override {
        nTop = 0;
        nPerPage = 10;
    }
    int GetColumnWidth(int nColumn) override { return widths[size_t(nColumn)]; }
    void SetColumnWidth(int nColumn, int nWidth) override { widths[size_t(nColumn)] = nWidth; }
    void SetTitle(const std::string&) override {}
    void Show(int) override {}
    void Hide() override {}
    void Beep() override { ++nBeeps; }
    int nRows = 0, nBeeps = 0;
    std::vector<std::pair<int, int>> repaints;
    std::vector<int> widths = {75, 200, 100};
};

// The saved widths live in the profile store, outside the window object. They are deleted before
// and after each test, so that widths left by one test do not become the starting widths of
// another.
class ListWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSettingsForTests();
        DeleteProfileValue("ListColumnWidths", "TestTable");
    }
    void TearDown() override { DeleteProfileValue("ListColumnWidths", "TestTable"); }
};

TEST_F(ListWindowTest, AChangedValueTurnsRedUntilARefreshFindsItUnchanged) {
    CTestListWnd window;
    window.CreateListWindow();
    CRecordingView view;
    window.AttachView(&view);
    ASSERT_EQ(5, window.GetListRowCount());
    EXPECT_EQ("3", window.GetCellText(3, 0));
    // The background tells the columns apart: blue for the index, grey for the name, white for the
    // editable value.
    EXPECT_EQ(kCellLightBlue, window.GetCell(3, 0)->nBackColour);
    EXPECT_EQ(kCellLightGrey, window.GetCell(3, 1)->nBackColour);
    EXPECT_EQ(kCellWhite, window.GetCell(3, 2)->nBackColour);

    // Mind the argument order: UpdateCell takes the text, then column and row, while GetCell and
    // GetCellText take row and then column.
    window.UpdateCell("7", 2, 1);
    EXPECT_EQ(kCellRed, window.GetCell(1, 2)->nTextColour);
    window.UpdateCell("7", 2, 1);
    EXPECT_EQ(kCellBlack, window.GetCell(1, 2)->nTextColour) << "unchanged at the next refresh";
    // The count is taken once the cell is black again. The update that takes the red away changes
    // the look of the cell, so only the one after it has nothing left to paint.
    const size_t nRepaints = view.repaints.size();
    window.UpdateCell("7", 2, 1);
    EXPECT_EQ(nRepaints, view.repaints.size()) << "an unchanged value is not repainted";
    window.UpdateCell("name", 1, 1);
    EXPECT_EQ(kCellBlack, window.GetCell(1, 1)->nTextColour) << "the name column is never red";

    // kCellCacheRows and kCellCacheColumns are the first indices past the cache, so these two
    // calls probe both edges and must be ignored without writing out of bounds.
    window.UpdateCell("x", 2, kCellCacheRows);
    window.UpdateCell("x", kCellCacheColumns, 0);
    EXPECT_EQ("", window.GetCellText(kCellCacheRows, 2)) << "outside the cache nothing is stored";

    // The first edit hits the Value column and reaches WriteEditedValue. The second hits the index
    // column, which CanEditCell refuses, so it leaves no record and beeps once.
    window.OnCellEdited(1, 2, "12");
    window.OnCellEdited(1, 0, "12");
    EXPECT_EQ((std::vector<std::string>{"1,2=12"}), window.writes);
    EXPECT_EQ(1, view.nBeeps) << "a refused cell beeps";
    // The view is declared after the window and is therefore destroyed before it; detaching keeps
    // the window from holding a dangling pointer.
    window.AttachView(nullptr);
}

TEST_F(ListWindowTest, RowsGrowWithoutDuplicatingTheFirstAndStopAtTheLimit) {
    CTestListWnd window;
    window.nRows = 1;
    window.CreateListWindow();
    window.UpdateCell("kept?", 2, 0);
    // Growing from one row to three adds rows 1 and 2 with their own index labels; row 0 must keep
    // its 0 and not appear again as a new row.
    window.EnsureRows(3);
    EXPECT_EQ(3, window.GetListRowCount());
    EXPECT_EQ("0", window.GetCellText(0, 0));
    EXPECT_EQ("2", window.GetCellText(2, 0));
    window.EnsureRows(2);
    EXPECT_EQ(3, window.GetListRowCount()) << "never shrinks";
    // A request far above the limit is cut to kMaxEnsuredRows and not refused, so the table still
    // grows as far as it may.
    window.EnsureRows(99999);
    EXPECT_EQ(kMaxEnsuredRows, window.GetListRowCount());
}

TEST_F(ListWindowTest, ColumnWidthsComeFromTheProfileAndAreSavedWhenChanged) {
    // The entry has fifteen numbers whatever the number of columns. The table has three, so the
    // first three count and the rest are filler that is saved back as 0.
    WriteProfileString("ListColumnWidths", "TestTable", "120,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    {
        CTestListWnd window;
        window.CreateListWindow();
        EXPECT_EQ(120, window.GetColumns()[0].nWidth);
        EXPECT_EQ(kMinSavedColumnWidth, window.GetColumns()[1].nWidth) << "a saved 0 is raised";
        CRecordingView view;
        // These are the widths the view reports after a user has dragged the second column.
        // SaveColumnWidths takes them from the view, so 250 replaces the earlier value, and the
        // raised third width is saved as 8.
        view.widths = {120, 250, kMinSavedColumnWidth};
        window.AttachView(&view);
        window.SaveColumnWidths();
        window.AttachView(nullptr);
    }
    EXPECT_EQ("120,250,8,0,0,0,0,0,0,0,0,0,0,0,0", GetProfileString("ListColumnWidths", "TestTable", ""));

    // Two numbers for three columns make the entry unusable as a whole. The 50 and 60 are not
    // applied even to the columns they would fit, and the table's own 75 and 200 remain.
    WriteProfileString("ListColumnWidths", "TestTable", "50,60");
    CTestListWnd shortEntry;
    shortEntry.CreateListWindow();
    EXPECT_EQ(75, shortEntry.GetColumns()[0].nWidth) << "fewer numbers than columns: ignored";
    EXPECT_EQ(200, shortEntry.GetColumns()[1].nWidth);
}

TEST(CellEditorMoves, NavigationKeysAndTheWalkToAnEditableCell) {
    // A 4-row, 3-column table whose column 2 is editable, except row 2.
    auto canEdit = [](int r, int c) { return c == 2 && r != 2; };
    const struct {
        int nKey, nRow, nColumn;
        bool bFound;
        int nToRow, nToColumn;
    } rows[] = {
        {39, 0, 2, true, 1, 2},  // right at the row's end: the next row's editable cell
        {37, 1, 2, true, 0, 2},  // left at the first editable cell: the previous row's
        {40, 1, 2, true, 3, 2},  // down over the refused row
        {38, 3, 2, true, 1, 2},  // up over it
        {39, 3, 2, false, 3, 2}, // the last row: the editor stays
        {36, 3, 2, true, 0, 2},  // home
        {35, 0, 2, true, 3, 2},  // end
        {34, 0, 2, true, 3, 2},  // page down (page of 5) stops at the last row
        {33, 3, 2, true, 0, 2},  // page up
        {65, 1, 2, false, 1, 2}, // other keys do nothing
    };
    for (const auto& row : rows) {
        CEditMove move{};
        int r = row.nRow, c = row.nColumn;
        // The key is first turned into a move for a table of 4 rows and 3 columns with a page of
        // 5; only then does the search walk on to a cell that may be edited. Down from row 1 first
        // meets row 2, which is refused, and ends on row 3. For a key that is no navigation key,
        // the && skips the search.
        bool bFound = GetNavigationMove(row.nKey, row.nRow, row.nColumn, 4, 3, 5, move) &&
                      FindEditableCell(move, 4, 3, canEdit, r, c);
        EXPECT_EQ(row.bFound, bFound) << "key " << row.nKey;
        // Without a target the editor stays where it is, so the target is compared only when one
        // was found.
        if (bFound) {
            EXPECT_EQ(row.nToRow, r) << "key " << row.nKey;
            EXPECT_EQ(row.nToColumn, c) << "key " << row.nKey;
        }
    }
}

} // namespace
