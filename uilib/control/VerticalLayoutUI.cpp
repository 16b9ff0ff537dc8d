#include "control/VerticalLayoutUI.h"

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

CControlUI* CVerticalLayoutUI::CreateControl()
{
    return new CVerticalLayoutUI;
}

LPCTSTR CVerticalLayoutUI::GetClass() const
{
    return L"VerticalLayoutUI";
}

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (IsAttributeName(pstrName, L"VerticalLayout")) return static_cast<CVerticalLayoutUI*>(this);
    return CContainerUI::GetInterface(pstrName);
}

UINT CVerticalLayoutUI::GetControlFlags() const
{
    return IsEnabled() && m_iSepHeight != 0 ? FLAG_SETCURSOR : 0;
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    Arrange(nullptr, nullptr);
}

bool CVerticalLayoutUI::CalcPos(CControlUI* pChild, RECT& rc)
{
    return pChild != nullptr && Arrange(pChild, &rc);
}

bool CVerticalLayoutUI::Arrange(CControlUI* pTarget, RECT* pRect)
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
    const int nHRange = bHBar ? m_pHorizontalScrollBar->GetScrollRange() : 0;
    const int nHPos = bHBar ? m_pHorizontalScrollBar->GetScrollPos() : 0;
    const int aw = rc.right - rc.left + nHRange;
    const int ah = rc.bottom - rc.top + (bVBar ? m_pVerticalScrollBar->GetScrollRange() : 0);
    const int nChildPadding = GetChildPadding();

    // Measuring pass: the fixed heights (F), the stretchable children (s) and the widest child (W).
    int n = 0;
    int s = 0;
    int F = 0;
    int W = 0;
    for (int it = 0; it < GetCount(); ++it) {
        CControlUI* pControl = GetItemAt(it);
        if (!pControl->IsVisible() || pControl->IsFloat()) continue;
        ++n;
        const RECT rcPadding = pControl->GetPadding();
        const SIZE szLimit = {
            SizeLimit(pControl->GetFixedWidth(), pControl->GetMaxWidth(), aw - rcPadding.left - rcPadding.right),
            SizeLimit(pControl->GetFixedHeight(), pControl->GetMaxHeight(), ah)};
        SIZE sz = pControl->EstimateSize(szLimit);
        if (sz.cy == 0 && pControl->GetFixedHeightPercent() >= 1) sz.cy = ah * pControl->GetFixedHeightPercent() / 100;
        if (sz.cy == 0) {
            ++s;
        } else {
            sz.cy = ClampMaxWins(sz.cy, pControl->GetMinHeight(), pControl->GetMaxHeight());
        }
        F += rcPadding.top + sz.cy + rcPadding.bottom;
        sz.cx = ClampMaxWins(std::max<int>(sz.cx, 0), pControl->GetMinWidth(), pControl->GetMaxWidth());
        W = std::max<int>(W, rcPadding.left + sz.cx + rcPadding.right);
    }
    if (n > 0) F += nChildPadding * (n - 1);
    const int e = s > 0 ? std::max((ah - F) / s, 0) : 0;

    int y = rc.top;
    if (bVBar) {
        y -= m_pVerticalScrollBar->GetScrollPos();
    } else if (s == 0) {
        if ((m_iChildVAlign & DT_VCENTER) != 0) {
            y = rc.top + (ah - F) / 2;
        } else if ((m_iChildVAlign & DT_BOTTOM) != 0) {
            y = rc.top + ah - F;
        }
    }

    // Placing pass: R is the height left, G the fixed height still to come, k counts stretchable children.
    int R = ah;
    int G = F;
    int k = 0;
    int i = 0;
    int H = 0;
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
        R -= rcPadding.top;
        const SIZE szLimit = {
            SizeLimit(pControl->GetFixedWidth(), pControl->GetMaxWidth(), aw - rcPadding.left - rcPadding.right),
            SizeLimit(pControl->GetFixedHeight(), pControl->GetMaxHeight(), R)};
        G -= rcPadding.top + rcPadding.bottom;
        if (i > 1) G -= nChildPadding;
        SIZE sz = pControl->EstimateSize(szLimit);
        if (sz.cy == 0 && pControl->GetFixedHeightPercent() >= 1) sz.cy = ah * pControl->GetFixedHeightPercent() / 100;
        if (sz.cy == 0) {
            ++k;
            sz.cy = k == s ? std::max<int>(0, R - rcPadding.bottom - G) : e;
            sz.cy = ClampMaxWins(sz.cy, pControl->GetMinHeight(), pControl->GetMaxHeight());
        } else {
            sz.cy = ClampMaxWins(sz.cy, pControl->GetMinHeight(), pControl->GetMaxHeight());
            G -= sz.cy;
        }

        sz.cx = std::max<int>(sz.cx, 0);
        if (sz.cx == 0 && pControl->GetFixedWidth() == 0 && pControl->GetFixedWidthPercent() >= 1) {
            sz.cx = aw * pControl->GetFixedWidthPercent() / 100;
        }
        if (sz.cx == 0) sz.cx = aw - rcPadding.left - rcPadding.right;
        sz.cx = std::max<int>(std::min(sz.cx, szLimit.cx), pControl->GetMinWidth());

        RECT rcCtrl = {};
        if ((m_iChildAlign & DT_CENTER) != 0) {
            const int c = (rc.left + rc.right) / 2 + (bHBar ? nHRange / 2 - nHPos : 0);
            rcCtrl.left = c - sz.cx / 2;
        } else if ((m_iChildAlign & DT_RIGHT) != 0) {
            rcCtrl.left = rc.right + (bHBar ? nHRange - nHPos : 0) - rcPadding.right - sz.cx;
        } else {
            rcCtrl.left = rc.left - nHPos + rcPadding.left;
        }
        rcCtrl.right = rcCtrl.left + sz.cx;
        rcCtrl.top = y + rcPadding.top;
        rcCtrl.bottom = rcCtrl.top + sz.cy;
        if (pControl == pTarget) {
            *pRect = rcCtrl;
            return true;
        }
        if (bPlace) pControl->SetPos(rcCtrl, false);

        y += rcPadding.top + sz.cy + rcPadding.bottom + nChildPadding;
        H += rcPadding.top + sz.cy + rcPadding.bottom;
        R -= sz.cy + rcPadding.bottom + nChildPadding;
    }
    if (!bPlace) return false;
    if (n > 0) H += nChildPadding * (n - 1);
    ProcessScrollBar(rc, W, H);
    return false;
}

void CVerticalLayoutUI::DoPostPaint(HDC hDC, const RECT&)
{
    if (IsDragging() && !m_bImmMode) CRenderEngine::DrawColor(hDC, GetThumbRect(true), 0xAA000000);
}

void CVerticalLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (IsAttributeName(pstrName, L"sepheight")) {
        SetSepHeight(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"sepimm")) {
        SetSepImmMode(ParseAttributeBool(pstrValue));
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

void CVerticalLayoutUI::DoEvent(TEventUI& event)
{
    if (m_iSepHeight != 0) {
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
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
                return;
            }
        }
    }
    CContainerUI::DoEvent(event);
}

void CVerticalLayoutUI::DragSeparator(POINT ptMouse)
{
    const LONG d = ptMouse.y - m_ptLastMouse.y;
    m_ptLastMouse = ptMouse;
    RECT rc = m_rcNewPos;
    const int nOldHeight = m_rcNewPos.bottom - m_rcNewPos.top;
    const int nMin = GetMinHeight();
    const int nMax = GetMaxHeight();
    // The pointer must have caught up with the dragged edge before the edge follows it.
    if (m_iSepHeight < 0) {
        if ((d > 0 && ptMouse.y < m_rcNewPos.top) || (d < 0 && ptMouse.y > m_rcNewPos.top + m_iSepHeight)) return;
        rc.top += d;
    } else {
        if ((d > 0 && ptMouse.y < m_rcNewPos.bottom + m_iSepHeight) || (d < 0 && ptMouse.y > m_rcNewPos.bottom)) {
            return;
        }
        rc.bottom += d;
    }
    int nHeight = rc.bottom - rc.top;
    if (nHeight < nMin) {
        if (nOldHeight <= nMin) return;
        nHeight = nMin;
    }
    if (nHeight > nMax) {
        if (nOldHeight >= nMax) return;
        nHeight = nMax;
    }
    if (m_iSepHeight < 0) {
        rc.top = rc.bottom - nHeight;
    } else {
        rc.bottom = rc.top + nHeight;
    }

    CSkinRect rcInvalidate(GetThumbRect(true));
    m_rcNewPos = rc;
    // Stored sizes are at 100 %; the getters scale them again.
    m_cxyFixed.cy = m_pManager != nullptr ? m_pManager->GetDPIObj()->ScaleBack(nHeight) : nHeight;
    if (m_bImmMode) {
        m_rcItem = m_rcNewPos;
        NeedParentUpdate();
        return;
    }
    rcInvalidate.Union(GetThumbRect(true));
    rcInvalidate.Union(GetThumbRect(false));
    if (m_pManager != nullptr) m_pManager->Invalidate(rcInvalidate);
}

void CVerticalLayoutUI::SetSepHeight(int iHeight)
{
    m_iSepHeight = iHeight;
}

int CVerticalLayoutUI::GetSepHeight() const
{
    return m_iSepHeight;
}

void CVerticalLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately) return;
    if (IsDragging() && !m_bImmMode && m_pManager != nullptr) m_pManager->RemovePostPaint(this);
    m_bImmMode = bImmediately;
}

bool CVerticalLayoutUI::IsSepImmMode() const
{
    return m_bImmMode;
}

RECT CVerticalLayoutUI::GetThumbRect(bool bUseNew) const
{
    RECT rcThumb = IsDragging() && bUseNew ? m_rcNewPos : m_rcItem;
    if (m_iSepHeight < 0) {
        rcThumb.bottom = std::min<LONG>(rcThumb.bottom, rcThumb.top - m_iSepHeight);
    } else if (m_iSepHeight > 0) {
        rcThumb.top = std::max<LONG>(rcThumb.top, rcThumb.bottom - m_iSepHeight);
    } else {
        return RECT{};
    }
    return rcThumb;
}

bool CVerticalLayoutUI::IsDragging() const
{
    return (m_uButtonState & kStateCaptured) != 0;
}

}  // namespace SkinUI
