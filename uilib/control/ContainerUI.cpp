/*
 * Keeps an ordered list of child controls, places them, and passes hit tests, painting, focus,
 * keys and wheel input through them. A plain container stretches each visible non-floating child
 * over the whole scrolled client area, within the child's min and max size. Floating children are
 * placed by SetFloatPos from their alignment, percentages or fixed offsets. Scroll bars are
 * created and deleted by EnableScrollBar and shown or hidden by ProcessScrollBar. SetScrollPos
 * moves the bars and then shifts the non-floating children by the distance the bars actually
 * moved. Children are deleted only through DestroyChild, which obeys the auto-destroy and
 * delayed-destroy flags.
 */
#include "control/ContainerUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "control/ScrollBarUI.h"
#include "render/RenderClip.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

namespace SkinUI {

namespace {

// A null bar counts as hidden, so the scroll arithmetic below treats a missing bar and a hidden
// bar the same way.
bool IsVisibleBar(const CScrollBarUI* pBar)
{
    return pBar != nullptr && pBar->IsVisible();
}

// Applies the maximum last, so it wins when minimum exceeds maximum; for example Clamp(-3, 0, 4)
// gives 0 and Clamp(9, 0, 4) gives 4.
int Clamp(int value, int minimum, int maximum)
{
    return std::min(std::max(value, minimum), maximum);
}

}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    // Turning delayed destroy off first makes RemoveAll delete the children here (when auto
    // destroy is on) instead of queueing them with the manager.
    m_bDelayedDestroy = false;
    RemoveAll();
    // The scroll bars belong to the container and are deleted whatever the auto-destroy flag says.
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

CControlUI* CContainerUI::CreateControl()
{
    return new CContainerUI;
}

LPCTSTR CContainerUI::GetClass() const
{
    return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName)
{
    // "IContainer" gives the interface view and "Container" the class; any other name goes to the
    // control.
    if (IsAttributeName(pstrName, L"IContainer")) return static_cast<IContainerUI*>(this);
    if (IsAttributeName(pstrName, L"Container")) return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    return static_cast<CControlUI*>(m_items.GetAt(iIndex));
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    return m_items.Find(pControl);
}

bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    // The target index is checked against the count before the move. After the removal the list is
    // one shorter, so the last index appends: moving A of [A,B,C] to 2 gives [B,C,A].
    const int iOldIndex = GetItemIndex(pControl);
    // Checked first: a child taken out but not put back would be lost.
    if (iOldIndex < 0 || iIndex < 0 || iIndex >= GetCount()) return false;
    NeedUpdate();
    m_items.Remove(iOldIndex);
    return m_items.InsertAt(iIndex, pControl);
}

int CContainerUI::GetCount() const
{
    return m_items.GetSize();
}

bool CContainerUI::Add(CControlUI* pControl)
{
    // The qualified call uses this class's AddAt even when a subclass overrides it.
    return CContainerUI::AddAt(pControl, GetCount());
}

bool CContainerUI::AddAt(CControlUI* pControl, CControlUI* pRefControl)
{
    // Inserts in front of the reference control; fails when the reference is not a child.
    const int iIndex = GetItemIndex(pRefControl);
    if (iIndex < 0) return false;
    return AddAt(pControl, iIndex);
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    // Checked first: a control that is not added must not have been attached either.
    if (pControl == nullptr || iIndex < 0 || iIndex > GetCount()) return false;
    // The child is set up with this container as parent before it is in the list.
    if (m_pManager != nullptr) m_pManager->InitControls(pControl, this);
    if (IsVisible()) {
        NeedUpdate();
    } else {
        // A child added to a hidden container starts internally hidden, so it will not paint or
        // hit-test until the container is shown.
        pControl->SetInternVisible(false);
    }
    return m_items.InsertAt(iIndex, pControl);
}

bool CContainerUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    const int iIndex = GetItemIndex(pControl);
    // The control must be a child; a failed lookup leaves it untouched and undeleted.
    if (pControl == nullptr || iIndex < 0) return false;
    NeedUpdate();
    const bool bRemoved = m_items.Remove(iIndex);
    // The child is handed to DestroyChild whatever the list removal returned; with bDoNotDestroy
    // the caller owns it from here on.
    if (!bDoNotDestroy) DestroyChild(pControl);
    return bRemoved;
}

bool CContainerUI::RemoveAt(int iIndex, bool bDoNotDestroy)
{
    CControlUI* pControl = GetItemAt(iIndex);
    // An index that yields no control gives false without touching the list.
    return pControl != nullptr && Remove(pControl, bDoNotDestroy);
}

void CContainerUI::RemoveAll()
{
    // The list is emptied first so that a child's destructor never sees its siblings half destroyed.
    const int nCount = m_items.GetSize();
    std::vector<CControlUI*> aChildren;
    aChildren.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        aChildren.push_back(GetItemAt(i));
    }
    m_items.Empty();
    for (CControlUI* pChild : aChildren) {
        DestroyChild(pChild);
    }
    // One relayout is requested after every child has been handed over.
    NeedUpdate();
}

void CContainerUI::DestroyChild(CControlUI* pControl)
{
    // With auto destroy off, the container never frees children; whoever added them keeps
    // ownership.
    if (!m_bAutoDestroy) return;
    // Delayed destroy needs a manager to queue the child; without one the child is deleted at
    // once.
    if (m_bDelayedDestroy && m_pManager != nullptr) {
        m_pManager->AddDelayedCleanup(pControl);
    } else {
        delete pControl;
    }
}

RECT CContainerUI::GetInset() const
{
    // The stored inset is kept raw and passed through ScaleRect on every read; the padding and
    // step sizes work the same way with ScaleValue.
    return ScaleRect(m_rcInset);
}

void CContainerUI::SetInset(RECT rcInset)
{
    m_rcInset = rcInset;
    NeedUpdate();
}

int CContainerUI::GetChildPadding() const
{
    return ScaleValue(m_iChildPadding);
}

void CContainerUI::SetChildPadding(int iPadding)
{
    m_iChildPadding = iPadding;
    NeedUpdate();
}

UINT CContainerUI::GetChildAlign() const
{
    return m_iChildAlign;
}

void CContainerUI::SetChildAlign(UINT iAlign)
{
    m_iChildAlign = iAlign;
    NeedUpdate();
}

UINT CContainerUI::GetChildVAlign() const
{
    return m_iChildVAlign;
}

void CContainerUI::SetChildVAlign(UINT iVAlign)
{
    m_iChildVAlign = iVAlign;
    NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const
{
    return m_bAutoDestroy;
}

void CContainerUI::SetAutoDestroy(bool bAuto)
{
    m_bAutoDestroy = bAuto;
}

bool CContainerUI::IsDelayedDestroy() const
{
    return m_bDelayedDestroy;
}

void CContainerUI::SetDelayedDestroy(bool bDelayed)
{
    m_bDelayedDestroy = bDelayed;
}

bool CContainerUI::IsMouseChildEnabled() const
{
    return m_bMouseChildEnabled;
}

void CContainerUI::SetMouseChildEnabled(bool bEnable)
{
    m_bMouseChildEnabled = bEnable;
}

int CContainerUI::FindSelectable(int iIndex, bool bForward) const
{
    const int nCount = GetCount();
    // An empty list has nothing to select.
    if (nCount == 0) return -1;
    // Selectable means the child exposes "ListItem" and is visible and enabled.
    const auto isSelectable = [this](int i) {
        CControlUI* pControl = GetItemAt(i);
        return pControl->GetInterface(L"ListItem") != nullptr && pControl->IsVisible() && pControl->IsEnabled();
    };
    // Out-of-range starts are clamped, so FindSelectable(10, true) on five children starts at
    // index 4.
    iIndex = Clamp(iIndex, 0, nCount - 1);
    if (bForward) {
        for (int i = iIndex; i < nCount; ++i) {
            if (isSelectable(i)) return i;
        }
        return -1;
    }
    for (int i = iIndex; i >= 0; --i) {
        if (isSelectable(i)) return i;
    }
    // When nothing is found going back, the search turns forward from 0. With five children where
    // only index 3 is selectable, FindSelectable(1, false) checks 1 and 0, then returns 3.
    return FindSelectable(0, true);
}

void CContainerUI::SetVisible(bool bVisible)
{
    // Only a real change reaches the children; each then gets the container's effective visibility
    // as IsVisible reports it after the change.
    if (m_bVisible == bVisible) return;
    CControlUI::SetVisible(bVisible);
    for (int i = 0; i < GetCount(); ++i) {
        GetItemAt(i)->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetInternVisible(bool bVisible)
{
    // There is no early return here, so the current visibility is pushed to every child on each
    // call.
    CControlUI::SetInternVisible(bVisible);
    for (int i = 0; i < GetCount(); ++i) {
        GetItemAt(i)->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetEnabled(bool bEnable)
{
    if (m_bEnabled == bEnable) return;
    // Sets the flag directly and pushes it to every child, so enabling the container also enables
    // children that had been disabled one by one.
    m_bEnabled = bEnable;
    for (int i = 0; i < GetCount(); ++i) {
        GetItemAt(i)->SetEnabled(bEnable);
    }
    Invalidate();
}

void CContainerUI::SetMouseEnabled(bool bEnable)
{
    // The bars follow the container so that a container ignoring the mouse does not leave its bars
    // clickable.
    if (m_pVerticalScrollBar != nullptr) m_pVerticalScrollBar->SetMouseEnabled(bEnable);
    if (m_pHorizontalScrollBar != nullptr) m_pHorizontalScrollBar->SetMouseEnabled(bEnable);
    CControlUI::SetMouseEnabled(bEnable);
}

void CContainerUI::DoEvent(TEventUI& event)
{
    // Mouse events the container ignores go to its parent, so a click still reaches the nearest
    // ancestor that takes the mouse.
    if (!IsMouseEnabled() && event.nType > EVENT__MOUSEBEGIN && event.nType < EVENT__MOUSEEND) {
        if (m_pParent != nullptr) {
            m_pParent->DoEvent(event);
        } else {
            CControlUI::DoEvent(event);
        }
        return;
    }
    // Focus changes only set the flag and are not passed on.
    if (event.nType == EVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.nType == EVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    const WORD wWheel = LOWORD(event.wParam);  // 0 up, 1 down
    // A visible, enabled vertical bar takes keys and the wheel first; only without one do Up and
    // Down scroll sideways through the horizontal bar.
    if (IsVisibleBar(m_pVerticalScrollBar) && m_pVerticalScrollBar->IsEnabled()) {
        if (event.nType == EVENT_KEYDOWN) {
            switch (event.wKeyChar) {
                case VK_PRIOR:
                    PageUp();
                    return;
                case VK_NEXT:
                    PageDown();
                    return;
                case VK_END:
                    EndDown();
                    return;
                case VK_HOME:
                    HomeUp();
                    return;
                case VK_UP:
                    LineUp();
                    return;
                case VK_DOWN:
                    LineDown();
                    return;
                default:
                    break;
            }
        } else if (event.nType == EVENT_SCROLLWHEEL && wWheel <= 1) {
            wWheel == 0 ? LineUp() : LineDown();
            return;
        }
    }
    if (IsVisibleBar(m_pHorizontalScrollBar) && m_pHorizontalScrollBar->IsEnabled()) {
        if (event.nType == EVENT_KEYDOWN) {
            switch (event.wKeyChar) {
                case VK_PRIOR:
                    PageLeft();
                    return;
                case VK_NEXT:
                    PageRight();
                    return;
                case VK_END:
                    EndRight();
                    return;
                case VK_HOME:
                    HomeLeft();
                    return;
                case VK_UP:
                    LineLeft();
                    return;
                case VK_DOWN:
                    LineRight();
                    return;
                default:
                    break;
            }
        } else if (event.nType == EVENT_SCROLLWHEEL && wWheel <= 1) {
            wWheel == 0 ? LineLeft() : LineRight();
            return;
        }
    }
    // Other keys and events, or any event with no usable bar, go to the control's handling.
    CControlUI::DoEvent(event);
}

SIZE CContainerUI::GetScrollPos() const
{
    SIZE sz = {};
    // A hidden or missing bar reports position 0 (and range 0 below), which keeps the Line, Page,
    // Home and End arithmetic harmless on that axis.
    if (IsVisibleBar(m_pHorizontalScrollBar)) sz.cx = m_pHorizontalScrollBar->GetScrollPos();
    if (IsVisibleBar(m_pVerticalScrollBar)) sz.cy = m_pVerticalScrollBar->GetScrollPos();
    return sz;
}

SIZE CContainerUI::GetScrollRange() const
{
    SIZE sz = {};
    if (IsVisibleBar(m_pHorizontalScrollBar)) sz.cx = m_pHorizontalScrollBar->GetScrollRange();
    if (IsVisibleBar(m_pVerticalScrollBar)) sz.cy = m_pVerticalScrollBar->GetScrollRange();
    return sz;
}

// Returns the movement the bars really made, read back after setting. If a bar at 40 is set to 100
// but ends at 60, the moved height is 20.
SIZE CContainerUI::MoveScrollBars(SIZE szPos)
{
    SIZE szMoved = {};
    if (IsVisibleBar(m_pVerticalScrollBar)) {
        const int iLastScrollPos = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(szPos.cy);
        szMoved.cy = m_pVerticalScrollBar->GetScrollPos() - iLastScrollPos;
    }
    if (IsVisibleBar(m_pHorizontalScrollBar)) {
        const int iLastScrollPos = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(szPos.cx);
        szMoved.cx = m_pHorizontalScrollBar->GetScrollPos() - iLastScrollPos;
    }
    return szMoved;
}

void CContainerUI::SetScrollPos(SIZE szPos, bool bMsg)
{
    const SIZE szMoved = MoveScrollBars(szPos);
    const int cx = szMoved.cx;
    const int cy = szMoved.cy;
    // A request that moves neither bar causes no relayout, repaint or notification.
    if (cx == 0 && cy == 0) return;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* pControl = GetItemAt(i);
        // Only children that scroll are shifted; floating children keep their place over the
        // container.
        if (!pControl->IsVisible() || pControl->IsFloat()) continue;
        CSkinRect rcPos(pControl->GetPos());
        // Content moves opposite to the bar: scrolling down by 20 moves each child up by 20.
        rcPos.Offset(-cx, -cy);
        pControl->SetPos(rcPos, true);
    }
    Invalidate();
    // "scroll" is sent with bMsg whenever a vertical bar exists, even when only the horizontal bar
    // moved.
    if (m_pVerticalScrollBar != nullptr && m_pManager != nullptr && bMsg) {
        const int nLineSize = m_pVerticalScrollBar->GetLineSize();
        if (nLineSize > 0) {
            // wParam is a one-based line number from the vertical position: with a line size of
            // 20, position 0 gives 1 and position 45 gives (45 + 20) / 20 = 3.
            const int nLine = (m_pVerticalScrollBar->GetScrollPos() + nLineSize) / nLineSize;
            m_pManager->SendNotify(this, NOTIFY_SCROLL, static_cast<WPARAM>(nLine));
        }
    }
}

void CContainerUI::SetScrollStepSize(int nSize)
{
    // Zero and negative sizes are ignored, so this setter cannot bring back the font-based step
    // once a size is set.
    if (nSize > 0) m_nScrollStepSize = nSize;
}

int CContainerUI::GetScrollStepSize() const
{
    return ScaleValue(m_nScrollStepSize);
}

// Vertical lines use the step size when set; otherwise the default font height plus 8 (a 16-pixel
// font gives 24), or 8 with no manager.
int CContainerUI::GetLineStep() const
{
    const int nStep = GetScrollStepSize();
    if (nStep != 0) return nStep;
    if (m_pManager == nullptr) return 8;
    return m_pManager->GetDefaultFontInfo()->tm.tmHeight + 8;
}

void CContainerUI::LineUp()
{
    const SIZE sz = GetScrollPos();
    SetScrollPos(SIZE{sz.cx, sz.cy - GetLineStep()});
}

void CContainerUI::LineDown()
{
    const SIZE sz = GetScrollPos();
    SetScrollPos(SIZE{sz.cx, sz.cy + GetLineStep()});
}

void CContainerUI::PageUp()
{
    const SIZE sz = GetScrollPos();
    const RECT rcInset = GetInset();
    // A page is the inner height: an item 300 high with top and bottom insets of 10 and a visible
    // 12-pixel horizontal bar pages by 268.
    int iOffset = m_rcItem.bottom - m_rcItem.top - rcInset.top - rcInset.bottom;
    if (IsVisibleBar(m_pHorizontalScrollBar)) iOffset -= m_pHorizontalScrollBar->GetFixedHeight();
    SetScrollPos(SIZE{sz.cx, sz.cy - iOffset});
}

void CContainerUI::PageDown()
{
    const SIZE sz = GetScrollPos();
    const RECT rcInset = GetInset();
    int iOffset = m_rcItem.bottom - m_rcItem.top - rcInset.top - rcInset.bottom;
    if (IsVisibleBar(m_pHorizontalScrollBar)) iOffset -= m_pHorizontalScrollBar->GetFixedHeight();
    SetScrollPos(SIZE{sz.cx, sz.cy + iOffset});
}

void CContainerUI::HomeUp()
{
    SetScrollPos(SIZE{GetScrollPos().cx, 0});
}

void CContainerUI::EndDown()
{
    // The range is the largest position, so this scrolls to the bottom.
    SetScrollPos(SIZE{GetScrollPos().cx, GetScrollRange().cy});
}

void CContainerUI::LineLeft()
{
    // Horizontal lines never use the font height: without a step size they move 8 pixels.
    const int nStep = GetScrollStepSize() != 0 ? GetScrollStepSize() : 8;
    const SIZE sz = GetScrollPos();
    SetScrollPos(SIZE{sz.cx - nStep, sz.cy});
}

void CContainerUI::LineRight()
{
    const int nStep = GetScrollStepSize() != 0 ? GetScrollStepSize() : 8;
    const SIZE sz = GetScrollPos();
    SetScrollPos(SIZE{sz.cx + nStep, sz.cy});
}

void CContainerUI::PageLeft()
{
    const SIZE sz = GetScrollPos();
    const RECT rcInset = GetInset();
    // A page sideways is the inner width less a visible vertical bar.
    int iOffset = m_rcItem.right - m_rcItem.left - rcInset.left - rcInset.right;
    if (IsVisibleBar(m_pVerticalScrollBar)) iOffset -= m_pVerticalScrollBar->GetFixedWidth();
    SetScrollPos(SIZE{sz.cx - iOffset, sz.cy});
}

void CContainerUI::PageRight()
{
    const SIZE sz = GetScrollPos();
    const RECT rcInset = GetInset();
    int iOffset = m_rcItem.right - m_rcItem.left - rcInset.left - rcInset.right;
    if (IsVisibleBar(m_pVerticalScrollBar)) iOffset -= m_pVerticalScrollBar->GetFixedWidth();
    SetScrollPos(SIZE{sz.cx + iOffset, sz.cy});
}

void CContainerUI::HomeLeft()
{
    SetScrollPos(SIZE{0, GetScrollPos().cy});
}

void CContainerUI::EndRight()
{
    SetScrollPos(SIZE{GetScrollRange().cx, GetScrollPos().cy});
}

void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    // Enabling an existing bar keeps it as it is, so the manager's default attributes are applied
    // only when a bar is created.
    if (bEnableVertical && m_pVerticalScrollBar == nullptr) {
        m_pVerticalScrollBar = new CScrollBarUI;
        m_pVerticalScrollBar->SetOwner(this);
        // The new bar gets the manager here but no parent; SetManager on the container later gives
        // it this container as parent.
        m_pVerticalScrollBar->SetManager(m_pManager, nullptr, false);
        if (m_pManager != nullptr) {
            const LPCTSTR pDefaultAttributes = m_pManager->GetDefaultAttributeList(L"VScrollBar");
            if (pDefaultAttributes != nullptr) m_pVerticalScrollBar->ApplyAttributeList(pDefaultAttributes);
        }
    } else if (!bEnableVertical && m_pVerticalScrollBar != nullptr) {
        // Disabling deletes the bar and its settings; enabling again starts over from the
        // defaults.
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    }
    if (bEnableHorizontal && m_pHorizontalScrollBar == nullptr) {
        m_pHorizontalScrollBar = new CScrollBarUI;
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetManager(m_pManager, nullptr, false);
        if (m_pManager != nullptr) {
            const LPCTSTR pDefaultAttributes = m_pManager->GetDefaultAttributeList(L"HScrollBar");
            if (pDefaultAttributes != nullptr) m_pHorizontalScrollBar->ApplyAttributeList(pDefaultAttributes);
        }
    } else if (!bEnableHorizontal && m_pHorizontalScrollBar != nullptr) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    }
    NeedUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const
{
    return m_pVerticalScrollBar;
}

CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const
{
    return m_pHorizontalScrollBar;
}

void CContainerUI::SetManager(CControlHost* pManager, CControlUI* pParent, bool bInit)
{
    // Children and bars are given the manager first, with this container as parent, then the
    // container itself.
    for (int i = 0; i < GetCount(); ++i) {
        GetItemAt(i)->SetManager(pManager, this, bInit);
    }
    if (m_pVerticalScrollBar != nullptr) m_pVerticalScrollBar->SetManager(pManager, this, bInit);
    if (m_pHorizontalScrollBar != nullptr) m_pHorizontalScrollBar->SetManager(pManager, this, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

bool CContainerUI::IsVerticalScrollBarVisible() const
{
    return IsVisibleBar(m_pVerticalScrollBar);
}

bool CContainerUI::IsHorizontalScrollBarVisible() const
{
    return IsVisibleBar(m_pHorizontalScrollBar);
}

RECT CContainerUI::GetChildArea() const
{
    const RECT rcInset = GetInset();
    // The child area is the item rect less the scaled inset, less the width and height of visible
    // bars.
    RECT rc = {m_rcItem.left + rcInset.left, m_rcItem.top + rcInset.top, m_rcItem.right - rcInset.right,
               m_rcItem.bottom - rcInset.bottom};
    if (IsVisibleBar(m_pVerticalScrollBar)) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (IsVisibleBar(m_pHorizontalScrollBar)) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    return rc;
}

// The child area moved by the scroll position and grown by the scroll range, that is, the whole
// content rect. A child area with top 0 and bottom 200, position 30 and range 100 gives top -30
// and bottom 270.
RECT CContainerUI::GetClientPos() const
{
    RECT rc = GetChildArea();
    if (IsVisibleBar(m_pVerticalScrollBar)) {
        rc.top -= m_pVerticalScrollBar->GetScrollPos();
        rc.bottom -= m_pVerticalScrollBar->GetScrollPos();
        rc.bottom += m_pVerticalScrollBar->GetScrollRange();
    }
    if (IsVisibleBar(m_pHorizontalScrollBar)) {
        rc.left -= m_pHorizontalScrollBar->GetScrollPos();
        rc.right -= m_pHorizontalScrollBar->GetScrollPos();
        rc.right += m_pHorizontalScrollBar->GetScrollRange();
    }
    return rc;
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    // The control's own position is set first, because GetClientPos reads the new m_rcItem.
    CControlUI::SetPos(rc, bNeedInvalidate);
    if (GetCount() == 0) return;
    const RECT rcClient = GetClientPos();
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* pControl = GetItemAt(i);
        if (!pControl->IsVisible()) continue;
        if (pControl->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        // Every visible non-floating child gets the same top-left corner and the client size,
        // clamped to its min and max, so plain children overlap.
        const int cx =
            std::min(std::max<int>(rcClient.right - rcClient.left, pControl->GetMinWidth()), pControl->GetMaxWidth());
        const int cy =
            std::min(std::max<int>(rcClient.bottom - rcClient.top, pControl->GetMinHeight()), pControl->GetMaxHeight());
        pControl->SetPos(RECT{rcClient.left, rcClient.top, rcClient.left + cx, rcClient.top + cy}, false);
    }
}

void CContainerUI::Move(SIZE szOffset, bool bNeedInvalidate)
{
    CControlUI::Move(szOffset, bNeedInvalidate);
    // Hidden bars and hidden children are not moved.
    if (IsVisibleBar(m_pVerticalScrollBar)) m_pVerticalScrollBar->Move(szOffset, false);
    if (IsVisibleBar(m_pHorizontalScrollBar)) m_pHorizontalScrollBar->Move(szOffset, false);
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* pControl = GetItemAt(i);
        if (pControl->IsVisible()) pControl->Move(szOffset, false);
    }
}

bool CContainerUI::CalcPos(CControlUI* pChild, RECT& rc)
{
    // Gives the rect SetPos would give the child; false for a floating child or one not in this
    // container.
    if (GetItemIndex(pChild) < 0 || pChild->IsFloat()) return false;
    const RECT rcClient = GetClientPos();
    const int cx =
        std::min(std::max<int>(rcClient.right - rcClient.left, pChild->GetMinWidth()), pChild->GetMaxWidth());
    const int cy =
        std::min(std::max<int>(rcClient.bottom - rcClient.top, pChild->GetMinHeight()), pChild->GetMaxHeight());
    rc = RECT{rcClient.left, rcClient.top, rcClient.left + cx, rcClient.top + cy};
    return true;
}

// Places a floating child relative to the whole item rect, so the inset and scroll position do not
// apply.
void CContainerUI::SetFloatPos(int iIndex)
{
    CControlUI* pControl = GetItemAt(iIndex);
    if (pControl == nullptr || !pControl->IsVisible() || !pControl->IsFloat()) return;
    const SIZE szXY = pControl->GetFixedXY();
    const int w = pControl->GetFixedWidth();
    const int h = pControl->GetFixedHeight();
    const UINT uAlign = pControl->GetFloatAlign();
    const TPercentInfo percent = pControl->GetFloatPercent();
    const int W = m_rcItem.right - m_rcItem.left;
    const int H = m_rcItem.bottom - m_rcItem.top;
    RECT rcCtrl = {};
    // Alignment comes first: center or right, and vcenter or bottom, replace the fixed offset on
    // that axis. Width 200 and child width 50 with DT_CENTER give x = 75.
    if (uAlign != 0) {
        int x = szXY.cx;
        if ((uAlign & DT_CENTER) != 0) {
            x = (W - w) / 2;
        } else if ((uAlign & DT_RIGHT) != 0) {
            x = W - w;
        }
        int y = szXY.cy;
        if ((uAlign & DT_VCENTER) != 0) {
            y = (H - h) / 2;
        } else if ((uAlign & DT_BOTTOM) != 0) {
            y = H - h;
        }
        rcCtrl = RECT{m_rcItem.left + x, m_rcItem.top + y, m_rcItem.left + x + w, m_rcItem.top + y + h};
    } else if (percent.left != 0.0 || percent.top != 0.0 || percent.right != 0.0 || percent.bottom != 0.0) {
        const auto part = [](int extent, double fraction) { return static_cast<LONG>(std::trunc(extent * fraction)); };
        rcCtrl.left = m_rcItem.left + part(W, percent.left) + szXY.cx;
        rcCtrl.top = m_rcItem.top + part(H, percent.top) + szXY.cy;
        rcCtrl.right = m_rcItem.left + part(W, percent.right) + w + szXY.cx;
        rcCtrl.bottom = m_rcItem.top + part(H, percent.bottom) + h + szXY.cy;
    } else {
        rcCtrl = RECT{m_rcItem.left + szXY.cx, m_rcItem.top + szXY.cy, m_rcItem.left + szXY.cx + w,
                      m_rcItem.top + szXY.cy + h};
        const POINT ptFloat = pControl->GetFloatPosition();
        // The float position is a percentage of the extent and is used only where the fixed offset
        // on that axis is zero: x 50 in a width of 200 puts the left edge 100 in.
        if (ptFloat.x != 0 && szXY.cx == 0) {
            rcCtrl.left = m_rcItem.left + ptFloat.x * W / 100;
            rcCtrl.right = rcCtrl.left + w;
        }
        if (ptFloat.y != 0 && szXY.cy == 0) {
            rcCtrl.top = m_rcItem.top + ptFloat.y * H / 100;
            rcCtrl.bottom = rcCtrl.top + h;
        }
        const int wp = pControl->GetFixedWidthPercent();
        const int hp = pControl->GetFixedHeightPercent();
        // Size percentages are used only when the fixed size on that axis is zero.
        if (wp != 0 && w == 0) rcCtrl.right = rcCtrl.left + wp * W / 100;
        if (hp != 0 && h == 0) rcCtrl.bottom = rcCtrl.top + hp * H / 100;
    }
    pControl->SetPos(rcCtrl, false);
}

void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired)
{
    // The horizontal bar is handled before the vertical one.
    if (m_pHorizontalScrollBar != nullptr) ProcessOneScrollBar(m_pHorizontalScrollBar, rc, cxRequired);
    if (m_pVerticalScrollBar != nullptr) ProcessOneScrollBar(m_pVerticalScrollBar, rc, cyRequired);
}

void CContainerUI::ProcessOneScrollBar(CScrollBarUI* pBar, const RECT& rc, int cxyRequired)
{
    const bool bHorizontal = pBar == m_pHorizontalScrollBar;
    const int nExtent = bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
    // Content larger than the extent shows a hidden bar, with range equal to the excess and
    // position 0. The container is then laid out again at its current rect, and the bar is not
    // placed on this pass.
    if (cxyRequired > nExtent && !pBar->IsVisible()) {
        pBar->SetVisible(true);
        pBar->SetScrollRange(cxyRequired - nExtent);
        pBar->SetScrollPos(0);
        SetPos(m_rcItem, true);
        return;
    }
    // A hidden bar whose content fits stays hidden.
    if (!pBar->IsVisible()) return;
    const int nRange = cxyRequired - nExtent;
    // A shown bar that is no longer needed is hidden, reset and the container laid out again.
    if (nRange <= 0) {
        pBar->SetVisible(false);
        pBar->SetScrollPos(0);
        pBar->SetScrollRange(0);
        SetPos(m_rcItem, true);
        return;
    }
    // The bar sits just outside rc, under its bottom edge or right of its right edge, sized by its
    // fixed height or width. Content 500 high in an extent of 300 gives a range of 200.
    const RECT rcBar = bHorizontal ? RECT{rc.left, rc.bottom, rc.right, rc.bottom + pBar->GetFixedHeight()}
                                   : RECT{rc.right, rc.top, rc.right + pBar->GetFixedWidth(), rc.bottom};
    pBar->SetPos(rcBar, true);
    if (pBar->GetScrollRange() == nRange) return;
    const int iLastPos = pBar->GetScrollPos();
    pBar->SetScrollRange(std::abs(nRange));
    // A smaller range can pull the position back; the children are then laid out again to match
    // it.
    if (pBar->GetScrollPos() < iLastPos) SetPos(m_rcItem, true);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    const bool bHitTest = (uFlags & FIND_HITTEST) != 0;
    if ((uFlags & FIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
    if ((uFlags & FIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
    // For hit tests pData is the point, and a point outside the item rect ends the search.
    if (bHitTest && !::PtInRect(&m_rcItem, *static_cast<const POINT*>(pData))) return nullptr;
    // With FIND_UPDATETEST, a hit on the container itself cuts off its whole subtree and returns
    // null.
    if ((uFlags & FIND_UPDATETEST) != 0 && Proc(this, pData) != nullptr) return nullptr;

    // During a hit test a container that ignores the mouse is never returned itself, though its
    // children still are.
    const bool bAskSelf = !bHitTest || IsMouseEnabled();
    if ((uFlags & FIND_SELF_FIRST) != 0 && bAskSelf) {
        CControlUI* pResult = Proc(this, pData);
        if (pResult != nullptr) return pResult;
    }
    if (bAskSelf) {
        // Scroll bars are asked before the children, so they win where they overlap scrolled
        // content.
        for (CScrollBarUI* pBar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
            if (pBar == nullptr) continue;
            CControlUI* pResult = pBar->FindControl(Proc, pData, uFlags);
            if (pResult != nullptr) return pResult;
        }
    }
    if (!bHitTest || IsMouseChildEnabled()) {
        const RECT rcChildArea = GetChildArea();
        const int nCount = GetCount();
        const bool bTopFirst = (uFlags & FIND_TOP_FIRST) != 0;
        for (int n = 0; n < nCount; ++n) {
            // FIND_TOP_FIRST walks from the last child, the one painted on top.
            CControlUI* pChild = GetItemAt(bTopFirst ? nCount - 1 - n : n);
            CControlUI* pResult = pChild->FindControl(Proc, pData, uFlags);
            if (pResult == nullptr) continue;
            // A non-floating child's hit counts only inside the child area, so scrolled-out
            // content under the inset or bars is not hit; floating children hit anywhere.
            if (!bHitTest || pChild->IsFloat() || ::PtInRect(&rcChildArea, *static_cast<const POINT*>(pData))) {
                return pResult;
            }
        }
    }
    // The container answers last, and only if it was not asked first.
    if ((uFlags & FIND_SELF_FIRST) != 0 || !bAskSelf) return nullptr;
    return Proc(this, pData);
}

bool CContainerUI::PaintChild(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl, CControlUI* pChild,
                              CRenderClip* pChildClip)
{
    // False means painting stops; reaching the stop control ends all painting, including what
    // comes after this container.
    if (pChild == pStopControl) return false;
    if (!pChild->IsVisible()) return true;
    RECT rcTemp = {};
    if (!::IntersectRect(&rcTemp, &rcPaint, &pChild->GetPos())) return true;
    if (pChild->IsFloat()) {
        // A floating child must meet the container's own rect as well as the paint rect.
        if (!::IntersectRect(&rcTemp, &m_rcItem, &pChild->GetPos())) return true;
        if (pChildClip == nullptr) return pChild->Paint(hDC, rcPaint, pStopControl);
        // Floating children may cover the inset: they paint under the container's own clip.
        CRenderClip::UseOldClipBegin(hDC, *pChildClip);
        const bool bContinue = pChild->Paint(hDC, rcPaint, pStopControl);
        CRenderClip::UseOldClipEnd(hDC, *pChildClip);
        return bContinue;
    }
    // Without a child clip the paint rect misses the child area, so non-floating children are
    // skipped.
    if (pChildClip == nullptr) return true;
    const RECT rcChildArea = GetChildArea();
    if (!::IntersectRect(&rcTemp, &rcChildArea, &pChild->GetPos())) return true;
    return pChild->Paint(hDC, rcPaint, pStopControl);
}

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    RECT rcTemp = {};
    // Nothing to paint outside the paint rect; true lets the caller go on.
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    // The container's own look is painted first, and the return value is not used, so a stop
    // control cannot be reached there.
    CControlUI::DoPaint(hDC, rcPaint, pStopControl);

    if (GetCount() > 0) {
        const RECT rcChildArea = GetChildArea();
        RECT rcChildPaint = {};
        const bool bMeetsChildArea = ::IntersectRect(&rcChildPaint, &rcPaint, &rcChildArea) != FALSE;
        // Without a child clip only floating children are painted, under the container's clip.
        CRenderClip childClip;
        if (bMeetsChildArea) {
            RECT rcClip = {};
            ::IntersectRect(&rcClip, &rcTemp, &rcChildArea);
            CRenderClip::GenerateClip(hDC, rcClip, childClip);
        }
        CRenderClip* pChildClip = bMeetsChildArea ? &childClip : nullptr;
        // Children paint in list order, so later children draw over earlier ones.
        for (int i = 0; i < GetCount(); ++i) {
            if (!PaintChild(hDC, rcPaint, pStopControl, GetItemAt(i), pChildClip)) return false;
        }
    }
    // The bars paint after the children so they stay on top of scrolled content.
    for (CScrollBarUI* pBar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
        if (!IsVisibleBar(pBar)) continue;
        if (pBar == pStopControl) return false;
        if (::IntersectRect(&rcTemp, &rcPaint, &pBar->GetPos()) && !pBar->Paint(hDC, rcPaint, pStopControl)) {
            return false;
        }
    }
    return true;
}

const TAttributeTable& CContainerUI::GetAttributeTable()
{
    using A = TAttributeOf<CContainerUI>;
    static const TAttribute kAttributes[] = {
        A::Rect<&CContainerUI::SetInset>(L"inset", L"Space between the edge and the children."),
        A::Boolean<&CContainerUI::SetMouseChildEnabled>(L"mousechild", L"true", L"Children take part in hit tests."),
        {L"vscrollbar", AttributeKind::Boolean, 0,
         [](CControlUI& c, LPCTSTR v) {
             auto& self = static_cast<CContainerUI&>(c);
             // Changing one bar keeps the other as it is.
             self.EnableScrollBar(ParseAttributeBool(v), self.m_pHorizontalScrollBar != nullptr);
         },
         L"false", L"Gives the container a vertical scroll bar, shown when the children need more height."},
        {L"hscrollbar", AttributeKind::Boolean, 0,
         [](CControlUI& c, LPCTSTR v) {
             auto& self = static_cast<CContainerUI&>(c);
             self.EnableScrollBar(self.m_pVerticalScrollBar != nullptr, ParseAttributeBool(v));
         },
         L"false", L"Gives the container a horizontal scroll bar, shown when the children need more width."},
        {L"vscrollbarstyle", AttributeKind::AttributeList, 0,
         [](CControlUI& c, LPCTSTR v) {
             auto& self = static_cast<CContainerUI&>(c);
             // The style is applied after EnableScrollBar, so it overrides the manager's default
             // scroll bar attributes.
             self.m_sVerticalScrollBarStyle = v;
             self.EnableScrollBar(true, self.m_pHorizontalScrollBar != nullptr);
             self.m_pVerticalScrollBar->ApplyAttributeList(self.StyleOrList(v));
         },
         L"", L"Gives the container a vertical scroll bar and applies the style (or the list) to it."},
        {L"hscrollbarstyle", AttributeKind::AttributeList, 0,
         [](CControlUI& c, LPCTSTR v) {
             auto& self = static_cast<CContainerUI&>(c);
             self.m_sHorizontalScrollBarStyle = v;
             self.EnableScrollBar(self.m_pVerticalScrollBar != nullptr, true);
             self.m_pHorizontalScrollBar->ApplyAttributeList(self.StyleOrList(v));
         },
         L"", L"Gives the container a horizontal scroll bar and applies the style (or the list) to it."},
        A::Integer<&CContainerUI::SetChildPadding>(L"childpadding", L"0", L"Gap between consecutive children."),
        {L"childalign", AttributeKind::Choice, ATTR_EXACT_NAME | ATTR_EXACT_VALUE,
         [](CControlUI& c, LPCTSTR v) { static_cast<CContainerUI&>(c).SetChildAlignAttribute(v); }, L"left",
         L"left, center or right: where a layout puts its children across (or, with no stretchable child, the "
         L"whole row along) its width."},
        {L"childvalign", AttributeKind::Choice, ATTR_EXACT_NAME | ATTR_EXACT_VALUE,
         [](CControlUI& c, LPCTSTR v) { static_cast<CContainerUI&>(c).SetChildVAlignAttribute(v); }, L"top",
         L"top, vcenter or bottom: the same for the height."},
        A::Integer<&CContainerUI::SetScrollStepSize>(L"scrollstepsize", L"0",
                                                     L"Pixels of one scroll line; 0 takes the font height plus 8."),
    };
    // Names not in this table are looked up in the control's table.
    static const TAttributeTable kTable =
        MakeAttributeTable(L"Container", &CControlUI::GetAttributeTable(), kAttributes,
                           L"Holds children; a plain container lays each over its whole client area.");
    return kTable;
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // A null name is ignored; names the table does not handle go to the control.
    if (pstrName == nullptr) return;
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) CControlUI::SetAttribute(pstrName, pstrValue);
}

LPCTSTR CContainerUI::StyleOrList(LPCTSTR pstrValue) const
{
    // A value that names a style known to the manager becomes that style's list; any other value
    // is used as a list itself.
    const LPCTSTR pStyle = m_pManager != nullptr ? m_pManager->GetStyle(pstrValue) : nullptr;
    return pStyle != nullptr ? pStyle : pstrValue;
}

void CContainerUI::SetChildAlignAttribute(LPCTSTR pstrValue)
{
    // An unknown value leaves the alignment as it was, and unlike SetChildAlign no relayout is
    // requested.
    if (wcscmp(pstrValue, L"left") == 0) {
        m_iChildAlign = 0;
    } else if (wcscmp(pstrValue, L"center") == 0) {
        m_iChildAlign = DT_CENTER;
    } else if (wcscmp(pstrValue, L"right") == 0) {
        m_iChildAlign = DT_RIGHT;
    }
}

void CContainerUI::SetChildVAlignAttribute(LPCTSTR pstrValue)
{
    if (wcscmp(pstrValue, L"top") == 0) {
        m_iChildVAlign = 0;
    } else if (wcscmp(pstrValue, L"vcenter") == 0) {
        m_iChildVAlign = DT_VCENTER;
    } else if (wcscmp(pstrValue, L"bottom") == 0) {
        m_iChildVAlign = DT_BOTTOM;
    }
}

SIZE CContainerUI::EstimateSize(SIZE szAvailable)
{
    // Auto sizing needs auto width or auto height; a hidden or animating pane also falls back to
    // the control's estimate.
    if (!m_bAutoCalcWidth && !m_bAutoCalcHeight) return CControlUI::EstimateSize(szAvailable);
    if (!IsPaneVisible() || IsPaneAnimating()) return CControlUI::EstimateSize(szAvailable);
    SIZE sz = {};
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* pControl = GetItemAt(i);
        if (!pControl->IsVisible()) continue;
        const SIZE szChild = pControl->EstimateSize(szAvailable);
        const RECT rcPadding = pControl->GetPadding();
        // Widths and heights are both summed over the visible children, with their padding.
        sz.cx += rcPadding.left + szChild.cx + rcPadding.right;
        sz.cy += rcPadding.top + szChild.cy + rcPadding.bottom;
    }
    const RECT rcInset = GetInset();
    // The gaps count every child, hidden ones too. Two visible children of 50×20 and 30×10, inset
    // 5 on each side and padding 4 give 94×44; an axis without auto sizing gives 0.
    const int nGaps = GetCount() >= 2 ? GetChildPadding() * (GetCount() - 1) : 0;
    return SIZE{m_bAutoCalcWidth ? sz.cx + rcInset.left + rcInset.right + nGaps : 0,
                m_bAutoCalcHeight ? sz.cy + rcInset.top + rcInset.bottom + nGaps : 0};
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR pstrSubControlName)
{
    // The manager searches under this container; without a manager nothing is found.
    return m_pManager != nullptr ? m_pManager->FindSubControlByName(this, pstrSubControlName) : nullptr;
}

CSkinString CContainerUI::GetSubControlText(LPCTSTR pstrSubControlName)
{
    CControlUI* pControl = FindSubControl(pstrSubControlName);
    // A missing sub-control reads as an empty string.
    return pControl != nullptr ? pControl->GetText() : CSkinString();
}

bool CContainerUI::SetSubControlText(LPCTSTR pstrSubControlName, LPCTSTR pstrText)
{
    CControlUI* pControl = FindSubControl(pstrSubControlName);
    // False means no sub-control of that name was found and nothing changed.
    if (pControl == nullptr) return false;
    pControl->SetText(pstrText);
    return true;
}

CSkinString CContainerUI::GetSubControlUserData(LPCTSTR pstrSubControlName)
{
    CControlUI* pControl = FindSubControl(pstrSubControlName);
    return pControl != nullptr ? pControl->GetUserData() : CSkinString();
}

bool CContainerUI::SetSubControlUserData(LPCTSTR pstrSubControlName, LPCTSTR pstrText)
{
    CControlUI* pControl = FindSubControl(pstrSubControlName);
    if (pControl == nullptr) return false;
    pControl->SetUserData(pstrText);
    return true;
}

int CContainerUI::GetSubControlFixedHeight(LPCTSTR pstrSubControlName)
{
    CControlUI* pControl = FindSubControl(pstrSubControlName);
    // -1 stands for a missing sub-control, not a size.
    return pControl != nullptr ? pControl->GetFixedHeight() : -1;
}

int CContainerUI::GetSubControlFixedWdith(LPCTSTR pstrSubControlName)
{
    CControlUI* pControl = FindSubControl(pstrSubControlName);
    return pControl != nullptr ? pControl->GetFixedWidth() : -1;
}

bool CContainerUI::SetSubControlFixedHeight(LPCTSTR pstrSubControlName, int cy)
{
    CControlUI* pControl = FindSubControl(pstrSubControlName);
    if (pControl == nullptr) return false;
    pControl->SetFixedHeight(cy);
    return true;
}

bool CContainerUI::SetSubControlFixedWdith(LPCTSTR pstrSubControlName, int cx)
{
    CControlUI* pControl = FindSubControl(pstrSubControlName);
    if (pControl == nullptr) return false;
    pControl->SetFixedWidth(cx);
    return true;
}

}  // namespace SkinUI
