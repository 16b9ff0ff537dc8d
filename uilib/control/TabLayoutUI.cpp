/*
 * Keeps one child of the container as the current page, tracked by index in m_iCurSel, and hides
 * the rest as children are added, removed or selected. SelectItem either switches at once or, with
 * a vertical or horizontal animation, records the two pages in m_pCurPage and m_pOldPage and
 * starts the slide animation. OnAnimationStep asks the parent for a new layout on each frame, and
 * SetPos then offsets both pages by the current frame. OnAnimationStop calls FinishSwitch, which
 * settles visibility and sends the notifications. The two slide pointers are cleared whenever
 * either page is removed, so SetPos and FinishSwitch never reach a child that has left the list.
 */
#include "control/TabLayoutUI.h"

#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"

#include <algorithm>

namespace SkinUI {

SKINUI_CONTROL_IDENTITY(CTabLayoutUI, CContainerUI, L"TabLayoutUI", L"TabLayout")

bool CTabLayoutUI::Add(CControlUI* pControl)
{
    if (!CContainerUI::Add(pControl)) return false;
    // The first visible child added while nothing is selected becomes current at the last index.
    // Every other child, including an invisible first one, is hidden so that only the current page
    // shows.
    if (m_iCurSel == -1 && pControl->IsVisible()) {
        m_iCurSel = GetCount() - 1;
    } else {
        pControl->SetVisible(false);
    }
    return true;
}

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    if (m_iCurSel == -1 && pControl->IsVisible()) {
        // With nothing selected yet there is no current index to shift, so the insert position
        // simply becomes the selection.
        m_iCurSel = iIndex;
        return true;
    }
    // Inserting at or before the current page pushes it one slot on: with current 2, AddAt(p, 1)
    // makes the current index 3.
    if (m_iCurSel != -1 && iIndex <= m_iCurSel) ++m_iCurSel;
    // Only the current page may be visible, also when the new page goes in before it.
    pControl->SetVisible(false);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    // The index is read before the base removal, because afterwards the child is no longer in the
    // list to look up.
    const int iIndex = GetItemIndex(pControl);
    if (iIndex < 0) return false;
    // A slide involving the removed page is stopped and both slide pointers are dropped before the
    // child goes, so no later SetPos or FinishSwitch touches it.
    if (pControl == m_pCurPage || pControl == m_pOldPage) {
        StopAnimation(kSlideAnimation);
        m_pCurPage = nullptr;
        m_pOldPage = nullptr;
    }
    if (!CContainerUI::Remove(pControl, bDoNotDestroy)) return false;
    // Removing the current page falls back to page 0 and shows it, or to -1 when the layout is now
    // empty. No notification is sent and m_iOldSel is left unchanged.
    if (iIndex == m_iCurSel) {
        if (GetCount() > 0) {
            m_iCurSel = 0;
            GetItemAt(0)->SetVisible(true);
        } else {
            m_iCurSel = -1;
        }
        NeedParentUpdate();
    } else if (iIndex < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    // Slide state and selection are reset before the children go, so the slide pointers never
    // outlive the pages they point to.
    StopAnimation(kSlideAnimation);
    m_pCurPage = nullptr;
    m_pOldPage = nullptr;
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    NeedParentUpdate();
}

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    // Only the layout's own rectangle is set here, bypassing the container layout. Only floating
    // children and the page or pages that can be seen get new rectangles.
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT rcArea = GetPageArea();
    // FinishSwitch lets go of the pages while the animation's last frame still runs.
    const bool bSliding = IsSliding() && m_pCurPage != nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* pControl = GetItemAt(i);
        if (pControl->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        // While sliding, both the incoming and the outgoing page are placed; otherwise only the
        // page at m_iCurSel is. All other non-floating pages keep their old rectangles.
        if (bSliding ? pControl != m_pCurPage && pControl != m_pOldPage : i != m_iCurSel) continue;
        RECT rcPage = PlacePage(pControl, rcArea);
        if (bSliding) {
            const bool bHorizontal = m_nAnimation == ANIM_HORIZONTAL;
            const int nSize = bHorizontal ? rcArea.right - rcArea.left : rcArea.bottom - rcArea.top;
            // nFrames is at least 1 so the division below cannot divide by zero, and nFrame is
            // clamped to 0..nFrames.
            const int nFrames = std::max(GetFrameCount(), 1);
            const int nFrame = std::min(std::max(GetCurrentFrame(kSlideAnimation), 0), nFrames);
            // The new page comes in from one page size away while the previous one leaves the same way.
            const int nDistance = nFrame == nFrames ? nSize : nFrame * (nSize / nFrames);
            int nOffset = m_nSlideDirection * (nSize - nDistance);
            // Worked example: width 300, 10 frames, moving to a higher index (direction -1), frame
            // 4. The distance is 120, the new page is offset -180, and the old page is offset -180
            // + 300 = 120.
            if (pControl == m_pOldPage) nOffset -= m_nSlideDirection * nSize;
            ::OffsetRect(&rcPage, bHorizontal ? nOffset : 0, bHorizontal ? 0 : nOffset);
        }
        pControl->SetPos(rcPage, true);
    }
}

const TAttributeTable& CTabLayoutUI::GetAttributeTable()
{
    // The single entry maps "selectedid" to SelectItem with the parsed integer. Out-of-range
    // values are rejected there.
    static const TAttribute kAttributes[] = {
        {L"selectedid", AttributeKind::Integer, ATTR_PASS_ON,
         [](CControlUI& c, LPCTSTR v) { static_cast<CTabLayoutUI&>(c).SelectItem(ParseAttributeInt(v)); }, L"0",
         L"Index of the page shown; the attribute is also kept as a custom attribute."},
    };
    // Built once, on the first call, as a function-local static, so every later call returns the
    // same table.
    static const TAttributeTable kTable =
        MakeAttributeTable(L"TabLayout", &CContainerUI::GetAttributeTable(), kAttributes,
                           L"Shows one child (page) at a time; animation vertical or horizontal slides pages.");
    return kTable;
}

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // Names this table does not apply go on to the container's own SetAttribute.
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CTabLayoutUI::OnAnimationStart(int nAnimationID, bool bFirstLoop)
{
    if (nAnimationID != kSlideAnimation) {
        CContainerUI::OnAnimationStart(nAnimationID, bFirstLoop);
        return;
    }
    // The incoming page becomes visible when the slide starts, so SetPos can move it in beside the
    // outgoing page, which stays visible until FinishSwitch.
    if (m_pCurPage != nullptr) m_pCurPage->SetVisible(true);
}

void CTabLayoutUI::OnAnimationStep(int nTotalFrame, int nCurFrame, int nAnimationID)
{
    if (nAnimationID != kSlideAnimation) {
        CContainerUI::OnAnimationStep(nTotalFrame, nCurFrame, nAnimationID);
        return;
    }
    // A frame only requests a parent layout; the actual offsets come from SetPos reading the
    // current frame.
    NeedParentUpdate();
}

void CTabLayoutUI::OnAnimationStop(int nAnimationID)
{
    if (nAnimationID != kSlideAnimation) {
        CContainerUI::OnAnimationStop(nAnimationID);
        return;
    }
    // Ending the slide, stopped or finished, settles the pages and sends the notifications.
    FinishSwitch();
}

bool CTabLayoutUI::SelectItem(int iIndex)
{
    if (iIndex < 0 || iIndex >= GetCount()) return false;
    if (iIndex == m_iCurSel) return true;
    // m_iOldSel keeps the previous index for the notifications' lParam. It is -1 when nothing was
    // selected before.
    m_iOldSel = m_iCurSel;
    m_iCurSel = iIndex;
    if (m_nAnimation == ANIM_VERTICAL || m_nAnimation == ANIM_HORIZONTAL) {
        // The direction is -1 when moving to a higher index and 1 otherwise; SetPos multiplies
        // every offset by it.
        m_nSlideDirection = iIndex > m_iOldSel ? -1 : 1;
        m_pCurPage = GetItemAt(m_iCurSel);
        m_pOldPage = GetItemAt(m_iOldSel);
        // Pages outside the slide are hidden now. The new page is shown by OnAnimationStart and
        // the old one is hidden by FinishSwitch.
        for (int i = 0; i < GetCount(); ++i) {
            CControlUI* pControl = GetItemAt(i);
            if (pControl != m_pCurPage && pControl != m_pOldPage) pControl->SetVisible(false);
        }
        // A slide that is still running is stopped before the new one starts, so only one slide
        // animation runs at a time.
        StopAnimation(kSlideAnimation);
        if (StartAnimation(GetFrameDelay(), GetFrameCount(), kSlideAnimation, false)) return true;
        // Without a timer to slide with (no manager), the switch completes at once.
        FinishSwitch();
        return true;
    }
    // Without a slide animation the switch is immediate: the new page is shown, focused and
    // placed, and the others are hidden.
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* pControl = GetItemAt(i);
        if (i == m_iCurSel) {
            pControl->SetVisible(true);
            pControl->SetFocus();
            // SetPos runs after SetVisible, so the page that has just become current gets its
            // rectangle.
            SetPos(m_rcItem, true);
        } else {
            pControl->SetVisible(false);
        }
    }
    NeedParentUpdate();
    if (m_pManager != nullptr) {
        m_pManager->SetNextTabControl(true);
        SendSwitchNotifications(true);
    }
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl)
{
    const int iIndex = GetItemIndex(pControl);
    return iIndex >= 0 && SelectItem(iIndex);
}

bool CTabLayoutUI::SelectForm(LPCTSTR pstrFormName)
{
    // FindSubControl finds a named control anywhere below the layout. If that control is not a
    // direct page, SelectItem(pPage) returns false.
    CControlUI* pPage = FindSubControl(pstrFormName);
    if (pPage == nullptr || pPage->GetName().IsEmpty()) return false;
    // For a page that is already current, only the form notifications go out, with the indices
    // unchanged.
    if (pPage != GetItemAt(m_iCurSel)) return SelectItem(pPage);
    if (m_pManager != nullptr) SendSwitchNotifications(false);
    return true;
}

int CTabLayoutUI::GetCurSel() const
{
    return m_iCurSel;
}

CSkinString CTabLayoutUI::GetCurForm() const
{
    const CControlUI* pPage = GetItemAt(m_iCurSel);
    return pPage != nullptr ? pPage->GetName() : CSkinString();
}

bool CTabLayoutUI::IsSliding() const
{
    return IsAnimationRunning(kSlideAnimation);
}

RECT CTabLayoutUI::GetPageArea() const
{
    const RECT rcInset = GetInset();
    return RECT{m_rcItem.left + rcInset.left, m_rcItem.top + rcInset.top, m_rcItem.right - rcInset.right,
                m_rcItem.bottom - rcInset.bottom};
}

RECT CTabLayoutUI::PlacePage(CControlUI* pPage, const RECT& rcArea) const
{
    const RECT rcPadding = pPage->GetPadding();
    const RECT rc = {rcArea.left + rcPadding.left, rcArea.top + rcPadding.top, rcArea.right - rcPadding.right,
                     rcArea.bottom - rcPadding.bottom};
    // An estimate of 0 in either axis means the page fills the padded area in that axis.
    SIZE sz = pPage->EstimateSize(SIZE{rc.right - rc.left, rc.bottom - rc.top});
    if (sz.cx == 0) sz.cx = std::max<LONG>(0, rc.right - rc.left);
    if (sz.cy == 0) sz.cy = std::max<LONG>(0, rc.bottom - rc.top);
    // The size is clamped to the page's limits and anchored at the padded top-left. Example: area
    // width 400, padding 10 on each side, estimate 0, max width 300 gives width 300 starting at
    // left + 10.
    sz.cx = std::min<LONG>(std::max<LONG>(sz.cx, pPage->GetMinWidth()), pPage->GetMaxWidth());
    sz.cy = std::min<LONG>(std::max<LONG>(sz.cy, pPage->GetMinHeight()), pPage->GetMaxHeight());
    return RECT{rc.left, rc.top, rc.left + sz.cx, rc.top + sz.cy};
}

void CTabLayoutUI::FinishSwitch()
{
    // Also reached straight from SelectItem when no animation could start.
    if (m_pOldPage != nullptr) m_pOldPage->SetVisible(false);
    if (m_pCurPage != nullptr) m_pCurPage->SetVisible(true);
    m_pOldPage = nullptr;
    m_pCurPage = nullptr;
    // The pointers are cleared before SetPos, so it lays out the non-sliding case and places only
    // m_iCurSel.
    SetPos(m_rcItem, true);
    NeedParentUpdate();
    if (m_pManager != nullptr) SendSwitchNotifications(true);
}

void CTabLayoutUI::SendSwitchNotifications(bool bTabSelect)
{
    const WPARAM wParam = static_cast<WPARAM>(m_iCurSel);
    const LPARAM lParam = static_cast<LPARAM>(m_iOldSel);
    if (bTabSelect) m_pManager->SendNotify(this, NOTIFY_TABSELECT, wParam, lParam);
    CControlUI* pPage = GetItemAt(m_iCurSel);
    // Each page is checked for null, and the form notifications go only to pages that have a name.
    if (pPage != nullptr && !pPage->GetName().IsEmpty()) {
        m_pManager->SendNotify(pPage, NOTIFY_TABACTIVEFORM, wParam, lParam);
    }
    CControlUI* pOldPage = GetItemAt(m_iOldSel);
    if (pOldPage != nullptr && !pOldPage->GetName().IsEmpty()) {
        m_pManager->SendNotify(pOldPage, NOTIFY_TABNOACTIVEFORM, wParam, lParam);
    }
}

}  // namespace SkinUI
