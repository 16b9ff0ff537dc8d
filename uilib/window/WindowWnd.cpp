/*
 * Ties a C++ object to a native window and turns the window's messages into virtual calls on that
 * object. Create registers either an own class with __WndProc or a copy of an existing class with
 * __ControlProc. It then passes this through CreateWindowExW so that WM_NCCREATE can store the
 * pointer; Subclass instead swaps an existing window's procedure for __WndProc. Both procedures
 * look up the object and send ordinary messages to HandleMessage, which forwards them to
 * m_OldWndProc unless a derived class overrides it. At WM_NCDESTROY they hand over to
 * FinalMessage, and the remaining methods are helpers acting on m_hWnd.
 */
#include "window/WindowWnd.h"

#include "manager/PaintManagerUI.h"

#include <cstdio>
#include <initializer_list>

namespace SkinUI {

namespace {
// __ControlProc stores the object under this property name, and the destructor removes it again.
const wchar_t kSuperclassProperty[] = L"WndX";
}  // namespace

CWindowWnd::~CWindowWnd()
{
    // Both the user data slot and the property are cleared before DestroyWindow, so the
    // WM_NCDESTROY this causes finds no object and goes to DefWindowProcW rather than reaching
    // FinalMessage and OnFinalMessage on an object being destroyed.
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    ::RemovePropW(m_hWnd, kSuperclassProperty);
    ::DestroyWindow(m_hWnd);
}

LPCTSTR CWindowWnd::GetSuperClassName() const
{
    return nullptr;
}

UINT CWindowWnd::GetClassStyle() const
{
    return 0;
}

bool CWindowWnd::RegisterWindowClass()
{
    // Zeroed, so fields not set below, such as the extra bytes, icon and background brush, stay 0.
    WNDCLASSW wc = {};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = CWindowWnd::__WndProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    // Every later Create of the same class gets ERROR_CLASS_ALREADY_EXISTS from RegisterClassW,
    // which counts as success, so each instance can register without checking first.
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The class to copy is looked up first among system classes (null instance), then in the paint
    // manager's module; the copy keeps that class's styles, cursor, brush and extra bytes.
    if (!::GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
        !::GetClassInfoExW(CPaintManagerUI::GetInstance(), GetSuperClassName(), &wc)) {
        return false;
    }
    // Saved per object, so HandleMessage and FinalMessage pass messages on to the copied control's
    // own procedure.
    m_OldWndProc = wc.lpfnWndProc;
    wc.lpfnWndProc = CWindowWnd::__ControlProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.lpszClassName = GetWindowClassName();
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy,
                        HMENU hMenu)
{
    // Registration runs on every Create; the this pointer given as creation parameter is what the
    // procedures read from CREATESTRUCTW at WM_NCCREATE.
    const bool bRegistered = GetSuperClassName() != nullptr ? RegisterSuperclass() : RegisterWindowClass();
    if (!bRegistered) return nullptr;
    // m_hWnd is already set during WM_NCCREATE, so messages sent while the window is being created
    // can use it; this assignment sets it again, or to null on failure.
    m_hWnd = ::CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                               CPaintManagerUI::GetInstance(), this);
    return m_hWnd;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc, HMENU hMenu)
{
    // Converts the rectangle to origin and size, e.g. {10, 20, 110, 70} gives x 10, y 20, cx 100,
    // cy 50.
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                  hMenu);
}

HWND CWindowWnd::CreateSkinWindow(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle)
{
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, 0, 0, 0, 0, nullptr);
}

HWND CWindowWnd::Subclass(HWND hWnd)
{
    const auto oldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CWindowWnd::__WndProc)));
    // SetWindowLongPtrW returns 0 on failure, so a null result leaves all members unchanged.
    if (oldProc == nullptr) return nullptr;
    m_OldWndProc = oldProc;
    m_bSubclassed = true;
    m_hWnd = hWnd;
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return m_hWnd;
}

void CWindowWnd::Unsubclass()
{
    // Windows made by Create were never subclassed, so nothing happens for them; resetting
    // m_OldWndProc keeps HandleMessage pointing at a valid procedure.
    if (!::IsWindow(m_hWnd) || !m_bSubclassed) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
    m_OldWndProc = ::DefWindowProcW;
    m_bSubclassed = false;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!::IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    // Only locals after this point: a window may delete its object when it is destroyed.
    const HWND hWnd = m_hWnd;
    // The owner is read once before the loop, because the object may be gone once the window is
    // destroyed.
    const HWND hWndOwner = ::GetWindow(hWnd, GW_OWNER);
    ::ShowWindow(hWnd, SW_SHOWNORMAL);
    ::EnableWindow(hWndOwner, FALSE);
    UINT nRet = 0;
    MSG msg = {};
    bool bQuit = false;
    while (::IsWindow(hWnd)) {
        // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop and mark the quit
        // for reposting.
        if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            bQuit = true;
            break;
        }
        // WM_CLOSE is seen as it leaves the queue, before dispatch, so the result code is captured
        // and the owner enabled again before the window closes.
        if (msg.hwnd == hWnd && msg.message == WM_CLOSE) {
            nRet = static_cast<UINT>(msg.wParam);
            ::EnableWindow(hWndOwner, TRUE);
            ::SetFocus(hWndOwner);
        }
        // The paint manager sees every message of the thread first; only those it does not consume
        // are translated and dispatched.
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    ::EnableWindow(hWndOwner, TRUE);
    ::SetFocus(hWndOwner);
    // This loop consumed the WM_QUIT, so it is posted again with its exit code for the outer
    // message loop.
    if (bQuit) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return nRet;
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
    // Example: owner at 0..800 by 0..600 and a 200 by 100 window give x 300, y 250, before the
    // clamps against the work area below.
    int x = (rcCenter.left + rcCenter.right) / 2 - width / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - height / 2;
    if (x < rcArea.left) {
        x = rcArea.left;
    } else if (x + width > rcArea.right) {
        x = rcArea.right - width;
    }
    if (y < rcArea.top) {
        y = rcArea.top;
    } else if (y + height > rcArea.bottom) {
        y = rcArea.bottom - height;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes)
{
    // Rounded up to whole multiples of 16 so the icon group's nearest image is chosen, not a rescale.
    const int cx = (::GetSystemMetrics(SM_CXICON) + 15) & ~15;
    const int cy = (::GetSystemMetrics(SM_CYICON) + 15) & ~15;
    // LR_SHARED lets the system own and cache the icon handle, so it is not destroyed here and
    // repeated calls reuse it.
    for (const WPARAM which : {WPARAM(ICON_BIG), WPARAM(ICON_SMALL)}) {
        const HANDLE hIcon = ::LoadImageW(CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(nRes), IMAGE_ICON, cx, cy,
                                          LR_DEFAULTCOLOR | LR_SHARED);
        ::SendMessageW(m_hWnd, WM_SETICON, which, reinterpret_cast<LPARAM>(hIcon));
    }
}

void CWindowWnd::ResizeClient(int cx, int cy)
{
    RECT rc = {};
    // GetClientRect gives left and top 0, so right and bottom hold the sizes; e.g.
    // ResizeClient(400) on a 300 by 200 client gives {0, 0, 400, 200}, which AdjustWindowRectEx
    // grows by the frame before SetWindowPos applies the outer size.
    if (!::GetClientRect(m_hWnd, &rc)) return;
    if (cx != -1) rc.right = cx;
    if (cy != -1) rc.bottom = cy;
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    const DWORD dwExStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
    // A menu bar is counted only for windows without WS_CHILD.
    const bool bMenu = (dwStyle & WS_CHILD) == 0 && ::GetMenu(m_hWnd) != nullptr;
    if (!::AdjustWindowRectEx(&rc, dwStyle, bMenu, dwExStyle)) return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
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
    // Own classes keep DefWindowProcW here and get default behaviour; subclassed and superclassed
    // windows get their original procedure.
    return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

int CWindowWnd::DoTouchInformation(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT CWindowWnd::FinalMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The previous procedure sees WM_NCDESTROY before the subclass is removed. OnFinalMessage runs
    // last, and nothing here touches the object after it, so a derived class may delete this
    // there.
    const LRESULT lRes = ::CallWindowProcW(m_OldWndProc, hWnd, uMsg, wParam, lParam);
    if (m_bSubclassed) Unsubclass();
    m_hWnd = nullptr;
    OnFinalMessage(hWnd);
    return lRes;
}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept
try {
    CWindowWnd* pThis = nullptr;
    // WM_NCCREATE carries the creation parameter, so from here on later messages, WM_CREATE
    // included, reach HandleMessage; earlier messages find no pointer and go to DefWindowProcW.
    if (uMsg == WM_NCCREATE) {
        const auto* lpcs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        pThis = static_cast<CWindowWnd*>(lpcs->lpCreateParams);
        pThis->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
    } else {
        pThis = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        // The user data is cleared before FinalMessage, so any message after this finds no object.
        if (uMsg == WM_NCDESTROY && pThis != nullptr) {
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            return pThis->FinalMessage(hWnd, uMsg, wParam, lParam);
        }
    }
    if (DoTouchInformation(hWnd, uMsg, wParam, lParam) != 0 || pThis == nullptr) {
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    return pThis->HandleMessage(uMsg, wParam, lParam);
} catch (...) {
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept
try {
    CWindowWnd* pThis = nullptr;
    if (uMsg == WM_NCCREATE) {
        const auto* lpcs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        pThis = static_cast<CWindowWnd*>(lpcs->lpCreateParams);
        ::SetPropW(hWnd, kSuperclassProperty, pThis);
        pThis->m_hWnd = hWnd;
    } else {
        // The pointer is kept in a property rather than in user data, leaving the copied class's
        // user data slot to the control's own procedure.
        pThis = static_cast<CWindowWnd*>(::GetPropW(hWnd, kSuperclassProperty));
        if (uMsg == WM_NCDESTROY && pThis != nullptr) {
            ::RemovePropW(hWnd, kSuperclassProperty);
            return pThis->FinalMessage(hWnd, uMsg, wParam, lParam);
        }
    }
    if (DoTouchInformation(hWnd, uMsg, wParam, lParam) != 0 || pThis == nullptr) {
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    return pThis->HandleMessage(uMsg, wParam, lParam);
} catch (...) {
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void SKIN__Trace(LPCTSTR, ...) {}

LPCTSTR SKIN__TraceMsg(UINT uMsg)
{
#define SKIN_MSG_NAME(x) \
    case x:              \
        return L## #x;
    switch (uMsg) {
        SKIN_MSG_NAME(WM_SETCURSOR)
        SKIN_MSG_NAME(WM_NCHITTEST)
        SKIN_MSG_NAME(WM_NCPAINT)
        SKIN_MSG_NAME(WM_PAINT)
        SKIN_MSG_NAME(WM_ERASEBKGND)
        SKIN_MSG_NAME(WM_NCMOUSEMOVE)
        SKIN_MSG_NAME(WM_MOUSEMOVE)
        SKIN_MSG_NAME(WM_MOUSELEAVE)
        SKIN_MSG_NAME(WM_MOUSEHOVER)
        SKIN_MSG_NAME(WM_NOTIFY)
        SKIN_MSG_NAME(WM_COMMAND)
        SKIN_MSG_NAME(WM_MEASUREITEM)
        SKIN_MSG_NAME(WM_DRAWITEM)
        SKIN_MSG_NAME(WM_LBUTTONDOWN)
        SKIN_MSG_NAME(WM_LBUTTONUP)
        SKIN_MSG_NAME(WM_LBUTTONDBLCLK)
        SKIN_MSG_NAME(WM_RBUTTONDOWN)
        SKIN_MSG_NAME(WM_RBUTTONUP)
        SKIN_MSG_NAME(WM_RBUTTONDBLCLK)
        SKIN_MSG_NAME(WM_SETFOCUS)
        SKIN_MSG_NAME(WM_KILLFOCUS)
        SKIN_MSG_NAME(WM_MOVE)
        SKIN_MSG_NAME(WM_SIZE)
        SKIN_MSG_NAME(WM_SIZING)
        SKIN_MSG_NAME(WM_MOVING)
        SKIN_MSG_NAME(WM_GETMINMAXINFO)
        SKIN_MSG_NAME(WM_CAPTURECHANGED)
        SKIN_MSG_NAME(WM_WINDOWPOSCHANGED)
        SKIN_MSG_NAME(WM_WINDOWPOSCHANGING)
        SKIN_MSG_NAME(WM_NCCALCSIZE)
        SKIN_MSG_NAME(WM_NCCREATE)
        SKIN_MSG_NAME(WM_NCDESTROY)
        SKIN_MSG_NAME(WM_TIMER)
        SKIN_MSG_NAME(WM_KEYDOWN)
        SKIN_MSG_NAME(WM_KEYUP)
        SKIN_MSG_NAME(WM_CHAR)
        SKIN_MSG_NAME(WM_SYSKEYDOWN)
        SKIN_MSG_NAME(WM_SYSKEYUP)
        SKIN_MSG_NAME(WM_SYSCOMMAND)
        SKIN_MSG_NAME(WM_SYSCHAR)
        SKIN_MSG_NAME(WM_VSCROLL)
        SKIN_MSG_NAME(WM_HSCROLL)
        SKIN_MSG_NAME(WM_SHOWWINDOW)
        SKIN_MSG_NAME(WM_PARENTNOTIFY)
        SKIN_MSG_NAME(WM_CREATE)
        SKIN_MSG_NAME(WM_NCACTIVATE)
        SKIN_MSG_NAME(WM_ACTIVATE)
        SKIN_MSG_NAME(WM_ACTIVATEAPP)
        SKIN_MSG_NAME(WM_CLOSE)
        SKIN_MSG_NAME(WM_DESTROY)
        SKIN_MSG_NAME(WM_GETICON)
        SKIN_MSG_NAME(WM_GETTEXT)
        SKIN_MSG_NAME(WM_GETTEXTLENGTH)
        default:
            break;
    }
#undef SKIN_MSG_NAME
    // Static storage keeps the text valid after return, but each unnamed message overwrites it.
    // For example, 0x401 gives "0x0401", because %04X pads to four digits; 16 characters hold
    // "0x", eight digits and the terminator.
    static wchar_t szMsg[16];
    ::swprintf(szMsg, 16, L"0x%04X", uMsg);
    return szMsg;
}

}  // namespace SkinUI
