/*
 * Wraps a Win32 window in a C++ object. Create registers the class with the shared __WndProc and
 * passes the object as the creation parameter. __WndProc stores the object in GWLP_USERDATA on
 * WM_NCCREATE and routes later messages to the virtual HandleMessage, whose default hands them to
 * m_OldWndProc. On WM_NCDESTROY the link is cut and OnFinalMessage runs. The remaining helpers
 * show, close, centre and set icons on the window.
 */
#include "core/WindowWnd.h"

#include "core/PaintManagerUI.h"

#include <initializer_list>

namespace SkinUI {

// The user data is cleared before destroying the window, so messages sent during destruction find
// no object in __WndProc and go to DefWindowProc instead of this object, which is being destroyed.
CWindowWnd::~CWindowWnd()
{
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hWnd);
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSW wc = {};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = CWindowWnd::__WndProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    // An earlier registration of the same class name counts as success, so every Create may call
    // this.
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy,
                        HMENU hMenu)
{
    if (!RegisterWindowClass()) return nullptr;
    // this travels as lpCreateParams and is bound by __WndProc on WM_NCCREATE, so m_hWnd is
    // already set before CreateWindowExW returns.
    m_hWnd = ::CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                               CPaintManagerUI::GetInstance(), this);
    return m_hWnd;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc, HMENU hMenu)
{
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                  hMenu);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!::IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::Close(UINT nRet)
{
    if (::IsWindow(m_hWnd)) ::PostMessageW(m_hWnd, WM_CLOSE, nRet, 0);
}

void CWindowWnd::CenterWindow()
{
    RECT rcDlg = {};
    ::GetWindowRect(m_hWnd, &rcDlg);
    const HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(hWndOwner ? hWndOwner : m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    const RECT rcArea = info.rcWork;
    RECT rcCenter = rcArea;
    if (hWndOwner != nullptr) ::GetWindowRect(hWndOwner, &rcCenter);

    const int width = rcDlg.right - rcDlg.left;
    const int height = rcDlg.bottom - rcDlg.top;
    // Example: an owner spanning 0..800 and a dialog 300 wide give x = 400 - 150 = 250; the result
    // is then pushed back inside the monitor's work area.
    int x = (rcCenter.left + rcCenter.right) / 2 - width / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - height / 2;
    if (x < rcArea.left)
        x = rcArea.left;
    else if (x + width > rcArea.right)
        x = rcArea.right - width;
    if (y < rcArea.top)
        y = rcArea.top;
    else if (y + height > rcArea.bottom)
        y = rcArea.bottom - height;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes)
{
    // Rounded up to whole multiples of 16 so the icon group's nearest image is chosen, not a rescale.
    const int cx = (::GetSystemMetrics(SM_CXICON) + 15) & ~15;
    const int cy = (::GetSystemMetrics(SM_CYICON) + 15) & ~15;
    for (const WPARAM which : {WPARAM(ICON_BIG), WPARAM(ICON_SMALL)}) {
        const HANDLE hIcon = ::LoadImageW(CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(nRes), IMAGE_ICON, cx, cy,
                                          LR_DEFAULTCOLOR | LR_SHARED);
        ::SendMessageW(m_hWnd, WM_SETICON, which, reinterpret_cast<LPARAM>(hIcon));
    }
}

LRESULT CWindowWnd::SendMessageW(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessageW(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Messages that no override consumes go on to m_OldWndProc.
    return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    // Messages that arrive before WM_NCCREATE find no object in the user data and go to
    // DefWindowProc below.
    if (uMsg == WM_NCCREATE) {
        const auto* lpcs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        pThis = static_cast<CWindowWnd*>(lpcs->lpCreateParams);
        pThis->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
    } else {
        pThis = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == WM_NCDESTROY && pThis != nullptr) {
            // The old procedure still sees WM_NCDESTROY. Only afterwards is the object unbound and
            // OnFinalMessage called, which may delete it, so nothing touches pThis after that
            // call.
            const LRESULT lRes = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            pThis->m_hWnd = nullptr;
            pThis->OnFinalMessage(hWnd);
            return lRes;
        }
    }
    if (pThis == nullptr) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    return pThis->HandleMessage(uMsg, wParam, lParam);
}

}  // namespace SkinUI
