// The configuration wizard without its window: the page tables, what each page reads from and
// writes into the edited configuration, and the navigation between the pages.
#pragma once
#include "app/dialogs/setup_sheet_model.h"
#include "app/dialogs/wizard_joystick_inputs.h"
#include "core/robot_config.h"

#include <cstdint>
#include <string>

struct WizardChoice {
    int32_t nValue;
    const char* pszText; // null ends the list
};

struct WizardPageInfo {
    const char* pszTitle;
    const char* pszSubtitle;
    const char* pszPictureFolder;
    const char* pszExtension;
    int32_t nDefault;
    const WizardChoice* pChoices;
};

enum EWizardPage : int {
    wizPagePlatform = 0,
    wizPageJoystick = 1,
    wizPageHiTechnic = 2,
    wizPageMotor1 = 3,
    wizPageDriving = 4,
    wizPageGrabber = 5,
    wizPageGrabberType = 6,
    wizPageOptions = 7,
    kWizardPages = 8,
};
enum EWizardNavigation : int { wizNavFirst = 0, wizNavMiddle = 1, wizNavLast = 2 };

extern const char* const g_apszWizardPageNames[kWizardPages];
extern const WizardPageInfo g_WizardPageInfo[kWizardPages];
extern const WizardPageInfo g_WizardMotorNxtInfo; // the Motor1 page's NXT list

struct HubPresetRow {
    int32_t nValue;
    int32_t hubType[kConfigHubs];
};
extern const HubPresetRow HubPresetTable[6];

struct DriveMotorEntry {
    int32_t nSlot;
    int32_t nType; // 0: no entry
    const char* pszName;
    int32_t nReversed;
    int32_t nSpare0;
    int32_t nSpare1;
};
struct DriveWiringRow {
    int32_t nValue;
    int32_t nKind; // 0 none, 1 two drive motors, 3 four drive motors on two controllers
    DriveMotorEntry motors[4];
};
extern const DriveWiringRow DriveWiringTable[7];

struct DriveAxesRow {
    int32_t nInput;
    int32_t nFirstAxis;
    int32_t nSecondAxis;
};
extern const DriveAxesRow DriveAxesTable[4];

struct WizardButtons {
    bool bBack = false;
    bool bNext = false;
    bool bFinish = false;
};

class ConfigWizardModel {
  public:
    static const char* GetCaption() { return "VELTRA Config Wizard"; }
    ConfigWizardModel();

    // Reads the program's block; false when there is no program.
    bool Begin(const ConfigProgram& program);
    // Finish writes the configuration when it changed; answers whether the text was rewritten.
    bool Finish();
    void Cancel();
    int GetStartPage() const; // "ConfigWizardSheetIndex"

    // The page comes into view (created on its first showing, which loads it).
    void ActivatePage(int nPage);
    // Next and Back: the page to show, or nPage itself to stay.
    int Next(int nPage);
    int Back(int nPage);
    // The same roads without storing anything.
    int NextPage(int nPage) const;
    int PreviousPage(int nPage) const;
    bool CanAdvance(int nPage) const;
    WizardButtons GetButtons(int nPage) const;
    static int GetNavigationKind(int nPage);

    // A choice in the page's picture list, a joystick input or joystick number; the configuration
    // follows each at once.
    void Choose(int nPage, int nValue);
    void ChooseInput(int nPage, int nInput);
    void ChooseJoystickNumber(int nPage, int nNumber);

    const WizardPageInfo& GetPageInfo(int nPage) const { return *m_apInfo[nPage]; }
    void SetPageInfo(int nPage, const WizardPageInfo& info);
    int GetSelectedValue(int nPage) const { return m_selected[nPage]; }
    bool IsCreated(int nPage) const { return m_created[nPage]; }
    int GetInputGroup(int nPage) const;
    const CJoystickInputComboModel& GetInputs(int nPage) const { return m_inputs[nPage]; }
    int GetJoystickNumber(int nPage) const { return m_joystickNumber[nPage]; }
    int GetJoysticksOffered(int nPage) const { return m_joysticksOffered[nPage]; }
    // "%s/Slide%d.%s" of the page's picture folder against the program folder; empty for a
    // negative value.
    std::string GetPicturePath(int nPage, int nValue) const;

    void LoadFromConfig(int nPage);
    void StoreToConfig(int nPage);

    MotorSensorConfig edited;
    MotorSensorConfig baseline;

  private:
    void FillChoices(int nPage);
    bool SelectChoice(int nPage, int nValue);
    ConfigProgram m_program;
    const WizardPageInfo* m_apInfo[kWizardPages];
    int m_selected[kWizardPages];
    bool m_created[kWizardPages];
    CJoystickInputComboModel m_inputs[kWizardPages];
    int m_joystickNumber[kWizardPages];
    int m_joysticksOffered[kWizardPages];
    const DriveWiringRow* m_pWiring = nullptr; // the Motor1 page's remembered row
};
