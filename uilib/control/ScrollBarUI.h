// The scroll bar that containers create for themselves.
#pragma once

#include "control/ControlUI.h"

namespace SkinUI {

class CContainerUI;

// A scroll bar's position within 0 ... range, its orientation and its owner container. A new bar is
// vertical and 16 pixels wide. This first cut keeps the values containers scroll by; its buttons, thumb,
// painting and mouse handling arrive with the scroll bar proper.
class SKINUI_API CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();

    static CControlUI* CreateControl();

    // Overridden from CControlUI:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    // Unlike other controls, a bar does not ask its parent for a new layout: the owner places its bars.
    void SetVisible(bool bVisible = true) override;

    CContainerUI* GetOwner() const;
    void SetOwner(CContainerUI* pOwner);
    bool IsHorizontal() const;
    // A bar turning horizontal without a fixed height becomes 16 high (and the other way round).
    void SetHorizontal(bool bHorizontal = true);
    // The largest position; negative ranges become 0 and the position is lowered into the range.
    int GetScrollRange() const;
    void SetScrollRange(int nRange);
    // Kept within 0 ... range.
    int GetScrollPos() const;
    void SetScrollPos(int nPos);
    // The step of a line move.
    int GetLineSize() const;
    void SetLineSize(int nSize);

private:
    bool m_bHorizontal = false;
    int m_nRange = 100;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    CContainerUI* m_pOwner = nullptr;
};

}  // namespace SkinUI
