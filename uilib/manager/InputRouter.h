// Input, focus, timers and notifications of one window's control tree, behind the paint manager's front.
#pragma once

#include "base/Handles.h"
#include "base/StdPtrArray.h"
#include "base/UIEvents.h"

#include <commctrl.h>
#include <oleidl.h>

#include <memory>

namespace SkinUI {

class CAccessibleHostUI;
class CControlUI;
class CPaintManagerUI;

// Routes the window's mouse and keyboard messages to single controls as TEventUI events: hover with
// enter and leave through the system's mouse tracking, the pressed control that keeps the mouse while a
// button is down, the focus with tab order, keys, timers, tooltips and the drag of a control's picture.
// Return and Escape press the controls marked "default" and "cancel"; a new tree first focuses its
// "default" control. Controls report actions as TNotifyUI records, delivered to every listener at once
// or, from any thread, queued and delivered on the window's thread (one queue message at most is
// pending). WM_GETOBJECT is answered with the window's accessible tree (control/AccessibleUI.h), whose
// nodes are disconnected when their control or the window goes.
//
// The paint manager forwards its input, focus, timer and notification names here; the window supplies
// its handle, the tree and the search for the control under a point.
class CInputRouter {
public:
    explicit CInputRouter(CPaintManagerUI& window);
    ~CInputRouter();
    CInputRouter(const CInputRouter&) = delete;
    CInputRouter& operator=(const CInputRouter&) = delete;

    // The tree is being replaced: no control is focused, hovered, pressed or keyed any more.
    void ForgetTree();
    // A new tree gets its first focus on the next paint.
    void StartTree();
    // Forgets a control that is being destroyed: input state, timers, accessible node, queued senders.
    void ReapObjects(CControlUI* pControl);
    // Disconnects the window's accessible nodes.
    void ReleaseAccessible();
    // Destroys the tooltip window.
    void Detach();
    // Deletes the controls waiting for clean-up.
    void DeleteDelayedCleanup();
    void DeleteAsyncNotifyQueue();
    // Offers the message to the message filters; true when one consumed it, with lRes.
    bool OfferToMessageFilters(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // The input, focus, timer, queue, accessibility and close messages; true when consumed, with lRes.
    bool HandleInput(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Whether the next paint must give the tree its first focus.
    bool IsFocusNeeded() const;
    // A new tree's first focus: the "default" control when nothing is focused yet; false when there
    // is none (the first tab stop gets the focus then).
    bool FocusDefaultControl();
    // An event for pSource at the last mouse position, stamped now.
    TEventUI MakeEvent(int nType, CControlUI* pSource, WPARAM wParam = 0, LPARAM lParam = 0) const;

    HWND GetTooltipWindow() const;
    // Mouse buttons then leave the native focus where it is.
    bool IsNoActivate() const;
    void SetNoActivate(bool bNoActivate);
    // Detaches the control now and deletes it once the queue message has been handled (or with the
    // manager), so that a control can be removed while its own event handler runs.
    void AddDelayedCleanup(CControlUI* pControl);

    CControlUI* GetFocus() const;
    // Moves the focus with EVENT_KILLFOCUS/"killfocus" and EVENT_SETFOCUS/"setfocus"; a null, foreign,
    // hidden or disabled control leaves no control focused.
    void SetFocus(CControlUI* pControl);
    // The focus goes to pControl on the next paint, through the full set-focus sequence.
    void SetFocusNeeded(CControlUI* pControl);
    // The control that last lost the focus through SetFocus while it is still enabled and visible.
    CControlUI* GetLastFocus() const;
    // Focuses the next (or previous) tab stop in document order, wrapping around; controls whose
    // "tabstop" is false are passed over.
    bool SetNextTabControl(bool bForward);
    // Whether the focused control is marked: once Tab moved the focus, a control without a focused
    // look of its own gets a 1-pixel dotted rectangle on its edge.
    bool IsFocusMarkShown() const;

    // The window's accessible nodes, made on first use; null without a window.
    CAccessibleHostUI* GetAccessibleHost();
    // Raises the WinEvent (EVENT_OBJECT_*) for the control's node when a client listens.
    void NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl);

    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const;
    // The last mouse position, client coordinates.
    POINT GetMousePos() const;
    // Milliseconds the mouse must rest before a hover (while no tooltip window exists).
    int GetHoverTime() const;
    void SetHoverTime(int iTime);
    // The picture of the control being dragged, or the last picture dropped on the window.
    HBITMAP GetDragImage() const;
    // A picture dropped on the window becomes the drag image.
    bool OnDrop(FORMATETC* pFmtEtc, STGMEDIUM& medium, DWORD* pdwEffect);

    // Each tick reaches the control as EVENT_TIMER with its own id in wParam; the system timer ids are
    // 0 to 239 of the window only. False when the system refuses the timer or the control already runs
    // nTimerID.
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    // Stops a running timer but keeps its record, so a later SetTimer reuses the system id.
    bool KillTimer(CControlUI* pControl, UINT nTimerID);
    // Removes every timer of the control.
    void KillTimer(CControlUI* pControl);
    void RemoveAllTimers();

    bool AddNotifier(INotifyUI* pNotifier);
    bool RemoveNotifier(INotifyUI* pNotifier);
    // Consulted by PreMessageHandler.
    bool AddPreMessageFilter(IMessageFilterUI* pFilter);
    bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
    // Consulted first by the window's message handling.
    bool AddMessageFilter(IMessageFilterUI* pFilter);
    bool RemoveMessageFilter(IMessageFilterUI* pFilter);
    // Consulted by TranslateAccelerator.
    bool AddTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator);
    bool RemoveTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator);
    // Controls that also receive every EVENT_MOUSELEAVE; null and controls listed already are ignored.
    bool AddMouseLeaveNeeded(CControlUI* pControl);
    bool RemoveMouseLeaveNeeded(CControlUI* pControl);

    // Synchronous: the sender's OnNotify source, then every listener, now. Asynchronous (callable from
    // any thread): queued and delivered when the window handles the queue message.
    void SendNotify(TNotifyUI& Msg, bool bAsync = false);
    void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool bAsync = false);
    // Posts the queue message unless one is pending.
    void PostAsyncNotify();
    // Notifications then carry their sender's virtual window name.
    void UsedVirtualWnd(bool bUsed);

    // Keyboard handling ahead of dispatch (tab order, shortcuts, pre-message filters); true when consumed.
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Offers the message to the accelerator hooks in order; true when one consumed it.
    bool TranslateAccelerator(LPMSG pMsg);

private:
    // The lock of the asynchronous notification queue: a critical section with spin count 5000.
    class CQueueLock {
    public:
        CQueueLock();
        ~CQueueLock();
        CQueueLock(const CQueueLock&) = delete;
        CQueueLock& operator=(const CQueueLock&) = delete;
        void lock();
        void unlock();

    private:
        CRITICAL_SECTION m_cs;
    };

    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    // WM_MOUSEHOVER: the hover event and the tooltip; false when no own control is under the mouse.
    bool OnMouseHover(LPARAM lParam);
    void OnMouseLeave();
    void OnLButtonDown(WPARAM wParam, LPARAM lParam);
    void OnLButtonUp(WPARAM wParam, LPARAM lParam);
    void OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    void OnOtherButtonDown(int nType, WPARAM wParam, LPARAM lParam);
    void OnOtherButtonUp(int nType, WPARAM wParam, LPARAM lParam);
    void OnContextMenu(WPARAM wParam, LPARAM lParam);
    void OnMouseWheel(WPARAM wParam, LPARAM lParam);
    void OnKey(int nType, WPARAM wParam, LPARAM lParam);
    // The focused control takes Tab as input: visible, enabled, a rich edit that wants tabs or a web view.
    bool FocusKeepsTab() const;
    // Return or Escape for the window's "default" or "cancel" control; true when one was pressed.
    bool PressDialogKey(WPARAM wKey);
    // The first visible, enabled control marked "default" (bDefault) or "cancel"; null for none.
    CControlUI* FindDialogKeyTarget(bool bDefault) const;
    // Runs the accessible default actions queued for this window.
    void OnAccessibleAction();
    // WM_SETCURSOR over the client area: true when a control or the capture took it, with lRes.
    bool OnSetCursor(LPARAM lParam, LRESULT& lRes);
    void OnClose();
    void OnTimer(WPARAM wParam, LPARAM lParam);
    void OnAsyncNotify();
    // The control at the point, or null when there is none or it belongs to another manager.
    CControlUI* FindOwnControl(POINT pt) const;
    void ShowToolTip(CControlUI* pControl);
    void HideToolTip();
    // Runs the OLE drag of the drag image.
    void StartDrag();
    void DeliverNotify(TNotifyUI& Msg);
    // Button and key state bits of the keyboard (MK_* values, 0x20 for Alt).
    static WORD MapKeyState();

    CPaintManagerUI& m_window;
    CWindowHandle m_hwndTooltip;
    TOOLINFOW m_ToolTip = {};
    int m_iHoverTime = 400;
    bool m_bNoActivate = false;

    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pLastFocus = nullptr;  // the control that last lost the focus through SetFocus
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;  // the pressed control
    CControlUI* m_pEventKey = nullptr;    // the control that got the last key-down
    POINT m_ptLastMousePos = {-1, -1};
    UINT m_uTimerID = 0x1000;  // last system timer id handed out
    bool m_bFocusNeeded = false;
    bool m_bFocusMarkShown = false;  // the keyboard moved the focus
    bool m_bMouseTracking = false;
    bool m_bMouseCapture = false;
    bool m_bUsedVirtualWnd = false;
    bool m_bAsyncNotifyPosted = false;  // guarded by m_lockAsyncNotify

    CStdPtrArray m_aNotifiers;
    CStdPtrArray m_aTimers;  // owned timer records
    CStdPtrArray m_aTranslateAccelerator;
    CStdPtrArray m_aPreMessageFilters;
    CStdPtrArray m_aMessageFilters;
    CStdPtrArray m_aDelayedCleanup;  // owned controls
    CStdPtrArray m_aAsyncNotify;     // owned TNotifyUI copies, guarded by m_lockAsyncNotify
    CQueueLock m_lockAsyncNotify;
    CStdPtrArray m_aNeedMouseLeaveNeeded;
    bool m_bDragMode = false;  // a press on a drag-enabled control may start a drag
    CBitmapHandle m_hDragBitmap;
    std::unique_ptr<CAccessibleHostUI> m_pAccessible;  // released with the window
};

}  // namespace SkinUI
