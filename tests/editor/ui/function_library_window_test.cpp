// The Function Library pane, the template help window and the ring-tone window under the virtual
// X server: the empty hint, a filled tree, the help window showing an entry with its sample
// scrolled to the keyword, F3 in the sample, Copy without the caret marks, and the preview's tones
// handed to the player; screenshots go into the test output folder.
#include "editor/template_test_support.h"
#include "editor/templates/wx/function_library_pane.h"
#include "editor/templates/wx/template_help_window.h"
#include "editor/tool_windows/wx/rtttl_converter_dialog.h"
#include "wx_test_app.h"

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>

namespace {

// Runs the real windows and checks both their models and what they display. SetUp writes a small
// sample, its index and a template file, then opens an empty pane; Fill loads the library through
// CPaneHost, which lends the pane's tree to the rebuild and carries the rebuild flag. The tests
// find items with Leaf, drive the windows through direct calls or hand-built events, and pump
// events so that pending work is done before a screenshot. The ring-tone test shares the fixture
// but opens its own dialog with a recording player.
class CPaneHost : public IFunctionLibraryHost {
  public:
    explicit CPaneHost(ITemplateTree* pTreeIn) : pTree(pTreeIn) {}
    ITemplateTree* GetFunctionLibraryTree() override { return pTree; }
    bool& TemplatesNeedRebuild() override { return bNeedRebuild; }
    ITemplateTree* pTree;
    bool bNeedRebuild = true;
};

class FunctionLibraryWindowTest : public TemplateFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartWx()) << "no display: run under xvfb-run";
        TemplateFixture::SetUp();
        theSettings.PlatformType = 1;
        SetFeatureMask(1 | 8); // the basic feature set: the "_C Constructs" group shows
        // PlayTone occurs exactly three times here, and the F3 steps in the help test count on
        // that.
        WriteFile(strFolder + "/samples/NXT/Play Tune.c",
                  "// Plays a short tune.\n\ntask main()\n{\n  PlayTone(1760, 86); wait1Msec(952);\n"
                  "  PlayTone(2217, 64); wait1Msec(714);\n  PlayTone(0, 86);    wait1Msec(952);\n}\n");
        // The counts must agree with what follows them: one sample name, then two keywords, each
        // with a list of one entry that refers to sample 0.
        WriteFile(IndexPath(), U16(1) + Str("NXT/Play Tune.c") + U16(2) + Str("PlayTone") + U16(1) + U16(0) +
                                   Str("wait1Msec") + U16(1) + U16(0));
        // The first two fields become the group and subgroup that Leaf searches. The doubled
        // backslash puts a backslash and an n into the file, not a line break; the help model
        // turns the pair into one.
        WriteFile(TemplatePath(),
                  "Sounds, Intrinsics, NT, B, B, PlayTone(frequency, duration); // Plays a tone "
                  "of the frequency (Hz)\\nfor the duration in 10 ms units.\n"
                  "Timing, Intrinsics, ALL, B, B, wait1Msec(nMSec); // Waits the milliseconds.\n"
                  "Motors, Variables, ALL, B, B, motor[] // The power of a motor.\n");
        pFrame = new wxFrame(nullptr, wxID_ANY, "Function Library", wxPoint(0, 0), wxSize(300, 520));
        pPane = new CBuiltInVariablesListView(pFrame);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(pPane, 1, wxEXPAND);
        pFrame->SetSizer(pSizer);
        pFrame->Show();
        pFrame->Layout();
        PumpEvents();
    }
    void TearDown() override {
        // Only the help test creates this window. It has no parent, so destroying the frame would
        // not remove it, and it was given a pointer to the tree inside that frame, so it goes
        // first.
        if (pHelp)
            pHelp->Destroy();
        pFrame->Destroy();
        PumpEvents();
        TemplateFixture::TearDown();
    }
    void Fill() {
        // A new host starts with its rebuild flag set, so each Fill asks for a full rebuild.
        CPaneHost host(&pPane->GetTree());
        RebuildFunctionLibrary(host);
        for (int n = 0; n < GetTemplateRecordCount(); ++n)
            AddTemplateToTree(pPane->GetTree(), GetTemplateRecord(n)); // as the compile's symbols match them
        pPane->GetTree().ExpandAll();
        PumpEvents();
    }
    // Item 0 as the starting point means the root. Callers that need the leaf check the result
    // against 0.
    TemplateTreeItem Leaf(const char* pszGroup, const char* pszSub, const char* pszLeaf) {
        ITemplateTree& tree = pPane->GetTree();
        return tree.FindChild(tree.FindChild(tree.FindChild(0, pszGroup), pszSub), pszLeaf);
    }
    void Screenshot(const wxRect& rect, const std::string& strName) {
        EXPECT_TRUE(SaveScreenRect(rect, "screenshots/" + strName));
    }

    wxFrame* pFrame = nullptr;
    CBuiltInVariablesListView* pPane = nullptr;
    CTemplateHelpWnd* pHelp = nullptr;
};

TEST_F(FunctionLibraryWindowTest, TheEmptyLibraryShowsItsHintThenTheTree) {
    EXPECT_TRUE(pPane->IsShowingHint());
    Screenshot(pFrame->GetScreenRect(), "function_library_empty.png");
    Fill();
    EXPECT_FALSE(pPane->IsShowingHint());
    ITemplateTree& tree = pPane->GetTree();
    std::vector<std::string> groups;
    for (TemplateTreeItem item = tree.GetFirstChild(0); item; item = tree.GetNextSibling(item))
        groups.push_back(tree.GetItemText(item));
    // The order is alphabetical, not that of the template file (Sounds, Timing, Motors); the
    // underscore sorts after the capital letters.
    EXPECT_EQ(groups, (std::vector<std::string>{"Motors", "Sounds", "Timing", "_C Constructs"}));

    // Copy puts the template on the clipboard without the caret marks.
    const TemplateTreeItem construct = Leaf("_C Constructs", "If Statements", "if (condition) statement;\\");
    ASSERT_NE(construct, 0);
    pPane->GetTree().SelectItem(pPane->GetTree().ToId(construct));
    EXPECT_TRUE(pPane->GetTree().CopySelected());
    // The backslash that ends the leaf's text comes out as a CR LF pair on the clipboard.
    EXPECT_EQ(pPane->GetTree().strLastCopied, "if (condition) statement;\r\n");
    pPane->GetTree().DeleteAllItems();
    // Emptying the tree directly is enough to bring the hint back; the pane itself is not told.
    EXPECT_TRUE(pPane->IsShowingHint());
}

TEST_F(FunctionLibraryWindowTest, SelectingALeafShowsItsHelpWithTheSample) {
    Fill();
    CBuiltInVariablesTreeView& tree = pPane->GetTree();
    pHelp = new CTemplateHelpWnd(nullptr, &tree);
    pHelp->SetPosition(wxPoint(310, 0));
    // Must be connected before SelectItem below, since the selection is what fills the help
    // window.
    tree.fnShowItemHelp = [this](TemplateTreeItem item) { pHelp->ShowItem(item); };
    std::vector<std::string> lookedUp;
    tree.fnShowHelpKeyword = [&](const std::string& strKeyword) {
        lookedUp.push_back(strKeyword);
        // Reporting "not found" makes the lookup go on to the next name, so one activation records
        // the whole chain checked below.
        return false;
    };
    pHelp->Show();
    const TemplateTreeItem leaf = Leaf("Sounds", "Intrinsics", "PlayTone(frequency, duration);");
    ASSERT_NE(leaf, 0);
    tree.SelectItem(tree.ToId(leaf));
    PumpEvents();
    // Held by reference, so the checks after MoveToLeaf see the new entry without fetching the
    // model again.
    CTemplateHelpModel& model = pHelp->Model();
    EXPECT_EQ(model.strName, "PlayTone(frequency, duration);");
    EXPECT_EQ(model.strDescription, "Plays a tone of the frequency (Hz)\nfor the duration in 10 ms units.");
    EXPECT_EQ(model.sampleNames, (std::vector<std::string>{"NXT/Play Tune.c"}));
    long nFrom = 0, nTo = 0;
    pHelp->GetSampleText()->GetSelection(&nFrom, &nTo);
    EXPECT_EQ(pHelp->GetSampleText()->GetRange(nFrom, nTo), "PlayTone");
    const long nFirst = nFrom;
    // F3 in the sample moves to the next use; at the last it wraps to the first.
    wxKeyEvent f3(wxEVT_KEY_DOWN);
    f3.m_keyCode = WXK_F3;
    f3.SetEventObject(pHelp->GetSampleText());
    // From the use with 1760, two presses pass the one with 2217 and stop at the one with 0, the
    // last; the third press below wraps.
    for (int n = 0; n < 2; ++n)
        pHelp->GetSampleText()->GetEventHandler()->ProcessEvent(f3);
    pHelp->GetSampleText()->GetSelection(&nFrom, &nTo);
    EXPECT_GT(nFrom, nFirst);
    pHelp->GetSampleText()->GetEventHandler()->ProcessEvent(f3);
    pHelp->GetSampleText()->GetSelection(&nFrom, &nTo);
    EXPECT_EQ(nFrom, nFirst);
    PumpEvents();
    pFrame->Raise();
    PumpEvents();
    Screenshot(wxRect(0, 0, 840, 520), "function_library_with_help.png");

    // Next walks to the next leaf, passing over "_C Constructs" and wrapping.
    pHelp->MoveToLeaf(true);
    EXPECT_EQ(model.strName, "wait1Msec(nMSec);");
    pHelp->MoveToLeaf(true);
    EXPECT_EQ(model.strName, "motor[]");

    // Double-clicking a variable looks its name up without the brackets, then its parents.
    wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, &tree,
                          tree.ToId(Leaf("Motors", "Variables", "motor[]")));
    tree.GetEventHandler()->ProcessEvent(activated);
    EXPECT_EQ(lookedUp, (std::vector<std::string>{"motor", "Variables", "Motors"}));

    // Switched on first, so that the 0 after Close shows that closing cleared the setting. Close
    // only hides the window, which is why it can still be queried and TearDown still destroys it.
    SetBuiltInVariablesHelp(1);
    pHelp->Close();
    EXPECT_EQ(theSettings.BuiltInVariablesHelp, 0);
    EXPECT_FALSE(pHelp->IsShown());
}

// The dialog owns the player, so the tones go into a vector that belongs to the test and stays
// readable after the preview. That vector must outlive the dialog.
class CCountingTonePlayer : public ITonePlayer {
  public:
    explicit CCountingTonePlayer(std::vector<std::pair<int, int>>& tonesIn) : tones(tonesIn) {}
    void PlayTone(int nFrequency, int nMsec) override { tones.push_back({nFrequency, nMsec}); }
    void Stop() override {}
    std::vector<std::pair<int, int>>& tones;
};

TEST_F(FunctionLibraryWindowTest, TheRingtoneWindowConvertsAndPreviewsWithoutWaiting) {
    std::vector<std::pair<int, int>> tones;
    auto* pDialog = new CRtttlConverterDlg(nullptr, std::make_unique<CCountingTonePlayer>(tones));
    pDialog->SetPosition(wxPoint(0, 0));
    pDialog->Show();
    pDialog->Converter().inputText = "Tune:d=4,o=6,b=63:a,8c#7.,p";
    pDialog->Converter().outputText.clear();
    // The input box is read on Convert: put the text there as a user would.
    auto* pInput = dynamic_cast<wxTextCtrl*>(pDialog->GetChildren().GetFirst()->GetNext()->GetData());
    // The box is found as the dialog's second child, so a change in the order in which the dialog
    // creates its controls breaks this lookup.
    ASSERT_NE(pInput, nullptr);
    pInput->SetValue("Tune:d=4,o=6,b=63:a,8c#7.,p");
    pDialog->OnPlay();
    EXPECT_TRUE(pDialog->IsPreviewRunning());
    // Calling the timer handler directly steps through the preview without real delays; four calls
    // are enough to finish three notes.
    for (int n = 0; n < 4; ++n)
        pDialog->OnPreviewTimer();
    // A beat at 63 per minute lasts 60000 / 63 = 952.4 ms and a tone sounds for nine tenths of its
    // note: 857 for the quarter. The dotted eighth lasts 714.3 ms, giving 643.
    EXPECT_EQ(tones, (std::vector<std::pair<int, int>>{{1760, 857}, {2217, 643}})); // the rest is silent
    EXPECT_FALSE(pDialog->IsPreviewRunning());
    PumpEvents();
    Screenshot(pDialog->GetScreenRect(), "ringtone_converter.png");
    pInput->SetValue("");
    pDialog->OnConvert();
    EXPECT_EQ(pDialog->Converter().errorText, "Parsing error: Invalid default command type after '::'");
    pDialog->Destroy();
    // Destroy defers the deletion of a shown dialog, so pumping here lets it happen while the
    // tones vector is still in scope.
    PumpEvents();
}

} // namespace
