/*
 * Implements a scroll bar control that lays out two buttons and a thumb, follows mouse presses,
 * drags and hover, and paints each part from state images. SetPos computes the part rectangles
 * through LayoutParts, transposing a horizontal bar so one vertical layout serves both
 * orientations. DoEvent routes presses to OnButtonDown, which starts the repeat timer. During a
 * drag OnMouseMove only records an offset, and OnRepeatTimer applies it. OnButtonUp stops the
 * timer and clears the pressed state. Moves go to the owner container when one is set, otherwise
 * to SetScrollPos, which lays the bar out again; DoPaint then draws track, buttons, thumb, rail
 * and border in that order.
 */
#include "control/ScrollBarUI.h"

#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ContainerUI.h"
#include "control/ControlHost.h"
#include "render/RenderEngine.h"

#include <algorithm>
#include <cstdlib>

namespace SkinUI {

namespace {

// Cross size in unscaled pixels; SetPos passes it through ScaleValue before laying out, so the
// buttons are square at the scaled thickness.
constexpr int kDefaultThickness = 16;
// Repeat ticks that pass before a held press starts repeating.
constexpr int kRepeatStartTicks = 5;
// Colour of the 2-pixel frame drawn around a button or thumb when none of its images could be
// drawn.
constexpr DWORD kFallbackFrameColor = 0xFF85E4FF;

// State bits of a part.
constexpr UINT kStateDisabled = 0x04;
constexpr UINT kStateHot = 0x08;
constexpr UINT kStatePushed = 0x10;
// Only the thumb carries this bit. It is set from the press on the thumb until the release, and
// while set it turns mouse moves and timer ticks into drag handling instead of hover and repeat
// handling.
constexpr UINT kStateCaptured = 0x40;

// LayoutParts writes an all-zero thumb when no thumb fits. A hidden button gets an empty rectangle
// at its edge instead, which is not all-zero unless the bar sits at the origin.
bool IsZeroRect(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

// The rectangle with x and y exchanged: a horizontal bar is laid out as a vertical one.
RECT Transpose(const RECT& rc)
{
    // RECT order is left, top, right, bottom, so {top, left, bottom, right} swaps the axes;
    // applying it twice gives back the input, which SetPos relies on.
    return RECT{rc.top, rc.left, rc.bottom, rc.right};
}

// Sets uBit when bSet is true and clears it otherwise, leaving the other bits unchanged.
void SetStateBit(UINT& uState, UINT uBit, bool bSet)
{
    uState = bSet ? (uState | uBit) : (uState & ~uBit);
}

}  // namespace

CScrollBarUI::CScrollBarUI()
{
    // A new bar is vertical, so the default thickness goes into the width; the height stays 0.
    m_cxyFixed.cx = kDefaultThickness;
}

SKINUI_CONTROL_IDENTITY(CScrollBarUI, CControlUI, L"ScrollBarUI", L"ScrollBar")

void CScrollBarUI::SetVisible(bool bVisible)
{
    // Only the flag changes; no layout or repaint is requested here, and the focus flag is dropped
    // so a hidden bar does not keep it.
    if (m_bVisible == bVisible) return;
    m_bVisible = bVisible;
    m_bFocused = false;
}

void CScrollBarUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Clearing all three states also drops kStateCaptured, so a drag in progress stops driving the
    // position on later moves and timer ticks.
    if (!IsEnabled()) {
        m_uButton1State = 0;
        m_uButton2State = 0;
        m_uThumbState = 0;
    }
}

void CScrollBarUI::SetFocus()
{
    if (m_pOwner != nullptr) {
        m_pOwner->SetFocus();
    } else {
        CControlUI::SetFocus();
    }
}

CContainerUI* CScrollBarUI::GetOwner() const
{
    return m_pOwner;
}

void CScrollBarUI::SetOwner(CContainerUI* pOwner)
{
    m_pOwner = pOwner;
}

bool CScrollBarUI::IsHorizontal() const
{
    return m_bHorizontal;
}

void CScrollBarUI::SetHorizontal(bool bHorizontal)
{
    // The thickness swap below runs only when the orientation really changes; repeating the same
    // value requests no layout.
    if (m_bHorizontal == bHorizontal) return;
    m_bHorizontal = bHorizontal;
    // The default moves to the new cross axis only if that axis has no fixed size. With the
    // defaults cx=16, cy=0, turning horizontal gives cx=0, cy=16, while a fixed cy=12 is kept and
    // cx is left as it was.
    if (m_bHorizontal && m_cxyFixed.cy == 0) {
        m_cxyFixed.cx = 0;
        m_cxyFixed.cy = kDefaultThickness;
    } else if (!m_bHorizontal && m_cxyFixed.cx == 0) {
        m_cxyFixed.cy = 0;
        m_cxyFixed.cx = kDefaultThickness;
    }
    // The owner container places its bars, so it is asked for the new layout; a free-standing bar
    // asks its parent.
    if (m_pOwner != nullptr) {
        m_pOwner->NeedUpdate();
    } else {
        NeedParentUpdate();
    }
}

int CScrollBarUI::GetScrollRange() const
{
    return m_nRange;
}

void CScrollBarUI::SetScrollRange(int nRange)
{
    if (m_nRange == nRange) return;
    // The early return compares the raw value, so a repeated negative input is clamped to 0 again.
    // The position is lowered afterwards so it never exceeds the new range, and SetPos rebuilds
    // the thumb for the new ratio.
    m_nRange = nRange < 0 ? 0 : nRange;
    if (m_nScrollPos > m_nRange) m_nScrollPos = m_nRange;
    SetPos(m_rcItem, true);
}

int CScrollBarUI::GetScrollPos() const
{
    return m_nScrollPos;
}

void CScrollBarUI::SetScrollPos(int nPos)
{
    if (m_nScrollPos == nPos) return;
    // Clamped into 0 ... range after the raw comparison; e.g. range 100, SetScrollPos(150) stores
    // 100. SetPos with the current rectangle moves the thumb.
    m_nScrollPos = std::min(std::max(nPos, 0), m_nRange);
    SetPos(m_rcItem, true);
}

int CScrollBarUI::GetLineSize() const
{
    return m_nLineSize;
}

void CScrollBarUI::SetLineSize(int nSize)
{
    m_nLineSize = nSize;
}

bool CScrollBarUI::GetShowButton1() const
{
    return m_bShowButton1;
}

void CScrollBarUI::SetShowButton1(bool bShow)
{
    m_bShowButton1 = bShow;
    SetPos(m_rcItem, true);
}

bool CScrollBarUI::GetShowButton2() const
{
    return m_bShowButton2;
}

void CScrollBarUI::SetShowButton2(bool bShow)
{
    m_bShowButton2 = bShow;
    SetPos(m_rcItem, true);
}

RECT CScrollBarUI::GetButton1Rect() const
{
    return m_rcButton1;
}

RECT CScrollBarUI::GetButton2Rect() const
{
    return m_rcButton2;
}

RECT CScrollBarUI::GetThumbRect() const
{
    return m_rcThumb;
}

// Each expansion defines a getter returning the stored descriptor and a setter that stores it and
// only repaints, because the part rectangles do not depend on the images.
#define SKINUI_SCROLLBAR_IMAGE(Name, member)        \
    LPCTSTR CScrollBarUI::Get##Name() const         \
    {                                               \
        return member;                              \
    }                                               \
    void CScrollBarUI::Set##Name(LPCTSTR pStrImage) \
    {                                               \
        member = pStrImage;                         \
        Invalidate();                               \
    }

SKINUI_SCROLLBAR_IMAGE(BkNormalImage, m_bkImages.sNormal)
SKINUI_SCROLLBAR_IMAGE(BkHotImage, m_bkImages.sHot)
SKINUI_SCROLLBAR_IMAGE(BkPushedImage, m_bkImages.sPushed)
SKINUI_SCROLLBAR_IMAGE(BkDisabledImage, m_bkImages.sDisabled)
SKINUI_SCROLLBAR_IMAGE(Button1NormalImage, m_button1Images.sNormal)
SKINUI_SCROLLBAR_IMAGE(Button1HotImage, m_button1Images.sHot)
SKINUI_SCROLLBAR_IMAGE(Button1PushedImage, m_button1Images.sPushed)
SKINUI_SCROLLBAR_IMAGE(Button1DisabledImage, m_button1Images.sDisabled)
SKINUI_SCROLLBAR_IMAGE(Button2NormalImage, m_button2Images.sNormal)
SKINUI_SCROLLBAR_IMAGE(Button2HotImage, m_button2Images.sHot)
SKINUI_SCROLLBAR_IMAGE(Button2PushedImage, m_button2Images.sPushed)
SKINUI_SCROLLBAR_IMAGE(Button2DisabledImage, m_button2Images.sDisabled)
SKINUI_SCROLLBAR_IMAGE(ThumbNormalImage, m_thumbImages.sNormal)
SKINUI_SCROLLBAR_IMAGE(ThumbHotImage, m_thumbImages.sHot)
SKINUI_SCROLLBAR_IMAGE(ThumbPushedImage, m_thumbImages.sPushed)
SKINUI_SCROLLBAR_IMAGE(ThumbDisabledImage, m_thumbImages.sDisabled)
SKINUI_SCROLLBAR_IMAGE(RailNormalImage, m_railImages.sNormal)
SKINUI_SCROLLBAR_IMAGE(RailHotImage, m_railImages.sHot)
SKINUI_SCROLLBAR_IMAGE(RailPushedImage, m_railImages.sPushed)
SKINUI_SCROLLBAR_IMAGE(RailDisabledImage, m_railImages.sDisabled)

#undef SKINUI_SCROLLBAR_IMAGE

void CScrollBarUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    // The thickness is the fixed size across the axis, scaled the same way for both orientations.
    const int nThickness = ScaleValue(m_bHorizontal ? m_cxyFixed.cy : m_cxyFixed.cx);
    if (!m_bHorizontal) {
        LayoutParts(m_rcItem, nThickness, m_rcButton1, m_rcButton2, m_rcThumb);
        return;
    }
    RECT rcButton1 = {};
    RECT rcButton2 = {};
    RECT rcThumb = {};
    // A horizontal bar is laid out as a vertical one in a transposed rectangle, and the three
    // results are transposed back into client coordinates.
    LayoutParts(Transpose(m_rcItem), nThickness, rcButton1, rcButton2, rcThumb);
    m_rcButton1 = Transpose(rcButton1);
    m_rcButton2 = Transpose(rcButton2);
    m_rcThumb = Transpose(rcThumb);
}

void CScrollBarUI::LayoutParts(const RECT& rc, int nThickness, RECT& rcButton1, RECT& rcButton2, RECT& rcThumb) const
{
    // nFree is the length left for the track after the visible buttons; a hidden button takes no
    // length.
    const int nLength = rc.bottom - rc.top;
    int nFree = nLength;
    if (m_bShowButton1) nFree -= nThickness;
    if (m_bShowButton2) nFree -= nThickness;
    // Too short for a thumb. Each visible button gets at most half the length. E.g. length 40,
    // thickness 16, both buttons: nFree = 8 <= 16, nButton = min(16, 20) = 16, and the thumb
    // becomes all-zero.
    if (nThickness >= nFree) {
        const int nButton = std::min(nThickness, nLength / 2);
        rcButton1 = m_bShowButton1 ? RECT{rc.left, rc.top, rc.left + nThickness, rc.top + nButton}
                                   : RECT{rc.left, rc.top, rc.left, rc.top};
        rcButton2 = m_bShowButton2 ? RECT{rc.left, rc.bottom - nButton, rc.left + nThickness, rc.bottom}
                                   : RECT{rc.left, rc.bottom, rc.left, rc.bottom};
        rcThumb = RECT{};
        return;
    }
    rcButton1 = m_bShowButton1 ? RECT{rc.left, rc.top, rc.left + nThickness, rc.top + nThickness}
                               : RECT{rc.left, rc.top, rc.left, rc.top};
    rcButton2 = m_bShowButton2 ? RECT{rc.left, rc.bottom - nThickness, rc.left + nThickness, rc.bottom}
                               : RECT{rc.left, rc.bottom, rc.left, rc.bottom};
    rcThumb.left = rc.left;
    rcThumb.right = rc.left + nThickness;
    // With no range to scroll, the thumb fills the whole track between the buttons.
    if (m_nRange < 1) {
        rcThumb.top = rcButton1.bottom;
        rcThumb.bottom = rcButton2.top;
        return;
    }
    // Thumb length is the track length times length / (range + length), never less than the
    // thickness. E.g. length 200, thickness 16, both buttons, range 100: nFree = 168, nThumb =
    // 200*168/300 = 112. At position 50 the top is 16 + (168-112)*50/100 = 44, so the thumb spans
    // 44 ... 156.
    const int nThumb = std::max(nLength * nFree / (m_nRange + nLength), nThickness);
    rcThumb.top = rcButton1.bottom + (nFree - nThumb) * m_nScrollPos / m_nRange;
    rcThumb.bottom = rcThumb.top + nThumb;
    // Keeps the thumb off button 2 by sliding it back up at full length. This can happen when the
    // minimum thickness exceeds nFree * length / (range + length).
    if (rcThumb.bottom > rcButton2.top) {
        rcThumb.bottom = rcButton2.top;
        rcThumb.top = rcThumb.bottom - nThumb;
    }
}

const TAttributeTable& CScrollBarUI::GetAttributeTable()
{
    using A = TAttributeOf<CScrollBarUI>;
    // Built once on first use; the attribute names are matched against the table, and values go
    // through the listed setters.
    static const TAttribute kAttributes[] = {
        A::Image<&CScrollBarUI::SetButton1NormalImage>(L"button1normalimage", L"Up (left) button, normal."),
        A::Image<&CScrollBarUI::SetButton1HotImage>(L"button1hotimage", L"Up (left) button while hot."),
        A::Image<&CScrollBarUI::SetButton1PushedImage>(L"button1pushedimage", L"Up (left) button while pressed."),
        A::Image<&CScrollBarUI::SetButton1DisabledImage>(L"button1disabledimage", L"Up (left) button while disabled."),
        A::Image<&CScrollBarUI::SetButton2NormalImage>(L"button2normalimage", L"Down (right) button, normal."),
        A::Image<&CScrollBarUI::SetButton2HotImage>(L"button2hotimage", L"Down (right) button while hot."),
        A::Image<&CScrollBarUI::SetButton2PushedImage>(L"button2pushedimage", L"Down (right) button while pressed."),
        A::Image<&CScrollBarUI::SetButton2DisabledImage>(L"button2disabledimage",
                                                         L"Down (right) button while disabled."),
        A::Image<&CScrollBarUI::SetThumbNormalImage>(L"thumbnormalimage", L"Thumb, normal."),
        A::Image<&CScrollBarUI::SetThumbHotImage>(L"thumbhotimage", L"Thumb while hot."),
        A::Image<&CScrollBarUI::SetThumbPushedImage>(L"thumbpushedimage", L"Thumb while dragged."),
        A::Image<&CScrollBarUI::SetThumbDisabledImage>(L"thumbdisabledimage", L"Thumb while disabled."),
        A::Image<&CScrollBarUI::SetRailNormalImage>(L"railnormalimage", L"Drawn over the middle of the thumb."),
        A::Image<&CScrollBarUI::SetRailHotImage>(L"railhotimage", L"Thumb middle while hot."),
        A::Image<&CScrollBarUI::SetRailPushedImage>(L"railpushedimage", L"Thumb middle while dragged."),
        A::Image<&CScrollBarUI::SetRailDisabledImage>(L"raildisabledimage", L"Thumb middle while disabled."),
        A::Image<&CScrollBarUI::SetBkNormalImage>(L"bknormalimage", L"Track, normal."),
        A::Image<&CScrollBarUI::SetBkHotImage>(L"bkhotimage", L"Track while hot."),
        A::Image<&CScrollBarUI::SetBkPushedImage>(L"bkpushedimage", L"Track while pressed."),
        A::Image<&CScrollBarUI::SetBkDisabledImage>(L"bkdisabledimage", L"Track while disabled."),
        A::Boolean<&CScrollBarUI::SetHorizontal>(L"hor", L"false", L"A horizontal bar (16 pixels high)."),
        A::Integer<&CScrollBarUI::SetLineSize>(L"linesize", L"8", L"Pixels one button press scrolls."),
        A::Integer<&CScrollBarUI::SetScrollRange>(L"range", L"100", L"Largest position."),
        A::Integer<&CScrollBarUI::SetScrollPos>(L"value", L"0", L"Position, 0 to range."),
        A::Boolean<&CScrollBarUI::SetShowButton1>(L"showbutton1", L"true", L"Shows the up (left) button."),
        A::Boolean<&CScrollBarUI::SetShowButton2>(L"showbutton2", L"true", L"Shows the down (right) button."),
    };
    static const TAttributeTable kTable =
        MakeAttributeTable(L"ScrollBar", &CControlUI::GetAttributeTable(), kAttributes,
                           L"Two buttons and a thumb on a track; containers make theirs from vscrollbarstyle and "
                           L"hscrollbarstyle.");
    return kTable;
}

void CScrollBarUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // Names the table does not apply fall through to the base control's attributes.
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) CControlUI::SetAttribute(pstrName, pstrValue);
}

int CScrollBarUI::AxisOf(POINT pt) const
{
    return m_bHorizontal ? pt.x : pt.y;
}

void CScrollBarUI::SendScrollNotify()
{
    // Without a manager nothing is reported.
    if (m_pManager != nullptr) m_pManager->SendNotify(this, NOTIFY_SCROLL);
}

void CScrollBarUI::MoveLine(int nDirection)
{
    if (m_pOwner == nullptr) {
        // Without an owner the step is the line size, and SetScrollPos clamps the result into 0
        // ... range.
        SetScrollPos(m_nScrollPos + nDirection * m_nLineSize);
    } else if (m_bHorizontal) {
        nDirection < 0 ? m_pOwner->LineLeft() : m_pOwner->LineRight();
    } else {
        nDirection < 0 ? m_pOwner->LineUp() : m_pOwner->LineDown();
    }
}

void CScrollBarUI::MovePage(int nDirection)
{
    if (m_pOwner == nullptr) {
        // The page is the bar's whole length along its axis, buttons included.
        const int nPage = m_bHorizontal ? m_rcItem.right - m_rcItem.left : m_rcItem.bottom - m_rcItem.top;
        SetScrollPos(m_nScrollPos + nDirection * nPage);
    } else if (m_bHorizontal) {
        nDirection < 0 ? m_pOwner->PageLeft() : m_pOwner->PageRight();
    } else {
        nDirection < 0 ? m_pOwner->PageUp() : m_pOwner->PageDown();
    }
}

void CScrollBarUI::PageToward(POINT pt)
{
    const int nAt = AxisOf(pt);
    const int nThumbStart = m_bHorizontal ? m_rcThumb.left : m_rcThumb.top;
    const int nThumbEnd = m_bHorizontal ? m_rcThumb.right : m_rcThumb.bottom;
    // Only points strictly before or after the thumb move a page; a point on the thumb or its edge
    // does nothing. This also ends a held track press once the thumb reaches the cursor.
    if (nAt < nThumbStart) {
        MovePage(-1);
    } else if (nAt > nThumbEnd) {
        MovePage(+1);
    }
}

void CScrollBarUI::OnButtonDown(const TEventUI& event)
{
    // Both counters restart for every press, so the repeat delay and any drag offset from an
    // earlier press do not carry over.
    m_nLastScrollOffset = 0;
    m_nScrollRepeatDelay = 0;
    // One timer serves button and track repeats and applies thumb drags; OnButtonUp kills it.
    if (m_pManager != nullptr) m_pManager->SetTimer(this, kRepeatTimerId, kRepeatElapse);
    // Hit order is button 1, button 2, thumb, then the track. A thumb press moves nothing yet; it
    // records the press point and position as the drag origin.
    if (::PtInRect(&m_rcButton1, event.ptCursor)) {
        m_uButton1State |= kStatePushed;
        MoveLine(-1);
    } else if (::PtInRect(&m_rcButton2, event.ptCursor)) {
        m_uButton2State |= kStatePushed;
        MoveLine(+1);
    } else if (::PtInRect(&m_rcThumb, event.ptCursor)) {
        m_uThumbState |= kStatePushed | kStateCaptured;
        m_ptLastMouse = event.ptCursor;
        m_nLastScrollPos = m_nScrollPos;
    } else {
        PageToward(event.ptCursor);
    }
    // Sent for every press, including a thumb press that has not moved anything.
    SendScrollNotify();
}

void CScrollBarUI::OnButtonUp()
{
    m_nScrollRepeatDelay = 0;
    m_nLastScrollOffset = 0;
    if (m_pManager != nullptr) m_pManager->KillTimer(this, kRepeatTimerId);
    // Only one part is released per button-up, the dragged thumb first. With nothing pressed it
    // returns without repainting.
    if ((m_uThumbState & kStateCaptured) != 0) {
        m_uThumbState &= ~(kStatePushed | kStateCaptured);
    } else if ((m_uButton1State & kStatePushed) != 0) {
        m_uButton1State &= ~kStatePushed;
    } else if ((m_uButton2State & kStatePushed) != 0) {
        m_uButton2State &= ~kStatePushed;
    } else {
        return;
    }
    Invalidate();
}

void CScrollBarUI::OnMouseMove(const TEventUI& event)
{
    if ((m_uThumbState & kStateCaptured) != 0) {
        const int nLength = m_bHorizontal ? m_rcItem.right - m_rcItem.left : m_rcItem.bottom - m_rcItem.top;
        const int nThickness = m_bHorizontal ? m_cxyFixed.cy : m_cxyFixed.cx;
        const int nThumb = m_bHorizontal ? m_rcThumb.right - m_rcThumb.left : m_rcThumb.bottom - m_rcThumb.top;
        // Pixels the thumb can travel along the track, with the unscaled thickness. E.g. length
        // 200, thickness 16, thumb 112: track = 56, and a 28-pixel drag with range 100 gives an
        // offset of 28*100/56 = 50. A zero track returns early to avoid dividing by zero.
        const int nTrack = std::abs(nLength - 2 * nThickness - nThumb);
        if (nTrack == 0) return;
        // The offset is measured from the press point, not from the previous move, so only the
        // latest value matters when the timer applies it.
        m_nLastScrollOffset = (AxisOf(event.ptCursor) - AxisOf(m_ptLastMouse)) * m_nRange / nTrack;
        return;
    }
    // Outside a drag only the thumb follows hover here, and it repaints only when the hot bit
    // actually changes.
    const bool bHot = IsEnabled() && ::PtInRect(&m_rcThumb, event.ptCursor);
    if (bHot == ((m_uThumbState & kStateHot) != 0)) return;
    SetStateBit(m_uThumbState, kStateHot, bHot);
    Invalidate();
}

void CScrollBarUI::OnRepeatTimer()
{
    ++m_nScrollRepeatDelay;
    if ((m_uThumbState & kStateCaptured) != 0) {
        // The drag target is the position at the press plus the latest offset. With an owner, only
        // the coordinate along this bar's axis changes, and the other axis keeps the owner's
        // current value.
        const int nPos = m_nLastScrollPos + m_nLastScrollOffset;
        if (m_pOwner != nullptr) {
            const SIZE szOwner = m_pOwner->GetScrollPos();
            m_pOwner->SetScrollPos(m_bHorizontal ? SIZE{nPos, szOwner.cy} : SIZE{szOwner.cx, nPos}, true);
        } else {
            SetScrollPos(nPos);
        }
        Invalidate();
    } else {
        // Ticks 1 to 5 after a press do nothing; from tick 6 on every tick repeats the move. The
        // initial move already happened in OnButtonDown.
        if (m_nScrollRepeatDelay <= kRepeatStartTicks) return;
        if ((m_uButton1State & kStatePushed) != 0) {
            MoveLine(-1);
        } else if ((m_uButton2State & kStatePushed) != 0) {
            MoveLine(+1);
        } else {
            // The held track press uses the current cursor, converted to the paint window's client
            // coordinates, so the paging stops once the thumb reaches it.
            POINT pt = {};
            ::GetCursorPos(&pt);
            if (m_pManager != nullptr) ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
            PageToward(pt);
        }
    }
    SendScrollNotify();
}

void CScrollBarUI::DoEvent(TEventUI& event)
{
    // A bar that takes no mouse input passes mouse events to its owner, or to the base control
    // when it has none.
    if (!IsMouseEnabled() && event.nType > EVENT__MOUSEBEGIN && event.nType < EVENT__MOUSEEND) {
        if (m_pOwner != nullptr) {
            m_pOwner->DoEvent(event);
        } else {
            CControlUI::DoEvent(event);
        }
        return;
    }
    switch (event.nType) {
        // Focus changes and the context menu are swallowed, so they neither reach the base control
        // nor the owner.
        case EVENT_SETFOCUS:
        case EVENT_KILLFOCUS:
        case EVENT_CONTEXTMENU:
            return;
        case EVENT_BUTTONDOWN:
        // A double click acts as a second press, so fast clicks keep scrolling.
        case EVENT_DBLCLICK:
            if (IsEnabled()) OnButtonDown(event);
            return;
        case EVENT_BUTTONUP:
            OnButtonUp();
            return;
        case EVENT_MOUSEMOVE:
            OnMouseMove(event);
            return;
        case EVENT_MOUSEENTER:
            if (!IsEnabled()) return;
            // Entering the bar marks both buttons hot wherever the cursor is; the thumb is marked
            // only when under the cursor.
            m_uButton1State |= kStateHot;
            m_uButton2State |= kStateHot;
            if (::PtInRect(&m_rcThumb, event.ptCursor)) m_uThumbState |= kStateHot;
            Invalidate();
            return;
        case EVENT_MOUSELEAVE:
            if (!IsEnabled()) return;
            m_uButton1State &= ~kStateHot;
            m_uButton2State &= ~kStateHot;
            m_uThumbState &= ~kStateHot;
            Invalidate();
            return;
        default:
            break;
    }
    // Only the bar's own repeat timer is handled here. Every other event, such as the wheel, goes
    // to the owner so its content scrolls, or to the base control.
    if (event.nType == EVENT_TIMER && event.wParam == kRepeatTimerId) {
        OnRepeatTimer();
    } else if (m_pOwner != nullptr) {
        m_pOwner->DoEvent(event);
    } else {
        CControlUI::DoEvent(event);
    }
}

bool CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* /*pStopControl*/)
{
    RECT rcTemp = {};
    // Outside the dirty area nothing is painted, yet true is returned just as after a full paint.
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
    // The clipped rectangle is stored so the following paint steps use it.
    m_rcPaint = rcTemp;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintBk(hDC);
    PaintButton1(hDC);
    PaintButton2(hDC);
    PaintThumb(hDC);
    PaintRail(hDC);
    PaintBorder(hDC);
    return true;
}

void CScrollBarUI::PaintStatusImage(HDC /*hDC*/) {}

void CScrollBarUI::PaintText(HDC /*hDC*/) {}

void CScrollBarUI::BuildDestModify(const RECT& rcPart)
{
    // Offsets are relative to the item and divided by the DPI scale percent, giving 100 % units.
    // E.g. at scale 150 an offset of 30 becomes MulDiv(30, 100, 150) = 20. Without a manager the
    // scale is 100.
    const int nScale = m_pManager != nullptr ? m_pManager->GetDPIObj()->GetScale() : 100;
    m_sImageModify.SmallFormat(L"dest='%d,%d,%d,%d'", ::MulDiv(rcPart.left - m_rcItem.left, 100, nScale),
                               ::MulDiv(rcPart.top - m_rcItem.top, 100, nScale),
                               ::MulDiv(rcPart.right - m_rcItem.left, 100, nScale),
                               ::MulDiv(rcPart.bottom - m_rcItem.top, 100, nScale));
}

bool CScrollBarUI::PaintPart(HDC hDC, const TPartImages& images, UINT uState, const RECT* pPart)
{
    LPCTSTR pModify = nullptr;
    if (pPart != nullptr) {
        BuildDestModify(*pPart);
        pModify = m_sImageModify;
    }
    const CSkinString* pStateImage = nullptr;
    // Disabled wins over pushed, and pushed over hot. An empty or undrawn state image falls back
    // to the normal one, and false means neither was drawn.
    if ((uState & kStateDisabled) != 0) {
        pStateImage = &images.sDisabled;
    } else if ((uState & kStatePushed) != 0) {
        pStateImage = &images.sPushed;
    } else if ((uState & kStateHot) != 0) {
        pStateImage = &images.sHot;
    }
    if (pStateImage != nullptr && !pStateImage->IsEmpty() && DrawImage(hDC, *pStateImage, pModify)) return true;
    return !images.sNormal.IsEmpty() && DrawImage(hDC, images.sNormal, pModify);
}

void CScrollBarUI::PaintBk(HDC hDC)
{
    // The track shares the thumb's state, so it shows the hot and pushed images whenever the thumb
    // is hot or dragged.
    SetStateBit(m_uThumbState, kStateDisabled, !IsEnabled());
    PaintPart(hDC, m_bkImages, m_uThumbState, nullptr);
}

void CScrollBarUI::PaintButton1(HDC hDC)
{
    if (!m_bShowButton1) return;
    SetStateBit(m_uButton1State, kStateDisabled, !IsEnabled());
    // With no drawable image a 2-pixel frame marks the button.
    if (!PaintPart(hDC, m_button1Images, m_uButton1State, &m_rcButton1)) {
        CRenderEngine::DrawRect(hDC, m_rcButton1, 2, kFallbackFrameColor, 0);
    }
}

void CScrollBarUI::PaintButton2(HDC hDC)
{
    if (!m_bShowButton2) return;
    SetStateBit(m_uButton2State, kStateDisabled, !IsEnabled());
    if (!PaintPart(hDC, m_button2Images, m_uButton2State, &m_rcButton2)) {
        CRenderEngine::DrawRect(hDC, m_rcButton2, 2, kFallbackFrameColor, 0);
    }
}

void CScrollBarUI::PaintThumb(HDC hDC)
{
    // No thumb is drawn when the bar is too short for one.
    if (IsZeroRect(m_rcThumb)) return;
    SetStateBit(m_uThumbState, kStateDisabled, !IsEnabled());
    if (!PaintPart(hDC, m_thumbImages, m_uThumbState, &m_rcThumb)) {
        CRenderEngine::DrawRect(hDC, m_rcThumb, 2, kFallbackFrameColor, 0);
    }
}

void CScrollBarUI::PaintRail(HDC hDC)
{
    if (IsZeroRect(m_rcThumb)) return;
    // The rail is a segment one thickness long (unscaled), centred on the thumb's middle along the
    // axis. E.g. a thumb spanning 44 ... 156 with thickness 16 gives 92 ... 108. It uses the
    // thumb's state and gets no fallback frame.
    RECT rcRail = m_rcThumb;
    if (m_bHorizontal) {
        const int nSide = m_cxyFixed.cy;
        const int nMid = (m_rcThumb.left + m_rcThumb.right) / 2;
        rcRail.left = nMid - nSide / 2;
        rcRail.right = rcRail.left + nSide;
    } else {
        const int nSide = m_cxyFixed.cx;
        const int nMid = (m_rcThumb.top + m_rcThumb.bottom) / 2;
        rcRail.top = nMid - nSide / 2;
        rcRail.bottom = rcRail.top + nSide;
    }
    PaintPart(hDC, m_railImages, m_uThumbState, &rcRail);
}

}  // namespace SkinUI
