// The paint manager's input, focus, timer and notification names: CInputRouter holds them, the manager
// forwards to it.
#include "manager/PaintManagerUI.h"

namespace SkinUI {

// Focus, capture, hover, tooltip and drop state are held by the input router; these members only
// pass its answers on.
HWND CPaintManagerUI::GetTooltipWindow() const
{
    return m_input.GetTooltipWindow();
}

bool CPaintManagerUI::IsNoActivate() const
{
    return m_input.IsNoActivate();
}

void CPaintManagerUI::SetNoActivate(bool bNoActivate)
{
    m_input.SetNoActivate(bNoActivate);
}

// The control gets a null parent at once and is deleted only when the router handles its next
// queue message; null is ignored.
void CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl)
{
    m_input.AddDelayedCleanup(pControl);
}

CControlUI* CPaintManagerUI::GetFocus() const
{
    return m_input.GetFocus();
}

void CPaintManagerUI::SetFocus(CControlUI* pControl)
{
    m_input.SetFocus(pControl);
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* pControl)
{
    m_input.SetFocusNeeded(pControl);
}

CControlUI* CPaintManagerUI::GetLastFocus() const
{
    return m_input.GetLastFocus();
}

bool CPaintManagerUI::SetNextTabControl(bool bForward)
{
    return m_input.SetNextTabControl(bForward);
}

bool CPaintManagerUI::IsFocusMarkShown() const
{
    return m_input.IsFocusMarkShown();
}

CAccessibleHostUI* CPaintManagerUI::GetAccessibleHost()
{
    return m_input.GetAccessibleHost();
}

void CPaintManagerUI::NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl)
{
    m_input.NotifyAccessibleEvent(dwEvent, pControl);
}

void CPaintManagerUI::SetCapture()
{
    m_input.SetCapture();
}

void CPaintManagerUI::ReleaseCapture()
{
    m_input.ReleaseCapture();
}

bool CPaintManagerUI::IsCaptured() const
{
    return m_input.IsCaptured();
}

POINT CPaintManagerUI::GetMousePos() const
{
    return m_input.GetMousePos();
}

int CPaintManagerUI::GetHoverTime() const
{
    return m_input.GetHoverTime();
}

void CPaintManagerUI::SetHoverTime(int iTime)
{
    m_input.SetHoverTime(iTime);
}

HBITMAP CPaintManagerUI::GetDragImage() const
{
    return m_input.GetDragImage();
}

bool CPaintManagerUI::OnDrop(FORMATETC* pFmtEtc, STGMEDIUM& medium, DWORD* pdwEffect)
{
    return m_input.OnDrop(pFmtEtc, medium, pdwEffect);
}

// nTimerID is the control's own id, mapped onto a system timer of the window. Returns false
// without a window, when that timer already runs, or when the system refuses.
bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    return m_input.SetTimer(pControl, nTimerID, uElapse);
}

// Stops the timer but keeps its entry, so a later SetTimer with the same id restarts it under the
// same system id.
bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID)
{
    return m_input.KillTimer(pControl, nTimerID);
}

// Stops and forgets every timer the control has on this window.
void CPaintManagerUI::KillTimer(CControlUI* pControl)
{
    m_input.KillTimer(pControl);
}

// Frees the timer entries of every window, not only this one.
void CPaintManagerUI::RemoveAllTimers()
{
    m_input.RemoveAllTimers();
}

// Each notifier gets every delivered notification after the source control's own OnNotify handler.
bool CPaintManagerUI::AddNotifier(INotifyUI* pNotifier)
{
    return m_input.AddNotifier(pNotifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier)
{
    return m_input.RemoveNotifier(pNotifier);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter)
{
    return m_input.AddPreMessageFilter(pFilter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter)
{
    return m_input.RemovePreMessageFilter(pFilter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter)
{
    return m_input.AddMessageFilter(pFilter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter)
{
    return m_input.RemoveMessageFilter(pFilter);
}

bool CPaintManagerUI::AddTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator)
{
    return m_input.AddTranslateAccelerator(pTranslateAccelerator);
}

bool CPaintManagerUI::RemoveTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator)
{
    return m_input.RemoveTranslateAccelerator(pTranslateAccelerator);
}

bool CPaintManagerUI::AddMouseLeaveNeeded(CControlUI* pControl)
{
    return m_input.AddMouseLeaveNeeded(pControl);
}

bool CPaintManagerUI::RemoveMouseLeaveNeeded(CControlUI* pControl)
{
    return m_input.RemoveMouseLeaveNeeded(pControl);
}

// The cursor position and tick count are written into Msg either way. With bAsync a copy is queued
// and delivered later; otherwise delivery finishes before this returns.
void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync)
{
    m_input.SendNotify(Msg, bAsync);
}

// Builds a message from the parts, leaving the other fields at their defaults, and sends it like
// the overload above.
void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam, LPARAM lParam, bool bAsync)
{
    m_input.SendNotify(pControl, pstrMessage, wParam, lParam, bAsync);
}

// Posts at most one pending queue message, and none while the manager has no window.
void CPaintManagerUI::PostAsyncNotify()
{
    m_input.PostAsyncNotify();
}

// While this is on, each notification that has a source records the source's virtual window name.
void CPaintManagerUI::UsedVirtualWnd(bool bUsed)
{
    m_input.UsedVirtualWnd(bUsed);
}

// TranslateMessage offers each of the window's messages here before dispatch, once
// TranslateAccelerator has declined it.
bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    return m_input.PreMessageHandler(uMsg, wParam, lParam, lRes);
}

// TranslateMessage tries this first; true stops the message from being dispatched.
bool CPaintManagerUI::TranslateAccelerator(LPMSG pMsg)
{
    return m_input.TranslateAccelerator(pMsg);
}

// Attaches a new tree; the old root goes to delayed clean-up. The next paint lays the tree out and
// sends "windowinit".

}  // namespace SkinUI
