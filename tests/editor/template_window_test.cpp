// The template windows' logic: the help window's fields, its sample list and keyword walk, and
// the editor's store and revert of a record's letters, level and help.
#include "editor/templates/template_window_model.h"
#include "template_test_support.h"

namespace {

class TemplateWindowTest : public TemplateFixture {
  protected:
    void SetUp() override {
        TemplateFixture::SetUp();
        theSettings.PlatformType = 1;
        WriteFile(strFolder + "/samples/NXT/tune.c",
                  "// PlayTone here is a comment\r\ntask main()\r\n{\r\n  PlayTone(440, 10);\r\n  x = 1;\r\n"
                  "  PlayTone(880, 10);\r\n}\r\n");
        WriteFile(strFolder + "/samples/RCX/other.c", "PlayTone(1, 2);\n");
        WriteFile(IndexPath(), U16(4) + Str("NXT/tune.c") + Str("RCX/other.c") + Str("../escape.c") +
                                   Str("/abs/x.c") + U16(1) + Str("PlayTone") + U16(4) + U16(0) + U16(1) +
                                   U16(2) + U16(3));
        WriteFile(TemplatePath(),
                  "Sounds, Intrinsics, NT, B, B, PlayTone(f, d); // Plays a tone.\\n \\nIn the "
                  "background.\n"
                  "Sounds, Intrinsics, R, B, A, Beep()\n");
        LoadCodeTemplates();
        for (int n = 0; n < GetTemplateRecordCount(); ++n)
            AddTemplateToTree(tree, GetTemplateRecord(n));
        sounds = tree.FindChild(tree.FindChild(0, "Sounds"), "Intrinsics");
        playTone = tree.FindChild(sounds, "PlayTone(f, d);");
        beep = tree.FindChild(sounds, "Beep()");
    }
    CTemplateTreeModel tree;
    TemplateTreeItem sounds = 0, playTone = 0, beep = 0;
};

TEST_F(TemplateWindowTest, HelpShowsTheEntryAndTheSamplesOfThePlatform) {
    CTemplateHelpModel help;
    ASSERT_TRUE(help.Refresh(tree, playTone));
    EXPECT_EQ(help.strName, "PlayTone(f, d);");
    EXPECT_EQ(help.strDescription, "Plays a tone.\n\nIn the background.");
    EXPECT_EQ(help.strDeclaration, "");
    // Only the NXT sample: the RCX one is of another platform, the other two leave the folder.
    EXPECT_EQ(help.sampleNames, (std::vector<std::string>{"NXT/tune.c"}));
    const std::string strFirst = "  PlayTone(440";
    const int nFirst = int(help.strSampleText.find(strFirst)) + 2;
    EXPECT_EQ(help.nSelStart, nFirst);
    EXPECT_EQ(help.nSelEnd, nFirst + 8);
    EXPECT_EQ(help.nTopLine, 2); // the use is on line 3, one below the top
    EXPECT_FALSE(help.Refresh(tree, playTone));

    // F3 walks forwards and wraps; Shift+F3 backwards and wraps.
    const int nSecond = int(help.strSampleText.find("PlayTone(880"));
    ASSERT_TRUE(help.FindKeywordInSample(false));
    EXPECT_EQ(help.nSelStart, nSecond);
    ASSERT_TRUE(help.FindKeywordInSample(false));
    EXPECT_EQ(help.nSelStart, nFirst);
    ASSERT_TRUE(help.FindKeywordInSample(true));
    EXPECT_EQ(help.nSelStart, nSecond);

    // An entry no sample uses; a group item shows nothing.
    help.Refresh(tree, beep);
    EXPECT_TRUE(help.sampleNames.empty());
    EXPECT_TRUE(help.strSampleText.empty());
    help.Refresh(tree, sounds);
    EXPECT_TRUE(help.strName.empty());
}

TEST_F(TemplateWindowTest, TheEditorStoresAndRevertsEveryField) {
    CTemplateEditorModel editor;
    editor.Refresh(tree, playTone);
    TemplateRecord* pRecord = tree.GetItemRecord(playTone);
    EXPECT_EQ(editor.strLevel, "Basic");
    EXPECT_EQ(editor.strPlatforms, "NT");
    EXPECT_EQ(editor.strFeatures, "B");
    EXPECT_FALSE(editor.StoreEditedItem()); // nothing edited: the help keeps its own escapes
    EXPECT_EQ(pRecord->strHelp, "Plays a tone.\\n\\nIn the background.");

    // The feature letters alone are a change, stored like the others.
    editor.strFeatures = "BT";
    EXPECT_TRUE(editor.StoreEditedItem());
    EXPECT_EQ(pRecord->nFeatureFlags, 1u | 4u | 8u);
    EXPECT_EQ(editor.strSavedFeatures, "BT");

    editor.strPlatforms = "r";
    editor.strLevel = "Super User";
    editor.strDescription = "Two\nlines";
    editor.Refresh(tree, beep); // leaving the item stores it
    EXPECT_EQ(pRecord->nPlatformMask, 0x401u);
    EXPECT_EQ(pRecord->nLevel, 2);
    EXPECT_EQ(pRecord->strHelp, "Two\\nlines");
    editor.Refresh(tree, playTone);
    EXPECT_EQ(editor.strPlatforms, "r");
    EXPECT_EQ(editor.strDescription, "Two\nlines");

    editor.strFeatures = "D";
    editor.strPlatforms = "R";
    editor.strDescription = "edited";
    editor.RevertItem();
    EXPECT_EQ(editor.strFeatures, "BT");
    EXPECT_EQ(editor.strPlatforms, "r");
    EXPECT_EQ(editor.strDescription, "Two\nlines");

    ASSERT_TRUE(editor.SaveChanges());
    ResetCodeTemplates();
    LoadCodeTemplates();
    TemplateRecord* pSaved = nullptr;
    ASSERT_TRUE(FindTemplateRecord("PlayTone(f, d)", pSaved));
    EXPECT_EQ(pSaved->nFeatureFlags, 1u | 4u | 8u);
    EXPECT_EQ(pSaved->nPlatformMask, 0x401u);
}

} // namespace
