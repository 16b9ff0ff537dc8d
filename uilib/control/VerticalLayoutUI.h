// A container that stacks its children from top to bottom.
#pragma once

#include "control/ContainerUI.h"

namespace SkinUI {

// Stacks the visible, non-floating children from top to bottom inside the item rectangle less the
// inset (and less visible scroll bars):
//
//   +--------------------------------+
//   | inset                          |
//   |   padding top                  |
//   |   [ child 1: fixed height    ] |   height = EstimateSize().cy, kept within min/max
//   |   padding bottom               |
//   |   child padding                |
//   |   [ child 2: height percent  ] |   height = available height * percent / 100
//   |   child padding                |
//   |   [ child 3: no height       ] |   stretchable: an equal share of what the others leave
//   |   [ child 4: no height       ] |   the last stretchable child also takes the division's rest
//   +--------------------------------+
//
// Heights are raised to the minimum first and then lowered to the maximum, so the maximum wins. Widths
// default to the full width less the child's left and right padding, are capped at the width limit and
// raised to the minimum, so the minimum wins across. "childalign" centres or right-aligns children
// (centring ignores left and right padding); when no child is stretchable, "childvalign" moves the whole
// block down to the middle or the bottom. Children that do not fit run past the bottom (clipped when
// painted) and make an enabled vertical scroll bar appear.
//
// A separator ("sepheight") lets the user drag the bottom edge (positive) or the top edge (negative) to
// resize the layout; the new height becomes its fixed height.
class SKINUI_API CVerticalLayoutUI : public CContainerUI {
public:
    CVerticalLayoutUI() = default;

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

    // Height of the draggable strip: positive along the bottom edge, negative along the top, 0 none.
    void SetSepHeight(int iHeight);
    int GetSepHeight() const;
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

    int m_iSepHeight = 0;
    UINT m_uButtonState = 0;
    POINT m_ptLastMouse = {};
    RECT m_rcNewPos = {};  // the layout's rectangle as the drag would leave it
    bool m_bImmMode = false;
};

}  // namespace SkinUI
