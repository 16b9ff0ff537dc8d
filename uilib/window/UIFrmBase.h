// Pumps with a ready-made map: one virtual handler per standard notification type, and virtual forms.
#pragma once

#include "window/NotifyPump.h"

namespace SkinUI {

class CControlUI;
class CPaintManagerUI;
class CUIFrameWnd;
struct TMenuCommand;
struct TMenuCommandUI;

// The standard notification types and their handlers, in table order.
#define SKIN_FRMBASE_NOTIFICATIONS(X)                    \
    X(L"click", OnNotifyClick)                           \
    X(L"rclick", OnNotifyRClick)                         \
    X(L"dbclick", OnNotifyDbClick)                       \
    X(L"menu", OnNotifyMenu)                             \
    X(L"link", OnNotifyLink)                             \
    X(L"timer", OnNotifyTimer)                           \
    X(L"return", OnNotifyReturn)                         \
    X(L"scroll", OnNotifyScroll)                         \
    X(L"predropdown", OnNotifyPreDropDown)               \
    X(L"dropdown", OnNotifyDropDown)                     \
    X(L"setfocus", OnNotifySetFocus)                     \
    X(L"killfocus", OnNotifyKillFocus)                   \
    X(L"itemclick", OnNotifyItemClick)                   \
    X(L"itemrclick", OnNotifyItemRClick)                 \
    X(L"tabselect", OnNotifyTabSelect)                   \
    X(L"itemselect", OnNotifyItemSelect)                 \
    X(L"itemexpand", OnNotifyItemExpand)                 \
    X(L"windowinit", OnNotifyWindowPrepare)              \
    X(L"windowsize", OnNotifyWindowSize)                 \
    X(L"buttondown", OnNotifyButtonDown)                 \
    X(L"mouseenter", OnNotifyMouseEnter)                 \
    X(L"mouseleave", OnNotifyMouseLeave)                 \
    X(L"textchanged", OnNotifyTextChanged)               \
    X(L"headerclick", OnNotifyHeaderClick)               \
    X(L"itemdbclick", OnNotifyItemDBClick)               \
    X(L"showactivex", OnNotifyShowActivex)               \
    X(L"itemcollapse", OnNotifyItemCollapse)             \
    X(L"itemactivate", OnNotifyItemActivate)             \
    X(L"valuechanged", OnNotifyValueChanged)             \
    X(L"selectchanged", OnNotifySelectChanged)           \
    X(L"initcell", OnNotifyInitCell)                     \
    X(L"drawitem", OnNotifyDrawItem)                     \
    X(L"sortitem", OnNotifySortItem)                     \
    X(L"startedit", OnNotifyStartEdit)                   \
    X(L"endedit", OnNotifyEndEdit)                       \
    X(L"deleteitem", OnNotifyDeleteItem)                 \
    X(L"gridstartedit", OnNotityGridStartEdit)           \
    X(L"gridendedit", OnNotityGridEndEdit)               \
    X(L"gridstartselchange", OnNotityGridStartSelChange) \
    X(L"gridendselchange", OnNotityGridEndSelChange)     \
    X(L"griddropdownlist", OnNotityGridDropDownList)     \
    X(L"gridgetdispinfo", OnNotityGridGetDispInfo)       \
    X(L"scinotify", OnNotifySciNotify)

// A pump whose map sends each standard notification type to its own virtual handler, so a window
// class overrides only the handlers it needs (OnNotifyClick for "click", ...). All do nothing here.
class SKINUI_API CUIFrmBase : public CNotifyPump {
    SKIN_DECLARE_MESSAGE_MAP()

public:
    virtual CPaintManagerUI* GetManager() = 0;
    // Dispatches through the message maps (NotifyPump).
    virtual void Notify(TNotifyUI& msg);

#define SKIN_DECLARE_FRMBASE_HANDLER(type, handler) virtual void handler(TNotifyUI& msg);
    SKIN_FRMBASE_NOTIFICATIONS(SKIN_DECLARE_FRMBASE_HANDLER)
#undef SKIN_DECLARE_FRMBASE_HANDLER

    // A menu item chosen in a popup menu of this window (the record stays the caller's); true when
    // handled, which ends the search through the frame and its forms.
    virtual bool OnMenuCommand(const TMenuCommand* pCommand);
    // A named item's state before its menu shows; true after changing it.
    virtual bool OnMenuUpdateCommandUI(TMenuCommandUI* pCommandUI);
    // Window messages the frame offers before the paint manager sees them; false when not handled.
    virtual bool OnCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Shows a popup menu (CMenuUI markup) at the cursor and returns once it is closed; the manager's
    // window, which must be a CUIFrameWnd, receives its messages and asks its OnMenuUpdateCommandUI and
    // OnMenuCommand and those of its forms. False when the markup is bad or there is no window.
    bool CreateMenu(LPCTSTR pstrMarkup);
    // The command's item name equals pstrName, ignoring case.
    static bool IsMenuCommand(const TMenuCommand* pCommand, LPCTSTR pstrName);

    // The manager's control of that name, or null.
    CControlUI* FindControl(LPCTSTR pstrName);
    // Tests on the sender of a notification (names and classes compare case-insensitively).
    static bool IsControl(const TNotifyUI& msg, LPCTSTR pstrName);
    static bool IsControl(const TNotifyUI& msg, const CControlUI* pControl);
    static bool IsClass(const TNotifyUI& msg, LPCTSTR pstrClass);
    static bool IsInterface(const TNotifyUI& msg, LPCTSTR pstrInterface);
};

// A virtual form: a pump a frame window attaches as a sub-handler for part of its controls. The frame
// owns attached forms.
class SKINUI_API CUIForm : public CUIFrmBase {
public:
    CPaintManagerUI* GetManager() override;

    virtual CSkinString GetFormName() const;
    virtual void InitWindow() {}
    virtual CControlUI* CreateControl(LPCTSTR pstrClass);
    virtual void OnUpdateView() {}
    virtual void OnActiveForm() {}
    virtual void OnHideForm() {}

    // True when GetFormName equals the name exactly.
    bool IsForm(LPCTSTR pstrName) const;
    void SetFrameWnd(CUIFrameWnd* pFrame) { m_pFrame = pFrame; }
    CUIFrameWnd* GetFrameWnd() const { return m_pFrame; }

private:
    CUIFrameWnd* m_pFrame = nullptr;  // not owned
};

}  // namespace SkinUI
