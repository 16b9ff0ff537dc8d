// Binds one C++ object to one native window.
#pragma once

#include "base/UIDefines.h"

namespace SkinUI {

// Registers the window class (or a superclass of an existing class), creates the window with a pointer
// to this object and routes every message of the window to HandleMessage; an existing window can be
// subclassed instead. When the native window is gone, OnFinalMessage runs once; the object itself is
// never deleted here (a derived class may delete itself there).
//
// The object is found from the window's user data (own classes, subclassed windows) or from its
// "WndX" property (superclassed windows).
class SKINUI_API CWindowWnd {
public:
    CWindowWnd() = default;
    // A window that outlives its object is detached and destroyed, so no message reaches a deleted object.
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Registration succeeds when the class exists already.
    bool RegisterWindowClass();
    // Registers GetWindowClassName as a copy of GetSuperClassName with __ControlProc as its procedure.
    bool RegisterSuperclass();

    // Null when the class cannot be registered or the window not created.
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);
    // Position and size 0, no menu: skinned windows size themselves from their skin.
    HWND CreateSkinWindow(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle);

    // Routes a foreign window's messages to this object; null when its procedure cannot be replaced.
    HWND Subclass(HWND hWnd);
    void Unsubclass();

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Shows the window, disables its owner and runs a message loop until the window is gone. Returns the
    // wParam of the last WM_CLOSE posted to it (Close), or 0. A WM_QUIT ends the loop and is posted again.
    // The object may delete itself when its window is destroyed (OnFinalMessage).
    UINT ShowModal();
    // Posts WM_CLOSE with the result code.
    void Close(UINT nRet = IDOK);
    // Centres on the owner, or on the work area of the nearest monitor, kept inside that work area.
    void CenterWindow();
    // Sets the big and small window icons from an icon resource of the paint manager's module.
    void SetIcon(UINT nRes);
    // Resizes so the client area has the given size; -1 keeps a dimension.
    void ResizeClient(int cx = -1, int cy = -1);

    LRESULT SendMessageW(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessageW(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual LPCTSTR GetWindowClassName() const = 0;
    // Null: an own class is registered. Otherwise the name of an existing class to superclass.
    virtual LPCTSTR GetSuperClassName() const;
    virtual UINT GetClassStyle() const;

protected:
    // Default: the previous window procedure.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);

    // No exception leaves these into the system's message dispatch: the message then gets the default answer.
    static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept;
    static LRESULT CALLBACK __ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept;
    // A hook every message passes first; non-zero sends the message to DefWindowProcW. 0 here.
    static int DoTouchInformation(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_OldWndProc = ::DefWindowProcW;
    bool m_bSubclassed = false;

private:
    // The WM_NCDESTROY step shared by both procedures: forgets the window, then OnFinalMessage.
    LRESULT FinalMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};

// Debugging helpers. SKIN__Trace does nothing; SKIN__TraceMsg names common messages and formats any
// other as "0x%04X" into one static buffer (not for use from several threads).
SKINUI_API void SKIN__Trace(LPCTSTR pstrFormat, ...);
SKINUI_API LPCTSTR SKIN__TraceMsg(UINT uMsg);

}  // namespace SkinUI
