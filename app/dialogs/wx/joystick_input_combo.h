// The list of game-controller inputs on the wizard's joystick pages: a picture list over the rows
// of one group of the input table, whose picture (control 1828 beside it) is the game controller
// with the highlighted input marked.
#pragma once
#include "app/dialogs/wizard_joystick_inputs.h"
#include "app/dialogs/wx/picture_combo_ctrl.h"

class CJoystickInputCombo : public CWxPictureComboWindow {
  public:
    static constexpr int kPictureId = 1828;
    // pPicture: the picture control beside the list.
    CJoystickInputCombo(wxWindow* pParent, wxStaticBitmap* pPicture);

    // Nothing happens while the list shows the group with the value selected; otherwise the
    // group's rows are listed and the value (or the group's first value) selected.
    void SetGroupAndValue(int nValue, int nGroup);
    void FillGroup(int nValue);
    int GetGroup() const { return m_model.GetGroup(); }

  private:
    static std::string PictureOf(void* pParent, int32_t nValue);
    CJoystickInputComboModel m_model;
};
