/*
 * Fills an input list with one group's rows from a shared table and keeps the selected value in
 * step with them.
 */
#include "app/dialogs/wizard_joystick_inputs.h"

void CJoystickInputComboModel::SetGroupAndValue(int nValue, int nGroup) {
    if (m_nGroup == nGroup && m_nValue == nValue)
        return;
    m_nGroup = nGroup;
    FillGroup(nValue);
}

void CJoystickInputComboModel::FillGroup(int nValue) {
    m_entries.clear();
    bool bFound = false;
    for (const JoystickInputRow* p = JoystickInputTable; p->pszText; ++p) {
        if (p->nGroup != m_nGroup)
            continue;
        m_entries.push_back({p->pszText, p->nValue});
        bFound = bFound || p->nValue == nValue;
    }
    // A value the group does not list gives way to the group's first row; with an empty group the
    // value stays as asked.
    if (!bFound && !m_entries.empty())
        m_nValue = m_entries.front().nValue;
    else
        m_nValue = nValue;
}

bool CJoystickInputComboModel::SelectValue(int nValue) {
    for (const auto& entry : m_entries)
        if (entry.nValue == nValue) {
            m_nValue = nValue;
            return true;
        }
    return false;
}
