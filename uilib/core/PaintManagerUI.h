// The paint manager: one per skinned window, plus the process-wide resource settings.
#pragma once

#include "core/DPI.h"
#include "core/SkinString.h"
#include "core/StdPtrArray.h"
#include "core/StdStringPtrMap.h"
#include "core/UIDefines.h"
#include "core/UIEvents.h"

#include <memory>

namespace SkinUI {

class CControlUI;
class CLangManagerUI;
// An open ZIP archive of the resource settings (skin/ZipArchive.h).
struct TZipArchive;
typedef TZipArchive* HZIPARCHIVE;

// A font of the window's or the process's font table.
struct SKINUI_API TFontInfo {
    int id = -1;            // -1 for a default font
    HFONT hFont = nullptr;  // owned by the table
    CSkinString sFontName;
    int iSize = 0;  // pixels at 100 %
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    bool bDefault = false;
    TEXTMETRICW tm = {};  // tmHeight 0: not measured yet
};

// The resources of one window, or of the whole process.
struct SKINUI_API TResInfo {
    TFontInfo m_DefaultFontInfo;
    CStdStringPtrMap m_AttrHash;   // control class name -> owned CSkinString attribute list
    CStdStringPtrMap m_StyleHash;  // style name -> owned CSkinString attribute list
};

// Hosts a window's control tree: it owns the tree, files its controls by name, searches it, keeps the
// focus, the controls' timers and the notification listeners, and holds the styles, attribute lists and
// fonts controls look up. It also keeps the process-wide settings (module handles, where skin resources
// come from) and runs the message loop. Laying out and painting the window, routing input and the full
// resource tables arrive with the rest of the paint manager.
class SKINUI_API CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    void Init(HWND hWnd, LPCTSTR pstrName = nullptr);
    HWND GetPaintWindow() const { return m_hWndPaint; }
    // Marks the whole window for repainting.
    void Invalidate();
    CLangManagerUI* GetLangManager() const { return m_pLangManager; }

    // Control tree. The manager owns the root (and through it the tree) and the controls waiting for
    // delayed clean-up.
    // Attaches a new tree; the old root goes to delayed clean-up. The tree is laid out on the next paint.
    bool AttachDialog(CControlUI* pControl);
    // Attaches pControl's subtree to this manager under pParent (pControl's own parent when null) and
    // files its named controls in the name index. False for a null control.
    bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
    CControlUI* GetRoot() const;
    // Forgets a control that is being destroyed: focus, timers, name, post-paint entry, queued senders.
    void ReapObjects(CControlUI* pControl);
    // Detaches the control now and deletes it once the queue message has been handled (or with the
    // manager), so that a control can be removed while its own event handler runs.
    void AddDelayedCleanup(CControlUI* pControl);

    // Searches; all return null without a root.
    // The topmost visible, mouse-enabled control under the point.
    CControlUI* FindControl(POINT pt) const;
    // Exact, case-sensitive lookup in the name index; the control filed last under a name wins.
    CControlUI* FindControl(LPCTSTR pstrName) const;
    // The same searches below pParent (the root when null); names compare ignoring case there and the
    // first control met wins.
    CControlUI* FindSubControlByPoint(CControlUI* pParent, POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;

    // Layout triggers and invalidation.
    void NeedUpdate();
    bool IsUpdateNeeded() const;
    // Clamps rcItem in place (left and top to at least 0, right and bottom to at least left and top)
    // and invalidates it in the window.
    void Invalidate(RECT& rcItem);
    // Controls whose DoPostPaint runs after the tree has been painted, in list order.
    bool AddPostPaint(CControlUI* pControl);
    bool RemovePostPaint(CControlUI* pControl);

    // Focus.
    CControlUI* GetFocus() const;
    // Moves the focus with EVENT_KILLFOCUS/"killfocus" and EVENT_SETFOCUS/"setfocus"; a null, foreign,
    // hidden or disabled control leaves no control focused.
    void SetFocus(CControlUI* pControl);
    // Focuses the next (or previous) tab stop in document order, wrapping around.
    bool SetNextTabControl(bool bForward = true);

    // Timers of controls; each tick reaches the control as EVENT_TIMER with its own id in wParam.
    // False when the system refuses the timer or the control already runs nTimerID.
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    // Stops a running timer but keeps its record, so a later SetTimer reuses the system id.
    bool KillTimer(CControlUI* pControl, UINT nTimerID);
    // Removes every timer of the control.
    void KillTimer(CControlUI* pControl);
    void RemoveAllTimers();

    // Notifications. Listeners are not owned and must be removed before they die.
    bool AddNotifier(INotifyUI* pNotifier);
    bool RemoveNotifier(INotifyUI* pNotifier);
    // Synchronous: the sender's OnNotify source, then every listener, now. Asynchronous (callable from
    // any thread): queued and delivered when the window handles the queue message.
    void SendNotify(TNotifyUI& Msg, bool bAsync = false);
    void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool bAsync = false);
    // Posts the queue message unless one is pending.
    void PostAsyncNotify();
    // Notifications then carry their sender's virtual window name.
    void UsedVirtualWnd(bool bUsed);

    // Resources controls use.
    // The window's default font, else the process's; its text metrics are measured on first use.
    TFontInfo* GetDefaultFontInfo();
    // Drops a cached image so that it is loaded again.
    void RemoveImage(LPCTSTR bitmap, bool bShared = false);
    // Attribute lists applied to every new control of a class; a later list replaces an earlier one.
    void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared = false);
    // The window's list, else the process's; null when absent.
    LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const;
    void RemoveAllDefaultAttributeList(bool bShared = false);
    // Named attribute lists; an attribute whose value is a style name applies the style.
    void AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared = false);
    // The window's style, else the process's; null when absent.
    LPCTSTR GetStyle(LPCTSTR pName) const;
    void RemoveAllStyle(bool bShared = false);
    // The global colour adjustment (hue 0..360, saturation and lightness 0..200); returns whether it is on.
    static bool GetHSL(short* H, short* S, short* L);
    // The window's scale, created on first use at 100 %.
    CDPI* GetDPIObj();
    // The script function of that name; null, as no script engine is registered.
    static LPVOID GetScriptFunAddress(LPCTSTR lpFunName);

    // The manager's handling of its window's messages; true when consumed. So far: the queue message
    // (delayed clean-up, then queued notifications) and control timers.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // Process-wide module and resource settings.
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    // Folder of the module file of the instance, with a trailing backslash; empty without an instance.
    static CSkinString GetInstancePath();
    static CSkinString GetCurrentPath();
    static void SetCurrentPath(LPCTSTR pStrPath);
    static void SetResourceDll(HINSTANCE hInst);
    // The module searched for executable resources: the resource DLL, else the instance.
    static HINSTANCE GetResourceDll();
    // Stores the folder, appending a backslash unless it is empty or already ends in a separator.
    static void SetResourcePath(LPCTSTR pStrPath);
    static const CSkinString& GetResourcePath();
    static void SetResourceType(int nType);
    static int GetResourceType();
    // A ZIP archive relative to the resource folder. Nothing happens when name and flag are the current
    // ones; otherwise an open cached archive is closed and, with bCachedResourceZip, the new one is opened
    // now and kept open (the handle stays null when it cannot be). Uncached archives are opened per read.
    static void SetResourceZip(LPCTSTR pstrZip, bool bCachedResourceZip = false, LPCTSTR password = nullptr);
    // A ZIP archive held in memory, named "membuffer" and always cached. Only the first one given is kept
    // (until Term); the bytes are not copied and must stay valid while it is set.
    static void SetResourceZip(LPVOID pVoid, unsigned int len, LPCTSTR password = nullptr);
    static const CSkinString& GetResourceZip();
    static const CSkinString& GetResourceZipPwd();
    // The archive kept open by a cached setting; null when none is open.
    static HZIPARCHIVE GetResourceZipHandle();
    static bool IsCachedResourceZip();

    // Runs the UI thread's message loop until WM_QUIT.
    static void MessageLoop();
    // Offers a message to the managers' pre-message filters and accelerators; true when one consumed it.
    static bool TranslateMessage(const LPMSG pMsg);
    // Releases the process-wide tables at library shutdown.
    static void Term();

private:
    // Closes a cached archive and forgets the ZIP name, flag and password.
    static void CloseResourceZip();

    // Keeps GDI+ started for the manager's lifetime.
    class CGdiplusSession {
    public:
        CGdiplusSession();
        ~CGdiplusSession();
        CGdiplusSession(const CGdiplusSession&) = delete;
        CGdiplusSession& operator=(const CGdiplusSession&) = delete;

    private:
        ULONG_PTR m_token = 0;
    };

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

    // Deletes the tree, the controls waiting for clean-up, the queued notifications, the timers and the
    // window's attribute lists and styles.
    void ReleaseControlTree();
    // Deletes the controls waiting for clean-up.
    void DeleteDelayedCleanup();
    void DeliverNotify(TNotifyUI& Msg);
    void HandleTimer(WPARAM wParam, LPARAM lParam);
    // Releases the process-wide default font, attribute lists and styles.
    static void ReleaseSharedResources();

    // Tree search callbacks.
    // Files the control in the name index; never matches.
    static CControlUI* CALLBACK __FindControlFromNameHash(CControlUI* pThis, LPVOID pData);
    // Matches a control whose rectangle holds the POINT.
    static CControlUI* CALLBACK __FindControlFromPoint(CControlUI* pThis, LPVOID pData);
    // Matches a named control whose name equals the text, ignoring case.
    static CControlUI* CALLBACK __FindControlFromName(CControlUI* pThis, LPVOID pData);
    // Matches the tab stop after (or before) the current control of a tab search.
    static CControlUI* CALLBACK __FindControlFromTab(CControlUI* pThis, LPVOID pData);

    HWND m_hWndPaint = nullptr;
    CLangManagerUI* m_pLangManager;

    CGdiplusSession m_gdiplus;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pLastFocus = nullptr;  // the control that last lost the focus through SetFocus
    POINT m_ptLastMousePos = {-1, -1};
    UINT m_uTimerID = 0x1000;  // last system timer id handed out
    bool m_bFirstLayout = true;
    bool m_bUpdateNeeded = false;
    bool m_bFocusNeeded = false;
    bool m_bUsedVirtualWnd = false;
    bool m_bAsyncNotifyPosted = false;  // guarded by m_lockAsyncNotify
    CStdPtrArray m_aNotifiers;
    CStdPtrArray m_aTimers;  // owned timer records
    CStdPtrArray m_aPostPaintControls;
    CStdPtrArray m_aDelayedCleanup;  // owned controls
    CStdPtrArray m_aAsyncNotify;     // owned TNotifyUI copies, guarded by m_lockAsyncNotify
    CQueueLock m_lockAsyncNotify;
    CStdStringPtrMap m_mNameHash;
    TResInfo m_ResInfo;
    std::unique_ptr<CDPI> m_pDPI;

    static HINSTANCE m_hInstance;
    static HINSTANCE m_hResourceInstance;
    static CSkinString m_pStrResourcePath;
    static CSkinString m_pStrResourceZip;
    static CSkinString m_pStrResourceZipPwd;
    static bool m_bCachedResourceZip;
    static HZIPARCHIVE m_hResourceZip;
    static int m_nResType;

    static TResInfo m_SharedResInfo;
    static short m_H;
    static short m_S;
    static short m_L;
    static bool m_bUseHSL;
};

}  // namespace SkinUI
