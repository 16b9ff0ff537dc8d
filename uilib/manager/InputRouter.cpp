// Input routing, focus, capture, tooltips, timers, notifications, drag and drop and screen readers.
#include "manager/InputRouter.h"

#include "control/AccessibleHostUI.h"
#include "control/AccessibleUI.h"
#include "control/ControlUI.h"
#include "control/RichEditUI.h"
#include "manager/DragImage.h"
#include "manager/DragSource.h"
#include "manager/PaintManagerUI.h"
#include "manager/WindowSurface.h"

#include <windowsx.h>

#include <cwchar>
#include <cwctype>
#include <mutex>
#include <vector>

namespace SkinUI {

namespace {

// System timer ids cycle through 0 ... 239; higher ids stay free for the application.
constexpr UINT kTimerIdCount = 240;
// The modifier bit of the Alt key in TEventUI::wModifiers.
constexpr WORD kModifierAlt = 0x20;

struct TTimerEntry {
    CControlUI* pSender;
    UINT nLocalID;
    HWND hWnd;
    UINT uWinTimer;
    bool bKilled;
};

struct TTabSearch {
    CControlUI* pFocus;
    CControlUI* pLast;
    bool bForward;
    bool bNextIsIt;
};

// Matches the control that Return (bDefault) or Escape presses.
CControlUI* CALLBACK FindDialogKeyControl(CControlUI* pThis, LPVOID pData)
{
    const bool bDefault = *static_cast<const bool*>(pData);
    return (bDefault ? pThis->IsDefaultButton() : pThis->IsCancelButton()) ? pThis : nullptr;
}

struct TShortcutSearch {
    TCHAR ch;
    bool bPickNext;
};

POINT PointFromLParam(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

bool SamePoint(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// Removes the first entry equal to p; false when there is none.
bool RemoveFirst(CStdPtrArray& list, LPVOID p)
{
    const int iIndex = list.Find(p);
    return iIndex >= 0 && list.Remove(iIndex);
}

}  // namespace

CInputRouter::CQueueLock::CQueueLock()
{
    ::InitializeCriticalSectionAndSpinCount(&m_cs, 5000);
}

CInputRouter::CQueueLock::~CQueueLock()
{
    ::DeleteCriticalSection(&m_cs);
}

void CInputRouter::CQueueLock::lock()
{
    ::EnterCriticalSection(&m_cs);
}

void CInputRouter::CQueueLock::unlock()
{
    ::LeaveCriticalSection(&m_cs);
}

CInputRouter::CInputRouter(CPaintManagerUI& window) : m_window(window) {}

CInputRouter::~CInputRouter() = default;

void CInputRouter::ForgetTree()
{
    m_window.SetFocus(nullptr);
    m_pEventKey = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
}

void CInputRouter::StartTree()
{
    m_bFocusNeeded = true;
}

void CInputRouter::ReapObjects(CControlUI* pControl)
{
    if (pControl == m_pEventKey) m_pEventKey = nullptr;
    if (pControl == m_pEventHover) m_pEventHover = nullptr;
    if (pControl == m_pEventClick) m_pEventClick = nullptr;
    if (pControl == m_pFocus) m_pFocus = nullptr;
    if (pControl == m_pLastFocus) m_pLastFocus = nullptr;
    KillTimer(pControl);
    if (m_pAccessible) m_pAccessible->Forget(pControl);
    RemoveMouseLeaveNeeded(pControl);
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        auto* pMsg = static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(i));
        if (pMsg->pSource == pControl) pMsg->pSource = nullptr;
    }
}

void CInputRouter::ReleaseAccessible()
{
    m_pAccessible.reset();
}

void CInputRouter::Detach()
{
    m_hwndTooltip.Reset();
}

bool CInputRouter::IsFocusNeeded() const
{
    return m_bFocusNeeded;
}

WORD CInputRouter::MapKeyState()
{
    WORD wState = 0;
    if (::GetKeyState(VK_CONTROL) < 0) wState |= MK_CONTROL;
    if (::GetKeyState(VK_LBUTTON) < 0) wState |= MK_LBUTTON;
    if (::GetKeyState(VK_RBUTTON) < 0) wState |= MK_RBUTTON;
    if (::GetKeyState(VK_SHIFT) < 0) wState |= MK_SHIFT;
    if (::GetKeyState(VK_MENU) < 0) wState |= kModifierAlt;
    return wState;
}

TEventUI CInputRouter::MakeEvent(int nType, CControlUI* pSource, WPARAM wParam, LPARAM lParam) const
{
    TEventUI event;
    event.nType = nType;
    event.pSource = pSource;
    event.dwTicks = ::GetTickCount();
    event.ptCursor = m_ptLastMousePos;
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
}

CControlUI* CInputRouter::FindOwnControl(POINT pt) const
{
    CControlUI* pControl = m_window.FindControl(pt);
    return pControl != nullptr && pControl->GetManager() == &m_window ? pControl : nullptr;
}

bool CInputRouter::HandleInput(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    switch (uMsg) {
        case WM_CLOSE:
            OnClose();
            return false;
        case WM_TIMER:
            OnTimer(wParam, lParam);
            return false;
        case WM_MOUSEHOVER:
            return OnMouseHover(lParam);
        case WM_MOUSELEAVE:
            OnMouseLeave();
            return false;
        case WM_MOUSEMOVE:
            OnMouseMove(wParam, lParam);
            return false;
        case WM_LBUTTONDOWN:
            OnLButtonDown(wParam, lParam);
            return false;
        case WM_LBUTTONUP:
            OnLButtonUp(wParam, lParam);
            return false;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(wParam, lParam);
            return false;
        case WM_RBUTTONDOWN:
            OnOtherButtonDown(EVENT_RBUTTONDOWN, wParam, lParam);
            return false;
        case WM_MBUTTONDOWN:
            OnOtherButtonDown(EVENT_MBUTTONDOWN, wParam, lParam);
            return false;
        case WM_RBUTTONUP:
            OnOtherButtonUp(EVENT_RBUTTONUP, wParam, lParam);
            return false;
        case WM_MBUTTONUP:
            OnOtherButtonUp(EVENT_MBUTTONUP, wParam, lParam);
            return false;
        case WM_CONTEXTMENU:
            OnContextMenu(wParam, lParam);
            return false;
        case WM_MOUSEWHEEL:
            OnMouseWheel(wParam, lParam);
            return false;
        case WM_KEYDOWN:
            OnKey(EVENT_KEYDOWN, wParam, lParam);
            return false;
        case WM_KEYUP:
            OnKey(EVENT_KEYUP, wParam, lParam);
            return false;
        case WM_CHAR:
            OnKey(EVENT_CHAR, wParam, lParam);
            return false;
        case WM_SETCURSOR:
            return OnSetCursor(lParam, lRes);
        case WM_SETFOCUS:
            if (m_pFocus != nullptr) {
                TEventUI event = MakeEvent(EVENT_SETFOCUS, m_pFocus, wParam, lParam);
                m_pFocus->Event(event);
            }
            return false;
        case WM_KILLFOCUS:
            if (m_bMouseCapture) ReleaseCapture();
            return false;
        case UIMSG_ASYNC_NOTIFY:
            OnAsyncNotify();
            return false;
        case WM_DESTROY:
            m_pAccessible.reset();
            return false;
        case WM_GETOBJECT: {
            CAccessibleHostUI* pHost = GetAccessibleHost();
            return pHost != nullptr && pHost->OnGetObject(wParam, lParam, lRes);
        }
        case UIMSG_ACCESSIBLE_ACTION:
            OnAccessibleAction();
            lRes = 0;
            return true;
        default:
            return false;
    }
}

void CInputRouter::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    if (!m_bMouseTracking) {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_window.m_hWndPaint;
        tme.dwHoverTime =
            m_hwndTooltip ? static_cast<DWORD>(::SendMessageW(m_hwndTooltip.Get(), TTM_GETDELAYTIME, TTDT_INITIAL, 0))
                          : static_cast<DWORD>(m_iHoverTime);
        ::TrackMouseEvent(&tme);
        m_bMouseTracking = true;
    }
    const POINT pt = PointFromLParam(lParam);
    const bool bMoved = !SamePoint(pt, m_ptLastMousePos);
    m_ptLastMousePos = pt;
    CControlUI* pNewHover = m_window.FindControl(pt);
    if (pNewHover != nullptr && pNewHover->GetManager() != &m_window) return;
    if (bMoved && m_bDragMode && wParam == MK_LBUTTON) {
        StartDrag();
        return;
    }
    TEventUI event = MakeEvent(0, nullptr, wParam, lParam);
    event.wModifiers = MapKeyState();
    if (!m_bMouseCapture) {
        pNewHover = m_window.FindControl(pt);
        if (pNewHover != nullptr && pNewHover->GetManager() != &m_window) return;
        if (pNewHover != m_pEventHover && m_pEventHover != nullptr) {
            event.nType = EVENT_MOUSELEAVE;
            event.pSource = m_pEventHover;
            const CStdPtrArray aNeedMouseLeave(m_aNeedMouseLeaveNeeded);
            for (int i = 0; i < aNeedMouseLeave.GetSize(); ++i) {
                static_cast<CControlUI*>(aNeedMouseLeave.GetAt(i))->Event(event);
            }
            if (m_pEventHover != nullptr) m_pEventHover->Event(event);
            m_pEventHover = nullptr;
            HideToolTip();
        }
        if (pNewHover != m_pEventHover && pNewHover != nullptr) {
            event.nType = EVENT_MOUSEENTER;
            event.pSource = pNewHover;
            pNewHover->Event(event);
            m_pEventHover = pNewHover;
        }
    }
    CControlUI* pTarget = m_pEventClick != nullptr ? m_pEventClick : pNewHover;
    if (pTarget == nullptr) return;
    event.nType = EVENT_MOUSEMOVE;
    event.pSource = pTarget;
    pTarget->Event(event);
}

bool CInputRouter::OnMouseHover(LPARAM lParam)
{
    m_bMouseTracking = false;
    CControlUI* pHover = FindOwnControl(PointFromLParam(lParam));
    if (pHover == nullptr) return false;
    if (m_pEventHover != nullptr) {
        TEventUI event = MakeEvent(EVENT_MOUSEHOVER, m_pEventHover, 0, lParam);
        event.ptCursor = PointFromLParam(lParam);
        event.wModifiers = MapKeyState();
        m_pEventHover->Event(event);
    }
    ShowToolTip(pHover);
    return true;
}

void CInputRouter::ShowToolTip(CControlUI* pControl)
{
    const CSkinString sToolTip = pControl->GetToolTip();
    if (sToolTip.IsEmpty()) return;
    m_ToolTip = TOOLINFOW{};
    m_ToolTip.cbSize = sizeof(TOOLINFOW);
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_window.m_hWndPaint;
    m_ToolTip.uId = reinterpret_cast<UINT_PTR>(m_window.m_hWndPaint);
    m_ToolTip.hinst = CPaintManagerUI::GetInstance();
    m_ToolTip.lpszText = const_cast<LPTSTR>(sToolTip.GetData());
    m_ToolTip.rect = pControl->GetPos();
    if (!m_hwndTooltip) {
        m_hwndTooltip.Reset(::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                              m_window.m_hWndPaint, nullptr, CPaintManagerUI::GetInstance(), nullptr));
        if (!m_hwndTooltip) return;
        ::SendMessageW(m_hwndTooltip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip.Get(), TTM_SETMAXTIPWIDTH, 0, pControl->GetToolTipWidth());
    }
    if (!::IsWindowVisible(m_hwndTooltip.Get())) {
        ::SendMessageW(m_hwndTooltip.Get(), TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip.Get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
    // The tool window copied the text; the record must not point to the local copy.
    m_ToolTip.lpszText = nullptr;
}

void CInputRouter::HideToolTip()
{
    if (m_hwndTooltip) {
        ::SendMessageW(m_hwndTooltip.Get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
}

void CInputRouter::OnMouseLeave()
{
    HideToolTip();
    // A leave right after a hover (which ends the tracking) must still leave the hover control. The
    // tracking stays marked while the move is sent, so that the move does not track again at once.
    m_bMouseTracking = true;
    POINT pt = {};
    ::GetCursorPos(&pt);
    RECT rcWnd = {};
    ::GetWindowRect(m_window.m_hWndPaint, &rcWnd);
    // A point outside every control unless the cursor is over the client area of the active window.
    LPARAM lPosition = -1;
    if (!::IsIconic(m_window.m_hWndPaint) && ::GetActiveWindow() == m_window.m_hWndPaint && ::PtInRect(&rcWnd, pt) &&
        ::SendMessageW(m_window.m_hWndPaint, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTCLIENT) {
        ::ScreenToClient(m_window.m_hWndPaint, &pt);
        lPosition = MAKELPARAM(pt.x, pt.y);
    }
    ::SendMessageW(m_window.m_hWndPaint, WM_MOUSEMOVE, 0, lPosition);
    m_bMouseTracking = false;
}

void CInputRouter::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    if (!m_bNoActivate) ::SetFocus(m_window.m_hWndPaint);
    if (m_window.m_pRoot == nullptr) return;
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr) return;
    if (pControl->IsDragEnabled()) {
        m_bDragMode = true;
        m_hDragBitmap.Reset(CWindowSurface::GenerateControlBitmap(pControl));
    }
    SetCapture();
    m_pEventClick = pControl;
    pControl->SetFocus();
    TEventUI event = MakeEvent(EVENT_BUTTONDOWN, pControl, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
}

void CInputRouter::OnLButtonUp(WPARAM wParam, LPARAM lParam)
{
    m_ptLastMousePos = PointFromLParam(lParam);
    CControlUI* pControl = m_pEventClick;
    if (pControl == nullptr) return;
    ReleaseCapture();
    m_pEventClick = nullptr;
    TEventUI event = MakeEvent(EVENT_BUTTONUP, pControl, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
}

void CInputRouter::OnLButtonDblClk(WPARAM wParam, LPARAM lParam)
{
    if (!m_bNoActivate) ::SetFocus(m_window.m_hWndPaint);
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr) return;
    SetCapture();
    TEventUI event = MakeEvent(EVENT_DBLCLICK, pControl, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
    m_pEventClick = pControl;
}

void CInputRouter::OnOtherButtonDown(int nType, WPARAM wParam, LPARAM lParam)
{
    if (!m_bNoActivate) ::SetFocus(m_window.m_hWndPaint);
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr) return;
    pControl->SetFocus();
    SetCapture();
    TEventUI event = MakeEvent(nType, pControl, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
    m_pEventClick = pControl;
}

void CInputRouter::OnOtherButtonUp(int nType, WPARAM wParam, LPARAM lParam)
{
    if (m_bMouseCapture) ReleaseCapture();
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    m_pEventClick = FindOwnControl(pt);
    if (m_pEventClick == nullptr) return;
    TEventUI event = MakeEvent(nType, m_pEventClick, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    m_pEventClick->Event(event);
}

void CInputRouter::OnContextMenu(WPARAM wParam, LPARAM lParam)
{
    if (m_window.m_pRoot == nullptr) return;
    POINT pt = PointFromLParam(lParam);
    ::ScreenToClient(m_window.m_hWndPaint, &pt);
    m_ptLastMousePos = pt;
    CControlUI* pControl = m_pEventClick;
    if (pControl == nullptr) return;
    ReleaseCapture();
    TEventUI event = MakeEvent(EVENT_CONTEXTMENU, pControl, wParam, reinterpret_cast<LPARAM>(pControl));
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
    m_pEventClick = nullptr;
}

void CInputRouter::OnMouseWheel(WPARAM wParam, LPARAM lParam)
{
    if (m_window.m_pRoot == nullptr) return;
    POINT pt = PointFromLParam(lParam);
    ::ScreenToClient(m_window.m_hWndPaint, &pt);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr) return;
    const int zDelta = GET_WHEEL_DELTA_WPARAM(wParam);
    TEventUI event = MakeEvent(EVENT_SCROLLWHEEL, pControl, MAKEWPARAM(zDelta < 0 ? 1 : 0, zDelta), lParam);
    event.wModifiers = MapKeyState();
    pControl->Event(event);
    // The content under the mouse has moved: let the hover follow it.
    ::SendMessageW(m_window.m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(m_ptLastMousePos.x, m_ptLastMousePos.y));
}

void CInputRouter::OnKey(int nType, WPARAM wParam, LPARAM lParam)
{
    if (m_window.m_pRoot == nullptr) return;
    CControlUI* pControl = nType == EVENT_KEYUP ? m_pEventKey : m_pFocus;
    if (pControl == nullptr) return;
    TEventUI event = MakeEvent(nType, pControl, wParam, lParam);
    event.wKeyChar = static_cast<WORD>(wParam);
    event.wModifiers = MapKeyState();
    if (nType == EVENT_KEYDOWN) m_pEventKey = pControl;
    if (nType == EVENT_KEYUP) m_pEventKey = nullptr;
    pControl->Event(event);
}

bool CInputRouter::OnSetCursor(LPARAM lParam, LRESULT& lRes)
{
    if (m_window.m_pRoot == nullptr || LOWORD(lParam) != HTCLIENT) return false;
    lRes = TRUE;
    if (m_bMouseCapture) return true;
    POINT pt = {};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_window.m_hWndPaint, &pt);
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr || (pControl->GetControlFlags() & FLAG_SETCURSOR) == 0) return false;
    TEventUI event = MakeEvent(EVENT_SETCURSOR, pControl, 0, lParam);
    event.ptCursor = pt;
    event.wModifiers = MapKeyState();
    pControl->Event(event);
    return true;
}

void CInputRouter::OnClose()
{
    if (m_pEventHover != nullptr) {
        TEventUI event = MakeEvent(EVENT_MOUSELEAVE, m_pEventHover);
        m_pEventHover->Event(event);
    }
    if (m_pEventClick != nullptr) {
        TEventUI event = MakeEvent(EVENT_BUTTONUP, m_pEventClick);
        m_pEventClick->Event(event);
    }
    SetFocus(nullptr);
    if (::GetActiveWindow() == m_window.m_hWndPaint) {
        const HWND hwndParent = ::GetWindow(m_window.m_hWndPaint, GW_OWNER);
        if (hwndParent != nullptr) ::SetFocus(hwndParent);
    }
    m_hwndTooltip.Reset();
}

void CInputRouter::OnTimer(WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        const auto* pTimer = static_cast<const TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->hWnd != m_window.m_hWndPaint || pTimer->uWinTimer != LOWORD(wParam) || pTimer->bKilled) continue;
        TEventUI event = MakeEvent(EVENT_TIMER, pTimer->pSender, pTimer->nLocalID, lParam);
        pTimer->pSender->Event(event);
        return;
    }
}

void CInputRouter::OnAsyncNotify()
{
    DeleteDelayedCleanup();
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    m_bAsyncNotifyPosted = false;
    while (m_aAsyncNotify.GetSize() > 0) {
        auto* pMsg = static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(0));
        m_aAsyncNotify.Remove(0);
        DeliverNotify(*pMsg);
        delete pMsg;
    }
}

void CInputRouter::DeleteAsyncNotifyQueue()
{
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        delete static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(i));
    }
    m_aAsyncNotify.Empty();
}

void CInputRouter::StartDrag()
{
    // Only the native capture goes: the drag loop needs the mouse; the manager's flag stays until a release.
    ::ReleaseCapture();
    auto* pDataObject = new CIDataObject;
    auto* pDropSource = new CIDropSource;
    if (m_hDragBitmap) {
        FORMATETC bitmapFormat = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
        STGMEDIUM bitmapMedium = {};
        bitmapMedium.tymed = TYMED_GDI;
        bitmapMedium.hBitmap = m_hDragBitmap.Get();
        pDataObject->SetData(&bitmapFormat, &bitmapMedium, FALSE);
        FORMATETC metaFormat = {CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
        STGMEDIUM metaMedium = {};
        metaMedium.tymed = TYMED_ENHMF;
        metaMedium.hEnhMetaFile = CDragImage::MetafileOfBitmap(m_hDragBitmap.Get());
        if (metaMedium.hEnhMetaFile != nullptr) pDataObject->SetData(&metaFormat, &metaMedium, TRUE);
        BITMAP bm = {};
        ::GetObjectW(m_hDragBitmap.Get(), sizeof(bm), &bm);
        CDragSourceHelper helper;
        helper.InitializeFromBitmap(m_hDragBitmap.Get(), POINT{bm.bmWidth / 2, bm.bmHeight / 2}, pDataObject,
                                    ::GetSysColor(COLOR_WINDOW));
    }
    DWORD dwEffect = DROPEFFECT_NONE;
    ::DoDragDrop(pDataObject, pDropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &dwEffect);
    pDataObject->Release();
    pDropSource->Release();
    m_bDragMode = false;
}

bool CInputRouter::OnDrop(FORMATETC* pFmtEtc, STGMEDIUM& medium, DWORD*)
{
    const HBITMAP hBitmap = CDragImage::FromMedium(*pFmtEtc, medium);
    if (hBitmap == nullptr) return false;
    m_hDragBitmap.Reset(hBitmap);
    return true;
}

HBITMAP CInputRouter::GetDragImage() const
{
    return m_hDragBitmap.Get();
}

CControlUI* CInputRouter::GetFocus() const
{
    return m_pFocus;
}

void CInputRouter::SetFocus(CControlUI* pControl)
{
    if (CPaintManagerUI::UIDESIGNMODE == 0 && m_window.m_hWndPaint != nullptr && ::GetFocus() != m_window.m_hWndPaint &&
        pControl != m_pFocus) {
        ::SetFocus(m_window.m_hWndPaint);
    }
    if (pControl == m_pFocus) return;
    if (m_pFocus != nullptr) {
        // The focus mark goes with the focus.
        if (m_bFocusMarkShown) m_pFocus->Invalidate();
        TEventUI event = MakeEvent(EVENT_KILLFOCUS, pControl);
        m_pFocus->Event(event);
        SendNotify(m_pFocus, NOTIFY_KILLFOCUS);
        m_pLastFocus = m_pFocus;
        m_pFocus = nullptr;
    }
    if (pControl == nullptr || pControl->GetManager() != &m_window || !pControl->IsVisible() ||
        !pControl->IsEnabled()) {
        return;
    }
    m_pFocus = pControl;
    if (m_bFocusMarkShown) m_pFocus->Invalidate();
    TEventUI event = MakeEvent(EVENT_SETFOCUS, pControl);
    m_pFocus->Event(event);
    SendNotify(m_pFocus, NOTIFY_SETFOCUS);
    if (m_pFocus == pControl) NotifyAccessibleEvent(EVENT_OBJECT_FOCUS, pControl);
}

bool CInputRouter::IsFocusMarkShown() const
{
    return m_bFocusMarkShown;
}

CAccessibleHostUI* CInputRouter::GetAccessibleHost()
{
    if (!m_pAccessible && m_window.m_hWndPaint != nullptr && ::IsWindow(m_window.m_hWndPaint)) {
        m_pAccessible = std::make_unique<CAccessibleHostUI>(&m_window);
    }
    return m_pAccessible.get();
}

void CInputRouter::NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl)
{
    if (pControl == nullptr || pControl->GetManager() != &m_window) return;
    if (CAccessibleHostUI* pHost = GetAccessibleHost()) pHost->NotifyEvent(dwEvent, pControl);
}

void CInputRouter::OnAccessibleAction()
{
    if (!m_pAccessible) return;
    // The nodes keep themselves alive; an action that destroys the window disconnects the rest.
    for (CAccessibleUI* pNode : m_pAccessible->TakeDefaultActions()) {
        pNode->DoDefaultActionNow();
        pNode->Release();
    }
}

void CInputRouter::SetFocusNeeded(CControlUI* pControl)
{
    if (m_window.m_hWndPaint != nullptr) ::SetFocus(m_window.m_hWndPaint);
    if (pControl == nullptr || m_window.m_pRoot == nullptr) return;
    if (m_pFocus != nullptr) {
        TEventUI event = MakeEvent(EVENT_KILLFOCUS, pControl);
        m_pFocus->Event(event);
        SendNotify(m_pFocus, NOTIFY_KILLFOCUS);
        m_pFocus = nullptr;
    }
    TTabSearch info = {pControl, nullptr, false, false};
    m_pFocus = m_window.m_pRoot->FindControl(CPaintManagerUI::__FindControlFromTab, &info,
                                             FIND_VISIBLE | FIND_ENABLED | FIND_SELF_FIRST);
    m_bFocusNeeded = true;
    m_window.m_pRoot->NeedUpdate();
}

CControlUI* CInputRouter::GetLastFocus() const
{
    if (m_pLastFocus == nullptr || !m_pLastFocus->IsEnabled() || !m_pLastFocus->IsVisible()) return nullptr;
    return m_pLastFocus;
}

bool CInputRouter::SetNextTabControl(bool bForward)
{
    if (m_window.m_pRoot == nullptr) return true;
    if (m_window.IsUpdateNeeded() && bForward) {
        m_bFocusNeeded = true;
        if (m_window.m_hWndPaint != nullptr) ::InvalidateRect(m_window.m_hWndPaint, nullptr, FALSE);
        return true;
    }
    const UINT uFlags = FIND_VISIBLE | FIND_ENABLED | FIND_SELF_FIRST;
    TTabSearch info = {m_pFocus, nullptr, bForward, false};
    CControlUI* pControl = m_window.m_pRoot->FindControl(CPaintManagerUI::__FindControlFromTab, &info, uFlags);
    if (pControl == nullptr) {
        if (bForward) {
            TTabSearch first = {nullptr, nullptr, true, false};
            pControl = m_window.m_pRoot->FindControl(CPaintManagerUI::__FindControlFromTab, &first, uFlags);
        } else {
            pControl = info.pLast;
        }
    }
    if (pControl != nullptr) SetFocus(pControl);
    m_bFocusNeeded = false;
    return true;
}

void CInputRouter::SetCapture()
{
    ::SetCapture(m_window.m_hWndPaint);
    m_bMouseCapture = true;
}

void CInputRouter::ReleaseCapture()
{
    ::ReleaseCapture();
    m_bMouseCapture = false;
    m_bDragMode = false;
}

bool CInputRouter::IsCaptured() const
{
    return m_bMouseCapture;
}

POINT CInputRouter::GetMousePos() const
{
    return m_ptLastMousePos;
}

int CInputRouter::GetHoverTime() const
{
    return m_iHoverTime;
}

void CInputRouter::SetHoverTime(int iTime)
{
    m_iHoverTime = iTime;
}

bool CInputRouter::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    // A timer without a window would be a thread timer whose ticks never reach the control.
    if (pControl == nullptr || m_window.m_hWndPaint == nullptr) return false;
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->pSender != pControl || pTimer->hWnd != m_window.m_hWndPaint || pTimer->nLocalID != nTimerID)
            continue;
        if (!pTimer->bKilled) return false;
        if (::SetTimer(m_window.m_hWndPaint, pTimer->uWinTimer, uElapse, nullptr) == 0) return false;
        pTimer->bKilled = false;
        return true;
    }
    m_uTimerID = (m_uTimerID + 1) % kTimerIdCount;
    if (::SetTimer(m_window.m_hWndPaint, m_uTimerID, uElapse, nullptr) == 0) return false;
    auto* pTimer = new TTimerEntry{pControl, nTimerID, m_window.m_hWndPaint, m_uTimerID, false};
    if (m_aTimers.Add(pTimer)) return true;
    ::KillTimer(m_window.m_hWndPaint, m_uTimerID);
    delete pTimer;
    return false;
}

bool CInputRouter::KillTimer(CControlUI* pControl, UINT nTimerID)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->pSender != pControl || pTimer->hWnd != m_window.m_hWndPaint || pTimer->nLocalID != nTimerID ||
            pTimer->bKilled) {
            continue;
        }
        if (::IsWindow(m_window.m_hWndPaint)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        pTimer->bKilled = true;
        return true;
    }
    return false;
}

void CInputRouter::KillTimer(CControlUI* pControl)
{
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->pSender != pControl || pTimer->hWnd != m_window.m_hWndPaint) continue;
        if (!pTimer->bKilled && ::IsWindow(pTimer->hWnd)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        m_aTimers.Remove(i);
        delete pTimer;
    }
}

void CInputRouter::RemoveAllTimers()
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (!pTimer->bKilled && ::IsWindow(pTimer->hWnd)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        delete pTimer;
    }
    m_aTimers.Empty();
}

bool CInputRouter::AddNotifier(INotifyUI* pNotifier)
{
    return m_aNotifiers.Add(pNotifier);
}

bool CInputRouter::RemoveNotifier(INotifyUI* pNotifier)
{
    return RemoveFirst(m_aNotifiers, pNotifier);
}

bool CInputRouter::AddPreMessageFilter(IMessageFilterUI* pFilter)
{
    return m_aPreMessageFilters.Add(pFilter);
}

bool CInputRouter::RemovePreMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveFirst(m_aPreMessageFilters, pFilter);
}

bool CInputRouter::AddMessageFilter(IMessageFilterUI* pFilter)
{
    return m_aMessageFilters.Add(pFilter);
}

bool CInputRouter::RemoveMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveFirst(m_aMessageFilters, pFilter);
}

bool CInputRouter::AddTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator)
{
    return m_aTranslateAccelerator.Add(pTranslateAccelerator);
}

bool CInputRouter::RemoveTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator)
{
    return RemoveFirst(m_aTranslateAccelerator, pTranslateAccelerator);
}

bool CInputRouter::AddMouseLeaveNeeded(CControlUI* pControl)
{
    if (pControl == nullptr || m_aNeedMouseLeaveNeeded.Find(pControl) >= 0) return false;
    return m_aNeedMouseLeaveNeeded.Add(pControl);
}

bool CInputRouter::RemoveMouseLeaveNeeded(CControlUI* pControl)
{
    return RemoveFirst(m_aNeedMouseLeaveNeeded, pControl);
}

void CInputRouter::SendNotify(TNotifyUI& Msg, bool bAsync)
{
    Msg.ptCursor = m_ptLastMousePos;
    Msg.dwTicks = ::GetTickCount();
    if (m_bUsedVirtualWnd && Msg.pSource != nullptr) Msg.sVirtualWindow = Msg.pSource->GetVirtualWnd();
    if (!bAsync) {
        DeliverNotify(Msg);
        return;
    }
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    auto* pCopy = new TNotifyUI(Msg);
    if (!m_aAsyncNotify.Add(pCopy)) {
        delete pCopy;
        return;
    }
    PostAsyncNotify();
}

void CInputRouter::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam, LPARAM lParam, bool bAsync)
{
    TNotifyUI Msg;
    Msg.pSource = pControl;
    Msg.sMsgType = pstrMessage;
    Msg.wParam = wParam;
    Msg.lParam = lParam;
    SendNotify(Msg, bAsync);
}

void CInputRouter::PostAsyncNotify()
{
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    if (m_bAsyncNotifyPosted || m_window.m_hWndPaint == nullptr) return;
    m_bAsyncNotifyPosted = ::PostMessageW(m_window.m_hWndPaint, UIMSG_ASYNC_NOTIFY, 0, 0) != FALSE;
}

void CInputRouter::UsedVirtualWnd(bool bUsed)
{
    m_bUsedVirtualWnd = bUsed;
}

void CInputRouter::DeliverNotify(TNotifyUI& Msg)
{
    if (Msg.pSource != nullptr && Msg.pSource->OnNotify) Msg.pSource->OnNotify(&Msg);
    for (int i = 0; i < m_aNotifiers.GetSize(); ++i) {
        static_cast<INotifyUI*>(m_aNotifiers.GetAt(i))->Notify(Msg);
    }
}

// A focused edit that takes Tab as input (a rich edit that wants tabs, a web view) keeps the key.
bool CInputRouter::FocusKeepsTab() const
{
    if (m_pFocus == nullptr || !m_pFocus->IsVisible() || !m_pFocus->IsEnabled()) return false;
    LPCTSTR pstrClass = m_pFocus->GetClass();
    if (std::wcsstr(pstrClass, L"WkeWebkitUI") != nullptr) return true;
    if (std::wcsstr(pstrClass, L"RichEditUI") == nullptr) return false;
    const auto* pEdit = static_cast<const CRichEditUI*>(m_pFocus->GetInterface(L"RichEdit"));
    return pEdit != nullptr && pEdit->IsWantTab();
}

bool CInputRouter::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    for (int i = 0; i < m_aPreMessageFilters.GetSize(); ++i) {
        bool bHandled = false;
        const LRESULT lResult = static_cast<IMessageFilterUI*>(m_aPreMessageFilters.GetAt(i))
                                    ->MessageHandler(uMsg, wParam, lParam, bHandled);
        if (bHandled) {
            lRes = lResult;
            return true;
        }
    }
    switch (uMsg) {
        case WM_KEYDOWN: {
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) return PressDialogKey(wParam);
            if (wParam != VK_TAB) return false;
            if (FocusKeepsTab()) return false;
            m_bFocusMarkShown = true;
            SetNextTabControl(::GetKeyState(VK_SHIFT) >= 0);
            return true;
        }
        case WM_SYSCHAR: {
            if (m_window.m_pRoot == nullptr) return false;
            TShortcutSearch search = {static_cast<TCHAR>(std::towupper(static_cast<wint_t>(wParam))), false};
            CControlUI* pControl = m_window.m_pRoot->FindControl(CPaintManagerUI::__FindControlFromShortcut, &search,
                                                                 FIND_ENABLED | FIND_TOP_FIRST | FIND_SELF_FIRST);
            if (pControl == nullptr) return false;
            pControl->SetFocus();
            pControl->Activate();
            return true;
        }
        case WM_SYSKEYDOWN: {
            if (m_pFocus == nullptr) return false;
            TEventUI event = MakeEvent(EVENT_SYSKEY, nullptr);
            event.wKeyChar = static_cast<WORD>(wParam);
            event.wModifiers = MapKeyState();
            m_pFocus->Event(event);
            return false;
        }
        default:
            return false;
    }
}

CControlUI* CInputRouter::FindDialogKeyTarget(bool bDefault) const
{
    if (m_window.m_pRoot == nullptr) return nullptr;
    return m_window.m_pRoot->FindControl(FindDialogKeyControl, &bDefault,
                                         FIND_VISIBLE | FIND_ENABLED | FIND_SELF_FIRST);
}

bool CInputRouter::FocusDefaultControl()
{
    if (m_pFocus != nullptr) return false;
    CControlUI* pControl = FindDialogKeyTarget(true);
    if (pControl == nullptr) return false;
    SetFocus(pControl);
    m_bFocusNeeded = false;
    return true;
}

bool CInputRouter::PressDialogKey(WPARAM wKey)
{
    if (m_window.m_pRoot == nullptr) return false;
    // A focused button takes Return itself, and so does an edit that wants it.
    if (wKey == VK_RETURN && m_pFocus != nullptr &&
        ((m_pFocus->GetInterface(L"Button") != nullptr && m_pFocus->IsKeyboardEnabled()) ||
         !m_pFocus->OnEnableResponseDefaultKeyEvent(wKey))) {
        return false;
    }
    CControlUI* pControl = FindDialogKeyTarget(wKey == VK_RETURN);
    if (pControl == nullptr) return false;
    pControl->Activate();
    return true;
}

bool CInputRouter::TranslateAccelerator(LPMSG pMsg)
{
    for (int i = 0; i < m_aTranslateAccelerator.GetSize(); ++i) {
        if (static_cast<ITranslateAccelerator*>(m_aTranslateAccelerator.GetAt(i))->TranslateAccelerator(pMsg) == S_OK) {
            return true;
        }
    }
    return false;
}

// Matches the tab stop after (or before) the current control of a tab search.
CControlUI* CALLBACK CPaintManagerUI::__FindControlFromTab(CControlUI* pThis, LPVOID pData)
{
    auto* pInfo = static_cast<TTabSearch*>(pData);
    if (pInfo->pFocus == pThis) {
        if (!pInfo->bForward) return pInfo->pLast;
        pInfo->bNextIsIt = true;
        return nullptr;
    }
    if ((pThis->GetControlFlags() & FLAG_TABSTOP) == 0 || !pThis->IsTabStop()) return nullptr;
    pInfo->pLast = pThis;
    if (pInfo->bNextIsIt || pInfo->pFocus == nullptr) return pThis;
    return nullptr;
}

// Matches the control after the one whose shortcut is the key.
CControlUI* CALLBACK CPaintManagerUI::__FindControlFromShortcut(CControlUI* pThis, LPVOID pData)
{
    if (!pThis->IsVisible()) return nullptr;
    auto* pSearch = static_cast<TShortcutSearch*>(pData);
    if (static_cast<TCHAR>(std::towupper(static_cast<wint_t>(pThis->GetShortcut()))) == pSearch->ch) {
        pSearch->bPickNext = true;
    }
    // A label hands its shortcut on to the control that follows it.
    if (std::wcsstr(pThis->GetClass(), L"LabelUI") != nullptr) return nullptr;
    return pSearch->bPickNext ? pThis : nullptr;
}

void CInputRouter::DeleteDelayedCleanup()
{
    // Deleting may queue further controls; they wait for the next queue message.
    std::vector<CControlUI*> aControls;
    for (int i = 0; i < m_aDelayedCleanup.GetSize(); ++i) {
        aControls.push_back(static_cast<CControlUI*>(m_aDelayedCleanup.GetAt(i)));
    }
    m_aDelayedCleanup.Empty();
    for (CControlUI* pControl : aControls) {
        delete pControl;
    }
}

HWND CInputRouter::GetTooltipWindow() const
{
    return m_hwndTooltip.Get();
}

bool CInputRouter::IsNoActivate() const
{
    return m_bNoActivate;
}

void CInputRouter::SetNoActivate(bool bNoActivate)
{
    m_bNoActivate = bNoActivate;
}

void CInputRouter::AddDelayedCleanup(CControlUI* pControl)
{
    if (pControl == nullptr) return;
    pControl->SetManager(&m_window, nullptr, false);
    m_aDelayedCleanup.Add(pControl);
    PostAsyncNotify();
}

bool CInputRouter::OfferToMessageFilters(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    for (int i = 0; i < m_aMessageFilters.GetSize(); ++i) {
        bool bHandled = false;
        const LRESULT lResult =
            static_cast<IMessageFilterUI*>(m_aMessageFilters.GetAt(i))->MessageHandler(uMsg, wParam, lParam, bHandled);
        if (!bHandled) continue;
        lRes = lResult;
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (uMsg) {
            case WM_CONTEXTMENU:
            case WM_MOUSEWHEEL:
                ::ScreenToClient(m_window.m_hWndPaint, &pt);
                m_ptLastMousePos = pt;
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_LBUTTONDBLCLK:
                m_ptLastMousePos = pt;
                break;
            default:
                break;
        }
        return true;
    }
    return false;
}

}  // namespace SkinUI
