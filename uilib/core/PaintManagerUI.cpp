/*
 * Connects one window to a tree of controls and tracks the root, the focus, a name-to-control
 * table, per-control timers mapped onto window timers, the registered notifiers, a queue of
 * asynchronous notifications and a list of controls waiting to be deleted. The queue and the
 * deletion list are both drained when the window's procedure passes the private message to
 * MessageHandler. Fonts, default attribute lists and styles live in a per-manager set and a static
 * shared set, and lookups prefer the manager's own entry. Init must supply the window before
 * timers, posting or invalidation do anything. AttachDialog installs a tree, and Term releases the
 * process-wide resources.
 */
#include "core/PaintManagerUI.h"

#include "control/ControlUI.h"
#include "skin/LangManagerUI.h"
#include "skin/ResourceManager.h"

// gdiplus.h needs IStream, which WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <mutex>
#include <vector>

namespace SkinUI {

// The language manager is owned by this object and deleted in the destructor.
CPaintManagerUI::CPaintManagerUI() : m_pLangManager(new CLangManagerUI) {}

CPaintManagerUI::~CPaintManagerUI()
{
    delete m_pLangManager;
    // Deletes the pending controls and the undelivered notifications, then the tree, the
    // per-manager resources and every timer row.
    ReleaseControlTree();
}

// Only the window handle is stored; the second argument is ignored.
void CPaintManagerUI::Init(HWND hWnd, LPCTSTR)
{
    m_hWndPaint = hWnd;
}

void CPaintManagerUI::Invalidate()
{
    // Marks the whole client area for repainting without erasing the background.
    if (m_hWndPaint != nullptr) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

namespace {

// The window message that drains delayed clean-up and the notification queue.
constexpr UINT WM_ASYNC_NOTIFY = WM_APP + 1;
// System timer ids cycle through 0 ... 239; higher ids stay free for the application.
constexpr UINT kTimerIdCount = 240;

// One row per control timer. nLocalID is the id the control asked for, and uWinTimer is the id
// handed to the window. A killed row stays in the list, so restarting the timer reuses its window
// id.
struct TTimerEntry {
    CControlUI* pSender;
    UINT nLocalID;
    HWND hWnd;
    UINT uWinTimer;
    bool bKilled;
};

// Traversal state for __FindControlFromTab. pLast is the most recent tab stop visited, and
// bNextIsIt turns true once a forward search has passed the focused control.
struct TTabSearch {
    CControlUI* pFocus;
    CControlUI* pLast;
    bool bForward;
    bool bNextIsIt;
};

// The DC of a window (the screen for null), released again at the end of the scope.
class CWindowDC {
public:
    explicit CWindowDC(HWND hWnd) : m_hWnd(hWnd), m_hDC(::GetDC(hWnd)) {}
    ~CWindowDC() { ::ReleaseDC(m_hWnd, m_hDC); }
    // Copying is disabled so each DC obtained is released exactly once.
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;
    HDC Get() const { return m_hDC; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

CSkinString* StringAt(const CStdStringPtrMap& map, LPCTSTR key)
{
    return static_cast<CSkinString*>(map.Find(key));
}

// Stores a copy of the text under the key, freeing the text it replaces.
void SetStringEntry(CStdStringPtrMap& map, LPCTSTR key, LPCTSTR text)
{
    auto* pNew = new CSkinString(text);
    // If Set hands back the new string, that copy is freed. Otherwise the returned pointer is the
    // replaced text and is freed; deleting a null pointer does nothing.
    auto* pOld = static_cast<CSkinString*>(map.Set(key, pNew));
    if (pOld == pNew) {
        delete pNew;
    } else {
        delete pOld;
    }
}

void FreeStringTable(CStdStringPtrMap& map)
{
    // Each stored string is reached through the key at index i and deleted before the table itself
    // is cleared.
    for (int i = 0; i < map.GetSize(); ++i) {
        delete static_cast<CSkinString*>(map.Find(map.GetAt(i), false));
    }
    map.RemoveAll();
}

// The stock GUI font with the default character set.
void CreateStockDefaultFont(TFontInfo& info)
{
    // Copies the stock font's description and forces the default character set. The new font
    // belongs to info and is freed by ReleaseFont.
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    info.id = -1;
    info.hFont = ::CreateFontIndirectW(&lf);
    info.sFontName = lf.lfFaceName;
    // A negative height means character height and is stored as its positive value, e.g. -12
    // becomes 12.
    info.iSize = -lf.lfHeight;
    info.bBold = lf.lfWeight >= FW_BOLD;
    info.bUnderline = lf.lfUnderline != FALSE;
    info.bItalic = lf.lfItalic != FALSE;
    // The metrics are zeroed so that GetDefaultFontInfo measures the font on first use.
    info.tm = TEXTMETRICW{};
}

void ReleaseFont(TFontInfo& info)
{
    if (info.hFont != nullptr) ::DeleteObject(info.hFont);
    // Resetting empties sFontName, which GetDefaultFontInfo treats as "no font set".
    info = TFontInfo{};
}

}  // namespace

// Shared by every manager; this set is freed only by ReleaseSharedResources.
TResInfo CPaintManagerUI::m_SharedResInfo;
// GetHSL reports these values, together with m_bUseHSL.
short CPaintManagerUI::m_H = 180;
short CPaintManagerUI::m_S = 100;
short CPaintManagerUI::m_L = 100;
bool CPaintManagerUI::m_bUseHSL = false;

CPaintManagerUI::CGdiplusSession::CGdiplusSession()
{
    const Gdiplus::GdiplusStartupInput input;
    // Each manager owns its own GDI+ startup token; shutdown is skipped when no token was
    // obtained.
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

CPaintManagerUI::CGdiplusSession::~CGdiplusSession()
{
    if (m_token != 0) Gdiplus::GdiplusShutdown(m_token);
}

// The lock and unlock members let std::lock_guard hold this lock. A critical section can be
// re-entered by the thread that owns it, which SendNotify needs when it calls PostAsyncNotify
// while holding the lock.
CPaintManagerUI::CQueueLock::CQueueLock()
{
    ::InitializeCriticalSectionAndSpinCount(&m_cs, 5000);
}

CPaintManagerUI::CQueueLock::~CQueueLock()
{
    ::DeleteCriticalSection(&m_cs);
}

void CPaintManagerUI::CQueueLock::lock()
{
    ::EnterCriticalSection(&m_cs);
}

void CPaintManagerUI::CQueueLock::unlock()
{
    ::LeaveCriticalSection(&m_cs);
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl)
{
    // Focus is cleared first, so the old focused control gets its kill-focus event while it is
    // still alive.
    SetFocus(nullptr);
    if (m_pRoot != nullptr) {
        m_aPostPaintControls.Empty();
        // The old root is queued for deletion rather than deleted here, so it lives until the next
        // queue message.
        AddDelayedCleanup(m_pRoot);
    }
    m_pRoot = pControl;
    m_bFirstLayout = true;
    m_bUpdateNeeded = true;
    m_bFocusNeeded = true;
    return InitControls(pControl, nullptr);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent)
{
    if (pControl == nullptr) return false;
    // With no parent given, the control keeps the parent it already reports.
    pControl->SetManager(this, pParent != nullptr ? pParent : pControl->GetParent(), true);
    // The callback never returns a match, so the walk visits every control and registers each
    // non-empty name.
    pControl->FindControl(__FindControlFromNameHash, this, FIND_ALL);
    return true;
}

CControlUI* CPaintManagerUI::GetRoot() const
{
    return m_pRoot;
}

// Clears every reference this manager holds to a control. The name entry is removed only if it
// points at this control. Queued notifications from it are kept, but their source is set to null.
void CPaintManagerUI::ReapObjects(CControlUI* pControl)
{
    if (pControl == m_pRoot) m_pRoot = nullptr;
    if (pControl == m_pFocus) m_pFocus = nullptr;
    if (pControl == m_pLastFocus) m_pLastFocus = nullptr;
    KillTimer(pControl);
    const CSkinString sName = pControl->GetName();
    if (!sName.IsEmpty() && m_mNameHash.Find(sName) == pControl) m_mNameHash.Remove(sName);
    // A layout being dragged is listed for post-painting; the list must not keep a dead control.
    RemovePostPaint(pControl);
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        auto* pMsg = static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(i));
        if (pMsg->pSource == pControl) pMsg->pSource = nullptr;
    }
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl)
{
    if (pControl == nullptr) return;
    // The control is detached from its parent before being queued; the queue message later deletes
    // it.
    pControl->SetManager(this, nullptr, false);
    m_aDelayedCleanup.Add(pControl);
    PostAsyncNotify();
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    return FindSubControlByPoint(nullptr, pt);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const
{
    if (m_pRoot == nullptr) return nullptr;
    // Uses the table filled by InitControls, so controls added without InitControls are not found
    // here.
    return static_cast<CControlUI*>(m_mNameHash.Find(pstrName));
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* pParent, POINT pt) const
{
    if (pParent == nullptr) pParent = m_pRoot;
    if (pParent == nullptr) return nullptr;
    // Searches visible, hit-testable controls top-most first and returns the first one whose
    // rectangle holds the point.
    return pParent->FindControl(__FindControlFromPoint, &pt, FIND_VISIBLE | FIND_HITTEST | FIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const
{
    if (pParent == nullptr) pParent = m_pRoot;
    if (pParent == nullptr || pstrName == nullptr) return nullptr;
    // Walks the subtree with a case-insensitive name compare instead of using the name table.
    return pParent->FindControl(__FindControlFromName, const_cast<LPTSTR>(pstrName), FIND_ALL);
}

void CPaintManagerUI::NeedUpdate()
{
    m_bUpdateNeeded = true;
}

bool CPaintManagerUI::IsUpdateNeeded() const
{
    return m_bUpdateNeeded;
}

void CPaintManagerUI::Invalidate(RECT& rcItem)
{
    // Clamps the caller's rectangle in place. For example, {-5, 10, -8, 4} becomes {0, 10, 0, 10},
    // an empty area.
    if (rcItem.left < 0) rcItem.left = 0;
    if (rcItem.top < 0) rcItem.top = 0;
    if (rcItem.right < rcItem.left) rcItem.right = rcItem.left;
    if (rcItem.bottom < rcItem.top) rcItem.bottom = rcItem.top;
    if (m_hWndPaint != nullptr) ::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

bool CPaintManagerUI::AddPostPaint(CControlUI* pControl)
{
    return m_aPostPaintControls.Add(pControl);
}

bool CPaintManagerUI::RemovePostPaint(CControlUI* pControl)
{
    const int iIndex = m_aPostPaintControls.Find(pControl);
    return iIndex >= 0 && m_aPostPaintControls.Remove(iIndex);
}

CControlUI* CPaintManagerUI::GetFocus() const
{
    return m_pFocus;
}

void CPaintManagerUI::SetFocus(CControlUI* pControl)
{
    // The window takes keyboard focus when it lacks it and the focused control is about to change.
    if (m_hWndPaint != nullptr && ::GetFocus() != m_hWndPaint && pControl != m_pFocus) ::SetFocus(m_hWndPaint);
    if (pControl == m_pFocus) return;
    if (m_pFocus != nullptr) {
        TEventUI event;
        event.nType = EVENT_KILLFOCUS;
        // The kill-focus event names the control gaining focus, which may be null.
        event.pSource = pControl;
        event.dwTicks = ::GetTickCount();
        m_pFocus->Event(event);
        SendNotify(m_pFocus, NOTIFY_KILLFOCUS);
        m_pLastFocus = m_pFocus;
        m_pFocus = nullptr;
    }
    // A control from another manager, or one that is hidden or disabled, is refused, and focus
    // stays null.
    if (pControl == nullptr || pControl->GetManager() != this || !pControl->IsVisible() || !pControl->IsEnabled()) {
        return;
    }
    m_pFocus = pControl;
    TEventUI event;
    event.nType = EVENT_SETFOCUS;
    event.pSource = pControl;
    event.dwTicks = ::GetTickCount();
    m_pFocus->Event(event);
    SendNotify(m_pFocus, NOTIFY_SETFOCUS);
}

bool CPaintManagerUI::SetNextTabControl(bool bForward)
{
    if (m_pRoot == nullptr) return true;
    // While a layout is pending, a forward request only sets m_bFocusNeeded and invalidates the
    // window instead of searching.
    if (m_bUpdateNeeded && bForward) {
        m_bFocusNeeded = true;
        if (m_hWndPaint != nullptr) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
        return true;
    }
    const UINT uFlags = FIND_VISIBLE | FIND_ENABLED | FIND_SELF_FIRST;
    TTabSearch info = {m_pFocus, nullptr, bForward, false};
    // With tab stops A, B and C and focus on B, a forward search returns C and a backward search
    // returns A.
    CControlUI* pControl = m_pRoot->FindControl(__FindControlFromTab, &info, uFlags);
    if (pControl == nullptr) {
        // Forward past the last tab stop wraps around: a fresh search with no focus returns the
        // first tab stop.
        if (bForward) {
            TTabSearch first = {nullptr, nullptr, true, false};
            pControl = m_pRoot->FindControl(__FindControlFromTab, &first, uFlags);
        } else {
            // Going backward from the first tab stop, the walk ends with pLast holding the last
            // tab stop, so the search wraps to it.
            pControl = info.pLast;
        }
    }
    if (pControl != nullptr) SetFocus(pControl);
    m_bFocusNeeded = false;
    return true;
}

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    // A timer without a window would be a thread timer whose ticks never reach the control.
    if (pControl == nullptr || m_hWndPaint == nullptr) return false;
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        // An active timer with the same control and id is refused; a killed one is restarted with
        // its old window id.
        if (pTimer->pSender != pControl || pTimer->hWnd != m_hWndPaint || pTimer->nLocalID != nTimerID) continue;
        if (!pTimer->bKilled) return false;
        if (::SetTimer(m_hWndPaint, pTimer->uWinTimer, uElapse, nullptr) == 0) return false;
        pTimer->bKilled = false;
        return true;
    }
    // Window ids cycle modulo kTimerIdCount; for example, 239 is followed by 0.
    m_uTimerID = (m_uTimerID + 1) % kTimerIdCount;
    if (::SetTimer(m_hWndPaint, m_uTimerID, uElapse, nullptr) == 0) return false;
    auto* pTimer = new TTimerEntry{pControl, nTimerID, m_hWndPaint, m_uTimerID, false};
    if (m_aTimers.Add(pTimer)) return true;
    ::KillTimer(m_hWndPaint, m_uTimerID);
    delete pTimer;
    return false;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->pSender != pControl || pTimer->hWnd != m_hWndPaint || pTimer->nLocalID != nTimerID ||
            pTimer->bKilled) {
            continue;
        }
        // The row is kept and only marked killed, so SetTimer can restart it.
        if (::IsWindow(m_hWndPaint)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        pTimer->bKilled = true;
        return true;
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl)
{
    // Iterates backwards because Remove shifts the later entries down.
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (pTimer->pSender != pControl || pTimer->hWnd != m_hWndPaint) continue;
        if (!pTimer->bKilled && ::IsWindow(pTimer->hWnd)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        m_aTimers.Remove(i);
        delete pTimer;
    }
}

void CPaintManagerUI::RemoveAllTimers()
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* pTimer = static_cast<TTimerEntry*>(m_aTimers.GetAt(i));
        if (!pTimer->bKilled && ::IsWindow(pTimer->hWnd)) ::KillTimer(pTimer->hWnd, pTimer->uWinTimer);
        delete pTimer;
    }
    m_aTimers.Empty();
}

bool CPaintManagerUI::AddNotifier(INotifyUI* pNotifier)
{
    return m_aNotifiers.Add(pNotifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier)
{
    const int iIndex = m_aNotifiers.Find(pNotifier);
    return iIndex >= 0 && m_aNotifiers.Remove(iIndex);
}

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync)
{
    // Every notification is stamped with the last mouse position and the current tick count.
    Msg.ptCursor = m_ptLastMousePos;
    Msg.dwTicks = ::GetTickCount();
    if (m_bUsedVirtualWnd && Msg.pSource != nullptr) Msg.sVirtualWindow = Msg.pSource->GetVirtualWnd();
    if (!bAsync) {
        DeliverNotify(Msg);
        return;
    }
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    // An asynchronous message is copied into the queue; if the copy cannot be stored, it is
    // dropped.
    auto* pCopy = new TNotifyUI(Msg);
    if (!m_aAsyncNotify.Add(pCopy)) {
        delete pCopy;
        return;
    }
    PostAsyncNotify();
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam, LPARAM lParam, bool bAsync)
{
    TNotifyUI Msg;
    Msg.pSource = pControl;
    Msg.sMsgType = pstrMessage;
    Msg.wParam = wParam;
    Msg.lParam = lParam;
    SendNotify(Msg, bAsync);
}

void CPaintManagerUI::PostAsyncNotify()
{
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    // At most one queue message is outstanding; MessageHandler clears the flag. A failed post
    // leaves the flag false, so the next call tries again.
    if (m_bAsyncNotifyPosted || m_hWndPaint == nullptr) return;
    m_bAsyncNotifyPosted = ::PostMessageW(m_hWndPaint, WM_ASYNC_NOTIFY, 0, 0) != FALSE;
}

void CPaintManagerUI::UsedVirtualWnd(bool bUsed)
{
    m_bUsedVirtualWnd = bUsed;
}

TFontInfo* CPaintManagerUI::GetDefaultFontInfo()
{
    // Precedence is the manager's font, then the shared font; the stock font is created into the
    // shared slot only when both are unset.
    TFontInfo* pInfo = &m_ResInfo.m_DefaultFontInfo;
    if (pInfo->sFontName.IsEmpty()) {
        pInfo = &m_SharedResInfo.m_DefaultFontInfo;
        if (pInfo->sFontName.IsEmpty()) CreateStockDefaultFont(*pInfo);
    }
    if (pInfo->tm.tmHeight == 0 && pInfo->hFont != nullptr) {
        // Metrics are measured once with the window's DC, or the screen's DC when there is no
        // window, and the previous font is selected back.
        const CWindowDC dc(m_hWndPaint);
        const HGDIOBJ hOldFont = ::SelectObject(dc.Get(), pInfo->hFont);
        ::GetTextMetricsW(dc.Get(), &pInfo->tm);
        ::SelectObject(dc.Get(), hOldFont);
    }
    return pInfo;
}

void CPaintManagerUI::RemoveImage(LPCTSTR, bool)
{
    // Nothing is cached before image loading fills the image tables.
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared)
{
    // bShared picks the static table or this manager's own table.
    SetStringEntry(bShared ? m_SharedResInfo.m_AttrHash : m_ResInfo.m_AttrHash, pStrControlName, pStrControlAttrList);
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const
{
    // The manager's entry wins over the shared one. The returned text comes from the stored
    // string, which is deleted when the entry is replaced or its table freed.
    const CSkinString* pList = StringAt(m_ResInfo.m_AttrHash, pStrControlName);
    if (pList == nullptr) pList = StringAt(m_SharedResInfo.m_AttrHash, pStrControlName);
    return pList != nullptr ? pList->GetData() : nullptr;
}

void CPaintManagerUI::RemoveAllDefaultAttributeList(bool bShared)
{
    FreeStringTable(bShared ? m_SharedResInfo.m_AttrHash : m_ResInfo.m_AttrHash);
}

void CPaintManagerUI::AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared)
{
    SetStringEntry(bShared ? m_SharedResInfo.m_StyleHash : m_ResInfo.m_StyleHash, pName, pStyle);
}

LPCTSTR CPaintManagerUI::GetStyle(LPCTSTR pName) const
{
    const CSkinString* pStyle = StringAt(m_ResInfo.m_StyleHash, pName);
    if (pStyle == nullptr) pStyle = StringAt(m_SharedResInfo.m_StyleHash, pName);
    return pStyle != nullptr ? pStyle->GetData() : nullptr;
}

void CPaintManagerUI::RemoveAllStyle(bool bShared)
{
    FreeStringTable(bShared ? m_SharedResInfo.m_StyleHash : m_ResInfo.m_StyleHash);
}

// All three outputs are always written; the result says whether HSL adjustment is enabled.
bool CPaintManagerUI::GetHSL(short* H, short* S, short* L)
{
    *H = m_H;
    *S = m_S;
    *L = m_L;
    return m_bUseHSL;
}

CDPI* CPaintManagerUI::GetDPIObj()
{
    // Created on first request and owned by the manager.
    if (!m_pDPI) m_pDPI = std::make_unique<CDPI>();
    return m_pDPI.get();
}

LPVOID CPaintManagerUI::GetScriptFunAddress(LPCTSTR)
{
    return nullptr;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT&)
{
    // Every path returns false, so the caller still does its own processing of the message.
    if (m_hWndPaint == nullptr) return false;
    switch (uMsg) {
        case WM_ASYNC_NOTIFY: {
            // Pending deletions are done before any queued notification is delivered.
            DeleteDelayedCleanup();
            const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
            // The flag is cleared before draining, so a handler that queues a new message posts a
            // fresh queue message.
            m_bAsyncNotifyPosted = false;
            while (m_aAsyncNotify.GetSize() > 0) {
                auto* pMsg = static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(0));
                // Each message is removed before delivery. Messages queued by handlers on this
                // thread are picked up by the same loop, because the lock is re-entrant.
                m_aAsyncNotify.Remove(0);
                DeliverNotify(*pMsg);
                delete pMsg;
            }
            return false;
        }
        case WM_TIMER:
            HandleTimer(wParam, lParam);
            return false;
        default:
            return false;
    }
}

void CPaintManagerUI::ReleaseControlTree()
{
    DeleteDelayedCleanup();
    {
        const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
        for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
            delete static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(i));
        }
        m_aAsyncNotify.Empty();
    }
    // The name table is emptied before the tree is deleted, so it never holds dead controls.
    m_mNameHash.RemoveAll();
    delete m_pRoot;
    m_pRoot = nullptr;
    ReleaseFont(m_ResInfo.m_DefaultFontInfo);
    RemoveAllDefaultAttributeList(false);
    RemoveAllStyle(false);
    RemoveAllTimers();
}

void CPaintManagerUI::DeleteDelayedCleanup()
{
    // Deleting may queue further controls; they wait for the next queue message.
    std::vector<CControlUI*> aControls;
    for (int i = 0; i < m_aDelayedCleanup.GetSize(); ++i) {
        aControls.push_back(static_cast<CControlUI*>(m_aDelayedCleanup.GetAt(i)));
    }
    // The list is emptied before any delete runs, so controls queued during deletion land in a
    // fresh list.
    m_aDelayedCleanup.Empty();
    for (CControlUI* pControl : aControls) {
        delete pControl;
    }
}

void CPaintManagerUI::DeliverNotify(TNotifyUI& Msg)
{
    // The source's own callback runs first, then every registered notifier in order.
    if (Msg.pSource != nullptr && Msg.pSource->OnNotify) Msg.pSource->OnNotify(&Msg);
    for (int i = 0; i < m_aNotifiers.GetSize(); ++i) {
        static_cast<INotifyUI*>(m_aNotifiers.GetAt(i))->Notify(Msg);
    }
}

void CPaintManagerUI::HandleTimer(WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        const auto* pTimer = static_cast<const TTimerEntry*>(m_aTimers.GetAt(i));
        // The window timer id arrives in the low word of wParam; killed rows are skipped, and only
        // the first match fires.
        if (pTimer->hWnd != m_hWndPaint || pTimer->uWinTimer != LOWORD(wParam) || pTimer->bKilled) continue;
        TEventUI event;
        event.nType = EVENT_TIMER;
        event.pSource = pTimer->pSender;
        event.dwTicks = ::GetTickCount();
        event.ptCursor = m_ptLastMousePos;
        // The control receives its own timer id, not the window's.
        event.wParam = pTimer->nLocalID;
        event.lParam = lParam;
        pTimer->pSender->Event(event);
        return;
    }
}

void CPaintManagerUI::ReleaseSharedResources()
{
    ReleaseFont(m_SharedResInfo.m_DefaultFontInfo);
    FreeStringTable(m_SharedResInfo.m_AttrHash);
    FreeStringTable(m_SharedResInfo.m_StyleHash);
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromNameHash(CControlUI* pThis, LPVOID pData)
{
    auto* pManager = static_cast<CPaintManagerUI*>(pData);
    const CSkinString sName = pThis->GetName();
    // Always returns null so that the walk continues through the whole tree.
    if (!sName.IsEmpty()) pManager->m_mNameHash.Set(sName, pThis);
    return nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromPoint(CControlUI* pThis, LPVOID pData)
{
    // PtInRect excludes the right and bottom edges: for {0, 0, 100, 20}, the point (100, 5)
    // misses.
    return ::PtInRect(&pThis->GetPos(), *static_cast<const POINT*>(pData)) ? pThis : nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromName(CControlUI* pThis, LPVOID pData)
{
    const CSkinString sName = pThis->GetName();
    if (sName.IsEmpty()) return nullptr;
    return sName.CompareNoCase(static_cast<LPCTSTR>(pData)) == 0 ? pThis : nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromTab(CControlUI* pThis, LPVOID pData)
{
    auto* pInfo = static_cast<TTabSearch*>(pData);
    // Forward, the focused control sets bNextIsIt so the next tab stop is returned. Backward, it
    // returns the tab stop seen just before it, and a null result lets the walk continue.
    if (pInfo->pFocus == pThis) {
        if (!pInfo->bForward) return pInfo->pLast;
        pInfo->bNextIsIt = true;
        return nullptr;
    }
    if ((pThis->GetControlFlags() & FLAG_TABSTOP) == 0) return nullptr;
    pInfo->pLast = pThis;
    // With no current focus, the first tab stop found is the answer.
    if (pInfo->bNextIsIt || pInfo->pFocus == nullptr) return pThis;
    return nullptr;
}

void CPaintManagerUI::MessageLoop()
{
    MSG msg = {};
    // Ends on WM_QUIT (0) or an error (-1). The manager's TranslateMessage always returns false,
    // so every message is translated and dispatched.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (CPaintManagerUI::TranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool CPaintManagerUI::TranslateMessage(const LPMSG)
{
    return false;
}

void CPaintManagerUI::Term()
{
    // Shuts down the process-wide state in this order: the resource archive, the shared tables,
    // the language strings and the resource manager.
    CloseResourceZip();
    ReleaseSharedResources();
    CLangManagerUI::ReleaseStringTable();
    CResourceManager::GetInstance()->Release();
}

}  // namespace SkinUI
