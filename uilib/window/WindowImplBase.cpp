/*
 * Gives a skinned window its default message handling: standard messages go to virtual On...
 * handlers, the rest to HandleCustomMessage, then to the paint manager and the previous window
 * procedure. BuildSkin runs on WM_CREATE and must come before anything that uses m_pm's root or
 * settings. The paint manager's size box, caption rectangle, round corners and min/max sizes drive
 * hit testing, window region and tracking limits. OnFinalMessage undoes the registrations made by
 * BuildSkin and frees the control tree.
 */
#include "window/WindowImplBase.h"

#include "base/DPI.h"
#include "control/ControlUI.h"

#include <cwchar>

namespace SkinUI {

namespace {

// Classes the caption may drag the window from: plain labels and layouts.
constexpr LPCTSTR kStaticClasses[] = {
    L"controlui",        L"textui",      L"labelui",       L"containerui",    L"horizontallayoutui",
    L"verticallayoutui", L"tablayoutui", L"childlayoutui", L"dialoglayoutui", L"progresscontainerui",
};

// Compares a lowered copy of the class name against kStaticClasses, which are all lower case, so
// "LabelUI" matches "labelui".
bool IsStaticClass(LPCTSTR pstrClass)
{
    CSkinString sClass = pstrClass;
    sClass.MakeLower();
    for (LPCTSTR pstrStatic : kStaticClasses) {
        if (sClass == pstrStatic) return true;
    }
    return false;
}

// Sides are tested before edges so corners win; with a 0..800 by 0..600 client and a 4-pixel box,
// (798, 598) gives HTBOTTOMRIGHT and (2, 300) gives HTLEFT.
LRESULT HitTestSizeBox(const RECT& rcClient, const RECT& rcSizeBox, POINT pt)
{
    const bool bLeft = pt.x < rcClient.left + rcSizeBox.left;
    const bool bRight = pt.x > rcClient.right - rcSizeBox.right;
    if (pt.y < rcClient.top + rcSizeBox.top) return bLeft ? HTTOPLEFT : bRight ? HTTOPRIGHT : HTTOP;
    if (pt.y > rcClient.bottom - rcSizeBox.bottom) return bLeft ? HTBOTTOMLEFT : bRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (bLeft) return HTLEFT;
    if (bRight) return HTRIGHT;
    return HTCLIENT;
}

}  // namespace

LRESULT WindowImplBase::NotHandled(BOOL& bHandled)
{
    bHandled = FALSE;
    return 0;
}

UINT WindowImplBase::GetClassStyle() const
{
    return CS_DBLCLKS;
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled)
{
    // Only Return and Escape are offered, and only a result of 0 from ResponseDefaultKeyEvent
    // marks the key handled; every other case leaves bHandled as it came.
    if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE) && ResponseDefaultKeyEvent(wParam) == 0) {
        bHandled = true;
        return 0;
    }
    return 1;
}

void WindowImplBase::Notify(TNotifyUI& msg)
{
    NotifyPump(msg);
}

CControlUI* WindowImplBase::CreateControl(LPCTSTR)
{
    return nullptr;
}

LPCTSTR WindowImplBase::QueryControlText(LPCTSTR, LPCTSTR)
{
    return nullptr;
}

BOOL WindowImplBase::IsInStaticControl(CControlUI* pControl)
{
    if (pControl == nullptr) return FALSE;
    // Every control up to the root must be a plain class; a label inside a button fails at the
    // button, so clicking it does not drag the window.
    for (CControlUI* pWalk = pControl; pWalk != nullptr; pWalk = pWalk->GetParent()) {
        if (!IsStaticClass(pWalk->GetClass())) return FALSE;
    }
    return TRUE;
}

CSkinString WindowImplBase::GetSkinType()
{
    return CSkinString();
}

LPCTSTR WindowImplBase::GetManagerName()
{
    return nullptr;
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM)
{
    return 1;
}

LONG WindowImplBase::GetStyle()
{
    // WS_CAPTION covers both the border and dialog frame bits, so neither is reported.
    return static_cast<LONG>(::GetWindowLongW(m_hWnd, GWL_STYLE) & ~WS_CAPTION);
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    BOOL bHandled = TRUE;
    LRESULT lRes = DispatchStandardMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    // Messages that a standard handler took, leaving bHandled TRUE, never reach
    // HandleCustomMessage.
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    return DefaultMessage(uMsg, wParam, lParam);
}

LRESULT WindowImplBase::DispatchStandardMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // Set before the switch, so handlers that do not touch bHandled, such as OnCreate or
    // OnNcHitTest, count as having taken the message.
    bHandled = TRUE;
    switch (uMsg) {
        case WM_CREATE:
            return OnCreate(uMsg, wParam, lParam, bHandled);
        case WM_CLOSE:
            return OnClose(uMsg, wParam, lParam, bHandled);
        case WM_DESTROY:
            return OnDestroy(uMsg, wParam, lParam, bHandled);
        case WM_NCACTIVATE:
            return OnNcActivate(uMsg, wParam, lParam, bHandled);
        case WM_NCCALCSIZE:
            return OnNcCalcSize(uMsg, wParam, lParam, bHandled);
        case WM_NCPAINT:
            return OnNcPaint(uMsg, wParam, lParam, bHandled);
        case WM_NCHITTEST:
            return OnNcHitTest(uMsg, wParam, lParam, bHandled);
        case WM_GETMINMAXINFO:
            return OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled);
        case WM_MOUSEWHEEL:
            return OnMouseWheel(uMsg, wParam, lParam, bHandled);
        case WM_MOUSEHOVER:
            return OnMouseHover(uMsg, wParam, lParam, bHandled);
        case WM_SIZE:
            return OnSize(uMsg, wParam, lParam, bHandled);
        case WM_CHAR:
            return OnChar(uMsg, wParam, lParam, bHandled);
        case WM_SYSCOMMAND:
            return OnSysCommand(uMsg, wParam, lParam, bHandled);
        case WM_KEYDOWN:
            return OnKeyDown(uMsg, wParam, lParam, bHandled);
        case WM_KILLFOCUS:
            return OnKillFocus(uMsg, wParam, lParam, bHandled);
        case WM_SETFOCUS:
            return OnSetFocus(uMsg, wParam, lParam, bHandled);
        case WM_LBUTTONUP:
            return OnLButtonUp(uMsg, wParam, lParam, bHandled);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(uMsg, wParam, lParam, bHandled);
        case WM_MOUSEMOVE:
            return OnMouseMove(uMsg, wParam, lParam, bHandled);
        default:
            bHandled = FALSE;
            return 0;
    }
}

LRESULT WindowImplBase::DefaultMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRes = 0;
    // The paint manager returns true when it consumed the message, with its result in lRes.
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnFinalMessage(HWND)
{
    // The window is taken off the filter and notifier lists before the tree is deleted, so the
    // manager does not call back into it afterwards.
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
    CControlUI* pRoot = m_pm.GetRoot();
    if (pRoot == nullptr) return;
    m_pm.ReapObjects(pRoot);
    delete pRoot;
}

void WindowImplBase::BuildSkin()
{
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // Dropping WS_CAPTION removes the native caption and border; the clip flags keep child and
    // sibling windows out of the skin's painting.
    style = (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);

    // The manager must be initialised before the filter is added and before InitResource, which
    // runs before the skin is built.
    m_pm.Init(m_hWnd, GetManagerName());
    m_pm.AddPreMessageFilter(this);
    InitResource();

    const CSkinString sSkinFile = GetSkinFile();
    const CSkinString sSkinType = GetSkinType();
    CDialogBuilder builder;
    CControlUI* pRoot = nullptr;
    if (sSkinType.IsEmpty()) {
        pRoot = builder.Create(STRINGorID(sSkinFile.GetData()), nullptr, this, &m_pm);
    } else {
        // A non-numeric file name yields 0; "129" gives resource id 129 of type sSkinType.
        const UINT uId = static_cast<UINT>(std::wcstoul(sSkinFile.GetData(), nullptr, 10));
        pRoot = builder.Create(STRINGorID(uId), sSkinType.GetData(), this, &m_pm);
    }
    // A skin that cannot be built is fatal: the process ends with exit code 1 after the message
    // box.
    if (pRoot == nullptr) {
        const CSkinString sText = CSkinString(L"Loading resource failed :") + sSkinFile;
        ::MessageBoxW(nullptr, sText.GetData(), L"SkinUI", MB_ICONERROR);
        ::ExitProcess(1);
    }
    // The notifier is added only after the tree is attached, and __InitWindow runs last so it can
    // find controls.
    m_pm.AttachDialog(pRoot);
    m_pm.AddNotifier(this);
    __InitWindow();
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    BuildSkin();
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    // While minimised the message goes on down the chain; otherwise it is taken here, so the
    // system draws no native caption, and for a deactivation (wParam 0) TRUE lets it proceed.
    if (::IsIconic(m_hWnd)) bHandled = FALSE;
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&)
{
    // Taken without calling the default procedure, so the client area covers the whole window.
    return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // The coordinates are signed shorts, since on monitors left of or above the primary they are
    // negative.
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &pt);
    RECT rcClient = {};
    ::GetClientRect(m_hWnd, &rcClient);

    // A maximised window cannot be resized, so the size box is ignored then.
    if (!::IsZoomed(m_hWnd)) {
        const LRESULT lHit = HitTestSizeBox(rcClient, m_pm.GetSizeBox(), pt);
        if (lHit != HTCLIENT) return lHit;
    }

    RECT rcCaption = m_pm.GetCaptionRect();
    // Read before scaling, since scaling would change -1; that value stretches the caption to the
    // client bottom.
    const bool bToBottom = rcCaption.bottom == -1;
    m_pm.GetDPIObj()->Scale(&rcCaption);
    if (bToBottom) rcCaption.bottom = rcClient.bottom;
    // Left and right are insets from the client edges, top and bottom offsets from the top; a
    // scaled caption of {0,0,0,48} covers y from 0 to 47 across the full width.
    if (pt.x >= rcClient.left + rcCaption.left && pt.x < rcClient.right - rcCaption.right && pt.y >= rcCaption.top &&
        pt.y < rcCaption.bottom) {
        if (IsInStaticControl(m_pm.FindControl(pt))) return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &info);
    RECT rcWork = info.rcWork;
    // On other monitors the work area is moved to the origin, since the maximised position is
    // relative to the monitor; a primary taskbar on the left keeps its offset.
    if ((info.dwFlags & MONITORINFOF_PRIMARY) == 0) ::OffsetRect(&rcWork, -rcWork.left, -rcWork.top);

    const LONG cxWork = rcWork.right - rcWork.left;
    const LONG cyWork = rcWork.bottom - rcWork.top;
    pInfo->ptMaxSize = {cxWork, cyWork};
    pInfo->ptMaxPosition = {rcWork.left, rcWork.top};
    const SIZE szMax = m_pm.GetMaxInfo();
    // A zero in GetMaxInfo means no limit beyond the work area; with a 1920 by 1040 work area and
    // {0,0}, the track limit is 1920 by 1040.
    pInfo->ptMaxTrackSize = {szMax.cx != 0 ? szMax.cx : cxWork, szMax.cy != 0 ? szMax.cy : cyWork};
    const SIZE szMin = m_pm.GetMinInfo();
    pInfo->ptMinTrackSize = {szMin.cx, szMin.cy};
    return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (!::IsIconic(m_hWnd)) {
        RECT rcWnd = {};
        ::GetWindowRect(m_hWnd, &rcWnd);
        ::OffsetRect(&rcWnd, -rcWnd.left, -rcWnd.top);
        const SIZE szRound = m_pm.GetRoundCorner();
        // The system owns the region once it is set.
        HRGN hRgn =
            ::CreateRoundRectRgn(rcWnd.left, rcWnd.top, rcWnd.right + 1, rcWnd.bottom + 1, szRound.cx, szRound.cy);
        if (::SetWindowRgn(m_hWnd, hRgn, TRUE) == 0) ::DeleteObject(hRgn);
    }
    // Left unhandled so the paint manager also sees the new size.
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    return SysCommand(wParam, lParam, bHandled, L"maxbtn", L"restorebtn");
}

LRESULT WindowImplBase::SysCommand(WPARAM wParam, LPARAM lParam, BOOL& bHandled, LPCTSTR pstrMaxName,
                                   LPCTSTR pstrRestoreName)
{
    // Close is turned into WM_CLOSE so it goes through OnClose like any other close.
    if (wParam == SC_CLOSE) {
        bHandled = TRUE;
        ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    }
    const BOOL bZoomed = ::IsZoomed(m_hWnd);
    const LRESULT lRes = CWindowWnd::HandleMessage(WM_SYSCOMMAND, wParam, lParam);
    // Compares the maximised state before and after the default handling, so only a real maximise
    // or restore swaps the buttons.
    if (::IsZoomed(m_hWnd) != bZoomed) ShowMaxRestoreButtons(pstrMaxName, pstrRestoreName);
    return lRes;
}

void WindowImplBase::ShowMaxRestoreButtons(LPCTSTR pstrMaxName, LPCTSTR pstrRestoreName)
{
    const bool bZoomed = ::IsZoomed(m_hWnd) != FALSE;
    // A name the skin does not contain is skipped.
    if (CControlUI* pMax = m_pm.FindControl(pstrMaxName)) pMax->SetVisible(!bZoomed);
    if (CControlUI* pRestore = m_pm.FindControl(pstrRestoreName)) pRestore->SetVisible(bZoomed);
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Derived windows override this for messages outside the standard set; unhandled ones fall to
    // the paint manager.
    return NotHandled(bHandled);
}

}  // namespace SkinUI
