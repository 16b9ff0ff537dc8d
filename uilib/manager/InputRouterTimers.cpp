// Control timers: each control's own ids mapped onto system timers of the window.
#include "manager/InputRouter.h"

#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "manager/WindowSurface.h"

namespace SkinUI {

namespace {

// System timer ids cycle through 0 ... 239; higher ids stay free for the application.
constexpr UINT kTimerIdCount = 240;

// One entry per control timer. bKilled keeps a stopped entry with its system id, so SetTimer can
// restart the same timer.
struct TTimerEntry {
    CControlUI* pSender;
    UINT nLocalID;
    HWND hWnd;
    UINT uWinTimer;
    bool bKilled;
};

}  // namespace

// Looks for the live entry of this window whose system id equals the low word of wParam. It sends
// that control EVENT_TIMER with the control's own id, passes lParam through and serves only the
// first match.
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

// Returns false for a null control, for no window, for a timer of that id that is already running,
// or when the system refuses.
bool CInputRouter::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    // A timer without a window would be a thread timer whose ticks never reach the control.
    if (pControl == nullptr || m_window.m_hWndPaint == nullptr) return false;
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->pSender != pControl || pTimer->hWnd != m_window.m_hWndPaint || pTimer->nLocalID != nTimerID)
            continue;
        if (!pTimer->bKilled) return false;
        // A killed entry restarts under its old system id with the new interval.
        if (::SetTimer(m_window.m_hWndPaint, pTimer->uWinTimer, uElapse, nullptr) == 0) return false;
        pTimer->bKilled = false;
        return true;
    }
    // The counter advances before use and wraps modulo 240: with m_uTimerID at 239, the new timer
    // gets id 0.
    m_uTimerID = (m_uTimerID + 1) % kTimerIdCount;
    if (::SetTimer(m_window.m_hWndPaint, m_uTimerID, uElapse, nullptr) == 0) return false;
    auto* pTimer = new TTimerEntry{pControl, nTimerID, m_window.m_hWndPaint, m_uTimerID, false};
    // If the entry cannot be listed, the system timer is killed again, so no tick arrives without
    // an entry.
    if (m_aTimers.Add(pTimer)) return true;
    ::KillTimer(m_window.m_hWndPaint, m_uTimerID);
    delete pTimer;
    return false;
}

// Stops the timer but keeps its entry. Returns false when no running timer of that id is listed
// for this window.
bool CInputRouter::KillTimer(CControlUI* pControl, UINT nTimerID)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->pSender != pControl || pTimer->hWnd != m_window.m_hWndPaint || pTimer->nLocalID != nTimerID ||
            pTimer->bKilled) {
            continue;
        }
        // Once the window is gone the system call is skipped, yet the entry is still marked
        // stopped.
        if (::IsWindow(m_window.m_hWndPaint)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        pTimer->bKilled = true;
        return true;
    }
    return false;
}

void CInputRouter::KillTimer(CControlUI* pControl)
{
    // Walks backwards, so Remove(i) shifts only entries already visited.
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->pSender != pControl || pTimer->hWnd != m_window.m_hWndPaint) continue;
        if (!pTimer->bKilled && ::IsWindow(pTimer->hWnd)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        m_aTimers.Remove(i);
        delete pTimer;
    }
}

// Unlike KillTimer(pControl), this ignores the window and frees the entries of every window.
void CInputRouter::RemoveAllTimers()
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (!pTimer->bKilled && ::IsWindow(pTimer->hWnd)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        delete pTimer;
    }
    m_aTimers.Empty();
}

}  // namespace SkinUI
