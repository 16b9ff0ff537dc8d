// The paint manager: one per skinned window, plus the process-wide resource settings.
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

#include <commctrl.h>

#include <memory>
#include <vector>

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

// A control plug-in's "CreateControl" export: a new control for an element name it knows, else null.
using LPCREATECONTROL = CControlUI* (*)(LPCTSTR pstrType);

// Hosts one window's control tree and everything the tree needs from its window.
//
// Layout and painting: the tree is laid out before a paint when something asked for an update (only
// the topmost controls that did, unless the root itself did) and painted through a client-sized 32-bit
// off-screen bitmap, only where the window was invalidated. A layered window is presented with
// UpdateLayeredWindow and per-pixel alpha: pixels no control touched stay transparent.
//
// Input: the window's messages (MessageHandler) become TEventUI events for single controls: hover with
// enter and leave through the system's mouse tracking, the pressed control that keeps the mouse while a
// button is down, the focus with tab order, keys, timers and tooltips. Return and Escape press the
// controls marked "default" and "cancel"; a new tree first focuses its "default" control.
//
// Screen readers: WM_GETOBJECT is answered with the window's accessible tree (control/AccessibleUI.h),
// whose nodes are disconnected when their control or the window goes.
//
// Notifications: controls report actions as TNotifyUI records, delivered to every listener at once or,
// from any thread, queued and delivered on the window's thread (one queue message at most is pending).
//
// Resources: fonts by id, images by name, default attribute lists, styles and custom attributes, each
// kept per window and for the whole process; lookups try the window's table first.
//
// Everything except the queued SendNotify runs on the thread that owns the window.
class SKINUI_API CPaintManagerUI : public CIDropTarget, public CControlHost {
public:
    CPaintManagerUI();
    ~CPaintManagerUI() override;
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;
    // What controls and drawing see of the manager is CControlHost; this is the way back.
    CPaintManagerUI* AsPaintManager() override;

    // Life cycle. Init forgets the window's resources, timers and names and binds the manager to hWnd
    // (its DC, the message loop's list, OLE drops). pstrName names the manager for GetPaintManager.
    void Init(HWND hWnd, LPCTSTR pstrName = nullptr);
    LPCTSTR GetName() const;
    HWND GetPaintWindow() const override;
    HDC GetPaintDC() const override;
    HWND GetTooltipWindow() const;
    // The client-sized 32-bit bottom-up DIB section the window is painted through (premultiplied alpha
    // in a layered window); null before the first paint.
    HBITMAP GetOffscreenBitmap() const;
    CLangManagerUI* GetLangManager() const override;
    CShadowUI* GetShadow();
    // The first manager of the process whose name equals pstrName (case-sensitive); null for none.
    static CPaintManagerUI* GetPaintManager(LPCTSTR pstrName);
    // Every manager that has a window, in Init order.
    static CStdPtrArray* GetPaintManagers();

    // Window settings, most of them from the skin's Window element.
    SIZE GetClientSize() const;
    SIZE GetInitSize() const;
    // Also resizes the window while no tree is attached.
    void SetInitSize(int cx, int cy);
    // Widths of the resize borders, read by the frame window's hit test.
    const RECT& GetSizeBox() const;
    void SetSizeBox(const RECT& rcSizeBox);
    // The caption area, read by the frame window's hit test.
    const RECT& GetCaptionRect() const;
    void SetCaptionRect(const RECT& rcCaption);
    SIZE GetRoundCorner() const;
    void SetRoundCorner(int cx, int cy);
    // Tracking limits applied on WM_GETMINMAXINFO; 0 means none.
    SIZE GetMinInfo() const;
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const;
    void SetMaxInfo(int cx, int cy);
    // Frames every painted area in red (non-layered windows only).
    bool IsShowUpdateRect() const;
    void SetShowUpdateRect(bool bShow);
    // Mouse buttons then leave the native focus where it is.
    bool IsNoActivate() const override;
    void SetNoActivate(bool bNoActivate);
    // Constant alpha of the whole window through SetLayeredWindowAttributes.
    BYTE GetOpacity() const;
    void SetOpacity(BYTE nOpacity);
    // Per-pixel-alpha mode. Ignored without a window, for child windows and when unchanged.
    bool IsLayered() const override;
    void SetLayered(bool bLayered);
    // Margins between the window edge and the root in layered mode.
    const RECT& GetLayeredInset() const;
    void SetLayeredInset(const RECT& rcLayeredInset);
    // Constant alpha applied when a layered window is presented.
    BYTE GetLayeredOpacity() const;
    void SetLayeredOpacity(BYTE nOpacity);
    // An image descriptor whose alpha shapes the layered window.
    LPCTSTR GetLayeredImage() const;
    void SetLayeredImage(LPCTSTR pstrImage);
    // Text drawing through GDI+ and its rendering hint.
    bool IsUseGdiplusText() const override;
    void SetUseGdiplusText(bool bUse);
    int GetGdiplusTextRenderingHint() const override;
    void SetGdiplusTextRenderingHint(int trh);
    // Whether the skin's Window attributes were applied already; the builder applies them once.
    bool IsInitWindowParameter() const;
    void SetInitWindowParameter(bool bInit);

    // Control tree. The manager owns the root (and through it the tree) and the controls waiting for
    // delayed clean-up.
    // Attaches a new tree; the old root goes to delayed clean-up. The next paint lays the tree out and
    // sends "windowinit".
    bool AttachDialog(CControlUI* pControl);
    // Attaches pControl's subtree to this manager under pParent (pControl's own parent when null) and
    // files its named controls in the name index. False for a null control.
    bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr) override;
    CControlUI* GetRoot() const override;
    // Forgets a control that is being destroyed: input state, timers, name, post-paint entry, queued senders.
    void ReapObjects(CControlUI* pControl) override;
    // Detaches the control now and deletes it once the queue message has been handled (or with the
    // manager), so that a control can be removed while its own event handler runs.
    void AddDelayedCleanup(CControlUI* pControl) override;

    // Searches; all return null without a root.
    // The topmost visible, mouse-enabled control under the point.
    CControlUI* FindControl(POINT pt) const override;
    // Exact, case-sensitive lookup in the name index; the control filed last under a name wins.
    CControlUI* FindControl(LPCTSTR pstrName) const override;
    // The same searches below pParent (the root when null); names compare ignoring case there and the
    // first control met wins.
    CControlUI* FindSubControlByPoint(CControlUI* pParent, POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const override;
    // The iIndex-th control (0-based, containers before their children) of that class name ("*": any).
    CControlUI* FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass, int iIndex = 0);
    // Every control of that class name ("*": any); the list is reused by the next search.
    CStdPtrArray* FindSubControlsByClass(CControlUI* pParent, LPCTSTR pstrClass);
    CStdPtrArray* GetFoundControls();
    // Search callback that counts the controls it visits into the int that pData points to and never
    // matches, so a FindControl walk with it counts a subtree under the walk's flags.
    static CControlUI* CALLBACK __FindControlFromCount(CControlUI* pThis, LPVOID pData);

    // Frees a block the library allocated as bytes for its caller (such as the buffers of
    // LoadImage2Memory), so that a program with a heap of its own can hand it back; null is ignored.
    static void DeletePtr(void* ptr);

    // Layout triggers and invalidation.
    // The next paint lays out the controls that asked for an update.
    void NeedUpdate() override;
    bool IsUpdateNeeded() const;
    // Marks the whole client area for repainting.
    void Invalidate() override;
    // Clamps rcItem in place (left and top to at least 0, right and bottom to at least left and top)
    // and marks it for repainting.
    void Invalidate(RECT& rcItem) override;
    // While locked, paints skip the layout.
    void LockUpdate(bool bLock);
    bool IsLockUpdate() const;
    bool IsPainting() const;
    void SetPainting(bool bIsPainting);

    // Controls whose DoPostPaint runs after the tree has been painted, in list order.
    bool AddPostPaint(CControlUI* pControl) override;
    bool RemovePostPaint(CControlUI* pControl) override;
    bool IsPostPaint(CControlUI* pControl) const;
    bool SetPostPaintIndex(CControlUI* pControl, int iIndex);
    int GetPostPaintCount() const;

    // Native child windows hosted by controls; a layered window paints them itself.
    bool AddNativeWindow(CControlUI* pControl, HWND hChildWnd);
    bool RemoveNativeWindow(HWND hChildWnd);
    int GetNativeWindowCount() const;
    // The child's window rectangle in client coordinates.
    RECT GetNativeWindowRect(HWND hChildWnd) const;

    // Focus.
    CControlUI* GetFocus() const override;
    // Moves the focus with EVENT_KILLFOCUS/"killfocus" and EVENT_SETFOCUS/"setfocus"; a null, foreign,
    // hidden or disabled control leaves no control focused.
    void SetFocus(CControlUI* pControl) override;
    // The focus goes to pControl on the next paint, through the full set-focus sequence.
    void SetFocusNeeded(CControlUI* pControl);
    // The control that last lost the focus through SetFocus while it is still enabled and visible.
    CControlUI* GetLastFocus() const;
    // Focuses the next (or previous) tab stop in document order, wrapping around; controls whose
    // "tabstop" is false are passed over.
    bool SetNextTabControl(bool bForward = true) override;
    // Whether the focused control is marked: once Tab moved the focus, a control without a focused
    // look of its own gets a 1-pixel dotted rectangle on its edge.
    bool IsFocusMarkShown() const;

    // Screen readers. The window's accessible nodes, made on first use; null without a window.
    CAccessibleHostUI* GetAccessibleHost() override;
    // Raises the WinEvent (EVENT_OBJECT_*) for the control's node when a client listens.
    void NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl) override;

    // Mouse capture, position and hover.
    void SetCapture() override;
    void ReleaseCapture() override;
    bool IsCaptured() const override;
    // The last mouse position, client coordinates.
    POINT GetMousePos() const override;
    // Milliseconds the mouse must rest before a hover (while no tooltip window exists).
    int GetHoverTime() const;
    void SetHoverTime(int iTime);
    // The picture of the control being dragged, or the last picture dropped on the window.
    HBITMAP GetDragImage() const;

    // Timers of controls; each tick reaches the control as EVENT_TIMER with its own id in wParam. The
    // manager uses system timer ids 0 to 239 of its window only.
    // False when the system refuses the timer or the control already runs nTimerID.
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) override;
    // Stops a running timer but keeps its record, so a later SetTimer reuses the system id.
    bool KillTimer(CControlUI* pControl, UINT nTimerID) override;
    // Removes every timer of the control.
    void KillTimer(CControlUI* pControl) override;
    void RemoveAllTimers();

    // Option groups: options of one group behave as radio buttons.
    // False when the control is in the group already.
    bool AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) override;
    CStdPtrArray* GetOptionGroup(LPCTSTR pStrGroupName) override;
    // A group that becomes empty is deleted.
    void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) override;
    void RemoveAllOptionGroups();

    // Listeners and hooks, none of them owned: their owners remove them before they die.
    bool AddNotifier(INotifyUI* pNotifier);
    bool RemoveNotifier(INotifyUI* pNotifier);
    // Consulted by PreMessageHandler.
    bool AddPreMessageFilter(IMessageFilterUI* pFilter);
    bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
    // Consulted first by MessageHandler.
    bool AddMessageFilter(IMessageFilterUI* pFilter) override;
    bool RemoveMessageFilter(IMessageFilterUI* pFilter) override;
    // Consulted by TranslateAccelerator.
    bool AddTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator);
    bool RemoveTranslateAccelerator(ITranslateAccelerator* pTranslateAccelerator);
    // Controls that also receive every EVENT_MOUSELEAVE; null and controls listed already are ignored.
    bool AddMouseLeaveNeeded(CControlUI* pControl);
    bool RemoveMouseLeaveNeeded(CControlUI* pControl);

    // Notifications. Synchronous: the sender's OnNotify source, then every listener, now. Asynchronous
    // (callable from any thread): queued and delivered when the window handles the queue message.
    void SendNotify(TNotifyUI& Msg, bool bAsync = false) override;
    void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool bAsync = false) override;
    // Posts the queue message unless one is pending.
    void PostAsyncNotify();
    // Notifications then carry their sender's virtual window name.
    void UsedVirtualWnd(bool bUsed) override;

    // Colours. The setters change the window's value or, with bShared, the process's value and also the
    // window's when the window still had the old process value.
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

    // Everything the window adds from now on goes to the process's tables.
    bool IsForceUseSharedRes() const;
    void SetForceUseSharedRes(bool bForce);

    // Fonts. Sizes are pixels at 100 % and are scaled by the window's DPI object.
    // Replaces the window's (or the process's) default font; nothing changes when it cannot be made.
    void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                        bool bShared = false);
    // Creates font id (an empty name keeps the system face); a font of that id is deleted first. Null
    // when the font cannot be made, which leaves the old one.
    HFONT AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                  bool bShared = false) override;
    // Makes the fonts of a font file from the resource source (or a plain path) available to the process.
    void AddFontArray(LPCTSTR pstrPath);
    // Font id from the window's table, else the process's; the default font when absent or negative.
    HFONT GetFont(int id) override;
    // The first font of that exact face, size and style (window's table first); null when none.
    HFONT GetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic) override;
    // The id of a font of the chosen table, or -1.
    int GetFontIndex(HFONT hFont, bool bShared = false);
    int GetFontIndex(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared = false);
    void RemoveFont(HFONT hFont, bool bShared = false);
    void RemoveFont(int id, bool bShared = false);
    void RemoveAllFonts(bool bShared = false);
    // The record of font id (window, then process), else of the default font; metrics measured.
    TFontInfo* GetFontInfo(int id) override;
    // The iIndex-th record of the chosen table in its iteration order, or null.
    TFontInfo* GetFontInfo(int iIndex, bool bShared);
    // The record of that font handle, else of the default font; metrics measured.
    TFontInfo* GetFontInfo(HFONT hFont) override;
    // The window's default font, else the process's; metrics measured.
    TFontInfo* GetDefaultFontInfo() override;
    int GetCustomFontCount(bool bShared = false) const;
    // Recreates the record's font at the window's current scale.
    void RebuildFont(TFontInfo* pFontInfo);

    // Images. The key of an image is its name, or "name-width-height-FILLCOLOR" when a size or fill
    // colour is asked for. CRenderEngine loads them.
    // The window's image, else the process's; null when absent.
    const TImageInfo* GetImage(LPCTSTR bitmap);
    // GetImage, loading the image into the window's table on a miss.
    const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0, int width = 0, int height = 0,
                                 DWORD fillcolor = 0, bool bUseHSL = false, HINSTANCE instance = nullptr) override;
    // Loads a file (no type) or the resource whose decimal id is the name (with a type) and files it
    // under its key, replacing an earlier entry; null when it cannot be loaded, which leaves the old one.
    const TImageInfo* AddImage(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0, int width = 0, int height = 0,
                               DWORD fillcolor = 0, bool bUseHSL = false, bool bShared = false,
                               HINSTANCE instance = nullptr);
    // Files an existing bitmap (the table takes it over). Null, with the bitmap deleted, for a name
    // already present; null for an empty name, a null bitmap or a size below 1.
    const TImageInfo* AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight, bool bAlpha,
                               bool bShared = false);
    // The image a descriptor names ("file"/"res", "restype" and "mask" of descriptor, then modifier).
    const TImageInfo* GetImageString(LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr);
    void RemoveImage(LPCTSTR bitmap, bool bShared = false) override;
    void RemoveAllImages(bool bShared = false);
    // Reads the window's images again; those that fail are dropped.
    void ReloadImages();
    // Reads the process's images again; those that fail keep their old bitmap.
    static void ReloadSharedImages();
    // The process's images, then every window's.
    static void ReloadSkin();
    // The global colour adjustment: hue 0..360, saturation and lightness 0..200 (clamped); (180, 100,
    // 100) is neutral. Applies to the process's images and to window images that follow it.
    static void SetHSL(bool bUseHSL, short H, short S, short L);
    // Returns whether the adjustment is on.
    static bool GetHSL(short* H, short* S, short* L);
    void AdjustImagesHSL();
    static void AdjustSharedImagesHSL();

    // Attribute lists applied to every new control of a class; a later list replaces an earlier one.
    void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared = false);
    // The window's list, else the process's; null when absent.
    LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const override;
    bool RemoveDefaultAttributeList(LPCTSTR pStrControlName, bool bShared = false);
    void RemoveAllDefaultAttributeList(bool bShared = false);
    // Named attribute lists; an attribute whose value is a style name applies the style.
    void AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared = false);
    // The window's style, else the process's; null when absent.
    LPCTSTR GetStyle(LPCTSTR pName) const override;
    // Name -> CSkinString attribute list.
    const CStdStringPtrMap& GetStyles(bool bShared = false) const;
    bool RemoveStyle(LPCTSTR pName, bool bShared = false);
    void RemoveAllStyle(bool bShared = false);
    // Parsed image descriptors, cached under descriptor + modifier; null for an empty key.
    TDrawInfo* GetDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify) override;
    void RemoveDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify);
    void RemoveAllDrawInfos();
    // Free-form window attributes; the first value stored under a name stays.
    void AddWindowCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr);
    LPCTSTR GetWindowCustomAttribute(LPCTSTR pstrName) const;
    bool RemoveWindowCustomAttribute(LPCTSTR pstrName);
    void RemoveAllWindowCustomAttribute();

    // The window's scale, created on first use at 100 %; Init takes the window's awareness and monitor DPI.
    CDPI* GetDPIObj() override;
    // Switches the window to another DPI: assets reset, the window resized in proportion (unless
    // maximised, top-left kept), the tree laid out again and UIMSG_SET_DPI posted. WM_DPICHANGED does this
    // with the system's DPI and then takes the system's suggested rectangle.
    void SetDPI(int iDPI);
    // SetDPI on every manager that has a window.
    static void SetAllDPI(int iDPI);
    // Drops the cached draw infos and window images (reloaded at the new scale on demand) and rebuilds
    // every window and process font at the current scale.
    void ResetDPIAssets();

    // Control plug-ins and the script engine; the installer uses neither.
    // Loads a module and keeps its "CreateControl" export; false when the module or export is missing.
    static bool LoadPlugin(LPCTSTR pstrModuleName);
    static CStdPtrArray* GetPlugins();
    static void LoadScriptPlugin(CREATESCRIPTENGINE pFunCreate, DELETESCRIPTENGINE pFunDelete);
    // The process's script engine, created on demand; null without a registered factory.
    static IScriptManager* GetScriptEngine(bool bCreate = true);
    static bool AddScriptFile(LPCTSTR pstrFileName, LPCTSTR pstrLanguageType = L"C");
    static bool CompileScript();
    // The script function of that name; null without a script engine.
    static LPVOID GetScriptFunAddress(LPCTSTR lpFunName);
    static bool ExecuteScript(LPVOID pFun, CControlUI* pControl);
    static bool ExecuteScript(LPVOID pFun, CControlUI* pControl, HDC hDC, const RECT& rcPaint);
    static bool ExecuteScript(LPVOID pFun, CControlUI* pControl, TEventUI& event);
    static bool ExecuteScript(LPVOID pFun, CControlUI* pControl, TNotifyUI& msg);

    // Message handling.
    // The window's messages, offered before the window's own handling; true when consumed, with lRes.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Keyboard handling ahead of dispatch (tab order, shortcuts, pre-message filters); true when consumed.
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Offers the message to the accelerator hooks in order; true when one consumed it.
    bool TranslateAccelerator(LPMSG pMsg);

    // A picture dropped on the window becomes the drag image.
    bool OnDrop(FORMATETC* pFmtEtc, STGMEDIUM& medium, DWORD* pdwEffect) override;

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

    // Runs the UI thread's message loop until WM_QUIT; every message is offered to TranslateMessage first.
    static void MessageLoop();
    // Offers a message to the managers' accelerator hooks and pre-message handling; true when consumed.
    static bool TranslateMessage(const LPMSG pMsg);
    // Releases the process-wide tables at library shutdown.
    static void Term();

private:
    // The parts reach the tree, the window and each other through the front.
    friend class CInputRouter;
    friend class CWindowSurface;

    // Removes the window's fonts, images, styles, attribute lists, custom attributes, option groups and timers.
    void RemoveWindowResources();

    // Tree search callbacks; a non-null result ends the search.
    // Matches a control whose rectangle holds the POINT.
    static CControlUI* CALLBACK __FindControlFromPoint(CControlUI* pThis, LPVOID pData);
    // Matches a named control whose name equals the text, ignoring case.
    static CControlUI* CALLBACK __FindControlFromName(CControlUI* pThis, LPVOID pData);
    // Fills the free slots of the found list with controls of the class; matches on the last slot.
    static CControlUI* CALLBACK __FindControlFromClass(CControlUI* pThis, LPVOID pData);
    // Adds every control of the class to the found list; never matches.
    static CControlUI* CALLBACK __FindControlsFromClass(CControlUI* pThis, LPVOID pData);
    // Files the control in the name index; never matches.
    static CControlUI* CALLBACK __FindControlFromNameHash(CControlUI* pThis, LPVOID pData);
    // Collects a visible control that needs an update and stops the descent below it.
    static CControlUI* CALLBACK __FindControlsFromUpdate(CControlUI* pThis, LPVOID pData);
    // Matches the tab stop after (or before) the current control of a tab search.
    static CControlUI* CALLBACK __FindControlFromTab(CControlUI* pThis, LPVOID pData);
    // Matches the control after the one whose shortcut is the key.
    static CControlUI* CALLBACK __FindControlFromShortcut(CControlUI* pThis, LPVOID pData);

    CSkinString m_sName;
    HWND m_hWndPaint = nullptr;
    CControlUI* m_pRoot = nullptr;
    CStdPtrArray m_aFoundControls;    // the last class search's result
    CStdStringPtrMap m_mNameHash;     // name -> control
    CStdStringPtrMap m_mOptionGroup;  // group name -> owned CStdPtrArray
    CResourceTables m_resources{*this};
    CShadowUI m_shadow;
    std::unique_ptr<CDPI> m_pDPI;
    CInputRouter m_input{*this};
    CWindowSurface m_surface{*this};
    std::unique_ptr<CLangManagerUI> m_pLangManager;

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
