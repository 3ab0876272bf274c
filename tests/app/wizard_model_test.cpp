/*
 * Drives a ConfigWizardModel page by page: a test activates a page, makes a choice and asks for
 * the next page, then checks the page reached, the value selected or the edited configuration.
 * Choices change the model's edited copy at once, while the program text is compared only around
 * Finish. Tests of the usual case share the fixture's model, which is begun on a small program;
 * those that need several runs or another program begin their own. Pages and choices are plain
 * numbers, so the tables of expected values depend on the numbering of the pages.
 */
#include "app/dialogs/wizard_model.h"
#include "setup_test_support.h"

namespace {

class Wizard : public SetupModelTest {
  protected:
    // The platform and the program text are in place before Begin is given the program. strBefore
    // is read back through Text(), so later comparisons use the same form of the text. If Begin
    // fails, the fatal assertion keeps the test body from running.
    void SetUp() override {
        SetupModelTest::SetUp();
        Platform(15, 2);
        Fill({"task main()", "{", "}"});
        strBefore = Text();
        ASSERT_TRUE(wizard.Begin(Program()));
    }
    // Shows the page, makes the choice and goes on; answers the page shown next.
    int Go(int nPage, int nChoice) {
        wizard.ActivatePage(nPage);
        wizard.Choose(nPage, nChoice);
        return wizard.Next(nPage);
    }
    ConfigWizardModel wizard;
    std::string strBefore;
};

TEST_F(Wizard, NextOnlyAfterAPlatformChoice) {
    wizard.ActivatePage(wizPagePlatform);
    EXPECT_EQ(0, wizard.GetSelectedValue(wizPagePlatform));
    WizardButtons buttons = wizard.GetButtons(wizPagePlatform);
    EXPECT_FALSE(buttons.bBack);
    EXPECT_FALSE(buttons.bNext);
    // Next answers the page it was given when it may not go on; the loop in NavigationTable relies
    // on the same answer to find the last page.
    EXPECT_EQ(wizPagePlatform, wizard.Next(wizPagePlatform));
    wizard.Choose(wizPagePlatform, 2);
    buttons = wizard.GetButtons(wizPagePlatform);
    EXPECT_TRUE(buttons.bNext);
    EXPECT_FALSE(buttons.bFinish);
    EXPECT_EQ(wizPageJoystick, wizard.Next(wizPagePlatform));
    // The Options page has not been activated here, so the buttons follow from the page asked
    // about and not from the page last shown.
    buttons = wizard.GetButtons(wizPageOptions);
    EXPECT_TRUE(buttons.bBack);
    EXPECT_FALSE(buttons.bNext);
    EXPECT_TRUE(buttons.bFinish);
}

TEST_F(Wizard, NavigationTable) {
    // One run through the wizard: four choices and the pages they should lead through, first and
    // last included. A choice for a skipped page has no effect, such as nHiTechnic in the first
    // row, where page 2 is never reached.
    struct Row {
        int nPlatform;
        int nJoysticks;
        int nHiTechnic;
        int nGrabber;
        std::vector<int> forward;
    };
    const Row rows[] = {
        // NXT robots skip the HiTechnic page.
        {1, 1, 5, 20, {0, 1, 3, 4, 5, 6, 7}},
        // No game controller skips Driving.
        {2, 0, 5, 20, {0, 1, 2, 3, 5, 6, 7}},
        // No arm skips the grabber type.
        {2, 2, 9, 19, {0, 1, 2, 3, 4, 5, 7}},
    };
    for (const Row& row : rows) {
        ConfigWizardModel model;
        ASSERT_TRUE(model.Begin(Program()));
        std::vector<int> pages;
        int nPage = wizPagePlatform;
        // The longest road has eight pages, so ten steps are enough, and the bound ends the loop
        // should Next ever go round in a circle.
        for (int nStep = 0; nStep < 10; ++nStep) {
            pages.push_back(nPage);
            model.ActivatePage(nPage);
            // Indexed by page number, so the order must match the pages: nGrabber stands at index
            // 5. With -1 the test makes no choice and the page keeps what it selected when
            // activated.
            const int anChoices[] = {
                row.nPlatform, row.nJoysticks, row.nHiTechnic, -1, -1, row.nGrabber, -1, -1};
            if (anChoices[nPage] >= 0)
                model.Choose(nPage, anChoices[nPage]);
            const int nNext = model.Next(nPage);
            if (nNext == nPage)
                break;
            nPage = nNext;
        }
        EXPECT_EQ(row.forward, pages) << row.nPlatform << "/" << row.nJoysticks;
        // Back retraces the same road.
        std::vector<int> back{nPage};
        // Starts from the page where the forward loop stopped. Each page goes in at the front, so
        // the second row's way back 7, 6, 5, 3, 2, 1, 0 ends up in the order of its forward list.
        while (nPage != wizPagePlatform) {
            const int nPrevious = model.Back(nPage);
            // Must be fatal: if Back stayed on the same page, the loop would never end.
            ASSERT_NE(nPrevious, nPage);
            nPage = nPrevious;
            back.insert(back.begin(), nPage);
        }
        EXPECT_EQ(row.forward, back);
    }
}

TEST_F(Wizard, NxtRobotsGetTheNxtWiringList) {
    EXPECT_EQ(wizPageJoystick, Go(wizPagePlatform, 1));
    EXPECT_EQ(wizPageMotor1, Go(wizPageJoystick, 1));
    wizard.ActivatePage(wizPageMotor1);
    // Compares addresses: the page has to use the NXT list itself, not one with equal contents.
    EXPECT_EQ(&g_WizardMotorNxtInfo, &wizard.GetPageInfo(wizPageMotor1));
    // A configuration that matches no wiring row shows "No drive motors equipped".
    EXPECT_EQ(2, wizard.GetSelectedValue(wizPageMotor1));
    EXPECT_TRUE(wizard.CanAdvance(wizPageMotor1));
    // Once shown, a switch of lists selects the list's default.
    EXPECT_EQ(wizPageJoystick, wizard.Back(wizPageMotor1));
    EXPECT_EQ(wizPageMotor1, Go(wizPageJoystick, 1));
    // Swapping the lists directly shows each default, 11 here and 16 for the NXT list, whereas the
    // first showing took 2 from the configuration.
    wizard.SetPageInfo(wizPageMotor1, g_WizardPageInfo[wizPageMotor1]);
    EXPECT_EQ(11, wizard.GetSelectedValue(wizPageMotor1));
    wizard.SetPageInfo(wizPageMotor1, g_WizardMotorNxtInfo);
    EXPECT_EQ(16, wizard.GetSelectedValue(wizPageMotor1));
}

TEST_F(Wizard, ExistingDriveMotorsSelectTheirWiring) {
    Fill({"#pragma config(Motor,  motorA,          motorLeft,     tmotorNxtEncoderClosedLoop)",
          "#pragma config(Motor,  motorB,          motorRight,    tmotorNxtEncoderClosedLoop)", kConfigMarker,
          "", "task main() {}"});
    // The fixture's wizard was begun on the earlier text, so a new model has to read these motor
    // lines.
    ConfigWizardModel model;
    ASSERT_TRUE(model.Begin(Program()));
    // Read back, the speed-controlled motors are equipped motors with PID control.
    ASSERT_EQ(1, model.edited.motor[0].type);
    ASSERT_EQ(1, model.edited.motor[0].pidControl);
    model.ActivatePage(wizPagePlatform);
    model.Choose(wizPagePlatform, 1);
    model.Next(wizPagePlatform);
    model.ActivatePage(wizPageJoystick);
    EXPECT_EQ(wizPageMotor1, model.Next(wizPageJoystick));
    model.ActivatePage(wizPageMotor1);
    EXPECT_EQ(14, model.GetSelectedValue(wizPageMotor1));

    // From 14 to 16: slot 0 is cleared, slots 1 and 2 are named.
    model.Choose(wizPageMotor1, 16);
    EXPECT_EQ("", model.edited.motorName[0]);
    EXPECT_EQ(0, model.edited.motor[0].type);
    EXPECT_EQ("motorLeft", model.edited.motorName[1]);
    EXPECT_EQ("motorRight", model.edited.motorName[2]);
    EXPECT_EQ(4, model.edited.motor[2].type);
}

TEST_F(Wizard, SteeringGivesTheDriveType) {
    struct Row {
        int nWiring;
        int nSteering;
        int nDriveType;
    };
    // Wiring and steering together give the type: wiring 13 gives 4 with steering 17 but 2 with
    // 18. Wiring 2 has no drive motors and gives 0, though the Driving page is still shown.
    const Row rows[] = {{13, 17, 4}, {13, 18, 2}, {12, 17, 3}, {11, 18, 1}, {2, 17, 0}};
    for (const Row& row : rows) {
        ConfigWizardModel model;
        ASSERT_TRUE(model.Begin(Program()));
        // Choices for pages 0 to 2. The joystick count must not be 0, or Next would skip the
        // Driving page.
        const int anChoices[] = {2, 1, 7};
        for (int nPage = 0; nPage < 3; ++nPage) {
            model.ActivatePage(nPage);
            model.Choose(nPage, anChoices[nPage]);
            model.Next(nPage);
        }
        model.ActivatePage(wizPageMotor1);
        model.Choose(wizPageMotor1, row.nWiring);
        ASSERT_EQ(wizPageDriving, model.Next(wizPageMotor1));
        model.ActivatePage(wizPageDriving);
        model.Choose(wizPageDriving, row.nSteering);
        EXPECT_EQ(row.nDriveType, model.edited.driveType) << row.nWiring << "/" << row.nSteering;
    }
}

TEST_F(Wizard, DrivingInputsAndJoystickNumber) {
    wizard.edited.joystickCount = 2;
    wizard.ActivatePage(wizPageJoystick);
    EXPECT_EQ(2, wizard.GetSelectedValue(wizPageJoystick));
    wizard.ActivatePage(wizPageDriving);
    EXPECT_EQ(18, wizard.GetSelectedValue(wizPageDriving));
    EXPECT_EQ(4, wizard.GetInputGroup(wizPageDriving));
    EXPECT_EQ(21, wizard.GetInputs(wizPageDriving).GetValue());
    EXPECT_EQ(2, wizard.GetJoysticksOffered(wizPageDriving));
    wizard.ChooseInput(wizPageDriving, 24);
    wizard.ChooseJoystickNumber(wizPageDriving, 1);
    // One input row sets both axes: 24 stands for the pair 19 and 17.
    EXPECT_EQ(19, wizard.edited.driveFirstAxis);
    EXPECT_EQ(17, wizard.edited.driveSecondAxis);
    EXPECT_EQ(1, wizard.edited.driveJoystick);
    // Tank steering lists group 5 and keeps the input it has.
    wizard.Choose(wizPageDriving, 17);
    EXPECT_EQ(5, wizard.GetInputGroup(wizPageDriving));
    EXPECT_EQ(24, wizard.GetInputs(wizPageDriving).GetValue());
    EXPECT_EQ(4u, wizard.GetInputs(wizPageDriving).GetEntries().size());
    EXPECT_EQ("Right Joystick", wizard.GetInputs(wizPageDriving).GetEntries()[3].strText);
}

TEST_F(Wizard, JoystickInputGroups) {
    CJoystickInputComboModel inputs;
    // The value comes first and the group second, despite the order in the method's name.
    inputs.SetGroupAndValue(22, 5);
    EXPECT_EQ(22, inputs.GetValue());
    EXPECT_EQ("Right Joystick", inputs.GetEntries()[3].strText);
    inputs.SetGroupAndValue(9, 1);
    EXPECT_EQ(25, inputs.GetValue()); // 9 is not in group 1: its first row
    EXPECT_EQ(7u, inputs.GetEntries().size());
    int nRows = 0;
    // The table ends with a row whose text is null; that row is not counted among the 38.
    for (const JoystickInputRow* p = JoystickInputTable; p->pszText; ++p)
        ++nRows;
    EXPECT_EQ(38, nRows);
}

TEST_F(Wizard, FinishWritesTheBlockAndOneUndoRestoresTheProgram) {
    EXPECT_EQ(wizPageJoystick, Go(wizPagePlatform, 2));
    EXPECT_EQ(wizPageHiTechnic, Go(wizPageJoystick, 1));
    EXPECT_EQ(wizPageMotor1, Go(wizPageHiTechnic, 5));
    EXPECT_EQ(wizPageDriving, Go(wizPageMotor1, 12));
    EXPECT_EQ(wizPageGrabber, Go(wizPageDriving, 17));
    EXPECT_EQ(wizPageGrabberType, Go(wizPageGrabber, 20));
    EXPECT_EQ(wizPageOptions, Go(wizPageGrabberType, 23));
    wizard.ActivatePage(wizPageOptions);
    EXPECT_TRUE(wizard.GetButtons(wizPageOptions).bFinish);
    EXPECT_TRUE(wizard.Finish());
    const std::string strText = Text();
    EXPECT_NE(std::string::npos, strText.find("#pragma config(WizType"));
    EXPECT_NE(std::string::npos, strText.find("TETRIX"));
    EXPECT_NE(std::string::npos, strText.find("Digital2Pair"));
    EXPECT_NE(std::string::npos, strText.find("#pragma config(Hubs"));
    EXPECT_NE(std::string::npos, strText.find("motorLeft"));
    EXPECT_NE(std::string::npos, strText.find("Tankbot"));
    EXPECT_EQ("Configuration Edit", doc.GetUndoName());
    TextPosition a, b;
    ASSERT_TRUE(doc.Undo(a, b));
    EXPECT_EQ(strBefore, Text());
    // Nothing is left to undo, so Finish made a single undo record for the whole block.
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(1, host.nAsked);
}

TEST_F(Wizard, FinishWithoutChangeLeavesTheProgram) {
    wizard.ActivatePage(wizPagePlatform);
    // Showing a page is no change: Finish answers false and adds no undo record.
    EXPECT_FALSE(wizard.Finish());
    EXPECT_EQ(strBefore, Text());
    EXPECT_EQ(0, doc.GetUndoRecordCount());
}

TEST_F(Wizard, PicturePaths) {
    EXPECT_EQ("", wizard.GetPicturePath(wizPageMotor1, -1));
    const std::string strPath = wizard.GetPicturePath(wizPageMotor1, 14);
    // The expected ending is 30 characters long, so only the tail is compared and the install
    // folder may be anything.
    EXPECT_EQ("/WizardPics/Wizard/Slide14.gif", strPath.substr(strPath.size() - 30));
    EXPECT_EQ(std::string::npos, strPath.find("./"));
}

} // namespace
