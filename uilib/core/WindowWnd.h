// Binds one C++ object to one native window.
#pragma once

#include "core/UIDefines.h"

namespace SkinUI {

// Registers the window class, creates the window with a pointer to this object and routes every
// message of the window to HandleMessage. When the native window is gone, OnFinalMessage runs once;
// the object itself is never deleted here (a derived class may delete itself there).
class SKINUI_API CWindowWnd {
public:
    CWindowWnd() = default;
    // A window that outlives its object is detached first, so no message reaches a deleted object.
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    bool RegisterWindowClass();
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Posts WM_CLOSE with the result code.
    void Close(UINT nRet = IDOK);
    // Centres on the owner, or on the work area of the nearest monitor, kept inside that work area.
    void CenterWindow();
    // Sets the big and small window icons from an icon resource of the paint manager's module.
    void SetIcon(UINT nRes);

    LRESULT SendMessageW(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessageW(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual UINT GetClassStyle() const { return 0; }
    // Default: the previous window procedure.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd) { (void)hWnd; }

    static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_OldWndProc = ::DefWindowProcW;
};

}  // namespace SkinUI
