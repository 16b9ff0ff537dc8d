// Input routing: the message dispatch, the tree's input state, filters and hooks, screen readers.
// Mouse, keyboard and focus, timers and the notification queue are in InputRouter*.cpp files of their own.
#include "manager/InputRouter.h"

#include "control/AccessibleHostUI.h"
#include "control/AccessibleUI.h"
#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "manager/WindowSurface.h"

#include <windowsx.h>

#include <mutex>

namespace SkinUI {

namespace {

// The modifier bit of the Alt key in TEventUI::wModifiers.
constexpr WORD kModifierAlt = 0x20;

// Removes the first entry equal to p; false when there is none.
bool RemoveFirst(CStdPtrArray& list, LPVOID p)
{
    const int iIndex = list.Find(p);
    // A missing entry (index -1) short-circuits to false without a Remove call.
    return iIndex >= 0 && list.Remove(iIndex);
}

}  // namespace

CInputRouter::CInputRouter(CPaintManagerUI& window) : m_window(window) {}

CInputRouter::~CInputRouter() = default;

void CInputRouter::ForgetTree()
{
    // Focus is cleared through the window and the routing pointers are dropped, so nothing still
    // points into the old tree.
    m_window.SetFocus(nullptr);
    m_pEventKey = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
}

void CInputRouter::StartTree()
{
    m_bFocusNeeded = true;
}

// Every pointer that could refer to pControl is cleared before the control is freed: the routing
// targets, its timers, its accessibility node and its mouse-leave entry.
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
    // The lock is held for the whole walk, so code using the same lock cannot add or remove queue
    // entries midway.
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        auto* pMsg = static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(i));
        // The notification stays queued, only with a null source.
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

WORD CInputRouter::MapKeyState()
{
    WORD wState = 0;
    // A negative GetKeyState value means the high bit is set, so the key is down. Alt is reported
    // through kModifierAlt.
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
    // The event carries the last recorded mouse position, not the live cursor, together with the
    // tick count at creation.
    event.dwTicks = ::GetTickCount();
    event.ptCursor = m_ptLastMousePos;
    event.wParam = wParam;
    event.lParam = lParam;
    return event;
}

// A true return means lRes is the answer and the message is consumed. Most cases return false, so
// the window's own handling still runs afterwards.
bool CInputRouter::HandleInput(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    switch (uMsg) {
        case WM_CLOSE:
            // Returns false, so the close itself still proceeds after the cleanup.
            OnClose();
            return false;
        case WM_TIMER:
            OnTimer(wParam, lParam);
            return false;
        case WM_MOUSEHOVER:
            // Hover and set-cursor pass on their handlers' decision about consuming the message.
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
            // Losing keyboard focus also ends a mouse capture.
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
            // Handled only when a host exists and it answers the request.
            return pHost != nullptr && pHost->OnGetObject(wParam, lParam, lRes);
        }
        case UIMSG_ACCESSIBLE_ACTION:
            OnAccessibleAction();
            lRes = 0;
            // The queued actions are consumed here, with a result of 0.
            return true;
        default:
            return false;
    }
}

void CInputRouter::OnClose()
{
    // The hovered control gets a mouse leave and the pressed control a button up, so no control
    // stays hot or pressed after closing.
    if (m_pEventHover != nullptr) {
        TEventUI event = MakeEvent(EVENT_MOUSELEAVE, m_pEventHover);
        m_pEventHover->Event(event);
    }
    if (m_pEventClick != nullptr) {
        TEventUI event = MakeEvent(EVENT_BUTTONUP, m_pEventClick);
        m_pEventClick->Event(event);
    }
    SetFocus(nullptr);
    // When this window is active, keyboard focus goes to its owner, if it has one.
    if (::GetActiveWindow() == m_window.m_hWndPaint) {
        const HWND hwndParent = ::GetWindow(m_window.m_hWndPaint, GW_OWNER);
        if (hwndParent != nullptr) ::SetFocus(hwndParent);
    }
    m_hwndTooltip.Reset();
}

CAccessibleHostUI* CInputRouter::GetAccessibleHost()
{
    // The host is created lazily, and only for a live window. After a reset, the next call creates
    // a new one.
    if (!m_pAccessible && m_window.m_hWndPaint != nullptr && ::IsWindow(m_window.m_hWndPaint)) {
        m_pAccessible = std::make_unique<CAccessibleHostUI>(&m_window);
    }
    return m_pAccessible.get();
}

void CInputRouter::NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl)
{
    // Null controls and controls of another manager are ignored.
    if (pControl == nullptr || pControl->GetManager() != &m_window) return;
    if (CAccessibleHostUI* pHost = GetAccessibleHost()) pHost->NotifyEvent(dwEvent, pControl);
}

void CInputRouter::OnAccessibleAction()
{
    // Without a host there are no queued actions.
    if (!m_pAccessible) return;
    // The nodes keep themselves alive; an action that destroys the window disconnects the rest.
    for (CAccessibleUI* pNode : m_pAccessible->TakeDefaultActions()) {
        pNode->DoDefaultActionNow();
        // Each node is released right after its action runs.
        pNode->Release();
    }
}

bool CInputRouter::AddNotifier(INotifyUI* pNotifier)
{
    return m_aNotifiers.Add(pNotifier);
}

bool CInputRouter::RemoveNotifier(INotifyUI* pNotifier)
{
    // Only the first occurrence is removed, so something added twice stays registered once.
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
    // Null and duplicates are refused, so each control is listed at most once.
    if (pControl == nullptr || m_aNeedMouseLeaveNeeded.Find(pControl) >= 0) return false;
    return m_aNeedMouseLeaveNeeded.Add(pControl);
}

bool CInputRouter::RemoveMouseLeaveNeeded(CControlUI* pControl)
{
    return RemoveFirst(m_aNeedMouseLeaveNeeded, pControl);
}

bool CInputRouter::OfferToMessageFilters(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    // Filters are asked in the order they were added. The first that sets bHandled supplies lRes,
    // and later filters are not asked.
    for (int i = 0; i < m_aMessageFilters.GetSize(); ++i) {
        bool bHandled = false;
        const LRESULT lResult =
            static_cast<IMessageFilterUI*>(m_aMessageFilters.GetAt(i))->MessageHandler(uMsg, wParam, lParam, bHandled);
        if (!bHandled) continue;
        lRes = lResult;
        // The last mouse position is still recorded for a consumed message, so later events carry
        // it. WM_CONTEXTMENU and WM_MOUSEWHEEL carry screen coordinates and are converted; the
        // button and move messages are already in client coordinates.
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
