/*
 * Checks how the platform dialog's model turns the stored platform type, feature mask and menu
 * level into a radio, feature boxes and a selected command, and how OnOK stores them again. Each
 * test sets type and level through Platform, some then set FeatureType, and Init has to follow
 * because it reads these settings. After that the tests act through the model's click and
 * selection handlers.
 */
#include "app/dialogs/platforms_model.h"
#include "core/platform_model.h"
#include "setup_test_support.h"

namespace {

class Platforms : public SetupModelTest {
  protected:
    static std::vector<int> Commands(const PlatformFeatureSetupModel& model) {
        std::vector<int> commands;
        for (int i = 0; i < model.selection.GetCount(); ++i)
            commands.push_back(model.selection.GetItemData(i));
        return commands;
    }
};

TEST_F(Platforms, TetrixOpensAsNxtWithFtcAndOkKeepsTetrix) {
    Platform(15, 0);
    // 0xd is binary 1101, so bits 0, 2 and 3 are set. Boxes 0 and 2 come out ticked but box 3 does
    // not, because that box stands for bit 4 (0x10).
    theSettings.FeatureType = 0xd;
    PlatformFeatureSetupModel model;
    model.Init();
    EXPECT_EQ(1, model.platformRadio);
    EXPECT_EQ(1, model.checks[0]);
    EXPECT_EQ(1, model.checks[2]);
    EXPECT_EQ(0, model.checks[3]);
    EXPECT_EQ(15, model.SelectedPlatformType());
    // False because nothing was changed; the tests below get true after a change.
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(15, GetPlatformType());
    EXPECT_FALSE(model.bTemplatesNeedRebuild);
}

TEST_F(Platforms, SelectionShowsTheCurrentPlatformAtEveryLevel) {
    struct Row {
        int nType;
        int nFeatures;
        int nLevel;
        std::vector<int> commands;
        int nSelected;
    };
    // Every platform is offered at every level, so that a user on RCX can come back to NXT.
    const std::vector<int> all = {33011, 33012, 33013, 33027, 33030};
    // The columns are type, feature mask, level, offered commands and selected command. The mask
    // counts as well as the type: type 1 selects 33012 with mask 9 but 33027 with mask 0x10.
    const Row rows[] = {
        {0, 9, 0, all, 33011}, {0, 9, 2, all, 33011}, {15, 0xd, 0, all, 33013}, {15, 0xd, 2, all, 33013},
        {1, 9, 1, all, 33012}, {1, 9, 3, all, 33012}, {15, 0xd, 3, all, 33013}, {1, 0x10, 0, all, 33027},
    };
    for (const Row& row : rows) {
        Platform(row.nType, row.nLevel);
        theSettings.FeatureType = row.nFeatures;
        PlatformFeatureSetupModel model;
        model.Init();
        EXPECT_EQ(row.commands, Commands(model)) << row.nType << " level " << row.nLevel;
        EXPECT_EQ(row.nSelected, model.nSelectedCommand) << row.nType << " level " << row.nLevel;
        EXPECT_EQ(row.nSelected, model.selection.GetSelectedItemData());
    }
}

TEST_F(Platforms, EnablingFollowsThePlatform) {
    Platform(0, 0);
    PlatformFeatureSetupModel model;
    model.Init();
    EXPECT_EQ(0, model.platformRadio);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(i <= 1, model.radioEnabled[i]) << g_PlatformRadioRows[i].pszText;
    EXPECT_TRUE(model.boxEnabled[0]);
    EXPECT_FALSE(model.boxEnabled[2]);
    EXPECT_FALSE(model.boxEnabled[3]);
    EXPECT_TRUE(model.levelEnabled[2]);
    EXPECT_FALSE(model.levelEnabled[3]);
    model.OnMenuLevelClicked(2);
    model.menuLevelRadio = 3; // the internal level comes only from the settings
    model.OnMenuLevelClicked(3);
    EXPECT_TRUE(model.bTemplatesNeedRebuild);

    Platform(1, 3);
    // A fresh model, so that no click from the first half carries over into the second platform.
    model = PlatformFeatureSetupModel();
    model.Init();
    EXPECT_TRUE(model.radioEnabled[10]); // "Spare 2" at the internal level
    // Boxes 2 and 3 exclude each other, and the selected command follows the ticked one. Box 2 is
    // unticked first because box 3 is disabled until then.
    model.OnFeatureClicked(2, true);
    EXPECT_FALSE(model.boxEnabled[3]); // FTC checked: Ferrowin off
    EXPECT_EQ(33013, model.nSelectedCommand);
    model.OnFeatureClicked(2, false);
    model.OnFeatureClicked(3, true);
    EXPECT_FALSE(model.boxEnabled[2]);
    EXPECT_EQ(33027, model.nSelectedCommand);
}

TEST_F(Platforms, FerrowinAndBitThree) {
    Platform(1, 0);
    PlatformFeatureSetupModel model;
    model.Init();
    model.OnFeatureClicked(3, true);
    // Bit 3 is the inverse of box 3: ticking the box takes 0x8 out of the mask, unticking it puts
    // 0x8 back.
    EXPECT_EQ(0u, model.MaskFromBoxes() & 0x8);
    EXPECT_TRUE(model.OnOK());
    EXPECT_EQ(0, theSettings.FeatureType & 0x8);
    EXPECT_EQ(0x10, theSettings.FeatureType & 0x10);
    // Init on the same model reloads the boxes from what OnOK has just stored, which checks the
    // round trip.
    model.Init();
    EXPECT_EQ(1, model.checks[3]);
    model.OnFeatureClicked(3, false);
    EXPECT_EQ(0x8u, model.MaskFromBoxes() & 0x8);
    EXPECT_TRUE(model.OnOK());
    EXPECT_EQ(0x8, theSettings.FeatureType & 0x8);
}

TEST_F(Platforms, ChoosingARowSetsRadioAndBoxes) {
    Platform(0, 3);
    PlatformFeatureSetupModel model;
    model.Init();
    model.OnSelection(33013);
    EXPECT_EQ(1, model.platformRadio);
    EXPECT_EQ(1, model.checks[2]);
    EXPECT_TRUE(model.OnOK());
    EXPECT_EQ(15, GetPlatformType());
    EXPECT_EQ(3, theSettings.UseAdvancedMenus);
    model.Init();
    model.OnPlatformClicked(0);
    EXPECT_EQ(33011, model.nSelectedCommand);
    EXPECT_TRUE(model.OnOK());
    EXPECT_EQ(0, GetPlatformType());
}

} // namespace
