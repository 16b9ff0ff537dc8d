// The base class of every element of a skinned window.
#pragma once

#include "base/SkinString.h"
#include "base/StdStringPtrMap.h"
#include "base/UIDefines.h"
#include "base/UIEvents.h"
#include "control/EventSource.h"
#include "control/UIAnimation.h"

namespace SkinUI {

class CControlUI;
class CLangPackageUI;
class CControlHost;
class CPaintManagerUI;
struct TAttributeTable;

// A tree search callback: returns the control when it matches (which ends the search), else null.
using FINDCONTROLPROC = CControlUI*(CALLBACK*)(CControlUI* pControl, LPVOID pData);

// Defines the identity of control class TClass, derived from TBase: CreateControl allocates one,
// GetClass answers ClassName, GetInterface answers the control for InterfaceName (any case) and leaves
// other names to TBase. Both names are wide literals; the source using it includes
// control/AttributeValue.h.
#define SKINUI_CONTROL_IDENTITY(TClass, TBase, ClassName, InterfaceName)                                              \
    CControlUI* TClass::CreateControl()                                                                               \
    {                                                                                                                 \
        return new TClass;                                                                                            \
    }                                                                                                                 \
    LPCTSTR TClass::GetClass() const                                                                                  \
    {                                                                                                                 \
        return ClassName;                                                                                             \
    }                                                                                                                 \
    LPVOID TClass::GetInterface(LPCTSTR pstrName)                                                                     \
    {                                                                                                                 \
        return IsAttributeName(pstrName, InterfaceName) ? static_cast<TClass*>(this) : TBase::GetInterface(pstrName); \
    }

// Float placement relative to the parent's size: each edge as a fraction of the parent's width or height.
struct SKINUI_API TPercentInfo {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Animation kinds ("animation" attribute). Kinds 1 and 2 slide tab pages, 3 to 5 grow and shrink a pane
// shown or hidden with SetPaneVisible, 6 is only stored.
enum SkinAnim : int {
    ANIM_NULL = 0,
    ANIM_VERTICAL = 1,
    ANIM_HORIZONTAL = 2,
    ANIM_SCALEVERTICAL = 3,
    ANIM_SCALEHORIZONTAL = 4,
    ANIM_SCALESIZE = 5,
    ANIM_ALPHA = 6,
};

// A control: a rectangle in the window's client area with sizing rules for its parent layout, state
// flags, texts, background/foreground/border decoration, timers, custom attributes and event sources.
//
// Sizes (fixed, minimum, maximum, padding, borders) are stored at 100 % and returned scaled by the
// manager's DPI object; without a manager they are returned as stored. A fixed size of 0 means "not
// fixed": EstimateSize then asks for 0, which a layout reads as "take a share of the free space".
//
// Skin attributes arrive through SetAttribute one by one or through ApplyAttributeList. Subclasses
// handle their own keywords first and pass the rest down; an attribute nobody knows is kept as a custom
// attribute. Everything that needs a manager (invalidation, focus, timers, notifications, styles) does
// nothing while none is attached.
//
// A control is owned by its parent container (or by the manager as the root) and is destroyed with
// delete, or through __ReleaseRef when outside holders keep references.
class SKINUI_API CControlUI : public CUIAnimation {
public:
    CControlUI();
    ~CControlUI() override;
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // Allocates a new control; the class registry calls it.
    static CControlUI* CreateControl();

    // Identity.
    virtual CSkinString GetName() const;
    virtual void SetName(LPCTSTR pstrName);
    virtual LPCTSTR GetClass() const;
    // This control for "Control" (any case), else null; subclasses answer their own names first.
    virtual LPVOID GetInterface(LPCTSTR pstrName);
    // FLAG_TABSTOP / FLAG_SETCURSOR bits; 0 here.
    virtual UINT GetControlFlags() const;
    // True when visible and enabled; subclasses act on it.
    virtual bool Activate();
    // The paint manager of the window, null before the control is attached to one.
    virtual CPaintManagerUI* GetManager() const;
    // The same window as the control layer sees it.
    CControlHost* GetHost() const;
    // Stores manager and parent; with bInit and a parent, runs Init.
    virtual void SetManager(CControlHost* pManager, CControlUI* pParent, bool bInit = true);
    virtual CControlUI* GetParent() const;

    // Texts. The text shown is the stored text unless a language package or the resource text table
    // supplies one.
    virtual CSkinString GetText() const;
    // Stores the text with every "{\n}" turned into a line feed, and repaints.
    virtual void SetText(LPCTSTR pstrText);
    virtual int GetTextN() const;
    virtual void SetTextN(int n);
    virtual void SetTextV(LPCTSTR pstrFormat, ...);
    virtual bool IsResourceText() const;
    virtual void SetResourceText(bool bResource);
    virtual int GetResourceID() const;
    virtual void SetResourceID(int iResourceID);
    // The language package of the skin file this control was built from; null without a manager.
    virtual CLangPackageUI* GetLangPackage() const;
    virtual void SetSkinFile(LPCTSTR pstrSkinFile);
    virtual CSkinString GetSkinFile() const;
    virtual bool IsDragEnabled() const;
    virtual void SetDragEnable(bool bDrag);
    virtual bool IsDropEnabled() const;
    virtual void SetDropEnable(bool bDrop);
    // "hor" (any case) paints background gradients horizontally, anything else vertically.
    virtual void SetGradient(LPCTSTR pStrImage);
    // Drops the manager's cached image for the descriptor, then stores it and repaints when it changed.
    virtual void SetBkImage(LPCTSTR pStrImage);

    // Geometry. Positions are client coordinates of the manager's window.
    // The item rectangle relative to the parent's top-left corner; empty without a parent.
    virtual RECT GetRelativePos() const;
    // The area children are placed in; the item rectangle here.
    virtual RECT GetClientPos() const;
    virtual const RECT& GetPos() const;
    // Places the control (right and bottom are raised to left and top); bNeedInvalidate repaints the
    // old and new areas as far as the ancestors show them.
    virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
    // Adds the offset to the fixed position and asks the parent for a new layout.
    virtual void Move(SIZE szOffset, bool bNeedInvalidate = true);
    // Where the layout would put pChild; false here, layouts answer it.
    virtual bool CalcPos(CControlUI* pChild, RECT& rc);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetX() const;
    virtual int GetY() const;
    // Space a layout keeps around the control.
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT rcPadding);
    // Position of a floating control relative to its parent.
    virtual SIZE GetFixedXY() const;
    virtual void SetFixedXY(SIZE szXY);
    // Negative values are ignored.
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int cx);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int cy);
    // Percent of the parent's width or height, 0 = none; values outside 0..100 are ignored.
    virtual int GetFixedWidthPercent() const;
    virtual void SetFixedWidthPercent(int cx);
    virtual int GetFixedHeightPercent() const;
    virtual void SetFixedHeightPercent(int cy);
    // Negative values are ignored. The maximum defaults to 9999.
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int cx);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int cx);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int cy);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int cy);
    virtual TPercentInfo GetFloatPercent() const;
    virtual void SetFloatPercent(TPercentInfo piFloatPercent);
    // DT_CENTER, DT_RIGHT, DT_VCENTER, DT_BOTTOM bits placing a floating control in its parent.
    virtual void SetFloatAlign(UINT uAlign);
    virtual UINT GetFloatAlign() const;
    // Percent of the parent's size used as position when the fixed position is 0.
    virtual void SetFloatPosition(POINT ptPosition);
    virtual POINT GetFloatPosition() const;
    virtual bool IsAutoCalcWidth() const;
    virtual void SetAutoCalcWidth(bool bAutoCalcWidth);
    virtual bool IsAutoCalcHeight() const;
    virtual void SetAutoCalcHeight(bool bAutoCalcHeight);

    // Tooltip, cursor, shortcut and application data.
    virtual CSkinString GetToolTip() const;
    // Stores the text with every "<n>" turned into a line break.
    virtual void SetToolTip(LPCTSTR pstrText);
    virtual void SetToolTipWidth(int nWidth);
    virtual int GetToolTipWidth() const;
    // Win32 cursor id shown over the control (0 = arrow).
    virtual WORD GetCursor() const;
    virtual void SetCursor(WORD wCursor);
    virtual TCHAR GetShortcut() const;
    virtual void SetShortcut(TCHAR ch);
    virtual bool IsContextMenuUsed() const;
    virtual void SetContextMenuUsed(bool bMenuUsed);
    virtual CSkinString GetUserData() const;
    virtual void SetUserData(LPCTSTR pstrText);
    virtual UINT_PTR GetTag() const;
    virtual void SetTag(UINT_PTR pTag);

    // State.
    // True when both the own and the internal (ancestor) visibility are set.
    virtual bool IsVisible() const;
    virtual void SetVisible(bool bVisible = true);
    // Visibility imposed by the ancestors; containers pass it down.
    virtual void SetInternVisible(bool bVisible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool bEnable = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool bEnable = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool bEnable = true);
    // Whether Tab stops at the control when its class takes the focus ("tabstop", default true).
    bool IsTabStop() const;
    void SetTabStop(bool bTabStop);
    // Return presses the window's first visible, enabled control marked "default" unless the focused
    // control takes Return itself; Escape presses the one marked "cancel".
    bool IsDefaultButton() const;
    void SetDefaultButton(bool bDefault);
    bool IsCancelButton() const;
    void SetCancelButton(bool bCancel);
    // Whether the control paints a focused look of its own; the window marks other focused controls
    // with a dotted rectangle once the keyboard moved the focus.
    virtual bool HasFocusedLook() const;
    virtual bool IsFocused() const;
    // Asks the manager for the focus.
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool bFloat = true);
    virtual bool IsHot() const;
    virtual void SetHot(bool bHot = true);

    // Searches this control (containers: their subtree) with a callback; uFlags are FIND_* bits.
    virtual CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags);

    // Runs DoInit, then the OnInit event source.
    virtual void Init();
    virtual void DoInit();

    // What the manager calls: the OnEvent source, then (unless it returned false) DoEvent.
    virtual void Event(TEventUI& event);
    // Default handling: cursor, focus, timer and context menu; other events go to the parent.
    virtual void DoEvent(TEventUI& event);

    // One skin attribute: a value naming a style applies the style, a keyword of the class's table sets
    // what it says, and any other name is kept as a custom attribute.
    virtual void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue);
    // The keywords this class adds to its base's (GetAttributeTable of every class in the chain).
    static const TAttributeTable& GetAttributeTable();

    // The size the control wants: its fixed size (or its pane-animation size).
    virtual SIZE EstimateSize(SIZE szAvailable);

    // Paints the part of the control inside rcPaint; false when pStopControl was reached.
    virtual bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl);
    // The seven paint steps, under a rounded clip when a border round is set.
    virtual bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintForeColor(HDC hDC);
    virtual void PaintForeImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    // Runs after the whole tree was painted, for controls registered with the manager's AddPostPaint.
    virtual void DoPostPaint(HDC hDC, const RECT& rcPaint);

    virtual bool OnEnableResponseDefaultKeyEvent(WPARAM wParam);

    // Shows or hides the control with a growing or shrinking animation (kinds 3 to 5 only).
    virtual void SetPaneVisible(bool bVisible = true);
    virtual bool IsPaneVisible() const;
    // A SkinAnim kind.
    virtual void SetAnimation(int nAnimation);
    virtual int GetAnimation() const;
    virtual void SetFrameCount(int nFrameCount);
    virtual int GetFrameCount() const;
    // Milliseconds between frames.
    virtual void SetFrameDelay(int nDelay);
    virtual int GetFrameDelay() const;

    // Overridden from CUIAnimation: the pane animation.
    void OnAnimationStart(int nAnimationID, bool bFirstLoop) override;
    void OnAnimationStep(int nTotalFrame, int nCurFrame, int nAnimationID) override;
    void OnAnimationStop(int nAnimationID) override;

    // The name of the virtual window notifications are filed under: own, else the parent's.
    CSkinString GetVirtualWnd() const;
    void SetVirtualWnd(LPCTSTR pstrValue);
    // Set by the builder; not owned.
    CControlUI* GetExtraParent() const;
    void SetExtraParent(CControlUI* pControl);

    // Decoration. Colours are 0xAARRGGBB.
    DWORD GetBkColor() const;
    void SetBkColor(DWORD dwBackColor);
    DWORD GetBkColor2() const;
    void SetBkColor2(DWORD dwBackColor);
    DWORD GetBkColor3() const;
    void SetBkColor3(DWORD dwBackColor);
    DWORD GetHotBkColor() const;
    void SetHotBkColor(DWORD dwColor);
    DWORD GetFocusBkColor() const;
    void SetFocusBkColor(DWORD dwColor);
    DWORD GetForeColor() const;
    void SetForeColor(DWORD dwForeColor);
    LPCTSTR GetBkImage() const;
    LPCTSTR GetForeImage() const;
    void SetForeImage(LPCTSTR pStrImage);
    LPCTSTR GetGradient() const;
    DWORD GetBorderColor() const;
    void SetBorderColor(DWORD dwBorderColor);
    DWORD GetFocusBorderColor() const;
    void SetFocusBorderColor(DWORD dwBorderColor);
    DWORD GetHotBorderColor() const;
    void SetHotBorderColor(DWORD dwColor);
    bool IsColorHSL() const;
    // Colours then pass through the manager's global hue/saturation/lightness adjustment.
    void SetColorHSL(bool bColorHSL);
    // Uniform border width.
    int GetBorderSize() const;
    void SetBorderSize(int nSize);
    // Per-side border widths (left, top, right, bottom); they draw single lines in the normal colour.
    RECT GetBorderRectSize() const;
    void SetBorderSize(RECT rc);
    int GetLeftBorderSize() const;
    void SetLeftBorderSize(int nSize);
    int GetTopBorderSize() const;
    void SetTopBorderSize(int nSize);
    int GetRightBorderSize() const;
    void SetRightBorderSize(int nSize);
    int GetBottomBorderSize() const;
    void SetBottomBorderSize(int nSize);
    // A Win32 pen style.
    int GetBorderStyle() const;
    void SetBorderStyle(int nStyle);
    // Corner ellipse of a rounded border and of the paint clip.
    SIZE GetBorderRound() const;
    void SetBorderRound(SIZE cxyRound);
    // The colour after the global adjustment, when this control uses it.
    DWORD GetAdjustColor(DWORD dwColor) const;
    // Draws an image descriptor in the item rectangle, clipped to the paint rectangle.
    bool DrawImage(HDC hDC, LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr);
    // Module whose resources images are loaded from (null: the manager's).
    HINSTANCE GetResourceInstance() const;
    void SetResourceInstance(HINSTANCE instance);

    // Invalidation.
    // Repaints the part of the control its ancestors show.
    void Invalidate();
    bool IsUpdateNeeded() const;
    // Marks the control for a new layout before the next paint.
    void NeedUpdate();
    // Marks the parent (or the control itself at the root) for a new layout.
    void NeedParentUpdate();
    // Asks the processor to start loading what a layout pass reads and writes of this control. Those
    // members lie in several cache lines of a large object, so a pass over many children would wait for
    // memory at every child; a layout calls this for a child a few places ahead of the one it places.
    void PrefetchLayoutState() const;

    // Timers through the manager; expiry arrives as EVENT_TIMER with wParam = nTimerID.
    bool SetTimer(UINT nTimerID, UINT nElapse);
    void KillTimer(UINT nTimerID);

    // Custom attributes: free-form name/value pairs. Adding keeps the first value of a name.
    void AddCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr);
    // Null when absent.
    LPCTSTR GetCustomAttribute(LPCTSTR pstrName) const;
    bool RemoveCustomAttribute(LPCTSTR pstrName);
    void RemoveAllCustomAttribute();

    // Applies name="value" pairs separated by one blank or comma, or the style of that name.
    CControlUI* ApplyAttributeList(LPCTSTR pstrList);

    // Reference counting for outside holders: the release that takes the count from 1 to 0 deletes.
    void __AddRef();
    void __ReleaseRef();

    CEventSource OnInit;     // argument: the control
    CEventSource OnDestroy;  // argument: the control
    CEventSource OnSize;     // argument: the control
    CEventSource OnEvent;    // argument: the TEventUI; false stops the event
    CEventSource OnNotify;   // argument: the TNotifyUI the manager delivers for this control
    CEventSource OnPaint;    // argument: the HDC; false skips painting

protected:
    // A text in the current language: with "resourcetext" the resource manager's text for pstrOwn used
    // as key; else, for a resource id above 0, the package's non-empty entry (pLookup: GetText,
    // GetToolTip or GetTipValue of CLangPackageUI); else pstrOwn. Edit fields use it for tip values.
    CSkinString GetLangText(LPCTSTR (CLangPackageUI::*pLookup)(int) const, LPCTSTR pstrOwn) const;

    // Script hooks, set by the case-sensitive "On..." attributes from the manager's script engine. No
    // engine can be registered, so they stay null and nothing calls them.
    enum ScriptHook {
        SCRIPT_ONINIT,
        SCRIPT_ONEVENT,
        SCRIPT_ONNOTIFY,
        SCRIPT_ONDESTROY,
        SCRIPT_ONSIZE,
        SCRIPT_ONPAINT,
        SCRIPT_ONPAINTBKCOLOR,
        SCRIPT_ONPAINTBKIMAGE,
        SCRIPT_ONPAINTSTATUSIMAGE,
        SCRIPT_ONPAINTFORECOLOR,
        SCRIPT_ONPAINTFOREIMAGE,
        SCRIPT_ONPAINTTEXT,
        SCRIPT_ONPAINTBORDER,
        SCRIPT_HOOK_COUNT,
    };

    // The value scaled by the manager's DPI object, or as it is without a manager.
    int ScaleValue(int iValue) const;
    RECT ScaleRect(RECT rc) const;
    SIZE ScaleSize(SIZE sz) const;
    // Applies name="value" pairs; with bNestedQuotes a value may hold quoted parts after an "=".
    void ApplyPairs(LPCTSTR pstrList, bool bNestedQuotes);
    // A pane show or hide animation runs.
    bool IsPaneAnimating() const;

    CControlHost* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CSkinString m_sVirtualWnd;
    CSkinString m_sName;
    bool m_bUpdateNeeded = true;
    bool m_bMenuUsed = false;
    RECT m_rcItem = {};
    RECT m_rcPadding = {};
    SIZE m_cXY = {};
    SIZE m_cxyFixed = {};
    SIZE m_cxyFixedPercent = {};
    SIZE m_cxyMin = {};
    SIZE m_cxyMax = {9999, 9999};
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bPaneVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bTabStop = true;
    bool m_bDefaultButton = false;
    bool m_bCancelButton = false;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bHot = false;
    TPercentInfo m_piFloatPercent;
    UINT m_uFloatAlign = 0;
    POINT m_ptFloatPosition = {};
    bool m_bSetPos = false;  // inside the OnSize event of SetPos
    bool m_bAutoCalcWidth = false;
    bool m_bAutoCalcHeight = false;
    bool m_bDragEnabled = false;
    bool m_bDropEnabled = false;
    bool m_bResourceText = false;
    int m_iResourceID = 0;
    CSkinString m_sSkinFile;
    CSkinString m_sText;
    CSkinString m_sToolTip;
    TCHAR m_chShortcut = 0;
    CSkinString m_sUserData;
    UINT_PTR m_pTag = 0;
    CSkinString m_sGradient;
    DWORD m_dwBackColor = 0;
    DWORD m_dwBackColor2 = 0;
    DWORD m_dwBackColor3 = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwFocusBkColor = 0;
    DWORD m_dwForeColor = 0;
    CSkinString m_sBkImage;
    CSkinString m_sForeImage;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    DWORD m_dwHotBorderColor = 0;
    bool m_bColorHSL = false;
    int m_nBorderSize = 0;
    int m_nBorderStyle = PS_SOLID;
    int m_nTooltipWidth = 300;
    WORD m_wCursor = 0;
    SIZE m_cxyBorderRound = {};
    RECT m_rcPaint = {};  // the part of the item rectangle being painted
    RECT m_rcBorderSize = {};
    HINSTANCE m_instance = nullptr;
    CStdStringPtrMap m_mCustomAttrHash;  // name -> owned CSkinString
    int m_nAnimation = ANIM_NULL;
    int m_nFrameCount = 24;
    int m_nFrameDelay = 5;
    SIZE m_cxyPaneTarget = {};
    SIZE m_cxyPaneCurrent = {};
    LPVOID m_aScriptHooks[SCRIPT_HOOK_COUNT] = {};
    int m_nRefCount = 1;
    CControlUI* m_pExtraParent = nullptr;

private:
    // Animation ids of the pane show and hide animations.
    enum { PANE_SHOW_ANIMATION = 9990, PANE_HIDE_ANIMATION = 9991 };

    // Applies the manager's style named pstrName; false when there is none (or styles nest too deep).
    bool ApplyStyle(LPCTSTR pstrName);
    // The pane size: the target, with the animated dimension(s) of the animation kind set to cx / cy.
    void SetPaneSize(int cx, int cy);
    void SetFloatAttribute(LPCTSTR pstrValue);
    void SetFloatAlignAttribute(LPCTSTR pstrValue);
    void SetFloatVAlignAttribute(LPCTSTR pstrValue);
    // Unknown names change nothing.
    void SetCursorAttribute(LPCTSTR pstrValue);
    void SetAnimationAttribute(LPCTSTR pstrValue);
    // The script hook in a ScriptHook slot, looked up by function name.
    void SetScriptHook(int iSlot, LPCTSTR pstrFunction);
};

}  // namespace SkinUI
