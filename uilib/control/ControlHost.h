// What controls need from the window that hosts them: repainting, input, timers, notifications and
// the window's tables.
#pragma once

#include "base/StdPtrArray.h"
#include "base/UIDefines.h"
#include "base/UIEvents.h"
#include "render/RenderHost.h"

namespace SkinUI {

class CAccessibleHostUI;
class CControlUI;
class CLangManagerUI;

// The window hosting a control tree, as the control layer sees it. The paint manager is the one
// implementation: controls store a pointer to this, SetManager takes one (a CPaintManagerUI* converts)
// and CControlUI::GetManager answers the manager behind it.
class CControlHost : public CRenderHost {
public:
    // The window, its device context and repainting.
    virtual HWND GetPaintWindow() const = 0;
    virtual HDC GetPaintDC() const = 0;
    virtual void NeedUpdate() = 0;
    virtual void Invalidate() = 0;
    virtual void Invalidate(RECT& rcItem) = 0;
    virtual bool IsNoActivate() const = 0;

    // The tree: attaching subtrees, searches, clean-up of controls that go.
    virtual bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr) = 0;
    virtual CControlUI* GetRoot() const = 0;
    virtual CControlUI* FindControl(POINT pt) const = 0;
    virtual CControlUI* FindControl(LPCTSTR pstrName) const = 0;
    virtual CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const = 0;
    virtual void ReapObjects(CControlUI* pControl) = 0;
    virtual void AddDelayedCleanup(CControlUI* pControl) = 0;
    virtual bool AddPostPaint(CControlUI* pControl) = 0;
    virtual bool RemovePostPaint(CControlUI* pControl) = 0;

    // Focus, capture and timers.
    virtual CControlUI* GetFocus() const = 0;
    virtual void SetFocus(CControlUI* pControl) = 0;
    virtual bool SetNextTabControl(bool bForward = true) = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool IsCaptured() const = 0;
    virtual bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) = 0;
    virtual bool KillTimer(CControlUI* pControl, UINT nTimerID) = 0;
    virtual void KillTimer(CControlUI* pControl) = 0;
    virtual bool AddMessageFilter(IMessageFilterUI* pFilter) = 0;
    virtual bool RemoveMessageFilter(IMessageFilterUI* pFilter) = 0;

    // Option groups: options of one group behave as radio buttons.
    virtual bool AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) = 0;
    virtual CStdPtrArray* GetOptionGroup(LPCTSTR pStrGroupName) = 0;
    virtual void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) = 0;

    // Notifications and screen readers.
    virtual void SendNotify(TNotifyUI& Msg, bool bAsync = false) = 0;
    virtual void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                            bool bAsync = false) = 0;
    virtual void UsedVirtualWnd(bool bUsed) = 0;
    virtual CAccessibleHostUI* GetAccessibleHost() = 0;
    virtual void NotifyAccessibleEvent(DWORD dwEvent, CControlUI* pControl) = 0;

    // The window's tables as controls read them.
    virtual LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const = 0;
    virtual LPCTSTR GetStyle(LPCTSTR pName) const = 0;
    virtual void RemoveImage(LPCTSTR bitmap, bool bShared = false) = 0;
    virtual CLangManagerUI* GetLangManager() const = 0;

    // Process-wide: the script function of that name for the controls' "On..." hooks, found through the
    // lookup the script host installed; null without one.
    static LPVOID FindScriptFunction(LPCTSTR lpFunName);
    using ScriptLookup = LPVOID (*)(LPCTSTR lpFunName);
    static void SetScriptLookup(ScriptLookup pLookup);

protected:
    ~CControlHost() = default;

private:
    static ScriptLookup s_pScriptLookup;
};

}  // namespace SkinUI
