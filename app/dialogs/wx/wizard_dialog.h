// The configuration wizard as a wxWizard over ConfigWizardModel: eight pages that mirror their
// page of the model, with the model's roads for Next and Back.
#pragma once
#include "app/dialogs/wizard_model.h"

#include <wx/wizard.h>

class CWxConfigWizardPageWindow;
class CWxPictureComboWindow;
class CJoystickInputCombo;

class ConfigWizardSheet : public wxWizard {
  public:
    // The model has been begun on the program.
    ConfigWizardSheet(wxWindow* pParent, ConfigWizardModel& model);

    ConfigWizardModel& Model() { return m_model; }
    wxWizardPage* GetPage(int nPage) const;
    wxWizardPage* GetStartPage() const { return GetPage(m_model.GetStartPage()); }
    int GetCurrentIndex() const;
    // What the buttons do; Next and Back answer the page then shown.
    int PressNext();
    int PressBack();
    bool PressFinish();
    bool WasRewritten() const { return m_bRewritten; }
    // Shows a page without running the wizard modally (window tests).
    void ShowPageIndex(int nPage);
    // A choice in the current page's list, as the user makes it.
    void ChooseOnPage(int nPage, int nValue);
    // One tick of the page's picture-list timer (1003): opens the list, closes it, closes it and
    // stops; answers the ticks so far. Running the wizard starts the timer on each page's first
    // show; shown through ShowPageIndex the pages tick only when told.
    int StepPictureList(int nPage);
    CWxPictureComboWindow* GetPictureList(int nPage) const;
    // The joystick pages' list of controller inputs; null on the other pages.
    CJoystickInputCombo* GetInputList(int nPage) const;
    bool m_bRunning = false;

  private:
    void OnPageChanging(wxWizardEvent& event);
    void OnPageChanged(wxWizardEvent& event);
    void OnFinished(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);

    ConfigWizardModel& m_model;
    CWxConfigWizardPageWindow* m_apPages[kWizardPages];
    bool m_bFinished = false;
    bool m_bRewritten = false;
};

// The "Config Wizard" command over the registered program host: answers whether the program was
// rewritten.
bool RunConfigWizard(wxWindow* pParent);
