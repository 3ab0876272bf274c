// The wizard's pages keep the configuration in step with every choice, so Finish only has to
// hand the edited configuration back to the program.
#include "app/dialogs/wizard_model.h"

#include "core/file_locations.h"
#include "core/settings.h"
#include "core/text_document.h"

#include <cstdio>
#include <cstring>

namespace {

// The row of value 0 is a prompt: it is the page's default, and CanAdvance keeps Next off until 1
// or 2 is chosen.
const WizardChoice kPlatformChoices[] = {
    {0, "Select Platform Type"}, {1, "Configure NXT robots"}, {2, "Configure FTC robots"}, {0, nullptr}};
const WizardChoice kJoystickChoices[] = {{0, "No PC based game controller"},
                                         {1, "Single game controller on PC"},
                                         {2, "Two game controller on PC"},
                                         {0, nullptr}};
const WizardChoice kHiTechnicChoices[] = {{4, "No 15V Motor or Servo MUXs provisioned"},
                                          {5, "1 Sensor Port,  1 15V Motor MUX,  1 Servo MUX"},
                                          {6, "2 Sensor Ports, 1 15V Motor MUX,  1 Servo MUX"},
                                          {7, "2 Sensor Ports, 2 15V Motor MUXs, 1 Servo MUX"},
                                          {8, "2 Sensor Ports, 1 15V Motor MUX,  2 Servo MUXs"},
                                          {9, "2 Sensor Ports, 2 15V Motor MUXs, 2 Servo MUXs"},
                                          {0, nullptr}};
const WizardChoice kMotorFtcChoices[] = {
    {11, "One 15V Motor Controller, Two motors driving rear wheels"},
    {12, "One 15V Motor Controller, Four motors driving front and rear wheels"},
    {13, "Two 15V Motor Controllers, Four motors driving front and rear wheels"},
    {2, "No drive motors equipped"},
    {0, nullptr}};
// Both motor lists end with choice 2, and loading takes the first choice that matches. The wiring
// row of 2 names no motors and so matches any configuration: put ahead of the others, it would
// hide them.
const WizardChoice kMotorNxtChoices[] = {{14, "Two NXT motors on ports 'A' and 'B'. Rear wheel drive"},
                                         {15, "Two NXT motors on ports 'A' and 'C'. Rear wheel drive"},
                                         {16, "Two NXT motors on ports 'B' and 'C'. Rear wheel drive"},
                                         {2, "No drive motors equipped"},
                                         {0, nullptr}};
const WizardChoice kDrivingChoices[] = {
    {17, "\"Tank bot\" steering"}, {18, "\"Arcade\" steering"}, {0, nullptr}};
const WizardChoice kGrabberChoices[] = {{19, "No Grabber Arm"}, {20, "Has Grabber Arm"}, {0, nullptr}};
const WizardChoice kGrabberTypeChoices[] = {{21, "Proportional (analog) control via joystick axes."},
                                            {23, "Separate pair of buttons for 'open/close' and 'down/up'."},
                                            {22, "Single pair of buttons for 'opened+down' and 'closed+up'."},
                                            {0, nullptr}};
const WizardChoice kOptionChoices[] = {{0, "Control additional motors via joystick axes"},
                                       {1, "Add additional sensors to configuration"},
                                       {2, "Start/Stop motors via buttons"},
                                       {3, "Control additonal servos via joystick axes"},
                                       {4, "Control additonal servos via one pair of buttons"},
                                       {5, "Control sounds via game controller buttons"},
                                       {0, nullptr}};

const char* const kWizardFolder = "./WizardPics/Wizard";

// Type 0 marks an unused place. The loops over a row's motors skip it, so the null name is not
// read.
const DriveMotorEntry kNoMotor = {0, 0, nullptr, 0, 0, 0};
constexpr DriveMotorEntry Drive(int nSlot, const char* pszName) {
    return {nSlot, 4, pszName, 0, 0, -1};
}

bool IsJoystickPage(int nPage) {
    return nPage == wizPageDriving || nPage == wizPageGrabberType;
}

int GrabberTypeOfChoice(int nChoice) {
    switch (nChoice) {
    case 22:
        return 1; // Digital1Pair
    case 23:
        return 2; // Digital2Pair
    default:
        return 0; // Analog
    }
}

} // namespace

const char* const g_apszWizardPageNames[kWizardPages] = {"Wizard",  "Joystick", "HiTechnic",   "Motor1",
                                                         "Driving", "Grabber",  "GrabberType", "Options"};

// Indexed by EWizardPage, so the rows must keep the enum's order. The default is a choice value,
// not a position: 11 on the motor page is its first entry, 18 on the driving page its second.
const WizardPageInfo g_WizardPageInfo[kWizardPages] = {
    {"Platform Type Selection", "Platform Type Selection", "./WizardPics/PlatformType", "gif", 0,
     kPlatformChoices},
    {"Configure PC Game Controllers", "Slect Number of Game Controllers", "./WizardPics/GameControllers",
     "gif", 1, kJoystickChoices},
    {"Configure HiTechnic Motor and Servo Controllers", "Select HiTechnic Controller Configuration",
     kWizardFolder, "gif", 5, kHiTechnicChoices},
    {"Configure Robot's Drive Motors", "Select Motor Wiring", kWizardFolder, "gif", 11, kMotorFtcChoices},
    {"Configure Joysticks for Driving Robot", "Map Joysticks to Motors", kWizardFolder, "gif", 18,
     kDrivingChoices},
    {"Configure Grabber Arm", "Select Grabbler Arm Provisioned", kWizardFolder, "gif", 20, kGrabberChoices},
    {"Configure 'Grabber Arm' Joystick Control Type",
     "Select Analog (Joysticks) or Digital (Buttons) Control", kWizardFolder, "gif", 22, kGrabberTypeChoices},
    {"Optional / Advanced Configuration", "Select Additional Configuration Screens", kWizardFolder, "gif", 0,
     kOptionChoices},
};
const WizardPageInfo g_WizardMotorNxtInfo = {
    "Configure Robot's Drive Motors", "Select Motor Wiring", kWizardFolder, "gif", 16, kMotorNxtChoices};

// Used both ways: storing copies the row of the chosen value into the configuration, and loading
// finds the value by comparing the whole array. Choice 7, for example, stands for 1, 2, 0, 0, 1,
// 0. Of two rows with equal hub types, loading would find only the first.
const HubPresetRow HubPresetTable[6] = {
    {4, {0, 0, 0, 0, 0, 0}}, {5, {1, 2, 0, 0, 0, 0}}, {6, {1, 0, 0, 0, 2, 0}},
    {7, {1, 2, 0, 0, 1, 0}}, {8, {1, 0, 0, 0, 2, 2}}, {9, {1, 2, 0, 0, 1, 2}},
};

// Row 11 names slot 6, past the single controller's slots 3 and 4, as the wiring data has it.
const DriveWiringRow DriveWiringTable[7] = {
    {11, 1, {Drive(3, "motorLeft"), Drive(6, "motorRight"), kNoMotor, kNoMotor}},
    {12, 1, {Drive(3, "motorLeft"), Drive(4, "motorRight"), kNoMotor, kNoMotor}},
    {13,
     3,
     {Drive(3, "motorLeftRear"), Drive(4, "motorRightRear"), Drive(11, "motorLeftFront"),
      Drive(12, "motorRightFront")}},
    {14, 1, {Drive(0, "motorLeft"), Drive(1, "motorRight"), kNoMotor, kNoMotor}},
    {15, 1, {Drive(0, "motorLeft"), Drive(2, "motorRight"), kNoMotor, kNoMotor}},
    {16, 1, {Drive(1, "motorLeft"), Drive(2, "motorRight"), kNoMotor, kNoMotor}},
    {2, 0, {kNoMotor, kNoMotor, kNoMotor, kNoMotor}},
};

// Ties an input value to an ordered pair of axes: input 23 writes 17 and 19, and reading that pair
// back gives 23. The order counts, as 24 is the same pair reversed.
const DriveAxesRow DriveAxesTable[4] = {{21, 17, 18}, {22, 19, 20}, {23, 17, 19}, {24, 19, 17}};

namespace {

const DriveWiringRow* FindWiringRow(int nValue) {
    for (const DriveWiringRow& row : DriveWiringTable)
        if (row.nValue == nValue)
            return &row;
    return nullptr;
}

// The block writes a speed-controlled motor as an equipped motor with PID control, and reading
// it back gives type 1 with that flag: both forms are the wizard's drive motor.
bool HasMotorType(const MotorSensorConfig& config, int nSlot, int nType) {
    const MotorConfigRecord& record = config.motor[nSlot];
    if (record.type == nType)
        return true;
    return (nType == 4 || nType == 7) && record.type == 1 && record.pidControl != 0;
}

// A motor must match in both type and name. Row 14 needs motorLeft in slot 0 and motorRight in
// slot 1; slots the row does not name are not looked at.
bool WiringRowMatches(const DriveWiringRow& row, const MotorSensorConfig& config) {
    for (const DriveMotorEntry& entry : row.motors) {
        if (entry.nType == 0)
            continue;
        if (!HasMotorType(config, entry.nSlot, entry.nType) || config.motorName[entry.nSlot] != entry.pszName)
            return false;
    }
    return true;
}

} // namespace

ConfigWizardModel::ConfigWizardModel() {
    for (int i = 0; i < kWizardPages; ++i) {
        m_apInfo[i] = &g_WizardPageInfo[i];
        // -1 means nothing chosen yet. Two joysticks are offered until the joystick page has a
        // selection.
        m_selected[i] = -1;
        m_created[i] = false;
        m_joystickNumber[i] = 0;
        m_joysticksOffered[i] = 2;
    }
}

bool ConfigWizardModel::Begin(const ConfigProgram& program) {
    m_program = program;
    if (!program.pDocument)
        return false;
    ParseConfigText(edited, *program.pDocument, false);
    // Copied right after parsing, so that Finish compares with what the program text held before
    // the wizard's pages changed anything.
    CopyMotorSensorConfig(baseline, edited);
    return true;
}

bool ConfigWizardModel::Finish() {
    // Done before the comparison, so that a change made here counts as a difference and is part of
    // what gets written.
    ClearDefaultServoNames(edited);
    bool bRewritten = false;
    if (ConfigBlocksDiffer(edited, baseline))
        bRewritten = ApplyConfigToProgram(edited, m_program);
    CheckPortPlacementForPlatform(edited, true);
    return bRewritten;
}

void ConfigWizardModel::Cancel() {
    CheckPortPlacementForPlatform(edited, true);
}

int ConfigWizardModel::GetStartPage() const {
    const int n = theSettings.ConfigWizardSheetIndex;
    return n >= 0 && n < kWizardPages ? n : 0;
}

int ConfigWizardModel::GetNavigationKind(int nPage) {
    if (nPage == wizPagePlatform)
        return wizNavFirst;
    return nPage == wizPageOptions ? wizNavLast : wizNavMiddle;
}

void ConfigWizardModel::FillChoices(int nPage) {
    if (!SelectChoice(nPage, m_apInfo[nPage]->nDefault))
        m_selected[nPage] = m_apInfo[nPage]->pChoices[0].nValue;
}

bool ConfigWizardModel::SelectChoice(int nPage, int nValue) {
    // The end row also has the value 0, but its null text stops the loop before it is compared. An
    // unlisted value leaves the selection as it was; loading relies on this to keep the default
    // set before.
    for (const WizardChoice* p = m_apInfo[nPage]->pChoices; p->pszText; ++p)
        if (p->nValue == nValue) {
            m_selected[nPage] = nValue;
            return true;
        }
    return false;
}

void ConfigWizardModel::SetPageInfo(int nPage, const WizardPageInfo& info) {
    m_apInfo[nPage] = &info;
    // A page not yet shown gets its default in ActivatePage, where the configuration can still
    // override it. A page already created is refilled here and drops its earlier choice for the
    // new list's default, 16 for the NXT list, because the old value may not be in the new list.
    if (m_created[nPage])
        FillChoices(nPage);
}

int ConfigWizardModel::GetInputGroup(int nPage) const {
    // Before the page's first showing the default choice decides. Driving gives group 5 for choice
    // 17 and 4 for 18; the grabber type page gives 4, 1 and 2 for 21, 22 and 23.
    const int nChoice = m_created[nPage] ? m_selected[nPage] : m_apInfo[nPage]->nDefault;
    if (nPage == wizPageDriving)
        return nChoice == 17 ? 5 : 4;
    if (nPage == wizPageGrabberType)
        return nChoice == 21 ? 4 : nChoice == 22 ? 1 : 2;
    return -1;
}

void ConfigWizardModel::ActivatePage(int nPage) {
    // The order of the first showing matters: the created flag makes GetInputGroup use the
    // selection, the default choice settles the input group, and the configuration comes last so
    // that it overrides the defaults where it holds a value the page knows.
    if (!m_created[nPage]) {
        m_created[nPage] = true;
        if (nPage != wizPageOptions)
            FillChoices(nPage);
        if (IsJoystickPage(nPage))
            m_inputs[nPage].SetGroupAndValue(-1, GetInputGroup(nPage));
        LoadFromConfig(nPage);
    }
    if (IsJoystickPage(nPage)) {
        const int nOffered = m_selected[wizPageJoystick] >= 0 ? m_selected[wizPageJoystick] : 2;
        m_joysticksOffered[nPage] = nOffered;
        // A number beyond the offer drops to the last one offered: with one joystick, number 1
        // becomes 0. With none offered the number is left alone.
        if (m_joystickNumber[nPage] >= nOffered && nOffered > 0)
            m_joystickNumber[nPage] = nOffered - 1;
        // Stored on every showing, not just the first, because the joystick count or the motor
        // wiring may have changed on an earlier page, and the stored joystick number and drive
        // type depend on them.
        StoreToConfig(nPage);
    }
}

bool ConfigWizardModel::CanAdvance(int nPage) const {
    const int n = m_selected[nPage];
    switch (nPage) {
    case wizPagePlatform:
        return n == 1 || n == 2;
    case wizPageHiTechnic:
    case wizPageMotor1:
        return n >= 1;
    default:
        return true;
    }
}

WizardButtons ConfigWizardModel::GetButtons(int nPage) const {
    WizardButtons buttons;
    const int nKind = GetNavigationKind(nPage);
    buttons.bBack = nKind != wizNavFirst;
    buttons.bNext = nKind != wizNavLast && CanAdvance(nPage);
    buttons.bFinish = nKind == wizNavLast && CanAdvance(nPage);
    return buttons;
}

int ConfigWizardModel::Next(int nPage) {
    if (!CanAdvance(nPage))
        return nPage;
    StoreToConfig(nPage);
    const int nTarget = NextPage(nPage);
    // The list has to be set before the page is shown, because loading the page tries only the
    // choices of its current list.
    if (nTarget == wizPageMotor1) {
        // NXT robots, and FTC robots without HiTechnic controllers, wire the brick's motors.
        const int n = m_selected[wizPageHiTechnic];
        const bool bFtcList = nPage == wizPageHiTechnic && n >= 5 && n <= 9;
        SetPageInfo(wizPageMotor1, bFtcList ? g_WizardPageInfo[wizPageMotor1] : g_WizardMotorNxtInfo);
    }
    return nTarget;
}

int ConfigWizardModel::NextPage(int nPage) const {
    // The path follows from the selections alone: platform 1 skips the HiTechnic page, no
    // joysticks skips the driving page, and only grabber choice 20 leads to the grabber type page.
    // PreviousPage makes the same tests in reverse, so a change here needs its counterpart there.
    const bool bNxt = m_selected[wizPagePlatform] == 1;
    const int nJoysticks = m_selected[wizPageJoystick];
    switch (nPage) {
    case wizPagePlatform:
        return wizPageJoystick;
    case wizPageJoystick:
        return bNxt ? wizPageMotor1 : wizPageHiTechnic;
    case wizPageHiTechnic:
        return wizPageMotor1;
    case wizPageMotor1:
        if (nJoysticks == 0)
            return wizPageGrabber;
        return nJoysticks == 1 || nJoysticks == 2 ? wizPageDriving : nPage;
    case wizPageDriving:
        return wizPageGrabber;
    case wizPageGrabber:
        return m_selected[wizPageGrabber] == 20 ? wizPageGrabberType : wizPageOptions;
    case wizPageGrabberType:
        return wizPageOptions;
    default:
        return nPage;
    }
}

int ConfigWizardModel::Back(int nPage) {
    // Unlike Next, Back does not ask CanAdvance, so a page is stored even when its choice would
    // not let the user go on.
    StoreToConfig(nPage);
    return PreviousPage(nPage);
}

int ConfigWizardModel::PreviousPage(int nPage) const {
    const int nJoysticks = m_selected[wizPageJoystick];
    switch (nPage) {
    case wizPageJoystick:
        return wizPagePlatform;
    case wizPageHiTechnic:
        return wizPageJoystick;
    case wizPageMotor1:
        return m_selected[wizPagePlatform] == 1 ? wizPageJoystick : wizPageHiTechnic;
    case wizPageDriving:
        return wizPageMotor1;
    case wizPageGrabber:
        if (nJoysticks == 0)
            return wizPageMotor1;
        return nJoysticks == 1 || nJoysticks == 2 ? wizPageDriving : nPage;
    case wizPageGrabberType:
        return wizPageGrabber;
    case wizPageOptions:
        return m_selected[wizPageGrabber] == 20 ? wizPageGrabberType : wizPageGrabber;
    default:
        return nPage;
    }
}

void ConfigWizardModel::Choose(int nPage, int nValue) {
    if (!SelectChoice(nPage, nValue))
        return;
    // The new choice may switch the input group. The current input is kept if the new group lists
    // it, otherwise the group's first row is taken. This must come before the store, which looks
    // up the drive axes by the input.
    if (IsJoystickPage(nPage))
        m_inputs[nPage].SetGroupAndValue(m_inputs[nPage].GetValue(), GetInputGroup(nPage));
    StoreToConfig(nPage);
}

void ConfigWizardModel::ChooseInput(int nPage, int nInput) {
    if (m_inputs[nPage].SelectValue(nInput))
        StoreToConfig(nPage);
}

void ConfigWizardModel::ChooseJoystickNumber(int nPage, int nNumber) {
    // Numbers count from 0: with one joystick offered only 0 is accepted, and with none every
    // request is ignored.
    if (nNumber >= 0 && nNumber < m_joysticksOffered[nPage]) {
        m_joystickNumber[nPage] = nNumber;
        StoreToConfig(nPage);
    }
}

std::string ConfigWizardModel::GetPicturePath(int nPage, int nValue) const {
    if (nValue < 0)
        return "";
    // Value 11 on the motor page gives ./WizardPics/Wizard/Slide11.gif, which is then expanded in
    // place.
    std::string strPath = std::string(m_apInfo[nPage]->pszPictureFolder) + "/Slide" + std::to_string(nValue) +
                          "." + m_apInfo[nPage]->pszExtension;
    ExpandRelativePath(strPath);
    return strPath;
}

void ConfigWizardModel::LoadFromConfig(int nPage) {
    switch (nPage) {
    case wizPagePlatform:
        SelectChoice(nPage, edited.wizardType);
        break;
    case wizPageJoystick:
        SelectChoice(nPage, edited.joystickCount);
        break;
    case wizPageHiTechnic: {
        // Hub types that equal no preset load as choice 5. The pattern 1, 0, 0, 0, 2, 0 equals the
        // row of 6.
        int nValue = 5;
        for (const HubPresetRow& row : HubPresetTable)
            if (std::memcmp(row.hubType, edited.hubType, sizeof(row.hubType)) == 0) {
                nValue = row.nValue;
                break;
            }
        SelectChoice(nPage, nValue);
        break;
    }
    case wizPageMotor1:
        // The matching row is remembered so that a later store can clear just the slots that
        // wiring used. Motors that fit no wired row end up with row 2, which has no slots to
        // clear.
        m_pWiring = nullptr;
        for (const WizardChoice* p = m_apInfo[nPage]->pChoices; p->pszText; ++p) {
            const DriveWiringRow* pRow = FindWiringRow(p->nValue);
            if (pRow && WiringRowMatches(*pRow, edited)) {
                SelectChoice(nPage, p->nValue);
                m_pWiring = pRow;
                break;
            }
        }
        if (!m_pWiring)
            SelectChoice(nPage, 2);
        break;
    case wizPageDriving: {
        // Drive types 3 and 4 are the ones stored for choice 17; all others, 0 included, load as
        // 18. The choice is set before the inputs are filled below, because GetInputGroup depends
        // on it.
        SelectChoice(nPage, edited.driveType == 3 || edited.driveType == 4 ? 17 : 18);
        int nInput = 21;
        for (const DriveAxesRow& row : DriveAxesTable)
            if (row.nFirstAxis == edited.driveFirstAxis && row.nSecondAxis == edited.driveSecondAxis) {
                nInput = row.nInput;
                break;
            }
        m_inputs[nPage].SetGroupAndValue(nInput, GetInputGroup(nPage));
        // This may lie beyond the joysticks offered; ActivatePage brings it into range right after
        // loading.
        m_joystickNumber[nPage] = edited.driveJoystick;
        break;
    }
    default:
        break;
    }
}

void ConfigWizardModel::StoreToConfig(int nPage) {
    const int nChoice = m_selected[nPage];
    switch (nPage) {
    case wizPagePlatform:
        edited.wizardType = nChoice >= 0 && nChoice <= 2 ? nChoice : 0;
        break;
    case wizPageJoystick:
        edited.joystickCount = nChoice;
        break;
    case wizPageHiTechnic:
        for (const HubPresetRow& row : HubPresetTable)
            if (row.nValue == nChoice)
                std::memcpy(edited.hubType, row.hubType, sizeof(row.hubType));
        break;
    case wizPageMotor1: {
        // The old wiring is cleared first, because the new one may share slots with it. Going from
        // choice 14 to 15 empties slots 0 and 1, then writes 0 and 2, so no old motor stays in
        // slot 1. The other way round, the new motor in slot 0 would be wiped.
        if (m_pWiring)
            for (const DriveMotorEntry& entry : m_pWiring->motors)
                if (entry.nType != 0) {
                    edited.motorName[entry.nSlot].clear();
                    edited.motor[entry.nSlot].type = 0;
                }
        const DriveWiringRow* pRow = FindWiringRow(nChoice);
        if (pRow)
            for (const DriveMotorEntry& entry : pRow->motors) {
                if (entry.nType == 0)
                    continue;
                edited.motorName[entry.nSlot] = entry.pszName;
                edited.motor[entry.nSlot].type = entry.nType;
                edited.SetMotorTypeFlags(entry.nSlot, entry.nType);
                edited.motor[entry.nSlot].reversed = entry.nReversed;
                edited.motor[entry.nSlot].nSpare = entry.nSpare0;
            }
        // Kept for two readers: the next store, which clears these slots, and the driving page,
        // which takes the wiring kind from it. It is null when the choice has no row.
        m_pWiring = pRow;
        break;
    }
    case wizPageDriving: {
        const bool bTank = nChoice == 17;
        // The wiring kind picks a pair of drive types and the steering picks one of the two:
        // choice 13, of kind 3, gives 4 for tank and 2 for arcade, while choice 12, of kind 1,
        // gives 3 and 1. With no wiring remembered the kind is 0 and the drive type 0.
        const int nKind = m_pWiring ? m_pWiring->nKind : 0;
        if (nKind == 0)
            edited.driveType = 0;
        else if (nKind == 1 || nKind == 2)
            edited.driveType = bTank ? 3 : 1;
        else
            edited.driveType = bTank ? 4 : 2;
        edited.driveJoystick = m_joystickNumber[nPage];
        // Zeroed first, so that an input without a row in the table does not keep the axes of an
        // earlier choice.
        edited.driveFirstAxis = edited.driveSecondAxis = 0;
        for (const DriveAxesRow& row : DriveAxesTable)
            if (row.nInput == m_inputs[nPage].GetValue()) {
                edited.driveFirstAxis = row.nFirstAxis;
                edited.driveSecondAxis = row.nSecondAxis;
            }
        break;
    }
    case wizPageGrabberType:
        for (auto& n : edited.grabberButton)
            n = 0;
        edited.grabberType = GrabberTypeOfChoice(nChoice);
        break;
    default:
        break;
    }
}
