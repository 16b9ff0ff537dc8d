/*
 * An option that, with auto check on, flips its own check on a press inside it and notifies
 * "checkclick"; every other event goes to the option. Selection changes go through Selected, which
 * stores the flag, clears the other members of a named group when this box becomes selected, and
 * notifies "selectchanged" through the manager. Without a manager the flag still changes and the
 * box repaints, but nothing is notified.
 */
#include "control/CheckBoxUI.h"

#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"

namespace SkinUI {

SKINUI_CONTROL_IDENTITY(CCheckBoxUI, COptionUI, L"CheckBoxUI", L"CheckBox")

void CCheckBoxUI::DoEvent(TEventUI& event)
{
    // A double-click counts as a press too, so two fast clicks flip the check twice and end where
    // they began.
    const bool bPress = event.nType == EVENT_BUTTONDOWN || event.nType == EVENT_DBLCLICK;
    if (m_bAutoCheck && bPress && IsEnabled() && ::PtInRect(&m_rcItem, event.ptCursor)) {
        // SetCheck goes through Selected, so "selectchanged" (when sent) comes before
        // "checkclick".
        SetCheck(!GetCheck());
        if (m_pManager != nullptr) m_pManager->SendNotify(this, L"checkclick");
        Invalidate();
        // The handled press stops here: the option's own DoEvent never sees it.
        return;
    }
    COptionUI::DoEvent(event);
}

const TAttributeTable& CCheckBoxUI::GetAttributeTable()
{
    static const TAttribute kAttributes[] = {
        {L"EnableAutoCheck", AttributeKind::Boolean, ATTR_PASS_ON,
         [](CControlUI& c, LPCTSTR v) { static_cast<CCheckBoxUI&>(c).SetAutoCheck(ParseAttributeBool(v)); }, L"false",
         L"A press flips the check and notifies \"checkclick\"; the attribute is also kept as a custom attribute."},
    };
    static const TAttributeTable kTable = MakeAttributeTable(L"CheckBox", &COptionUI::GetAttributeTable(), kAttributes,
                                                             L"An option that can flip itself on a press.");
    return kTable;
}

void CCheckBoxUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) COptionUI::SetAttribute(pstrName, pstrValue);
}

void CCheckBoxUI::Selected(bool bSelected, bool bNotify)
{
    // Setting the current value again sends nothing and does not repaint.
    if (m_bSelected == bSelected) return;
    StoreSelected(bSelected);
    if (m_pManager != nullptr) {
        if (!m_sGroupName.IsEmpty()) {
            // In a group, clearing the check returns before the notification, so a grouped box
            // that is cleared sends no "selectchanged".
            if (!bSelected) {
                Invalidate();
                return;
            }
            // Each fellow is deselected with notification requested; whether it notifies is up to
            // that fellow's own Selected.
            for (COptionUI* pFellow : GroupFellows()) {
                pFellow->Selected(false, true);
            }
        }
        if (bNotify) m_pManager->SendNotify(this, NOTIFY_SELECTCHANGED, IsSelected() ? 1 : 0);
    }
    Invalidate();
}

void CCheckBoxUI::SetCheck(bool bCheck)
{
    Selected(bCheck, true);
}

bool CCheckBoxUI::GetCheck() const
{
    return IsSelected();
}

void CCheckBoxUI::SetAutoCheck(bool bEnable)
{
    m_bAutoCheck = bEnable;
}

bool CCheckBoxUI::GetAutoCheck() const
{
    return m_bAutoCheck;
}

}  // namespace SkinUI
