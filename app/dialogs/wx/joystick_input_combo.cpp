#include "app/dialogs/wx/joystick_input_combo.h"

#include "core/joystick_inputs.h"

CJoystickInputCombo::CJoystickInputCombo(wxWindow* pParent, wxStaticBitmap* pPicture)
    : CWxPictureComboWindow(pParent, pPicture, &PictureOf, this) {
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        // Read from the control: the base's own handler may not have run yet.
        m_model.SelectValue(Items().GetItemData(GetSelection()));
        event.Skip();
    });
}

std::string CJoystickInputCombo::PictureOf(void*, int32_t nValue) {
    return GetJoystickInputPicturePath(nValue);
}

void CJoystickInputCombo::SetGroupAndValue(int nValue, int nGroup) {
    if (m_model.GetGroup() == nGroup && GetSelectedItemData() == nValue)
        return;
    m_model.SetGroupAndValue(nValue, nGroup);
    FillGroup(nValue);
}

void CJoystickInputCombo::FillGroup(int nValue) {
    m_model.FillGroup(nValue);
    ResetContent();
    // The first setting is replaced at once; the second stands.
    SetDropDownRows(15, 25);
    SetDropDownRows(7, 10);
    for (const DeviceTypeListEntry& entry : m_model.GetEntries())
        AddItem(entry.strText, entry.nValue);
    SelectByItemData(m_model.GetValue());
}
