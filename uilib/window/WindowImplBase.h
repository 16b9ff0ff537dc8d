// The base of skinned windows: a native window whose whole area is drawn by a paint manager from a skin.
#pragma once

#include "builder/DialogBuilder.h"
#include "manager/PaintManagerUI.h"
#include "skin/ResourceManager.h"
#include "window/NotifyPump.h"
#include "window/WindowWnd.h"

namespace SkinUI {

// On creation the window drops its native caption and border, hosts its paint manager, builds the
// control tree from GetSkinFile and attaches it. The skin's caption rectangle drags the window from
// plain labels and layouts, its size box resizes it, and its round corners shape the window region.
// Messages go to the On... handlers first, then to HandleCustomMessage, then to the paint manager and
// finally to the previous window procedure; each handler says through bHandled whether it took one.
class SKINUI_API WindowImplBase : public CWindowWnd,
                                  public CNotifyPump,
                                  public INotifyUI,
                                  public IMessageFilterUI,
                                  public IDialogBuilderCallback,
                                  public IQueryControlText {
public:
    WindowImplBase() = default;

    // Return and Escape go to ResponseDefaultKeyEvent; a result of 0 swallows the key.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void Notify(TNotifyUI& msg) override;
    // Element names the class registry does not know: none here.
    CControlUI* CreateControl(LPCTSTR pstrClass) override;
    LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) override;

protected:
    UINT GetClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Stops listening and reaps the control tree; the object itself stays.
    void OnFinalMessage(HWND hWnd) override;

    virtual void InitResource() {}
    // Called once the control tree is attached.
    virtual void __InitWindow() {}
    // True when the control and all its ancestors are plain labels or layouts (the caption drags there).
    virtual BOOL IsInStaticControl(CControlUI* pControl);
    // Empty: GetSkinFile is a file name. Otherwise a resource type, and GetSkinFile a decimal resource id.
    virtual CSkinString GetSkinType();
    virtual CSkinString GetSkinFile() = 0;
    virtual LPCTSTR GetManagerName();
    // 0 swallows Return or Escape; anything else passes the key on.
    virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);

    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseHover(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // The window style without the caption bits.
    virtual LONG GetStyle();

    // Calls the On... handler of a standard message; clears bHandled for any other message.
    LRESULT DispatchStandardMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // The last steps of HandleMessage: the paint manager, then the previous window procedure.
    LRESULT DefaultMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Drops the caption, initialises the paint manager and builds the skin; ends the process when the
    // skin cannot be built.
    void BuildSkin();
    // Closes on SC_CLOSE; otherwise runs the previous procedure and, when the maximised state flipped,
    // swaps the visibility of the two named buttons.
    LRESULT SysCommand(WPARAM wParam, LPARAM lParam, BOOL& bHandled, LPCTSTR pstrMaxName, LPCTSTR pstrRestoreName);
    // Shows the restore button and hides the maximise button when maximised, the reverse otherwise.
    void ShowMaxRestoreButtons(LPCTSTR pstrMaxName, LPCTSTR pstrRestoreName);

    // What the handlers that leave a message alone return.
    static LRESULT NotHandled(BOOL& bHandled);

    CPaintManagerUI m_pm;
};

}  // namespace SkinUI
