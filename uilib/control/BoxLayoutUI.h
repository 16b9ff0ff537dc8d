// The layout pass and the separator drag that the vertical and the horizontal layout share.
#pragma once

#include "control/ContainerUI.h"

namespace SkinUI {

// The axis a box layout stacks its children along.
enum class BoxAxis {
    Horizontal,  // left to right
    Vertical,    // top to bottom
};

// Stacks the visible, non-floating children along one axis inside the item rectangle less the inset
// (and less visible scroll bars). Drawn for the vertical axis; the horizontal one is the same turned by
// a quarter, with widths along the axis and heights across:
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
// Along the axis sizes are raised to the minimum first and then lowered to the maximum, so the maximum
// wins. Across, sizes default to the full size less the child's padding, are capped at the limit and
// raised to the minimum, so the minimum wins. The alignment across ("childalign" for a vertical layout,
// "childvalign" for a horizontal one) centres children, ignoring their padding, or moves them to the far
// side; when no child is stretchable, the alignment along the axis moves the whole block to the middle or
// the end. Children that do not fit run past the end (clipped when painted) and make an enabled scroll bar
// appear.
//
// A separator lets the user drag the far edge (positive size) or the near edge (negative size) to resize
// the layout; the new size becomes its fixed size along the axis. In immediate mode the layout follows the
// pointer; otherwise a dark preview bar does until the button is released.
//
// The few rules in which the two axes differ are one table in the source (kAxisRules).
class SKINUI_API CBoxLayoutUI : public CContainerUI {
public:
    explicit CBoxLayoutUI(BoxAxis axis);

    // Overridden from CControlUI and CContainerUI:
    // FLAG_SETCURSOR when enabled and the layout has a separator.
    UINT GetControlFlags() const override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    // The rectangle the layout would give pChild (a floating child: its current one) without placing
    // anything; false when pChild is not a visible child.
    bool CalcPos(CControlUI* pChild, RECT& rc) override;
    void DoPostPaint(HDC hDC, const RECT& rcPaint) override;
    // The separator keyword of the axis ("sepheight" or "sepwidth") and "sepimm".
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    // The keywords of the layout along the axis.
    static const TAttributeTable& GetAttributeTable(BoxAxis axis);
    void DoEvent(TEventUI& event) override;

    // Immediate mode resizes while dragging; otherwise a dark preview bar follows the pointer.
    void SetSepImmMode(bool bImmediately);
    bool IsSepImmMode() const;
    // The separator strip of the item rectangle, or of the dragged rectangle when bUseNew and dragging.
    RECT GetThumbRect(bool bUseNew = false) const;

protected:
    // Size of the draggable strip along the axis: positive at the far edge, negative at the near one,
    // 0 none.
    void SetSepSize(int iSize);
    int GetSepSize() const;

private:
    // Bit of m_uButtonState while a separator drag is in progress.
    static constexpr UINT kStateCaptured = 0x40;

    // What the measuring pass found over the placed children, along and across the axis.
    struct TMeasure {
        int nPlaced;     // visible, non-floating children
        int nStretch;    // of them without a size along the axis
        int nFixedSum;   // sizes along the axis with paddings and child paddings, stretchable ones as 0
        int nAcrossMax;  // the largest size across with paddings
    };

    // Runs the layout pass. Without pTarget it places the children and sizes the scroll bars; with it,
    // it stops at pTarget and stores its rectangle in *pRect instead. True when pTarget was reached.
    bool Arrange(CControlUI* pTarget, RECT* pRect);
    // The measuring pass over the children for the available sizes across and along the axis.
    TMeasure Measure(int nAcross, int nAlong);
    // Starts loading the layout state of the child at iIndex, if there is one (see PrefetchLayoutState).
    void PrefetchChild(int iIndex) const;
    bool IsDragging() const;
    // Applies a pointer move during a separator drag.
    void DragSeparator(POINT ptMouse);

    const BoxAxis m_axis;
    int m_iSepSize = 0;
    UINT m_uButtonState = 0;
    POINT m_ptLastMouse = {};
    RECT m_rcNewPos = {};  // the layout's rectangle as the drag would leave it
    bool m_bImmMode = false;
};

}  // namespace SkinUI
