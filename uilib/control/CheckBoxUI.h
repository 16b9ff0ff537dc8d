// An option that can flip itself on a mouse press.
#pragma once

#include "control/OptionUI.h"

namespace SkinUI {

// An option that, with "EnableAutoCheck", flips itself on a press and notifies "checkclick".
class SKINUI_API CCheckBoxUI : public COptionUI {
public:
    static CControlUI* CreateControl();

    LPCTSTR GetClass() const override;
    // "CheckBox", then the option's names.
    LPVOID GetInterface(LPCTSTR pstrName) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    // Compares with the flag itself; "selectchanged" carries the new selection in wParam (1 or 0).
    void Selected(bool bSelected, bool bNotify = true) override;

    // Selected(bCheck, true).
    virtual void SetCheck(bool bCheck);
    // IsSelected().
    virtual bool GetCheck() const;

    void SetAutoCheck(bool bEnable);
    bool GetAutoCheck() const;

private:
    bool m_bAutoCheck = false;
};

}  // namespace SkinUI
