// The placeholder report list as a window: the placeholder line shows disabled and counts as no
// row, the first row takes its place, a row chosen in the window is the model's selection.
#include "editor/wx/placeholder_list_ctrl.h"
#include "wx_test_app.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

TEST(PlaceholderListCtrlWindow, PlaceholderRowsAndTheUsersSelection) {
    ASSERT_TRUE(StartWx()) << "no display: run under xvfb-run";
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Veltra list", wxPoint(0, 0), wxSize(320, 200));
    auto* pList = new CPlaceholderListCtrl(pFrame, 2066);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(pList, 1, wxEXPAND);
    pFrame->SetSizer(pSizer);
    pFrame->Show();
    PumpEvents();
    EXPECT_EQ(1, pList->GetColumnCount());
    EXPECT_EQ(0, pList->GetRowCount());
    EXPECT_EQ(-1, pList->GetSelectedRow());

    pList->ShowPlaceholder("No files on the robot");
    EXPECT_EQ(1, pList->GetItemCount()) << "the placeholder line shows";
    EXPECT_EQ("No files on the robot", pList->GetItemText(0).utf8_string());
    EXPECT_FALSE(pList->IsEnabled());
    EXPECT_EQ(0, pList->GetRowCount()) << "but is no row";
    EXPECT_EQ(-1, pList->SelectRow(0));
    EXPECT_TRUE(SaveScreenRect(pFrame->GetScreenRect(), "screenshots/placeholder_list_empty.png"));

    struct Row {
        const char* pszText;
        int nIndex;
    };
    const Row rows[] = {{"drive.rxe", 0}, {"lift.rxe", 1}, {"sonar.rxe", 2}};
    for (const Row& row : rows)
        EXPECT_EQ(row.nIndex, pList->AppendRow(row.pszText)) << row.pszText;
    EXPECT_TRUE(pList->IsEnabled()) << "the first row removed the placeholder";
    EXPECT_EQ(3, pList->GetItemCount());
    EXPECT_EQ(3, pList->GetRowCount());

    EXPECT_EQ(1, pList->SelectRowByText("lift.rxe"));
    EXPECT_EQ(wxLIST_STATE_SELECTED, pList->GetItemState(1, wxLIST_STATE_SELECTED));
    // The user picks another row: the model follows, one row at a time.
    pList->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PumpEvents();
    EXPECT_EQ(2, pList->GetSelectedRow());
    EXPECT_EQ("sonar.rxe", pList->GetSelectedRowText());
    pList->DeleteRowByText("drive.rxe");
    EXPECT_EQ(2, pList->GetItemCount());
    EXPECT_EQ("lift.rxe", pList->GetItemText(0).utf8_string());
    EXPECT_TRUE(SaveScreenRect(pFrame->GetScreenRect(), "screenshots/placeholder_list_rows.png"));
    pFrame->Destroy();
    PumpEvents();
}
