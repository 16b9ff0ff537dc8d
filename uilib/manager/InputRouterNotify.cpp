// Notifications: synchronous delivery, the queue that other threads may fill, and the delayed deletion
// of controls that rides on the queue message.
#include "manager/InputRouter.h"

#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "manager/WindowSurface.h"

#include <mutex>
#include <vector>

namespace SkinUI {

// The spin count of 5000 lets a thread that finds the queue held by another spin briefly before it
// blocks in the kernel.
CInputRouter::CQueueLock::CQueueLock()
{
    ::InitializeCriticalSectionAndSpinCount(&m_cs, 5000);
}

CInputRouter::CQueueLock::~CQueueLock()
{
    ::DeleteCriticalSection(&m_cs);
}

// lock and unlock give the type the shape std::lock_guard needs, so each queue method below holds
// the section for exactly its own scope.
void CInputRouter::CQueueLock::lock()
{
    ::EnterCriticalSection(&m_cs);
}

void CInputRouter::CQueueLock::unlock()
{
    ::LeaveCriticalSection(&m_cs);
}

// Deletes the controls waiting for clean-up, then drains the queue oldest first under the lock.
// Another thread that queues meanwhile waits until the drain ends. A handler on this thread may
// queue again, because the owner of a critical section can enter it again.
void CInputRouter::OnAsyncNotify()
{
    DeleteDelayedCleanup();
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    // Cleared before the drain, so an item queued by a handler joins this loop and may also post
    // one more message, which then finds an empty queue.
    m_bAsyncNotifyPosted = false;
    while (m_aAsyncNotify.GetSize() > 0) {
        auto* pMsg = static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(0));
        // Removed before delivery, so anything a handler queues lands behind the items still
        // waiting.
        m_aAsyncNotify.Remove(0);
        DeliverNotify(*pMsg);
        // The copy was made with new in SendNotify; the queue owns it until here.
        delete pMsg;
    }
}

// Frees the queued copies without delivering them.
void CInputRouter::DeleteAsyncNotifyQueue()
{
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        delete static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(i));
    }
    m_aAsyncNotify.Empty();
}

void CInputRouter::SendNotify(TNotifyUI& Msg, bool bAsync)
{
    // Stamped at send time, so a queued copy carries the cursor and tick count of sending, not of
    // delivery.
    Msg.ptCursor = m_ptLastMousePos;
    Msg.dwTicks = ::GetTickCount();
    if (m_bUsedVirtualWnd && Msg.pSource != nullptr) Msg.sVirtualWindow = Msg.pSource->GetVirtualWnd();
    if (!bAsync) {
        DeliverNotify(Msg);
        return;
    }
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    // The caller's message may be a stack object, so the queue keeps its own heap copy.
    auto* pCopy = new TNotifyUI(Msg);
    // When the list cannot grow, the notification is dropped and nothing is posted.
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
    // One posted message serves any number of queued items. If posting fails, the flag stays false
    // and the next call tries again.
    if (m_bAsyncNotifyPosted || m_window.m_hWndPaint == nullptr) return;
    m_bAsyncNotifyPosted = ::PostMessageW(m_window.m_hWndPaint, UIMSG_ASYNC_NOTIFY, 0, 0) != FALSE;
}

void CInputRouter::UsedVirtualWnd(bool bUsed)
{
    m_bUsedVirtualWnd = bUsed;
}

// The source control's own OnNotify handler runs first, then each registered notifier in list
// order.
void CInputRouter::DeliverNotify(TNotifyUI& Msg)
{
    if (Msg.pSource != nullptr && Msg.pSource->OnNotify) Msg.pSource->OnNotify(&Msg);
    for (int i = 0; i < m_aNotifiers.GetSize(); ++i) {
        static_cast<INotifyUI*>(m_aNotifiers.GetAt(i))->Notify(Msg);
    }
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

void CInputRouter::AddDelayedCleanup(CControlUI* pControl)
{
    if (pControl == nullptr) return;
    // The control gets a null parent now but is deleted only by DeleteDelayedCleanup, so a control
    // queued from within its own handler is not deleted under that handler.
    pControl->SetManager(&m_window, nullptr, false);
    m_aDelayedCleanup.Add(pControl);
    PostAsyncNotify();
}

}  // namespace SkinUI
