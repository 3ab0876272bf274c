// The Motors and Sensors Setup sheet as a window over MotorsAndSensorsSheetModel: one tab per
// page of the platform, each a thin panel that mirrors its page model.
#pragma once
#include "app/dialogs/setup_sheet_model.h"

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <functional>
#include <vector>

class wxWindow;
class CWxSetupPageWindow;

// The help controls of a configuration page (1457 to 1469 and 1473) are hidden.
void HideConfigHelpControls(wxWindow* pPage);

class MotorsAndSensorsSheet : public wxPropertySheetDialog {
  public:
    // The model has been begun on the program.
    MotorsAndSensorsSheet(wxWindow* pParent, MotorsAndSensorsSheetModel& model);

    MotorsAndSensorsSheetModel& Model() { return m_model; }
    int GetActiveSlot() const;
    void SelectSlot(int nSlot);
    // What the buttons do: OK answers whether the program was rewritten.
    bool PressOk();
    void PressApply();
    void PressCancel();
    bool WasChanged() const { return m_bChanged; }

  private:
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnButton(wxCommandEvent& event);
    CWxSetupPageWindow* PanelAt(int nIndex) const;

    MotorsAndSensorsSheetModel& m_model;
    std::vector<CWxSetupPageWindow*> m_panels;
    bool m_bChanged = false;
};

// Shows a configuration dialog through the modal hook (tests answer it without a window).
void RunConfigDialogModal(const char* pszName, const std::function<int()>& fnRun);

// The "Edit Motor and Sensor Configuration" command over the registered program host: reads the
// program, shows the sheet through the modal hook and answers whether the program was rewritten.
bool RunSetupSheet(wxWindow* pParent);
