// The Motors and Sensors Setup sheet and the configuration wizard as windows under the virtual X
// server, over a program document behind the configuration host: the sheet's buttons and the
// wizard's Next and Finish act on the program text, and screenshots of the sheet on TETRIX and
// of the wizard's Driving page are saved into the test output folder.
#include "app/dialogs/wx/joystick_input_combo.h"
#include "app/dialogs/wx/picture_combo_ctrl.h"
#include "app/dialogs/wx/setup_sheet_dialog.h"
#include "app/dialogs/wx/wizard_dialog.h"
#include "app/setup_test_support.h"
#include "core/config_pragma.h"
#include "core/joystick_inputs.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "platform/modal.h"
#include "ui/wx_test_session.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

// Without animations a state change is drawn at once, whenever the picture is taken.
void TurnOffAnimations() {
    using FnSettings = void* (*)();
    using FnSet = void (*)(void*, const char*, ...);
    auto pfnSettings = reinterpret_cast<FnSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto pfnSet = reinterpret_cast<FnSet>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (pfnSettings && pfnSet && pfnSettings())
        pfnSet(pfnSettings(), "gtk-enable-animations", 0, static_cast<void*>(nullptr));
}

void Pump() {
    for (int i = 0; i < 20; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
    }
}

// The window's pixels as the screen shows them; answers how many colours the picture holds.
// The window drawn off screen by GTK itself, so that the picture does not depend on when the X
// server gets its expose events. The few GTK and cairo calls are looked up in the libraries wx
// has loaded (the build has wx's headers, not GTK's).
wxImage RenderWindow(wxWindow* pWindow) {
    using FnWidth = int (*)(void*);
    using FnDraw = void (*)(void*, void*);
    using FnSurface = void* (*)(int, int, int);
    using FnCreate = void* (*)(void*);
    using FnVoid = void (*)(void*);
    using FnData = unsigned char* (*)(void*);
    using FnStride = int (*)(void*);
    auto pfnWidth = reinterpret_cast<FnWidth>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    auto pfnHeight = reinterpret_cast<FnWidth>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
    auto pfnDraw = reinterpret_cast<FnDraw>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
    auto pfnSurface = reinterpret_cast<FnSurface>(dlsym(RTLD_DEFAULT, "cairo_image_surface_create"));
    auto pfnCreate = reinterpret_cast<FnCreate>(dlsym(RTLD_DEFAULT, "cairo_create"));
    auto pfnDestroy = reinterpret_cast<FnVoid>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
    auto pfnFlush = reinterpret_cast<FnVoid>(dlsym(RTLD_DEFAULT, "cairo_surface_flush"));
    auto pfnFree = reinterpret_cast<FnVoid>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
    auto pfnData = reinterpret_cast<FnData>(dlsym(RTLD_DEFAULT, "cairo_image_surface_get_data"));
    auto pfnStride = reinterpret_cast<FnStride>(dlsym(RTLD_DEFAULT, "cairo_image_surface_get_stride"));
    if (!pfnWidth || !pfnHeight || !pfnDraw || !pfnSurface || !pfnCreate || !pfnDestroy || !pfnFlush ||
        !pfnFree || !pfnData || !pfnStride)
        return wxImage();
    void* pWidget = pWindow->GetHandle();
    const int nWidth = pfnWidth(pWidget), nHeight = pfnHeight(pWidget);
    if (nWidth <= 1 || nHeight <= 1)
        return wxImage();
    void* pSurface = pfnSurface(0 /* CAIRO_FORMAT_ARGB32 */, nWidth, nHeight);
    void* pCairo = pfnCreate(pSurface);
    pfnDraw(pWidget, pCairo);
    pfnDestroy(pCairo);
    pfnFlush(pSurface);
    wxImage image(nWidth, nHeight);
    const unsigned char* pData = pfnData(pSurface);
    const int nStride = pfnStride(pSurface);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            const unsigned char* p = pData + y * nStride + 4 * x; // B, G, R, A in memory
            // Unpainted (transparent) pixels show the window background.
            const int nAlpha = p[3];
            auto blend = [nAlpha](int c) { return c + (255 - nAlpha) * 246 / 255; };
            image.SetRGB(x, y, blend(p[2]), blend(p[1]), blend(p[0]));
        }
    pfnFree(pSurface);
    return image;
}

// Saves the window's picture and answers how many colours it holds.
int CountColours(const wxImage& image) {
    std::set<uint32_t> colours;
    for (int y = 0; y < image.GetHeight(); y += 3)
        for (int x = 0; x < image.GetWidth(); x += 3)
            colours.insert(uint32_t(image.GetRed(x, y)) << 16 | uint32_t(image.GetGreen(x, y)) << 8 |
                           image.GetBlue(x, y));
    return int(colours.size());
}

// GTK draws a window only once its size allocation is done, which a loaded machine delays: the
// pending allocation is run before drawing (drawing a window that still waits for it is a critical
// fault of the toolkit), and the window is drawn again while the picture is still blank.
int SaveScreenshot(wxWindow* pWindow, const std::string& strName) {
    using FnCheckResize = void (*)(void*);
    auto pfnCheckResize = reinterpret_cast<FnCheckResize>(dlsym(RTLD_DEFAULT, "gtk_container_check_resize"));
    wxImage image;
    int nColours = 0;
    for (int nTry = 0; nTry < 100 && nColours <= 8; ++nTry) {
        Pump();
        if (pfnCheckResize)
            pfnCheckResize(pWindow->GetHandle());
        image = RenderWindow(pWindow);
        nColours = image.IsOk() ? CountColours(image) : 0;
        if (nColours <= 8)
            wxMilliSleep(20);
    }
    EXPECT_TRUE(image.IsOk());
    if (!image.IsOk())
        return 0;
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8("screenshots/" + strName), wxBITMAP_TYPE_PNG));
    return nColours;
}

class SetupWindows : public SetupModelTest {
  protected:
    void SetUp() override {
        pSession = std::make_unique<WxSession>();
        ASSERT_TRUE(pSession->bOk) << "no display: run under xvfb-run";
        wxInitAllImageHandlers();
        TurnOffAnimations();
        SetupModelTest::SetUp();
        Platform(15, 0);
        Fill({"#pragma config(Sensor, S2,     light,               sensorLightActive)", kConfigMarker, "",
              "task main()", "{", "}"});
        strBefore = Text();
    }
    void TearDown() override {
        SetupModelTest::TearDown();
        pSession.reset();
    }
    std::unique_ptr<WxSession> pSession;
    std::string strBefore;
};

TEST_F(SetupWindows, SheetOnTetrixShowsItsPagesAndOkWithoutChangeLeavesTheProgram) {
    MotorsAndSensorsSheetModel model;
    ASSERT_TRUE(model.Begin(Program()));
    auto* pSheet = new MotorsAndSensorsSheet(nullptr, model);
    pSheet->Show();
    Pump();
    wxBookCtrlBase* pBook = pSheet->GetBookCtrl();
    ASSERT_EQ(4u, pBook->GetPageCount());
    EXPECT_EQ("TETRIX Controllers", pBook->GetPageText(0));
    EXPECT_EQ("Motors", pBook->GetPageText(1));
    EXPECT_EQ("Servos", pBook->GetPageText(2));
    EXPECT_EQ("Sensors", pBook->GetPageText(3));
    // Walking the tabs stores each page; OK then finds nothing changed.
    for (size_t i = 0; i < pBook->GetPageCount(); ++i) {
        pBook->SetSelection(i);
        Pump();
    }
    EXPECT_EQ(setupSlotSensors, pSheet->GetActiveSlot());
    EXPECT_FALSE(pSheet->PressOk());
    EXPECT_EQ(strBefore, Text());
    EXPECT_EQ(0, doc.GetUndoRecordCount());
    pSheet->Destroy();
    Pump();
}

TEST_F(SetupWindows, SheetScreenshotApplyThenOkIsOneConfigurationEdit) {
    MotorsAndSensorsSheetModel model;
    ASSERT_TRUE(model.Begin(Program()));
    auto* pSheet = new MotorsAndSensorsSheet(nullptr, model);
    pSheet->Show();
    pSheet->SelectSlot(setupSlotControllers);
    Pump();
    model.pControllers->OnSetupChosen(TetrixControllersPageModel::setupStandard);
    pSheet->SelectSlot(setupSlotMotors);
    Pump();
    ASSERT_EQ(5, model.pMotors->GetRowCount());
    EXPECT_EQ("mtr_S1_C1_1", model.pMotors->rows[3].strLabel);
    EXPECT_GT(SaveScreenshot(pSheet, "setup_sheet_tetrix_motors.png"), 8);
    pSheet->SelectSlot(setupSlotControllers);
    Pump();
    EXPECT_GT(SaveScreenshot(pSheet, "setup_sheet_tetrix_controllers.png"), 8);

    pSheet->PressApply();
    const std::string strApplied = Text();
    EXPECT_NE(std::string::npos,
              strApplied.find("#pragma config(Hubs,  S1, HTMotor,  HTServo,  none,     none)"));
    EXPECT_EQ("Configuration Edit", doc.GetUndoName());
    const int nRecords = doc.GetUndoRecordCount();
    EXPECT_FALSE(pSheet->PressOk());
    EXPECT_EQ(strApplied, Text());
    EXPECT_EQ(nRecords, doc.GetUndoRecordCount());
    TextPosition a, b;
    ASSERT_TRUE(doc.Undo(a, b));
    EXPECT_EQ(strBefore, Text());
    pSheet->Destroy();
    Pump();
}

TEST_F(SetupWindows, CommandsGoThroughTheModalHook) {
    EXPECT_FALSE(RunSetupSheet(nullptr));
    EXPECT_FALSE(RunConfigWizard(nullptr));
    const auto requests = modal.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("Motors and Sensors Setup", requests[0].strDialogName);
    EXPECT_EQ("VELTRA Config Wizard", requests[1].strDialogName);
    EXPECT_EQ(strBefore, Text());
}

TEST_F(SetupWindows, WizardDrivingPageAndFinish) {
    ConfigWizardModel model;
    ASSERT_TRUE(model.Begin(Program()));
    auto* pWizard = new ConfigWizardSheet(nullptr, model);
    pWizard->ShowPageIndex(wizPagePlatform);
    pWizard->Show();
    Pump();
    EXPECT_EQ(wizPagePlatform, pWizard->PressNext()); // no platform chosen yet
    pWizard->ChooseOnPage(wizPagePlatform, 2);
    EXPECT_EQ(wizPageJoystick, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageJoystick, 1);
    EXPECT_EQ(wizPageHiTechnic, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageHiTechnic, 5);
    EXPECT_EQ(wizPageMotor1, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageMotor1, 12);
    EXPECT_EQ(wizPageDriving, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageDriving, 17);
    EXPECT_EQ(3, model.edited.driveType);
    // The page shows the picture of its choice, drawn into the program folder's WizardPics.
    EXPECT_TRUE(std::filesystem::exists(model.GetPicturePath(wizPageDriving, 17)));
    Pump();
    EXPECT_GT(SaveScreenshot(pWizard, "wizard_driving_page.png"), 8);
    // The choice list is a picture list: it holds the choice and moved the picture to it; its
    // timer opens it once and closes it on the next two ticks.
    CWxPictureComboWindow* pList = pWizard->GetPictureList(wizPageDriving);
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(17, pList->GetSelectedItemData());
    EXPECT_GT(pList->Items().PictureChanges(), 0);
    EXPECT_EQ(1, pWizard->StepPictureList(wizPageDriving));
    EXPECT_TRUE(pList->IsPopupShown());
    Pump();
    EXPECT_EQ(2, pWizard->StepPictureList(wizPageDriving));
    EXPECT_FALSE(pList->IsPopupShown());
    EXPECT_EQ(3, pWizard->StepPictureList(wizPageDriving));
    EXPECT_EQ(3, pWizard->StepPictureList(wizPageDriving)); // stopped after the third tick
    EXPECT_FALSE(pList->IsPopupShown());
    EXPECT_EQ(17, pList->GetSelectedItemData());
    ASSERT_TRUE(pWizard->FindWindow(wxID_FORWARD));
    EXPECT_TRUE(pWizard->FindWindow(wxID_FORWARD)->IsEnabled());
    EXPECT_TRUE(pWizard->FindWindow(wxID_BACKWARD)->IsEnabled());
    EXPECT_EQ(wizPageMotor1, pWizard->PressBack());
    EXPECT_EQ(wizPageDriving, pWizard->PressNext());
    EXPECT_EQ(wizPageGrabber, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageGrabber, 19);
    EXPECT_EQ(wizPageOptions, pWizard->PressNext());

    EXPECT_TRUE(pWizard->PressFinish());
    EXPECT_NE(std::string::npos, Text().find("motorLeft"));
    EXPECT_NE(std::string::npos, Text().find("Tankbot"));
    TextPosition a, b;
    ASSERT_TRUE(doc.Undo(a, b));
    EXPECT_EQ(strBefore, Text());
    EXPECT_FALSE(doc.CanUndo());
    pWizard->Destroy();
    Pump();
}

// The joystick pages' input list: the rows of one group of the input table, the selection, and
// the picture beside it, the game controller with the highlighted input marked.
TEST_F(SetupWindows, JoystickInputListShowsItsGroupAndMarksTheInputOnTheController) {
    auto* pDialog = new wxDialog(nullptr, wxID_ANY, "inputs");
    auto* pPicture = new wxStaticBitmap(pDialog, CJoystickInputCombo::kPictureId, wxBitmap(1, 1));
    auto* pList = new CJoystickInputCombo(pDialog, pPicture);
    const wxColour kMark(200, 40, 40), kSecond(60, 110, 220), kIdle(150, 150, 150), kBody(51, 160, 51);
    struct Point {
        int x, y;
        wxColour colour;
    };
    struct Row {
        int nValue, nGroup;
        std::vector<std::string> texts;
        int nSelected;
        const char* pszSelected;
        std::vector<Point> picture; // pixels of the shown picture
    };
    const Row rows[] = {
        {22,
         5,
         {"Y-Axes, Left/Right", "Y-Axes, Right/Left", "Left Joystick", "Right Joystick"},
         22,
         "Right Joystick",
         {{122, 90, kMark}, {110, 104, kSecond}, {78, 90, kBody}}},
        {9,
         1,
         {"Top Hat Vertical", "Top Hat Horizontal", "Buttons 2 and 4", "Buttons 1 and 3",
          "Front Left Buttons", "Front Right Buttons", "Top Button Pair"},
         25,
         "Top Hat Vertical",
         {{45, 59, kMark}, {45, 85, kMark}, {58, 72, kIdle}}},
        {24,
         4,
         {"Left Joysticks", "Right Joysticks", "Y-Axes, Left/Right", "Y-Axes, Right/Left"},
         24,
         "Y-Axes, Right/Left",
         {{122, 90, kMark}, {78, 90, kSecond}}},
        {-1,
         2,
         {"Top Hat Buttons", "Button Cluster (1234)", "Front Buttons"},
         32,
         "Top Hat Buttons",
         {{58, 72, kMark}, {141, 72, kIdle}}},
        {9, 0, {}, 9, "Front Left Top", {{45, 20, kMark}, {45, 30, kIdle}, {155, 20, kIdle}}},
        {16, 0, {}, 16, "Right Joystick", {{122, 104, kMark}, {78, 104, kIdle}}},
    };
    for (const Row& row : rows) {
        pList->SetGroupAndValue(row.nValue, row.nGroup);
        EXPECT_EQ(row.nGroup, pList->GetGroup());
        if (!row.texts.empty()) {
            std::vector<std::string> texts;
            for (unsigned i = 0; i < pList->GetCount(); ++i)
                texts.push_back(pList->GetString(i).utf8_string());
            EXPECT_EQ(row.texts, texts) << "group " << row.nGroup;
            EXPECT_EQ(int(row.texts.size()) <= 10 ? int(row.texts.size()) : 7, pList->Items().DropDownRows());
        }
        EXPECT_EQ(row.nSelected, pList->GetSelectedItemData()) << row.pszSelected;
        EXPECT_EQ(row.pszSelected, pList->GetString(unsigned(pList->GetSelection())).utf8_string());
        const wxImage image = pPicture->GetBitmap().ConvertToImage();
        ASSERT_EQ(200, image.GetWidth()) << "the picture of input " << row.nSelected;
        for (const Point& point : row.picture)
            EXPECT_EQ(point.colour, wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
                                             image.GetBlue(point.x, point.y)))
                << "input " << row.nSelected << " at " << point.x << "," << point.y;
    }
    // The same group and value again changes nothing; a pick in the list is kept by the next call.
    const int nChanges = pList->Items().PictureChanges();
    pList->SetGroupAndValue(16, 0);
    EXPECT_EQ(nChanges, pList->Items().PictureChanges());
    pList->SelectByItemData(15);
    pList->SetGroupAndValue(15, 0);
    EXPECT_EQ("Left Joystick", pList->GetString(unsigned(pList->GetSelection())).utf8_string());
    EXPECT_EQ(GetJoystickInputPicturePath(0), GetJoystickInputPicturePath(-1))
        << "no value: the bare controller";
    EXPECT_TRUE(std::filesystem::exists(GetJoystickInputPicturePath(34)));
    pDialog->Destroy();
    Pump();
}

TEST_F(SetupWindows, WizardGrabberTypePageShowsTheChosenInputsPicture) {
    ConfigWizardModel model;
    ASSERT_TRUE(model.Begin(Program()));
    auto* pWizard = new ConfigWizardSheet(nullptr, model);
    pWizard->ShowPageIndex(wizPagePlatform);
    pWizard->Show();
    Pump();
    pWizard->ChooseOnPage(wizPagePlatform, 1);
    EXPECT_EQ(wizPageJoystick, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageJoystick, 2);
    Pump();
    EXPECT_GT(SaveScreenshot(pWizard, "wizard_joystick_page.png"), 8);
    EXPECT_EQ(wizPageMotor1, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageMotor1, 16);
    EXPECT_EQ(wizPageDriving, pWizard->PressNext());
    // Tank steering lists group 5; the list shows the model's input with its picture.
    pWizard->ChooseOnPage(wizPageDriving, 17);
    CJoystickInputCombo* pInputs = pWizard->GetInputList(wizPageDriving);
    ASSERT_NE(nullptr, pInputs);
    EXPECT_EQ(5, pInputs->GetGroup());
    EXPECT_EQ(model.GetInputs(wizPageDriving).GetValue(), pInputs->GetSelectedItemData());
    // A pick in the list reaches the configuration.
    pInputs->SetSelection(3);
    wxCommandEvent pick(wxEVT_COMBOBOX, pInputs->GetId());
    pick.SetEventObject(pInputs);
    pick.SetInt(3);
    pInputs->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(22, model.GetInputs(wizPageDriving).GetValue());
    EXPECT_EQ(19, model.edited.driveFirstAxis);
    EXPECT_EQ(20, model.edited.driveSecondAxis);
    EXPECT_EQ(wizPageGrabber, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageGrabber, 20);
    EXPECT_EQ(wizPageGrabberType, pWizard->PressNext());
    pWizard->ChooseOnPage(wizPageGrabberType, 23);
    pInputs = pWizard->GetInputList(wizPageGrabberType);
    ASSERT_NE(nullptr, pInputs);
    EXPECT_EQ(2, pInputs->GetGroup());
    EXPECT_EQ(32, pInputs->GetSelectedItemData());
    Pump();
    EXPECT_GT(SaveScreenshot(pWizard, "wizard_grabber_type_page.png"), 8);
    pWizard->Destroy();
    Pump();
}

} // namespace
