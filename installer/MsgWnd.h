// The installer's confirmation window.
#pragma once

#include "InstallerWindow.h"

// A small modal window built from "MsgWnd.xml" that asks whether to quit: "btn_confirm" answers 1,
// "btn_cancel", "btn_Close" and any other way of closing answer 0. The object deletes itself when its
// window is gone.
class CMsgWnd : public CInstallerWindow {
    SKIN_DECLARE_MESSAGE_MAP()

public:
    // Asks modally over hWndOwner (which is disabled meanwhile); 1 for yes, 0 otherwise. Empty texts
    // keep the skin's.
    static UINT ShowConfirmWindow(HWND hWndOwner, LPCTSTR pstrTitle, LPCTSTR pstrText);

    void SetTitle(LPCTSTR pstrTitle);
    void SetMsg(LPCTSTR pstrText);

    void Notify(SkinUI::TNotifyUI& msg) override;

protected:
    LPCTSTR GetWindowClassName() const override { return L"MsgWnd"; }
    SkinUI::CSkinString GetSkinFile() override { return L"MsgWnd.xml"; }
    void OnSkinBuildFailed() override;

    void InitWindow() override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    CMsgWnd() = default;
    ~CMsgWnd() override = default;

    void SetControlText(LPCTSTR pstrName, LPCTSTR pstrText);
};
