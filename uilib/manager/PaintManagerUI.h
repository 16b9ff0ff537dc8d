// The paint manager: one per skinned window, plus the process-wide resource settings. This header is
// the manager's table of contents; the parts it forwards to document each call.
#pragma once

#include "base/DPI.h"
#include "base/Handles.h"
#include "base/SkinString.h"
#include "base/StdPtrArray.h"
#include "base/StdStringPtrMap.h"
#include "base/UIDefines.h"
#include "base/UIEvents.h"
#include "control/ControlHost.h"
#include "manager/DropTarget.h"
#include "manager/InputRouter.h"
#include "manager/ResourceTables.h"
#include "manager/ScriptManager.h"
#include "manager/ShadowUI.h"
#include "manager/WindowSurface.h"
#include "render/FontImageInfo.h"

#include <memory>

namespace SkinUI {

class CAccessibleHostUI;
class CControlUI;
class CLangManagerUI;
struct TDrawInfo;
// An open ZIP archive of the resource settings (skin/ZipArchive.h).
struct TZipArchive;
typedef TZipArchive* HZIPARCHIVE;

// The window message that delivers queued notifications (wParam and lParam 0).
constexpr UINT UIMSG_ASYNC_NOTIFY = WM_APP + 1;
// Posted to the window after its DPI changed (wParam and lParam 0), for what else depends on the scale.
constexpr UINT UIMSG_SET_DPI = WM_USER + 3;
// Posted by the window's first paint (wParam and lParam 0): registers the window as a drop target, which
// the first picture does not need.
constexpr UINT UIMSG_AFTER_FIRST_PAINT = WM_APP + 3;

// A control plug-in's "CreateControl" export: a new control for an element name it knows, else null.
using LPCREATECONTROL = CControlUI* (*)(LPCTSTR pstrType);

// Hosts one window's control tree and everything the tree needs from its window. The manager is a
// front: it keeps the tree, the window handle, the name index, the option groups and the searches, and
// forwards every other name in one line to one of its parts:
//   CWindowSurface (WindowSurface.h): hosting, window settings, layout and painting;
//   CInputRouter (InputRouter.h): input, focus, timers, notifications and screen readers;
//   CResourceTables (ResourceTables.h): the window's and the process's fonts, images and styles;
//   CResourceSettings (skin/ResourceSettings.h): the process-wide module and resource settings.
// Everything except the queued SendNotify runs on the thread that owns the window.
class SKINUI_API CPaintManagerUI : public CIDropTarget, public CControlHost {
public:
    // Life cycle: Init binds the manager to its window and names it for GetPaintManager.
    CPaintManagerUI();
    ~CPaintManagerUI() override;
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;
    CPaintManagerUI* AsPaintManager() override;
    void Init(HWND hWnd, LPCTSTR pstrName = nullptr);
    LPCTSTR GetName() const;
    HWND GetPaintWindow() const override;
    HDC GetPaintDC() const override;
    HWND GetTooltipWindow() const;
    HBITMAP GetOffscreenBitmap() const;
    CLangManagerUI* GetLangManager() const override;
    CShadowUI* GetShadow();
    static CPaintManagerUI* GetPaintManager(LPCTSTR pstrName);
    static CStdPtrArray* GetPaintManagers();

    // Window settings, most of them from the skin's Window element (surface; NoActivate: input).
    SIZE GetClientSize() const;
    SIZE GetInitSize() const;
    void SetInitSize(int cx, int cy);
    const RECT& GetSizeBox() const;
    void SetSizeBox(const RECT& rcSizeBox);
    const RECT& GetCaptionRect() const;
    void SetCaptionRect(const RECT& rcCaption);
    SIZE GetRoundCorner() const;
    void SetRoundCorner(int cx, int cy);
    SIZE GetMinInfo() const;
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const;
    void SetMaxInfo(int cx, int cy);
    bool IsShowUpdateRect() const;
    void SetShowUpdateRect(bool bShow);
    bool IsNoActivate() const override;
    void SetNoActivate(bool bNoActivate);
    BYTE GetOpacity() const;
    void SetOpacity(BYTE nOpacity);
    bool IsLayered() const override;
    void SetLayered(bool bLayered);
    const RECT& GetLayeredInset() const;
    void SetLayeredInset(const RECT& rcLayeredInset);
    BYTE GetLayeredOpacity() const;
    void SetLayeredOpacity(BYTE nOpacity);
    LPCTSTR GetLayeredImage() const;
    void SetLayeredImage(LPCTSTR pstrImage);
    bool IsUseGdiplusText() const override;
    void SetUseGdiplusText(bool bUse);
    int GetGdiplusTextRenderingHint() const override;
    void SetGdiplusTextRenderingHint(int trh);
    bool IsInitWindowParameter() const;
    void SetInitWindowParameter(bool bInit);

    // Control tree: the manager owns the root and the controls waiting for delayed clean-up.
    bool AttachDialog(CControlUI* pControl);
    bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr) override;
    CControlUI* GetRoot() const override;
    void ReapObjects(CControlUI* pControl) override;
    void AddDelayedCleanup(CControlUI* pControl) override;

    // Searches by point, name and class name; all return null without a root.
    CControlUI* FindControl(POINT pt) const override;
    CControlUI* FindControl(LPCTSTR pstrName) const override;
    CControlUI* FindSubControlByPoint(CControlUI* pParent, POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const override;
    CControlUI* FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass, int iIndex = 0);
    CStdPtrArray* FindSubControlsByClass(CControlUI* pParent, LPCTSTR pstrClass);
    CStdPtrArray* GetFoundControls();
    static CControlUI* CALLBACK __FindControlFromCount(CControlUI* pThis, LPVOID pData);

    // Frees a byte block the library allocated for its caller; null is ignored.
    static void DeletePtr(void* ptr);

    // Layout triggers and invalidation (surface).
    void NeedUpdate() override;
    bool IsUpdateNeeded() const;
    void Invalidate() override;
    void Invalidate(RECT& rcItem) override;
    void LockUpdate(bool bLock);
    bool IsLockUpdate() const;
    bool IsPainting() const;
    void SetPainting(bool bIsPainting);

    // Controls painted again after the tree, and native child windows hosted by controls (surface).
    bool AddPostPaint(CControlUI* pControl) override;
    bool RemovePostPaint(CControlUI* pControl) override;
    bool IsPostPaint(CControlUI* pControl) const;
    bool SetPostPaintIndex(CControlUI* pControl, int iIndex);
    int GetPostPaintCount() const;
    bool AddNativeWindow(CControlUI* pControl, HWND hChildWnd);
    bool RemoveNativeWindow(HWND hChildWnd);
    int GetNativeWindowCount() const;
    RECT GetNativeWindowRect(HWND hChildWnd) const;

    // Focus and tab order (input).
    CControlUI* GetFocus() const override;
    void SetFocus(CControlUI* pControl) override;
    void SetFocusNeeded(CControlUI* pControl);
    CControlUI* GetLastFocus() const;
    bool SetNextTabControl(bool bForward = true) override;
    bool IsFocusMarkShown() const;

    // Screen readers (input).
    CAccessibleHostUI* GetAccessibleHost() override;
    void NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl) override;

    // Mouse capture, position, hover and drag image (input).
    void SetCapture() override;
    void ReleaseCapture() override;
    bool IsCaptured() const override;
    POINT GetMousePos() const override;
    int GetHoverTime() const;
    void SetHoverTime(int iTime);
    HBITMAP GetDragImage() const;

    // Timers of controls (input).
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) override;
    bool KillTimer(CControlUI* pControl, UINT nTimerID) override;
    void KillTimer(CControlUI* pControl) override;
    void RemoveAllTimers();

    // Option groups: options of one group behave as radio buttons.
    bool AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) override;
    CStdPtrArray* GetOptionGroup(LPCTSTR pStrGroupName) override;
    void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) override;
    void RemoveAllOptionGroups();

    // Listeners and hooks, none of them owned: their owners remove them before they die (input).
    bool AddNotifier(INotifyUI* pNotifier);
    bool RemoveNotifier(INotifyUI* pNotifier);
    bool AddPreMessageFilter(IMessageFilterUI* pFilter);
    bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
    bool AddMessageFilter(IMessageFilterUI* pFilter) override;
    bool RemoveMessageFilter(IMessageFilterUI* pFilter) override;
    bool AddTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator);
    bool RemoveTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator);
    bool AddMouseLeaveNeeded(CControlUI* pControl);
    bool RemoveMouseLeaveNeeded(CControlUI* pControl);

    // Notifications, now or queued from any thread (input).
    void SendNotify(TNotifyUI& Msg, bool bAsync = false) override;
    void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool bAsync = false) override;
    void PostAsyncNotify();
    void UsedVirtualWnd(bool bUsed) override;

    // Colours; with bShared the process's value (resources).
    DWORD GetDefaultDisabledColor() const override;
    void SetDefaultDisabledColor(DWORD dwColor, bool bShared = false);
    DWORD GetDefaultFontColor() const override;
    void SetDefaultFontColor(DWORD dwColor, bool bShared = false);
    DWORD GetDefaultLinkFontColor() const override;
    void SetDefaultLinkFontColor(DWORD dwColor, bool bShared = false);
    DWORD GetDefaultLinkHoverFontColor() const override;
    void SetDefaultLinkHoverFontColor(DWORD dwColor, bool bShared = false);
    DWORD GetDefaultSelectedBkColor() const override;
    void SetDefaultSelectedBkColor(DWORD dwColor, bool bShared = false);
    bool IsForceUseSharedRes() const;
    void SetForceUseSharedRes(bool bForce);

    // Fonts by id, at 100 % scaled by the window's DPI (resources).
    void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                        bool bShared = false);
    HFONT AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                  bool bShared = false) override;
    void AddFontArray(LPCTSTR pstrPath);
    HFONT GetFont(int id) override;
    HFONT GetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic) override;
    int GetFontIndex(HFONT hFont, bool bShared = false);
    int GetFontIndex(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared = false);
    void RemoveFont(HFONT hFont, bool bShared = false);
    void RemoveFont(int id, bool bShared = false);
    void RemoveAllFonts(bool bShared = false);
    TFontInfo* GetFontInfo(int id) override;
    TFontInfo* GetFontInfo(int iIndex, bool bShared);
    TFontInfo* GetFontInfo(HFONT hFont) override;
    TFontInfo* GetDefaultFontInfo() override;
    int GetCustomFontCount(bool bShared = false) const;
    void RebuildFont(TFontInfo* pFontInfo);

    // Images by name, loaded on demand, and the colour adjustment of images (resources).
    const TImageInfo* GetImage(LPCTSTR bitmap);
    const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0, int width = 0, int height = 0,
                                 DWORD fillcolor = 0, bool bUseHSL = false, HINSTANCE instance = nullptr) override;
    const TImageInfo* AddImage(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0, int width = 0, int height = 0,
                               DWORD fillcolor = 0, bool bUseHSL = false, bool bShared = false,
                               HINSTANCE instance = nullptr);
    const TImageInfo* AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight, bool bAlpha,
                               bool bShared = false);
    const TImageInfo* GetImageString(LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr);
    void RemoveImage(LPCTSTR bitmap, bool bShared = false) override;
    void RemoveAllImages(bool bShared = false);
    void ReloadImages();
    static void ReloadSharedImages();
    static void ReloadSkin();
    static void SetHSL(bool bUseHSL, short H, short S, short L);
    static bool GetHSL(short* H, short* S, short* L);
    void AdjustImagesHSL();
    static void AdjustSharedImagesHSL();

    // Default attribute lists, styles, parsed image descriptors, window attributes (resources).
    void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared = false);
    LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const override;
    bool RemoveDefaultAttributeList(LPCTSTR pStrControlName, bool bShared = false);
    void RemoveAllDefaultAttributeList(bool bShared = false);
    void AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared = false);
    LPCTSTR GetStyle(LPCTSTR pName) const override;
    const CStdStringPtrMap& GetStyles(bool bShared = false) const;
    bool RemoveStyle(LPCTSTR pName, bool bShared = false);
    void RemoveAllStyle(bool bShared = false);
    TDrawInfo* GetDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify) override;
    void RemoveDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify);
    void RemoveAllDrawInfos();
    void AddWindowCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr);
    LPCTSTR GetWindowCustomAttribute(LPCTSTR pstrName) const;
    bool RemoveWindowCustomAttribute(LPCTSTR pstrName);
    void RemoveAllWindowCustomAttribute();

    // DPI: the window's scale and a switch to another DPI, which resets the scaled resources.
    CDPI* GetDPIObj() override;
    void SetDPI(int iDPI);
    static void SetAllDPI(int iDPI);
    void ResetDPIAssets();

    // Control plug-ins and the script engine; the installer uses neither.
    static bool LoadPlugin(LPCTSTR pstrModuleName);
    static CStdPtrArray* GetPlugins();
    static void LoadScriptPlugin(CREATESCRIPTENGINE pFunCreate, DELETESCRIPTENGINE pFunDelete);
    static IScriptManager* GetScriptEngine(bool bCreate = true);
    static bool AddScriptFile(LPCTSTR pstrFileName, LPCTSTR pstrLanguageType = L"C");
    static bool CompileScript();
    static LPVOID GetScriptFunAddress(LPCTSTR lpFunName);
    static bool ExecuteScript(LPVOID pFun, CControlUI* pControl);
    static bool ExecuteScript(LPVOID pFun, CControlUI* pControl, HDC hDC, const RECT& rcPaint);
    static bool ExecuteScript(LPVOID pFun, CControlUI* pControl, TEventUI& event);
    static bool ExecuteScript(LPVOID pFun, CControlUI* pControl, TNotifyUI& msg);

    // Window messages before the window's own handling, keys before dispatch, accelerators, drops.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool TranslateAccelerator(LPMSG pMsg);
    bool OnDrop(FORMATETC* pFmtEtc, STGMEDIUM& medium, DWORD* pdwEffect) override;

    // Process-wide module and resource settings (CResourceSettings).
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    static CSkinString GetInstancePath();
    static CSkinString GetCurrentPath();
    static void SetCurrentPath(LPCTSTR pStrPath);
    static void SetResourceDll(HINSTANCE hInst);
    static HINSTANCE GetResourceDll();
    static void SetResourcePath(LPCTSTR pStrPath);
    static const CSkinString& GetResourcePath();
    static void SetResourceType(int nType);
    static int GetResourceType();
    static void SetResourceZip(LPCTSTR pstrZip, bool bCachedResourceZip = false, LPCTSTR password = nullptr);
    static void SetResourceZip(LPVOID pVoid, unsigned int len, LPCTSTR password = nullptr);
    static const CSkinString& GetResourceZip();
    static const CSkinString& GetResourceZipPwd();
    static HZIPARCHIVE GetResourceZipHandle();
    static bool IsCachedResourceZip();

    // The UI thread's message loop and its translation; library shutdown.
    static void MessageLoop();
    static bool TranslateMessage(const LPMSG pMsg);
    static void Term();

private:
    // The parts reach the tree, the window and each other through the front.
    friend class CInputRouter;
    friend class CWindowSurface;

    // Drops the window's resource tables, option groups and timers.
    void RemoveWindowResources();
    // Asks for UIMSG_AFTER_FIRST_PAINT once, from the first paint after Init.
    void PostAfterFirstPaint();

    // Tree search callbacks; a non-null result ends the search.
    static CControlUI* CALLBACK __FindControlFromPoint(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK __FindControlFromName(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK __FindControlFromClass(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK __FindControlsFromClass(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK __FindControlFromNameHash(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK __FindControlsFromUpdate(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK __FindControlFromTab(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK __FindControlFromShortcut(CControlUI* pThis, LPVOID pData);

    CSkinString m_sName;
    HWND m_hWndPaint = nullptr;
    CControlUI* m_pRoot = nullptr;
    CStdPtrArray m_aFoundControls;    // the last search's list, reused by the next
    CStdStringPtrMap m_mNameHash;     // name -> control
    CStdStringPtrMap m_mOptionGroup;  // group name -> owned CStdPtrArray
    CResourceTables m_resources{*this};
    CShadowUI m_shadow;
    std::unique_ptr<CDPI> m_pDPI;
    CInputRouter m_input{*this};
    CWindowSurface m_surface{*this};
    std::unique_ptr<CLangManagerUI> m_pLangManager;
    bool m_bDropTargetWaits = false;  // the drop target is registered after the first paint

    static CStdPtrArray m_aPreMessages;  // every manager that has a window
    static CStdPtrArray m_aPlugins;      // LPCREATECONTROL functions
    static IScriptManager* m_pSharedScriptEngine;
    static CREATESCRIPTENGINE m_funCreateScriptEngine;
    static DELETESCRIPTENGINE m_funDeleteScriptEngine;

public:
    // Design-mode switches of an editor; with UIDESIGNMODE set, SetFocus leaves the native focus alone.
    static int UIDESIGNMODE;
    static int UIDESIGNPREVIEW;
};

}  // namespace SkinUI
