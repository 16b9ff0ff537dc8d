// A container that lines its children up from left to right.
#pragma once

#include "control/ContainerUI.h"

namespace SkinUI {

// Lines the visible, non-floating children up from left to right inside the item rectangle less the
// inset (and less visible scroll bars):
//
//   +------------------------------------------------------------------------+
//   | inset                                                                  |
//   |   pl [ fixed width ] pr | cp | [ width % ] | cp | [ no width ][ no width ] |
//   +------------------------------------------------------------------------+
//   pl, pr: the child's left and right padding; cp: the layout's child padding.
//
// A child's width is EstimateSize().cx (fixed width), else the available width * percent / 100, else
// an equal share of what the others leave (the last stretchable child also takes the division's rest);
// widths are raised to the minimum first and then lowered to the maximum, so the maximum wins.
// Heights default to the full height less the child's top and bottom padding, are capped at the height
// limit and raised to the minimum, so the minimum wins across. "childvalign" centres children vertically
// (ignoring top and bottom padding) or puts them at the bottom; when no child is stretchable,
// "childalign" moves the whole row to the middle or the right. Children that do not fit run past the
// right edge (clipped when painted) and make an enabled horizontal scroll bar appear.
//
// A separator ("sepwidth") lets the user drag the right edge (positive) or the left edge (negative) to
// resize the layout; the new width becomes its fixed width.
class SKINUI_API CHorizontalLayoutUI : public CContainerUI {
public:
    CHorizontalLayoutUI() = default;

    static CControlUI* CreateControl();

    // Overridden from CControlUI and CContainerUI:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    // FLAG_SETCURSOR when enabled and the layout has a separator.
    UINT GetControlFlags() const override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    // The rectangle the layout would give pChild (a floating child: its current one) without placing
    // anything; false when pChild is not a visible child.
    bool CalcPos(CControlUI* pChild, RECT& rc) override;
    void DoPostPaint(HDC hDC, const RECT& rcPaint) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void DoEvent(TEventUI& event) override;

    // Width of the draggable strip: positive along the right edge, negative along the left, 0 none.
    void SetSepWidth(int iWidth);
    int GetSepWidth() const;
    // Immediate mode resizes while dragging; otherwise a dark preview bar follows the pointer.
    void SetSepImmMode(bool bImmediately);
    bool IsSepImmMode() const;
    // The separator strip of the item rectangle, or of the dragged rectangle when bUseNew and dragging.
    RECT GetThumbRect(bool bUseNew = false) const;

private:
    // Bit of m_uButtonState while a separator drag is in progress.
    static constexpr UINT kStateCaptured = 0x40;

    // Runs the layout pass. Without pTarget it places the children and sizes the scroll bars; with it,
    // it stops at pTarget and stores its rectangle in *pRect instead. True when pTarget was reached.
    bool Arrange(CControlUI* pTarget, RECT* pRect);
    bool IsDragging() const;
    // Applies a pointer move during a separator drag.
    void DragSeparator(POINT ptMouse);

    int m_iSepWidth = 0;
    UINT m_uButtonState = 0;
    POINT m_ptLastMouse = {};
    RECT m_rcNewPos = {};  // the layout's rectangle as the drag would leave it
    bool m_bImmMode = false;
};

}  // namespace SkinUI
