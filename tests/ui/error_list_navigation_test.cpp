// The error list after F7 on a program with an info, a warning and two errors: the list scrolls to
// the first error although lighter messages come before it, Next and Previous walk the messages'
// lines in the source and wrap around at both ends. And the Motors and Sensors Setup command: OK
// with nothing changed leaves the program and does not compile; Apply then OK is one undo step.
#include "app/command_ids.h"
#include "app/dialogs/wx/setup_sheet_dialog.h"
#include "app/text_documents.h"
#include "app/wx/error_list.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/veltra_app.h"
#include "core/text_document.h"
#include "editor/text_view_model.h"
#include "ui/shell_test_start.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/toplevel.h>

namespace {

const char kErrorListProgram[] = "task main()\r\n"       // 0
                                 "{\r\n"                 // 1
                                 "  int n;\r\n"          // 2
                                 "  int m;\r\n"          // 3  info: unreferenced
                                 "  n = 1;;\r\n"         // 4  warning: null statement
                                 "  n = 2;\r\n"          // 5
                                 "  n = undefinedA;\r\n" // 6  error
                                 "  n = 3;\r\n"          // 7
                                 "  n = undefinedB;\r\n" // 8  error
                                 "}\r\n";

constexpr uint32_t kCurrentLine = 0x20000000;

int CurrentSourceLine(CDocumentWithText* pText) {
    for (int n = 0; n < pText->GetLineCount(); ++n)
        if (pText->GetLineMarkers(n) & kCurrentLine)
            return n;
    return -1;
}

} // namespace

TEST(ErrorListNavigation, TheFirstErrorWinsAndNextAndPreviousWrapAround) {
    CAppDriver app;
    StartOnPlatform(app, 1, 9, 2);
    CShellDocument* pProgram = theApp->OpenDocumentFile(app.WriteFile("prog.c", kErrorListProgram));
    ASSERT_NE(nullptr, pProgram);
    app.Pump();
    CDocumentWithText* pText = pProgram->GetTextDocument();
    CSourceReferencesPane* pPane = GetErrorListPane();
    ASSERT_NE(nullptr, pPane);
    CVeltraDocSourceReferences& rows = pPane->GetDocument();

    // The row the list is reset to: the first error, not the info or the warning above it.
    const int nTarget = FindMostImportantRow(rows.nFirstLineOfSeverity);
    ASSERT_GE(nTarget, 0);
    EXPECT_NE(std::string::npos, rows.GetLineString(nTarget).find("undefinedA"))
        << rows.GetLineString(nTarget);
    bool bLighterFirst = false;
    for (int n = 0; n < nTarget; ++n)
        bLighterFirst = bLighterFirst || rows.GetLineString(n).find("Warning") != std::string::npos ||
                        rows.GetLineString(n).find("null") != std::string::npos ||
                        rows.GetLineString(n).find("Null") != std::string::npos;
    EXPECT_TRUE(bLighterFirst) << "the warning's row comes before the error's";

    // Next from the first message's row walks down the messages' lines and wraps to the first.
    ASSERT_TRUE(app.Command(ID_REFERENCE_CURRENT));
    const int nFirst = CurrentSourceLine(pText);
    ASSERT_EQ(3, nFirst);
    std::vector<int> visited{nFirst};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(app.Command(ID_REFERENCE_NEXT));
        visited.push_back(CurrentSourceLine(pText));
    }
    EXPECT_EQ((std::vector<int>{3, 4, 6, 8, 3}), visited) << "Next after the last wraps to the first";
    // Previous from the first wraps to the last, then walks up.
    std::vector<int> back;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(app.Command(ID_REFERENCE_PREVIOUS));
        back.push_back(CurrentSourceLine(pText));
    }
    EXPECT_EQ((std::vector<int>{8, 6, 4}), back);
}

namespace {
MotorsAndSensorsSheet* FindSetupSheet() {
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pSheet = dynamic_cast<MotorsAndSensorsSheet*>(pWindow))
            return pSheet;
    return nullptr;
}

std::string TextOf(CDocumentWithText* pText) {
    std::string strText;
    for (int n = 0; n < pText->GetLineCount(); ++n)
        strText += pText->GetLineString(n) + "\n";
    return strText;
}
} // namespace

TEST(SetupCommand, OkWithNothingChangedLeavesTheProgramAndApplyThenOkIsOneUndoStep) {
    CAppDriver app;
    StartOnPlatform(app, 15, 0xd, 2);
    CShellDocument* pProgram = theApp->OpenDocumentFile(
        app.WriteFile("prog.c", "task main()\r\n{\r\n  int n;\r\n  n = 1;\r\n}\r\n"));
    ASSERT_NE(nullptr, pProgram);
    app.Pump();
    CDocumentTextFile* pText = pProgram->GetTextDocument();
    const std::string strBefore = TextOf(pText);
    const int nUndoBefore = pText->GetUndoRecordCount();

    // OK straight away: nothing rewritten, nothing compiled (the compile would set the pane).
    GetMainFrame()->SetCompileStatusPane("untouched");
    bool bRewritten = true;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        MotorsAndSensorsSheet* pSheet = FindSetupSheet();
        if (request.strDialogName != "Motors and Sensors Setup" || !pSheet)
            return int(IDCANCEL);
        bRewritten = pSheet->PressOk();
        return int(IDOK);
    });
    ASSERT_TRUE(app.Command(32844));
    EXPECT_FALSE(bRewritten);
    EXPECT_EQ(strBefore, TextOf(pText));
    EXPECT_EQ(nUndoBefore, pText->GetUndoRecordCount());
    EXPECT_FALSE(pText->IsModified());
    EXPECT_EQ("untouched", app.StatusPane(ID_INDICATOR_COMPILE));

    // The standard controllers chosen, Apply, then OK: the block goes in once, as one undo step.
    app.Modal().SetDialogHandler([&](const platform::ModalRequest&) {
        MotorsAndSensorsSheet* pSheet = FindSetupSheet();
        if (!pSheet)
            return int(IDCANCEL);
        pSheet->SelectSlot(setupSlotControllers);
        pSheet->Model().pControllers->OnSetupChosen(TetrixControllersPageModel::setupStandard);
        pSheet->PressApply();
        bRewritten = pSheet->PressOk();
        return int(IDOK);
    });
    ASSERT_TRUE(app.Command(32844));
    app.Modal().SetDialogHandler(nullptr);
    const std::string strAfter = TextOf(pText);
    const std::string strBlock = "#pragma config(Hubs,  S1, HTMotor,  HTServo,  none,     none)";
    ASSERT_NE(std::string::npos, strAfter.find(strBlock)) << strAfter;
    EXPECT_EQ(strAfter.find(strBlock), strAfter.rfind(strBlock)) << "written once";
    EXPECT_EQ("Configuration Edit", pText->GetUndoName());
    ASSERT_TRUE(app.Command(ID_EDIT_UNDO));
    EXPECT_EQ(strBefore, TextOf(pText)) << "one undo brings the old text back";
}
