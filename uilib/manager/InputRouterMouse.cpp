// Mouse input: hover and leave tracking, tooltips, buttons and the capture, the wheel, cursors and
// dragging a control.
#include "manager/InputRouter.h"

#include "control/ControlUI.h"
#include "manager/DragImage.h"
#include "manager/DragSource.h"
#include "manager/PaintManagerUI.h"
#include "manager/WindowSurface.h"

#include <windowsx.h>

namespace SkinUI {

namespace {

// GET_X_LPARAM and GET_Y_LPARAM sign-extend, so negative coordinates survive; the -1 that
// OnMouseLeave sends decodes to (-1, -1).
POINT PointFromLParam(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

bool SamePoint(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

CControlUI* CInputRouter::FindOwnControl(POINT pt) const
{
    CControlUI* pControl = m_window.FindControl(pt);
    return pControl != nullptr && pControl->GetManager() == &m_window ? pControl : nullptr;
}

void CInputRouter::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    // TrackMouseEvent reports one hover and one leave per request; OnMouseHover and OnMouseLeave
    // clear the flag so that the next move asks again.
    if (!m_bMouseTracking) {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_window.m_hWndPaint;
        // With a tooltip window the hover delay follows the tooltip's initial delay; otherwise
        // m_iHoverTime, 400 ms unless set.
        tme.dwHoverTime =
            m_hwndTooltip ? static_cast<DWORD>(::SendMessageW(m_hwndTooltip.Get(), TTM_GETDELAYTIME, TTDT_INITIAL, 0))
                          : static_cast<DWORD>(m_iHoverTime);
        ::TrackMouseEvent(&tme);
        m_bMouseTracking = true;
    }
    const POINT pt = PointFromLParam(lParam);
    // Compared before m_ptLastMousePos is overwritten, so a repeated move at the same point does
    // not count as movement.
    const bool bMoved = !SamePoint(pt, m_ptLastMousePos);
    m_ptLastMousePos = pt;
    CControlUI* pNewHover = m_window.FindControl(pt);
    // Over a control of another manager the move is ignored completely: no leave, enter or move
    // events.
    if (pNewHover != nullptr && pNewHover->GetManager() != &m_window) return;
    // A drag starts only on real movement with the left button alone down (wParam exactly
    // MK_LBUTTON, so Shift or Ctrl held blocks it) after a press on a drag-enabled control.
    if (bMoved && m_bDragMode && wParam == MK_LBUTTON) {
        StartDrag();
        return;
    }
    TEventUI event = MakeEvent(0, nullptr, wParam, lParam);
    event.wModifiers = MapKeyState();
    // While the mouse is captured the hover does not change, so no enter or leave events are sent.
    if (!m_bMouseCapture) {
        pNewHover = m_window.FindControl(pt);
        if (pNewHover != nullptr && pNewHover->GetManager() != &m_window) return;
        if (pNewHover != m_pEventHover && m_pEventHover != nullptr) {
            event.nType = EVENT_MOUSELEAVE;
            event.pSource = m_pEventHover;
            // The listeners are walked over a copy, so a handler may add or remove listeners
            // during the loop.
            const CStdPtrArray aNeedMouseLeave(m_aNeedMouseLeaveNeeded);
            for (int i = 0; i < aNeedMouseLeave.GetSize(); ++i) {
                static_cast<CControlUI*>(aNeedMouseLeave.GetAt(i))->Event(event);
            }
            if (m_pEventHover != nullptr) m_pEventHover->Event(event);
            m_pEventHover = nullptr;
            HideToolTip();
        }
        if (pNewHover != m_pEventHover && pNewHover != nullptr) {
            event.nType = EVENT_MOUSEENTER;
            event.pSource = pNewHover;
            pNewHover->Event(event);
            m_pEventHover = pNewHover;
        }
    }
    // The pressed control gets every move while it holds the mouse, even outside its bounds;
    // otherwise the control under the mouse does.
    CControlUI* pTarget = m_pEventClick != nullptr ? m_pEventClick : pNewHover;
    if (pTarget == nullptr) return;
    event.nType = EVENT_MOUSEMOVE;
    event.pSource = pTarget;
    pTarget->Event(event);
}

bool CInputRouter::OnMouseHover(LPARAM lParam)
{
    // The system ends tracking once it reports a hover, so the next move must request it again.
    m_bMouseTracking = false;
    CControlUI* pHover = FindOwnControl(PointFromLParam(lParam));
    if (pHover == nullptr) return false;
    // The hover event goes to the tracked hover control, while the tooltip is taken from the
    // control under the reported point.
    if (m_pEventHover != nullptr) {
        TEventUI event = MakeEvent(EVENT_MOUSEHOVER, m_pEventHover, 0, lParam);
        event.ptCursor = PointFromLParam(lParam);
        event.wModifiers = MapKeyState();
        m_pEventHover->Event(event);
    }
    ShowToolTip(pHover);
    return true;
}

void CInputRouter::ShowToolTip(CControlUI* pControl)
{
    // lpszText points into this local copy only while the messages below are sent, then is reset
    // to null.
    const CSkinString sToolTip = pControl->GetToolTip();
    if (sToolTip.IsEmpty()) return;
    m_ToolTip = TOOLINFOW{};
    m_ToolTip.cbSize = sizeof(TOOLINFOW);
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_window.m_hWndPaint;
    m_ToolTip.uId = reinterpret_cast<UINT_PTR>(m_window.m_hWndPaint);
    m_ToolTip.hinst = CPaintManagerUI::GetInstance();
    m_ToolTip.lpszText = const_cast<LPTSTR>(sToolTip.GetData());
    m_ToolTip.rect = pControl->GetPos();
    if (!m_hwndTooltip) {
        // The common controls are loaded with the first tooltip, not with every window.
        ::InitCommonControls();
        // Created once, owned by the paint window; with TTS_NOPREFIX ampersands in the text are
        // shown as they are.
        m_hwndTooltip.Reset(::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                              m_window.m_hWndPaint, nullptr, CPaintManagerUI::GetInstance(), nullptr));
        if (!m_hwndTooltip) return;
        ::SendMessageW(m_hwndTooltip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip.Get(), TTM_SETMAXTIPWIDTH, 0, pControl->GetToolTipWidth());
    }
    // Only a hidden tip takes the new tool info and is activated.
    if (!::IsWindowVisible(m_hwndTooltip.Get())) {
        ::SendMessageW(m_hwndTooltip.Get(), TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip.Get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
    // The tool window copied the text; the record must not point to the local copy.
    m_ToolTip.lpszText = nullptr;
}

void CInputRouter::HideToolTip()
{
    if (m_hwndTooltip) {
        ::SendMessageW(m_hwndTooltip.Get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_ToolTip));
    }
}

void CInputRouter::OnMouseLeave()
{
    HideToolTip();
    // A leave right after a hover (which ends the tracking) must still leave the hover control. The
    // tracking stays marked while the move is sent, so that the move does not track again at once.
    m_bMouseTracking = true;
    POINT pt = {};
    ::GetCursorPos(&pt);
    RECT rcWnd = {};
    ::GetWindowRect(m_window.m_hWndPaint, &rcWnd);
    // A point outside every control unless the cursor is over the client area of the active window.
    LPARAM lPosition = -1;
    // WM_NCHITTEST makes the caption and borders count as outside; a minimized or inactive window
    // also counts as outside.
    if (!::IsIconic(m_window.m_hWndPaint) && ::GetActiveWindow() == m_window.m_hWndPaint && ::PtInRect(&rcWnd, pt) &&
        ::SendMessageW(m_window.m_hWndPaint, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTCLIENT) {
        ::ScreenToClient(m_window.m_hWndPaint, &pt);
        lPosition = MAKELPARAM(pt.x, pt.y);
    }
    ::SendMessageW(m_window.m_hWndPaint, WM_MOUSEMOVE, 0, lPosition);
    m_bMouseTracking = false;
}

void CInputRouter::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    // Unless no-activate is set, a press gives the window the native focus.
    if (!m_bNoActivate) ::SetFocus(m_window.m_hWndPaint);
    if (m_window.m_pRoot == nullptr) return;
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr) return;
    // The drag picture is taken at press time, before any move can start the drag.
    if (pControl->IsDragEnabled()) {
        m_bDragMode = true;
        m_hDragBitmap.Reset(CWindowSurface::GenerateControlBitmap(pControl));
    }
    // The capture makes the button-up and moves reach this control even outside the window.
    SetCapture();
    m_pEventClick = pControl;
    pControl->SetFocus();
    TEventUI event = MakeEvent(EVENT_BUTTONDOWN, pControl, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
}

void CInputRouter::OnLButtonUp(WPARAM wParam, LPARAM lParam)
{
    m_ptLastMousePos = PointFromLParam(lParam);
    CControlUI* pControl = m_pEventClick;
    // The button-up goes to the pressed control, not to the one under the cursor; with no recorded
    // press it is dropped.
    if (pControl == nullptr) return;
    ReleaseCapture();
    m_pEventClick = nullptr;
    TEventUI event = MakeEvent(EVENT_BUTTONUP, pControl, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
}

void CInputRouter::OnLButtonDblClk(WPARAM wParam, LPARAM lParam)
{
    if (!m_bNoActivate) ::SetFocus(m_window.m_hWndPaint);
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr) return;
    SetCapture();
    TEventUI event = MakeEvent(EVENT_DBLCLICK, pControl, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
    // Set after the event, so the button-up that follows the double click reaches this control.
    m_pEventClick = pControl;
}

void CInputRouter::OnOtherButtonDown(int nType, WPARAM wParam, LPARAM lParam)
{
    if (!m_bNoActivate) ::SetFocus(m_window.m_hWndPaint);
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr) return;
    pControl->SetFocus();
    SetCapture();
    TEventUI event = MakeEvent(nType, pControl, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
    m_pEventClick = pControl;
}

void CInputRouter::OnOtherButtonUp(int nType, WPARAM wParam, LPARAM lParam)
{
    if (m_bMouseCapture) ReleaseCapture();
    const POINT pt = PointFromLParam(lParam);
    m_ptLastMousePos = pt;
    // The button-up goes to the control under the cursor, which becomes m_pEventClick.
    m_pEventClick = FindOwnControl(pt);
    if (m_pEventClick == nullptr) return;
    TEventUI event = MakeEvent(nType, m_pEventClick, wParam, lParam);
    event.wModifiers = LOWORD(wParam);
    m_pEventClick->Event(event);
}

void CInputRouter::OnContextMenu(WPARAM wParam, LPARAM lParam)
{
    if (m_window.m_pRoot == nullptr) return;
    // WM_CONTEXTMENU carries screen coordinates, converted here to client coordinates.
    POINT pt = PointFromLParam(lParam);
    ::ScreenToClient(m_window.m_hWndPaint, &pt);
    m_ptLastMousePos = pt;
    CControlUI* pControl = m_pEventClick;
    if (pControl == nullptr) return;
    ReleaseCapture();
    // Only the pressed control gets the menu event, with a pointer to itself in lParam.
    TEventUI event = MakeEvent(EVENT_CONTEXTMENU, pControl, wParam, reinterpret_cast<LPARAM>(pControl));
    event.wModifiers = LOWORD(wParam);
    pControl->Event(event);
    m_pEventClick = nullptr;
}

void CInputRouter::OnMouseWheel(WPARAM wParam, LPARAM lParam)
{
    if (m_window.m_pRoot == nullptr) return;
    POINT pt = PointFromLParam(lParam);
    ::ScreenToClient(m_window.m_hWndPaint, &pt);
    m_ptLastMousePos = pt;
    CControlUI* pControl = FindOwnControl(pt);
    if (pControl == nullptr) return;
    const int zDelta = GET_WHEEL_DELTA_WPARAM(wParam);
    // The low word of wParam is 1 for a negative delta (toward the user) and 0 otherwise, and the
    // high word keeps the delta: one notch back, -120, gives low 1 and high -120.
    TEventUI event = MakeEvent(EVENT_SCROLLWHEEL, pControl, MAKEWPARAM(zDelta < 0 ? 1 : 0, zDelta), lParam);
    event.wModifiers = MapKeyState();
    pControl->Event(event);
    // The content under the mouse has moved: let the hover follow it.
    ::SendMessageW(m_window.m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(m_ptLastMousePos.x, m_ptLastMousePos.y));
}

bool CInputRouter::OnSetCursor(LPARAM lParam, LRESULT& lRes)
{
    // Outside the client area default handling sets the cursor; inside, lRes is TRUE even when
    // false is returned.
    if (m_window.m_pRoot == nullptr || LOWORD(lParam) != HTCLIENT) return false;
    lRes = TRUE;
    // While the mouse is captured no control changes the cursor.
    if (m_bMouseCapture) return true;
    POINT pt = {};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_window.m_hWndPaint, &pt);
    CControlUI* pControl = FindOwnControl(pt);
    // Controls without FLAG_SETCURSOR leave the cursor to default handling.
    if (pControl == nullptr || (pControl->GetControlFlags() & FLAG_SETCURSOR) == 0) return false;
    TEventUI event = MakeEvent(EVENT_SETCURSOR, pControl, 0, lParam);
    event.ptCursor = pt;
    event.wModifiers = MapKeyState();
    pControl->Event(event);
    return true;
}

void CInputRouter::StartDrag()
{
    // Only the native capture goes: the drag loop needs the mouse; the manager's flag stays until a release.
    ::ReleaseCapture();
    auto* pDataObject = new CIDataObject;
    auto* pDropSource = new CIDropSource;
    if (m_hDragBitmap) {
        FORMATETC bitmapFormat = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
        STGMEDIUM bitmapMedium = {};
        bitmapMedium.tymed = TYMED_GDI;
        bitmapMedium.hBitmap = m_hDragBitmap.Get();
        // fRelease FALSE leaves the bitmap with m_hDragBitmap; the metafile below is handed to the
        // data object with TRUE.
        pDataObject->SetData(&bitmapFormat, &bitmapMedium, FALSE);
        FORMATETC metaFormat = {CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
        STGMEDIUM metaMedium = {};
        metaMedium.tymed = TYMED_ENHMF;
        metaMedium.hEnhMetaFile = CDragImage::MetafileOfBitmap(m_hDragBitmap.Get());
        if (metaMedium.hEnhMetaFile != nullptr) pDataObject->SetData(&metaFormat, &metaMedium, TRUE);
        BITMAP bm = {};
        ::GetObjectW(m_hDragBitmap.Get(), sizeof(bm), &bm);
        CDragSourceHelper helper;
        // The picture is held at its center: an 80 by 24 bitmap gets the point (40, 12).
        helper.InitializeFromBitmap(m_hDragBitmap.Get(), POINT{bm.bmWidth / 2, bm.bmHeight / 2}, pDataObject,
                                    ::GetSysColor(COLOR_WINDOW));
    }
    // DoDragDrop runs until the drop or cancel; the resulting effect is not used.
    DWORD dwEffect = DROPEFFECT_NONE;
    ::DoDragDrop(pDataObject, pDropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &dwEffect);
    pDataObject->Release();
    pDropSource->Release();
    // Cleared so that the next move does not start another drag.
    m_bDragMode = false;
}

bool CInputRouter::OnDrop(FORMATETC* pFmtEtc, STGMEDIUM& medium, DWORD*)
{
    const HBITMAP hBitmap = CDragImage::FromMedium(*pFmtEtc, medium);
    // A medium that gives no bitmap leaves the previous drag image in place.
    if (hBitmap == nullptr) return false;
    m_hDragBitmap.Reset(hBitmap);
    return true;
}

HBITMAP CInputRouter::GetDragImage() const
{
    return m_hDragBitmap.Get();
}

void CInputRouter::SetCapture()
{
    ::SetCapture(m_window.m_hWndPaint);
    m_bMouseCapture = true;
}

void CInputRouter::ReleaseCapture()
{
    ::ReleaseCapture();
    m_bMouseCapture = false;
    // Releasing the capture also ends drag mode, so a button-up before any movement cancels a
    // pending drag.
    m_bDragMode = false;
}

bool CInputRouter::IsCaptured() const
{
    return m_bMouseCapture;
}

POINT CInputRouter::GetMousePos() const
{
    return m_ptLastMousePos;
}

int CInputRouter::GetHoverTime() const
{
    return m_iHoverTime;
}

void CInputRouter::SetHoverTime(int iTime)
{
    m_iHoverTime = iTime;
}

HWND CInputRouter::GetTooltipWindow() const
{
    return m_hwndTooltip.Get();
}

bool CInputRouter::IsNoActivate() const
{
    return m_bNoActivate;
}

void CInputRouter::SetNoActivate(bool bNoActivate)
{
    m_bNoActivate = bNoActivate;
}

}  // namespace SkinUI
