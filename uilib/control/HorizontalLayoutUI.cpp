#include "control/HorizontalLayoutUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "control/ScrollBarUI.h"
#include "render/RenderEngine.h"

#include <algorithm>

namespace SkinUI {

namespace {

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

}  // namespace

CControlUI* CHorizontalLayoutUI::CreateControl()
{
    return new CHorizontalLayoutUI;
}

LPCTSTR CHorizontalLayoutUI::GetClass() const
{
    return L"HorizontalLayoutUI";
}

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (IsAttributeName(pstrName, L"HorizontalLayout")) return static_cast<CHorizontalLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

UINT CHorizontalLayoutUI::GetControlFlags() const
{
    return IsEnabled() && m_iSepWidth != 0 ? FLAG_SETCURSOR : 0;
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    Arrange(nullptr, nullptr);
}

bool CHorizontalLayoutUI::CalcPos(CControlUI* pChild, RECT& rc)
{
    return pChild != nullptr && Arrange(pChild, &rc);
}

bool CHorizontalLayoutUI::Arrange(CControlUI* pTarget, RECT* pRect)
{
    const bool bPlace = pTarget == nullptr;
    const RECT rcInset = GetInset();
    RECT rc = {m_rcItem.left + rcInset.left, m_rcItem.top + rcInset.top, m_rcItem.right - rcInset.right,
               m_rcItem.bottom - rcInset.bottom};
    const bool bVBar = IsVerticalScrollBarVisible();
    const bool bHBar = IsHorizontalScrollBarVisible();
    if (bVBar) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (bHBar) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    if (GetCount() == 0) {
        if (bPlace) ProcessScrollBar(rc, 0, 0);
        return false;
    }
    const int nVRange = bVBar ? m_pVerticalScrollBar->GetScrollRange() : 0;
    const int nVPos = bVBar ? m_pVerticalScrollBar->GetScrollPos() : 0;
    const int aw = rc.right - rc.left;
    const int ah = rc.bottom - rc.top + nVRange;
    const int nChildPadding = GetChildPadding();

    // Measuring pass: the fixed widths (F), the stretchable children (s) and the tallest child (H).
    int n = 0;
    int s = 0;
    int F = 0;
    int H = 0;
    for (int it = 0; it < GetCount(); ++it) {
        CControlUI* pControl = GetItemAt(it);
        if (!pControl->IsVisible() || pControl->IsFloat()) continue;
        ++n;
        const RECT rcPadding = pControl->GetPadding();
        const SIZE szLimit = {
            SizeLimit(pControl->GetFixedWidth(), pControl->GetMaxWidth(), aw),
            SizeLimit(pControl->GetFixedHeight(), pControl->GetMaxHeight(), ah - rcPadding.top - rcPadding.bottom)};
        SIZE sz = pControl->EstimateSize(szLimit);
        if (sz.cx == 0 && pControl->GetFixedWidthPercent() >= 1) sz.cx = aw * pControl->GetFixedWidthPercent() / 100;
        if (sz.cx == 0) {
            ++s;
        } else {
            sz.cx = ClampMaxWins(sz.cx, pControl->GetMinWidth(), pControl->GetMaxWidth());
        }
        F += rcPadding.left + sz.cx + rcPadding.right;
        sz.cy = ClampMaxWins(std::max<int>(sz.cy, 0), pControl->GetMinHeight(), pControl->GetMaxHeight());
        H = std::max<int>(H, rcPadding.top + sz.cy + rcPadding.bottom);
    }
    if (n > 0) F += nChildPadding * (n - 1);
    const int e = s > 0 ? std::max((aw - F) / s, 0) : 0;

    int x = rc.left;
    if (bHBar) {
        x -= m_pHorizontalScrollBar->GetScrollPos();
    } else if (s == 0) {
        if ((m_iChildAlign & DT_CENTER) != 0) {
            x = rc.left + (aw - F) / 2;
        } else if ((m_iChildAlign & DT_RIGHT) != 0) {
            x = rc.left + aw - F;
        }
    }

    // Placing pass: R is the width left, G the fixed width still to come, k counts stretchable children.
    int R = aw;
    int G = F;
    int k = 0;
    int i = 0;
    int W = 0;
    for (int it = 0; it < GetCount(); ++it) {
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
        const RECT rcPadding = pControl->GetPadding();
        R -= rcPadding.left;
        const SIZE szLimit = {
            SizeLimit(pControl->GetFixedWidth(), pControl->GetMaxWidth(), R),
            SizeLimit(pControl->GetFixedHeight(), pControl->GetMaxHeight(), ah - rcPadding.top - rcPadding.bottom)};
        G -= rcPadding.left + rcPadding.right;
        if (i > 1) G -= nChildPadding;
        SIZE sz = pControl->EstimateSize(szLimit);
        if (sz.cx == 0 && pControl->GetFixedWidthPercent() >= 1) sz.cx = aw * pControl->GetFixedWidthPercent() / 100;
        if (sz.cx == 0) {
            ++k;
            sz.cx = k == s ? std::max<int>(0, R - rcPadding.right - G) : e;
            sz.cx = ClampMaxWins(sz.cx, pControl->GetMinWidth(), pControl->GetMaxWidth());
        } else {
            sz.cx = ClampMaxWins(sz.cx, pControl->GetMinWidth(), pControl->GetMaxWidth());
            G -= sz.cx;
        }

        if (sz.cy == 0) {
            sz.cy = pControl->GetFixedHeight() == 0 && pControl->GetFixedHeightPercent() >= 1
                        ? ah * pControl->GetFixedHeightPercent() / 100
                        : ah - rcPadding.top - rcPadding.bottom;
        }
        sz.cy = std::max<int>(sz.cy, 0);
        sz.cy = std::max<int>(std::min(sz.cy, szLimit.cy), pControl->GetMinHeight());

        RECT rcCtrl = {};
        if ((m_iChildVAlign & DT_VCENTER) != 0) {
            const int c = (rc.top + rc.bottom) / 2 + (bVBar ? nVRange / 2 - nVPos : 0);
            rcCtrl.top = c - sz.cy / 2;
        } else if ((m_iChildVAlign & DT_BOTTOM) != 0) {
            rcCtrl.top = rc.bottom + (bVBar ? nVRange - nVPos : 0) - rcPadding.bottom - sz.cy;
        } else {
            rcCtrl.top = rc.top - nVPos + rcPadding.top;
        }
        rcCtrl.bottom = rcCtrl.top + sz.cy;
        rcCtrl.left = x + rcPadding.left;
        rcCtrl.right = rcCtrl.left + sz.cx;
        if (pControl == pTarget) {
            *pRect = rcCtrl;
            return true;
        }
        if (bPlace) pControl->SetPos(rcCtrl, false);

        x += rcPadding.left + sz.cx + rcPadding.right + nChildPadding;
        W += rcPadding.left + sz.cx + rcPadding.right;
        R -= sz.cx + rcPadding.right + nChildPadding;
    }
    if (!bPlace) return false;
    if (n > 0) W += nChildPadding * (n - 1);
    ProcessScrollBar(rc, W, H);
    return false;
}

void CHorizontalLayoutUI::DoPostPaint(HDC hDC, const RECT&)
{
    if (IsDragging() && !m_bImmMode) CRenderEngine::DrawColor(hDC, GetThumbRect(true), 0xAA000000);
}

void CHorizontalLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (IsAttributeName(pstrName, L"sepwidth")) {
        SetSepWidth(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"sepimm")) {
        SetSepImmMode(ParseAttributeBool(pstrValue));
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

void CHorizontalLayoutUI::DoEvent(TEventUI& event)
{
    if (m_iSepWidth != 0) {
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
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
                return;
            }
        }
    }
    CContainerUI::DoEvent(event);
}

void CHorizontalLayoutUI::DragSeparator(POINT ptMouse)
{
    const LONG d = ptMouse.x - m_ptLastMouse.x;
    m_ptLastMouse = ptMouse;
    RECT rc = m_rcNewPos;
    const int nOldWidth = m_rcNewPos.right - m_rcNewPos.left;
    const int nMin = GetMinWidth();
    const int nMax = GetMaxWidth();
    // The pointer must have caught up with the dragged edge before the edge follows it.
    if (m_iSepWidth < 0) {
        if ((d > 0 && ptMouse.x < m_rcNewPos.left) || (d < 0 && ptMouse.x > m_rcNewPos.left - m_iSepWidth)) return;
        rc.left += d;
    } else {
        if ((d > 0 && ptMouse.x < m_rcNewPos.right - m_iSepWidth) || (d < 0 && ptMouse.x > m_rcNewPos.right)) {
            return;
        }
        rc.right += d;
    }
    int nWidth = rc.right - rc.left;
    if (nWidth < nMin) {
        if (nOldWidth <= nMin) return;
        nWidth = nMin;
    }
    if (nWidth > nMax) {
        if (nOldWidth >= nMax) return;
        nWidth = nMax;
    }
    if (m_iSepWidth < 0) {
        rc.left = rc.right - nWidth;
    } else {
        rc.right = rc.left + nWidth;
    }

    CSkinRect rcInvalidate(GetThumbRect(true));
    m_rcNewPos = rc;
    // Stored sizes are at 100 %; the getters scale them again.
    m_cxyFixed.cx = m_pManager != nullptr ? m_pManager->GetDPIObj()->ScaleBack(nWidth) : nWidth;
    if (m_bImmMode) {
        m_rcItem = m_rcNewPos;
        NeedParentUpdate();
        return;
    }
    rcInvalidate.Union(GetThumbRect(true));
    rcInvalidate.Union(GetThumbRect(false));
    if (m_pManager != nullptr) m_pManager->Invalidate(rcInvalidate);
}

void CHorizontalLayoutUI::SetSepWidth(int iWidth)
{
    m_iSepWidth = iWidth;
}

int CHorizontalLayoutUI::GetSepWidth() const
{
    return m_iSepWidth;
}

void CHorizontalLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately) return;
    if (IsDragging() && !m_bImmMode && m_pManager != nullptr) m_pManager->RemovePostPaint(this);
    m_bImmMode = bImmediately;
}

bool CHorizontalLayoutUI::IsSepImmMode() const
{
    return m_bImmMode;
}

RECT CHorizontalLayoutUI::GetThumbRect(bool bUseNew) const
{
    RECT rcThumb = IsDragging() && bUseNew ? m_rcNewPos : m_rcItem;
    if (m_iSepWidth < 0) {
        rcThumb.right = rcThumb.left - m_iSepWidth;
    } else if (m_iSepWidth > 0) {
        rcThumb.left = rcThumb.right - m_iSepWidth;
    } else {
        return RECT{};
    }
    return rcThumb;
}

bool CHorizontalLayoutUI::IsDragging() const
{
    return (m_uButtonState & kStateCaptured) != 0;
}

}  // namespace SkinUI
