// The "Platforms and Features" dialog: a thin window over PlatformFeatureSetupModel. The model
// holds every rule; the window shows its fields and enabling and forwards the clicks.
#pragma once
#include "app/dialogs/platforms_model.h"

#include <wx/dialog.h>

class wxChoice;
class wxRadioButton;
class wxCheckBox;

class CPlatformFeatureSetup : public wxDialog {
  public:
    CPlatformFeatureSetup(wxWindow* pParent, PlatformFeatureSetupModel& model);

    // The model's fields into the controls (values and enabling).
    void TransferToControls();
    // The user's actions, as a click does them.
    void ChooseSelection(int nIndex);
    void ClickPlatform(int nRadio);
    void ClickFeature(int nBox);
    void ClickMenuLevel(int nLevel);

    wxChoice* GetSelectionList() const { return m_pSelection; }
    wxRadioButton* GetPlatformButton(int nRadio) const { return m_apPlatform[nRadio]; }
    wxCheckBox* GetFeatureBox(int nBox) const { return m_apFeatures[nBox]; }
    wxRadioButton* GetMenuLevelButton(int nLevel) const { return m_apLevels[nLevel]; }

  private:
    PlatformFeatureSetupModel& m_model;
    wxChoice* m_pSelection = nullptr;
    wxRadioButton* m_apPlatform[11] = {};
    wxCheckBox* m_apFeatures[7] = {};
    wxRadioButton* m_apLevels[4] = {};
    bool m_bFilling = false;
};

// Command 33030: the dialog through the modal hook; on OK the three settings are stored and, when
// any changed, the settings are flushed and the menus rebuilt by the caller's refresh. Answers
// whether anything changed. pbTemplatesNeedRebuild is set as the dialog sets it.
bool RunPlatformsAndFeatures(wxWindow* pParent, bool& bTemplatesNeedRebuild);
