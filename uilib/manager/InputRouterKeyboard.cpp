// Keyboard input and focus: key events, the focus and its events, tab order, shortcuts, the dialog keys
// and the key pre-handling of the message loop.
#include "manager/InputRouter.h"

#include "control/ControlUI.h"
#include "control/RichEditUI.h"
#include "manager/PaintManagerUI.h"
#include "manager/WindowSurface.h"

#include <cwchar>
#include <cwctype>

namespace SkinUI {

namespace {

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

}  // namespace

bool CInputRouter::IsFocusNeeded() const
{
    return m_bFocusNeeded;
}

// Key-up goes to the control that took the key-down (m_pEventKey), not to the current focus, so a
// key stays with one control even when the focus moves while it is held; a key-up with no recorded
// key-down is dropped.
void CInputRouter::OnKey(int nType, WPARAM wParam, LPARAM lParam)
{
    if (m_window.m_pRoot == nullptr) return;
    CControlUI* pControl = nType == EVENT_KEYUP ? m_pEventKey : m_pFocus;
    if (pControl == nullptr) return;
    TEventUI event = MakeEvent(nType, pControl, wParam, lParam);
    event.wKeyChar = static_cast<WORD>(wParam);
    event.wModifiers = MapKeyState();
    // m_pEventKey is set or cleared before the event is dispatched, so a handler that moves the
    // focus cannot redirect the matching key-up.
    if (nType == EVENT_KEYDOWN) m_pEventKey = pControl;
    if (nType == EVENT_KEYUP) m_pEventKey = nullptr;
    pControl->Event(event);
}

CControlUI* CInputRouter::GetFocus() const
{
    return m_pFocus;
}

// Outside design mode the native focus is pulled to the window when the target differs from the
// current focus, even if pControl is then refused below, so a focused control also means the
// window gets the keyboard.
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
        // The kill-focus event goes to the old control with the new one as its source (null when
        // the focus is cleared), so the losing control can see who takes it.
        TEventUI event = MakeEvent(EVENT_KILLFOCUS, pControl);
        m_pFocus->Event(event);
        SendNotify(m_pFocus, NOTIFY_KILLFOCUS);
        m_pLastFocus = m_pFocus;
        m_pFocus = nullptr;
    }
    // The old focus is already gone at this point, so a refused control leaves nothing focused, as
    // the header states.
    if (pControl == nullptr || pControl->GetManager() != &m_window || !pControl->IsVisible() ||
        !pControl->IsEnabled()) {
        return;
    }
    m_pFocus = pControl;
    if (m_bFocusMarkShown) m_pFocus->Invalidate();
    TEventUI event = MakeEvent(EVENT_SETFOCUS, pControl);
    m_pFocus->Event(event);
    SendNotify(m_pFocus, NOTIFY_SETFOCUS);
    // A set-focus handler or listener may move the focus elsewhere; the accessible focus event is
    // raised only if pControl still holds it.
    if (m_pFocus == pControl) NotifyAccessibleEvent(EVENT_OBJECT_FOCUS, pControl);
}

bool CInputRouter::IsFocusMarkShown() const
{
    return m_bFocusMarkShown;
}

void CInputRouter::SetFocusNeeded(CControlUI* pControl)
{
    if (m_window.m_hWndPaint != nullptr) ::SetFocus(m_window.m_hWndPaint);
    if (pControl == nullptr || m_window.m_pRoot == nullptr) return;
    if (m_pFocus != nullptr) {
        TEventUI event = MakeEvent(EVENT_KILLFOCUS, pControl);
        m_pFocus->Event(event);
        SendNotify(m_pFocus, NOTIFY_KILLFOCUS);
        // Unlike SetFocus, this kill-focus does not update m_pLastFocus.
        m_pFocus = nullptr;
    }
    TTabSearch info = {pControl, nullptr, false, false};
    m_pFocus = m_window.m_pRoot->FindControl(CPaintManagerUI::__FindControlFromTab, &info,
                                             FIND_VISIBLE | FIND_ENABLED | FIND_SELF_FIRST);
    // The flag and the layout request leave the rest of the focus to the next paint, which checks
    // IsFocusNeeded.
    m_bFocusNeeded = true;
    m_window.m_pRoot->NeedUpdate();
}

CControlUI* CInputRouter::GetLastFocus() const
{
    // A control that has since been disabled or hidden counts as none.
    if (m_pLastFocus == nullptr || !m_pLastFocus->IsEnabled() || !m_pLastFocus->IsVisible()) return nullptr;
    return m_pLastFocus;
}

// Always returns true. With tab stops A, B, C: from B forward the callback passes B and matches C;
// from C forward nothing follows, so a second search with no start returns A; from A backward
// nothing precedes, so info.pLast, here C, is taken.
bool CInputRouter::SetNextTabControl(bool bForward)
{
    if (m_window.m_pRoot == nullptr) return true;
    // While layout is pending, a forward Tab only marks the focus as needed and repaints, leaving
    // the choice to the paint; a backward Tab searches at once.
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

// A focused edit that takes Tab as input (a rich edit that wants tabs, a web view) keeps the key.
bool CInputRouter::FocusKeepsTab() const
{
    // Decided by substrings of the class name; only a rich edit is asked whether it wants tabs.
    if (m_pFocus == nullptr || !m_pFocus->IsVisible() || !m_pFocus->IsEnabled()) return false;
    LPCTSTR pstrClass = m_pFocus->GetClass();
    if (std::wcsstr(pstrClass, L"WkeWebkitUI") != nullptr) return true;
    if (std::wcsstr(pstrClass, L"RichEditUI") == nullptr) return false;
    const auto* pEdit = static_cast<const CRichEditUI*>(m_pFocus->GetInterface(L"RichEdit"));
    return pEdit != nullptr && pEdit->IsWantTab();
}

bool CInputRouter::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    // Pre-message filters are asked in the order they were added; the first one that sets bHandled
    // ends the search with its result.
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
            // Return and Escape are consumed only when a "default" or "cancel" control was
            // pressed; otherwise they go on to normal dispatch.
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) return PressDialogKey(wParam);
            if (wParam != VK_TAB) return false;
            if (FocusKeepsTab()) return false;
            m_bFocusMarkShown = true;
            // GetKeyState is negative while Shift is down, so Shift+Tab moves backward.
            SetNextTabControl(::GetKeyState(VK_SHIFT) >= 0);
            return true;
        }
        case WM_SYSCHAR: {
            if (m_window.m_pRoot == nullptr) return false;
            // Shortcuts compare case-insensitively: both the key and each control's shortcut go
            // through towupper.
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
            // Every Alt key reaches the focused control as EVENT_SYSKEY with no source, but the
            // message is never consumed, so default handling still sees it.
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
    // m_bFocusNeeded is cleared only on success; on false it stays set for the first tab stop.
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
    // Return looks for the "default" control and Escape for the "cancel" one; finding one counts
    // as consumed whatever Activate does.
    CControlUI* pControl = FindDialogKeyTarget(wKey == VK_RETURN);
    if (pControl == nullptr) return false;
    pControl->Activate();
    return true;
}

bool CInputRouter::TranslateAccelerator(LPMSG pMsg)
{
    // Hooks are asked in the order they were added; only S_OK consumes the message, and any other
    // HRESULT passes it on.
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
    // Reaching the start control: backward returns the tab stop seen just before it (null when it
    // is the first, so the search goes on), forward arms bNextIsIt for the next tab stop.
    if (pInfo->pFocus == pThis) {
        if (!pInfo->bForward) return pInfo->pLast;
        pInfo->bNextIsIt = true;
        return nullptr;
    }
    // A control is a tab stop only when its flags include FLAG_TABSTOP and IsTabStop is true.
    if ((pThis->GetControlFlags() & FLAG_TABSTOP) == 0 || !pThis->IsTabStop()) return nullptr;
    // Each tab stop visited is remembered, so a backward search that finds nothing can wrap to the
    // last one.
    pInfo->pLast = pThis;
    // With no start control the first tab stop matches.
    if (pInfo->bNextIsIt || pInfo->pFocus == nullptr) return pThis;
    return nullptr;
}

// Matches the control after the one whose shortcut is the key.
CControlUI* CALLBACK CPaintManagerUI::__FindControlFromShortcut(CControlUI* pThis, LPVOID pData)
{
    // Hidden controls neither match nor arm bPickNext.
    if (!pThis->IsVisible()) return nullptr;
    auto* pSearch = static_cast<TShortcutSearch*>(pData);
    if (static_cast<TCHAR>(std::towupper(static_cast<wint_t>(pThis->GetShortcut()))) == pSearch->ch) {
        pSearch->bPickNext = true;
    }
    // A label hands its shortcut on to the control that follows it.
    if (std::wcsstr(pThis->GetClass(), L"LabelUI") != nullptr) return nullptr;
    // The match itself is returned unless it is a label; a label's match goes to the next visible
    // non-label control visited.
    return pSearch->bPickNext ? pThis : nullptr;
}

}  // namespace SkinUI
