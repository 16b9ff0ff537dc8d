#include "control/BoxLayoutUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "control/ScrollBarUI.h"
#include "render/RenderEngine.h"

#include <algorithm>

namespace SkinUI {

namespace {

// Where the vertical and the horizontal layout differ; everything else is one rule seen along either
// axis. These differences are the layouts' documented behaviour, so skins that rely on them keep
// their look.
struct TAxisRules {
    // The available size along the axis includes the scroll range of the bar along it.
    bool bRangeAlongAxis;
    // Size across: a negative estimate counts as 0, and a size still 0 after the percent share takes
    // the full size. Without this rule only an estimate of exactly 0 is filled (with the percent share,
    // even when that is 0, else the full size) and a negative one becomes 0.
    bool bFillEmptyAcross;
    // The separator strip is clamped to the layout's rectangle.
    bool bThumbClamped;
    // A drag move is dropped while the pointer has not caught up with the dragged edge; the bound lies
    // this multiple of the separator size from the edge (+1: outside the layout, -1: the strip's inner
    // edge).
    int iCatchUpSign;
    LPCWSTR pCursor;
};

// Indexed by BoxAxis.
// clang-format off
const TAxisRules kAxisRules[] = {
    // range along  fill empty across  thumb clamped  catch-up  cursor
    {  false,       false,             false,         -1,       IDC_SIZEWE},  // horizontal
    {  true,        true,              true,          +1,       IDC_SIZENS},  // vertical
};
// clang-format on

const TAxisRules& RulesOf(BoxAxis axis)
{
    return kAxisRules[static_cast<int>(axis)];
}

// The frame the layout pass works in: a vertical layout's geometry as it is, a horizontal layout's with
// x and y exchanged, so that the pass always stacks downwards (top, bottom and heights along the axis;
// left, right and widths across). Exchanging twice gives the original back.
class CAxisFrame {
public:
    explicit CAxisFrame(BoxAxis axis) : m_bSwap(axis == BoxAxis::Horizontal) {}

    RECT operator()(const RECT& rc) const { return m_bSwap ? RECT{rc.top, rc.left, rc.bottom, rc.right} : rc; }
    SIZE operator()(const SIZE& sz) const { return m_bSwap ? SIZE{sz.cy, sz.cx} : sz; }
    POINT operator()(const POINT& pt) const { return m_bSwap ? POINT{pt.y, pt.x} : pt; }
    // Whether the axis across is the screen's x axis.
    bool AcrossIsX() const { return !m_bSwap; }

private:
    bool m_bSwap;
};

// A child's sizing rules in the frame, read once per pass.
struct TChildRules {
    RECT rcPadding;
    SIZE szFixed;
    SIZE szPercent;
    SIZE szMin;
    SIZE szMax;
};

TChildRules ReadRules(const CControlUI& control, const CAxisFrame& frame)
{
    return TChildRules{frame(control.GetPadding()), frame(SIZE{control.GetFixedWidth(), control.GetFixedHeight()}),
                       frame(SIZE{control.GetFixedWidthPercent(), control.GetFixedHeightPercent()}),
                       frame(SIZE{control.GetMinWidth(), control.GetMinHeight()}),
                       frame(SIZE{control.GetMaxWidth(), control.GetMaxHeight()})};
}

// The size a child is asked for along one axis: its fixed size, else its maximum, capped at the limit.
int SizeLimit(int nFixed, int nMax, int nCap)
{
    return std::min(nFixed < 1 ? nMax : nFixed, nCap);
}

// Raised to the minimum, then lowered to the maximum: the maximum wins.
int ClampMaxWins(int value, int nMin, int nMax)
{
    return std::min(std::max(value, nMin), nMax);
}

// The limit a child is estimated in: across, the available size less its padding; along, nAlongCap.
SIZE LimitOf(const TChildRules& rules, int nAcross, int nAlongCap)
{
    return SIZE{SizeLimit(rules.szFixed.cx, rules.szMax.cx, nAcross - rules.rcPadding.left - rules.rcPadding.right),
                SizeLimit(rules.szFixed.cy, rules.szMax.cy, nAlongCap)};
}

// The child's estimate for a limit, both in the frame.
SIZE EstimateIn(CControlUI& control, const CAxisFrame& frame, SIZE szLimit)
{
    return frame(control.EstimateSize(frame(szLimit)));
}

// A scroll bar as the pass reads it: range and position are 0 unless the bar is shown.
struct TScroll {
    bool bVisible;
    int nRange;
    int nPos;
};

TScroll ScrollOf(const CScrollBarUI* pBar)
{
    if (pBar == nullptr || !pBar->IsVisible()) return TScroll{false, 0, 0};
    return TScroll{true, pBar->GetScrollRange(), pBar->GetScrollPos()};
}

// How many children ahead of the one being placed the pass asks for their state: far enough for memory
// to answer before the pass gets there, near enough for the lines to stay in the cache until then.
constexpr int kPrefetchAhead = 8;

// Where children go on one side: centred, at the far end, or (neither) at the near end.
struct TAlign {
    bool bCenter;
    bool bEnd;
};

// The child alignment ("childalign") on the screen's x axis.
TAlign AlignOnX(UINT uChildAlign)
{
    return TAlign{(uChildAlign & DT_CENTER) != 0, (uChildAlign & DT_RIGHT) != 0};
}

// The child vertical alignment ("childvalign") on the screen's y axis.
TAlign AlignOnY(UINT uChildVAlign)
{
    return TAlign{(uChildVAlign & DT_VCENTER) != 0, (uChildVAlign & DT_BOTTOM) != 0};
}

// A child's size across the axis from its estimate (see TAxisRules::bFillEmptyAcross): capped at the
// limit, then raised to the minimum, so the minimum wins. nFixedAcross is read after the estimate.
int SizeAcross(const TAxisRules& axis, int nEstimate, const TChildRules& rules, int nFixedAcross, int nAcross,
               int nLimit)
{
    const bool bPercent = nFixedAcross == 0 && rules.szPercent.cx >= 1;
    const int nPercentShare = nAcross * rules.szPercent.cx / 100;
    const int nFull = nAcross - rules.rcPadding.left - rules.rcPadding.right;
    int cx = nEstimate;
    if (axis.bFillEmptyAcross) {
        cx = std::max(cx, 0);
        if (cx == 0 && bPercent) cx = nPercentShare;
        if (cx == 0) cx = nFull;
    } else {
        if (cx == 0) cx = bPercent ? nPercentShare : nFull;
        cx = std::max(cx, 0);
    }
    return std::max(std::min(cx, nLimit), static_cast<int>(rules.szMin.cx));
}

// Where a child of size cx starts across the axis in the client rectangle rc; centring ignores padding.
LONG StartAcross(const TAlign& align, const RECT& rc, const TScroll& across, const RECT& rcPadding, int cx)
{
    if (align.bCenter) return (rc.left + rc.right) / 2 + across.nRange / 2 - across.nPos - cx / 2;
    if (align.bEnd) return rc.right + across.nRange - across.nPos - rcPadding.right - cx;
    return rc.left - across.nPos + rcPadding.left;
}

}  // namespace

CBoxLayoutUI::CBoxLayoutUI(BoxAxis axis) : m_axis(axis) {}

UINT CBoxLayoutUI::GetControlFlags() const
{
    return IsEnabled() && m_iSepSize != 0 ? FLAG_SETCURSOR : 0;
}

void CBoxLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    Arrange(nullptr, nullptr);
}

bool CBoxLayoutUI::CalcPos(CControlUI* pChild, RECT& rc)
{
    return pChild != nullptr && Arrange(pChild, &rc);
}

CBoxLayoutUI::TMeasure CBoxLayoutUI::Measure(int nAcross, int nAlong)
{
    const CAxisFrame frame(m_axis);
    TMeasure m = {};
    for (int it = 0; it < GetCount(); ++it) {
        PrefetchChild(it + kPrefetchAhead);
        CControlUI* pControl = GetItemAt(it);
        if (!pControl->IsVisible() || pControl->IsFloat()) continue;
        ++m.nPlaced;
        const TChildRules rules = ReadRules(*pControl, frame);
        SIZE sz = EstimateIn(*pControl, frame, LimitOf(rules, nAcross, nAlong));
        if (sz.cy == 0 && rules.szPercent.cy >= 1) sz.cy = nAlong * rules.szPercent.cy / 100;
        if (sz.cy == 0) {
            ++m.nStretch;
        } else {
            sz.cy = ClampMaxWins(sz.cy, rules.szMin.cy, rules.szMax.cy);
        }
        m.nFixedSum += rules.rcPadding.top + sz.cy + rules.rcPadding.bottom;
        sz.cx = ClampMaxWins(std::max<int>(sz.cx, 0), rules.szMin.cx, rules.szMax.cx);
        m.nAcrossMax = std::max<int>(m.nAcrossMax, rules.rcPadding.left + sz.cx + rules.rcPadding.right);
    }
    if (m.nPlaced > 0) m.nFixedSum += GetChildPadding() * (m.nPlaced - 1);
    return m;
}

bool CBoxLayoutUI::Arrange(CControlUI* pTarget, RECT* pRect)
{
    const TAxisRules& axis = RulesOf(m_axis);
    const CAxisFrame frame(m_axis);
    const bool bPlace = pTarget == nullptr;
    const RECT rcInset = GetInset();
    RECT rcClient = {m_rcItem.left + rcInset.left, m_rcItem.top + rcInset.top, m_rcItem.right - rcInset.right,
                     m_rcItem.bottom - rcInset.bottom};
    if (IsVerticalScrollBarVisible()) rcClient.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (IsHorizontalScrollBarVisible()) rcClient.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    if (GetCount() == 0) {
        if (bPlace) ProcessScrollBar(rcClient, 0, 0);
        return false;
    }
    const bool bVertical = m_axis == BoxAxis::Vertical;
    const TScroll along = ScrollOf(bVertical ? m_pVerticalScrollBar : m_pHorizontalScrollBar);
    const TScroll across = ScrollOf(bVertical ? m_pHorizontalScrollBar : m_pVerticalScrollBar);
    const TAlign alignAlong = bVertical ? AlignOnY(m_iChildVAlign) : AlignOnX(m_iChildAlign);
    const TAlign alignAcross = bVertical ? AlignOnX(m_iChildAlign) : AlignOnY(m_iChildVAlign);
    const RECT rc = frame(rcClient);
    const int nAcross = rc.right - rc.left + across.nRange;
    const int nAlong = rc.bottom - rc.top + (axis.bRangeAlongAxis ? along.nRange : 0);
    const int nChildPadding = GetChildPadding();
    const TMeasure m = Measure(nAcross, nAlong);
    const int nShare = m.nStretch > 0 ? std::max((nAlong - m.nFixedSum) / m.nStretch, 0) : 0;

    int y = rc.top;
    if (along.bVisible) {
        y -= along.nPos;
    } else if (m.nStretch == 0) {
        if (alignAlong.bCenter) {
            y = rc.top + (nAlong - m.nFixedSum) / 2;
        } else if (alignAlong.bEnd) {
            y = rc.top + nAlong - m.nFixedSum;
        }
    }

    // Placing pass: R is the size left, G the fixed size still to come, k counts stretchable children.
    int R = nAlong;
    int G = m.nFixedSum;
    int k = 0;
    int i = 0;
    int nAlongSum = 0;
    for (int it = 0; it < GetCount(); ++it) {
        PrefetchChild(it + kPrefetchAhead);
        CControlUI* pControl = GetItemAt(it);
        if (!pControl->IsVisible()) continue;
        if (pControl->IsFloat()) {
            if (pControl == pTarget) {
                *pRect = pControl->GetPos();
                return true;
            }
            if (bPlace) SetFloatPos(it);
            continue;
        }
        ++i;
        const TChildRules rules = ReadRules(*pControl, frame);
        const RECT& rcPadding = rules.rcPadding;
        R -= rcPadding.top;
        const SIZE szLimit = LimitOf(rules, nAcross, R);
        G -= rcPadding.top + rcPadding.bottom;
        if (i > 1) G -= nChildPadding;
        SIZE sz = EstimateIn(*pControl, frame, szLimit);
        if (sz.cy == 0 && rules.szPercent.cy >= 1) sz.cy = nAlong * rules.szPercent.cy / 100;
        if (sz.cy == 0) {
            ++k;
            sz.cy = k == m.nStretch ? std::max<int>(0, R - rcPadding.bottom - G) : nShare;
            sz.cy = ClampMaxWins(sz.cy, rules.szMin.cy, rules.szMax.cy);
        } else {
            sz.cy = ClampMaxWins(sz.cy, rules.szMin.cy, rules.szMax.cy);
            G -= sz.cy;
        }

        // The estimate may have changed the fixed size (auto-sized labels), so it is read again.
        const int nFixedAcross = frame.AcrossIsX() ? pControl->GetFixedWidth() : pControl->GetFixedHeight();
        sz.cx = SizeAcross(axis, sz.cx, rules, nFixedAcross, nAcross, szLimit.cx);

        RECT rcCtrl = {};
        rcCtrl.left = StartAcross(alignAcross, rc, across, rcPadding, sz.cx);
        rcCtrl.right = rcCtrl.left + sz.cx;
        rcCtrl.top = y + rcPadding.top;
        rcCtrl.bottom = rcCtrl.top + sz.cy;
        if (pControl == pTarget) {
            *pRect = frame(rcCtrl);
            return true;
        }
        if (bPlace) pControl->SetPos(frame(rcCtrl), false);

        y += rcPadding.top + sz.cy + rcPadding.bottom + nChildPadding;
        nAlongSum += rcPadding.top + sz.cy + rcPadding.bottom;
        R -= sz.cy + rcPadding.bottom + nChildPadding;
    }
    if (!bPlace) return false;
    if (m.nPlaced > 0) nAlongSum += nChildPadding * (m.nPlaced - 1);
    const SIZE szNeeded = frame(SIZE{m.nAcrossMax, nAlongSum});
    ProcessScrollBar(rcClient, szNeeded.cx, szNeeded.cy);
    return false;
}

void CBoxLayoutUI::DoPostPaint(HDC hDC, const RECT&)
{
    if (IsDragging() && !m_bImmMode) CRenderEngine::DrawColor(hDC, GetThumbRect(true), 0xAA000000);
}

const TAttributeTable& CBoxLayoutUI::GetAttributeTable(BoxAxis axis)
{
    using A = TAttributeOf<CBoxLayoutUI>;
    static const TAttribute kHorizontal[] = {
        A::Integer<&CBoxLayoutUI::SetSepSize>(L"sepwidth", L"0",
                                              L"Width of a strip the user drags to resize the layout: positive "
                                              L"along the right edge, negative along the left."),
        A::Boolean<&CBoxLayoutUI::SetSepImmMode>(L"sepimm", L"false",
                                                 L"Dragging resizes at once instead of showing a preview bar."),
    };
    static const TAttribute kVertical[] = {
        A::Integer<&CBoxLayoutUI::SetSepSize>(L"sepheight", L"0",
                                              L"Height of a strip the user drags to resize the layout: positive "
                                              L"along the bottom edge, negative along the top."),
        A::Boolean<&CBoxLayoutUI::SetSepImmMode>(L"sepimm", L"false",
                                                 L"Dragging resizes at once instead of showing a preview bar."),
    };
    static const TAttributeTable kTables[] = {
        MakeAttributeTable(L"HorizontalLayout", &CContainerUI::GetAttributeTable(), kHorizontal,
                           L"Places its children side by side from left to right."),
        MakeAttributeTable(L"VerticalLayout", &CContainerUI::GetAttributeTable(), kVertical,
                           L"Stacks its children from top to bottom."),
    };
    return kTables[static_cast<int>(axis)];
}

void CBoxLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (!GetAttributeTable(m_axis).Apply(*this, pstrName, pstrValue)) CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CBoxLayoutUI::DoEvent(TEventUI& event)
{
    if (m_iSepSize != 0) {
        if (event.nType == EVENT_BUTTONDOWN && IsEnabled()) {
            const RECT rcSeparator = GetThumbRect(false);
            if (::PtInRect(&rcSeparator, event.ptCursor)) {
                m_uButtonState |= kStateCaptured;
                m_ptLastMouse = event.ptCursor;
                m_rcNewPos = m_rcItem;
                if (!m_bImmMode && m_pManager != nullptr) m_pManager->AddPostPaint(this);
                return;
            }
        }
        if (event.nType == EVENT_BUTTONUP && IsDragging()) {
            m_uButtonState &= ~kStateCaptured;
            m_rcItem = m_rcNewPos;
            if (!m_bImmMode && m_pManager != nullptr) m_pManager->RemovePostPaint(this);
            NeedParentUpdate();
            return;
        }
        if (event.nType == EVENT_MOUSEMOVE && IsDragging()) {
            DragSeparator(event.ptCursor);
            return;
        }
        if (event.nType == EVENT_SETCURSOR) {
            const RECT rcSeparator = GetThumbRect(false);
            if (IsEnabled() && ::PtInRect(&rcSeparator, event.ptCursor)) {
                ::SetCursor(::LoadCursorW(nullptr, RulesOf(m_axis).pCursor));
                return;
            }
        }
    }
    CContainerUI::DoEvent(event);
}

void CBoxLayoutUI::DragSeparator(POINT ptMouse)
{
    const CAxisFrame frame(m_axis);
    const POINT pt = frame(ptMouse);
    const LONG d = pt.y - frame(m_ptLastMouse).y;
    m_ptLastMouse = ptMouse;
    const RECT rcOld = frame(m_rcNewPos);
    RECT rc = rcOld;
    const int nOldSize = rcOld.bottom - rcOld.top;
    const int nMin = frame(SIZE{GetMinWidth(), GetMinHeight()}).cy;
    const int nMax = frame(SIZE{GetMaxWidth(), GetMaxHeight()}).cy;
    const int nCatchUp = RulesOf(m_axis).iCatchUpSign * m_iSepSize;
    if (m_iSepSize < 0) {
        if ((d > 0 && pt.y < rcOld.top) || (d < 0 && pt.y > rcOld.top + nCatchUp)) return;
        rc.top += d;
    } else {
        if ((d > 0 && pt.y < rcOld.bottom + nCatchUp) || (d < 0 && pt.y > rcOld.bottom)) return;
        rc.bottom += d;
    }
    int nSize = rc.bottom - rc.top;
    if (nSize < nMin) {
        if (nOldSize <= nMin) return;
        nSize = nMin;
    }
    if (nSize > nMax) {
        if (nOldSize >= nMax) return;
        nSize = nMax;
    }
    if (m_iSepSize < 0) {
        rc.top = rc.bottom - nSize;
    } else {
        rc.bottom = rc.top + nSize;
    }

    CSkinRect rcInvalidate(GetThumbRect(true));
    m_rcNewPos = frame(rc);
    // Stored sizes are at 100 %; the getters scale them again.
    SIZE szFixed = frame(m_cxyFixed);
    szFixed.cy = m_pManager != nullptr ? m_pManager->GetDPIObj()->ScaleBack(nSize) : nSize;
    m_cxyFixed = frame(szFixed);
    if (m_bImmMode) {
        m_rcItem = m_rcNewPos;
        NeedParentUpdate();
        return;
    }
    rcInvalidate.Union(GetThumbRect(true));
    rcInvalidate.Union(GetThumbRect(false));
    if (m_pManager != nullptr) m_pManager->Invalidate(rcInvalidate);
}

void CBoxLayoutUI::SetSepSize(int iSize)
{
    m_iSepSize = iSize;
}

int CBoxLayoutUI::GetSepSize() const
{
    return m_iSepSize;
}

void CBoxLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately) return;
    if (IsDragging() && !m_bImmMode && m_pManager != nullptr) m_pManager->RemovePostPaint(this);
    m_bImmMode = bImmediately;
}

bool CBoxLayoutUI::IsSepImmMode() const
{
    return m_bImmMode;
}

RECT CBoxLayoutUI::GetThumbRect(bool bUseNew) const
{
    if (m_iSepSize == 0) return RECT{};
    const CAxisFrame frame(m_axis);
    const bool bClamped = RulesOf(m_axis).bThumbClamped;
    RECT rc = frame(IsDragging() && bUseNew ? m_rcNewPos : m_rcItem);
    if (m_iSepSize < 0) {
        const LONG nEnd = rc.top - m_iSepSize;
        rc.bottom = bClamped ? std::min<LONG>(rc.bottom, nEnd) : nEnd;
    } else {
        const LONG nStart = rc.bottom - m_iSepSize;
        rc.top = bClamped ? std::max<LONG>(rc.top, nStart) : nStart;
    }
    return frame(rc);
}

void CBoxLayoutUI::PrefetchChild(int iIndex) const
{
    const auto* pControl = static_cast<const CControlUI*>(m_items.GetAt(iIndex));
    if (pControl != nullptr) pControl->PrefetchLayoutState();
}

bool CBoxLayoutUI::IsDragging() const
{
    return (m_uButtonState & kStateCaptured) != 0;
}

}  // namespace SkinUI
