// The frame window class that applications derive their skinned windows from.
#pragma once

#include "window/UIFrmBase.h"
#include "window/WindowImplBase.h"

#include <vector>

namespace SkinUI {

class CUIApplication;

// A skinned window that knows the standard window buttons ("windowclosebtn", "windowminbtn",
// "windowmaxbtn", "windowrestorebtn"), dispatches notifications to its virtual handlers (OnNotifyClick,
// ...) through its message map, hosts virtual forms and, as the application's main window, answers the
// single-instance message sent by a second copy of the program by showing, restoring and raising itself.
class SKINUI_API CUIFrameWnd : public WindowImplBase, public CUIFrmBase {
public:
    CUIFrameWnd() = default;
    ~CUIFrameWnd() override;

    CPaintManagerUI* GetManager() override { return &m_pm; }
    // Set by CUIApplication::Run on the main window; lets the window recognise the single-instance message.
    void SetApplication(CUIApplication* pApp) { m_pApp = pApp; }

    // Takes ownership of the form (once); its InitWindow runs before the window's own.
    void AttachVirtualForm(CUIForm* pForm);
    // Gives the form back to the caller.
    void DetachVirtualForm(CUIForm* pForm);
    // Covers the primary screen.
    void ShowFullScreen();

    // Window buttons, form activation, then the forms and the message map.
    void Notify(TNotifyUI& msg) override;

protected:
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Deletes the forms, then reaps the control tree.
    void OnFinalMessage(HWND hWnd) override;
    void __InitWindow() override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // The frame's OnCustomMessage, then each form's; the first that returns true takes the message.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

    // Where subclasses look up their controls; the forms have been initialised already.
    virtual void InitWindow() {}
    // The popup menu's messages: UIMSG_MENUCOMMAND asks the frame's OnMenuCommand, then each form's,
    // until one takes it, and deletes the record; UIMSG_MENUUPDATECOMMANDUI asks the same way and
    // returns 1 when one changed the item. Both are marked handled; other messages are left alone.
    virtual LRESULT HandleMenuCommandMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnRButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnRButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

private:
    bool IsSingleInstanceMessage(UINT uMsg) const;
    void RestoreFromSecondInstance();
    // "tabactiveform"/"tabnoactiveform": true when a form took the notification.
    bool ActivateForm(TNotifyUI& msg, bool bActive);
    void DeleteForms();

    CUIApplication* m_pApp = nullptr;
    std::vector<CUIForm*> m_aForms;  // owned
};

}  // namespace SkinUI
