/*
 * Decides for each presentation whether the whole surface or only the dirty rectangle, clipped to
 * the surface, goes to the compositor. It records the size and the outcome, so the next call can
 * send the changes alone.
 */
#include "manager/LayeredPresenter.h"

namespace SkinUI {

bool CLayeredPresenter::Present(HWND hWnd, HDC hdcScreen, HDC hdcSurface, SIZE szClient, const RECT& rcDirty,
                                BYTE byOpacity)
{
    const RECT rcSurface = {0, 0, szClient.cx, szClient.cy};
    const bool bVisible = ::IsWindowVisible(hWnd) != FALSE;
    // Example: after a whole 800 by 600 presentation, rcDirty {10, 10, 60, 30} at the same size
    // sends only that part; 800 by 601 sends everything.
    const bool bWholeDue = !m_bWholeShown || szClient.cx != m_szShown.cx || szClient.cy != m_szShown.cy || !bVisible;
    RECT rcChanged = rcSurface;
    // When nothing is due and nothing overlaps, returns true without a system call and leaves
    // m_rcPresented as it was.
    if (!bWholeDue && !::IntersectRect(&rcChanged, &rcDirty, &rcSurface)) return true;
    POINT ptSrc = {0, 0};
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, byOpacity, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info = {};
    info.cbSize = sizeof(info);
    info.hdcDst = hdcScreen;
    // The window stays where it is; naming its place again would move it anew on every paint.
    info.pptDst = nullptr;
    info.psize = &szClient;
    info.hdcSrc = hdcSurface;
    info.pptSrc = &ptSrc;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = &rcChanged;
    m_rcPresented = rcChanged;
    const bool bShown = ::UpdateLayeredWindowIndirect(hWnd, &info) != FALSE;
    m_szShown = szClient;
    // A refused or hidden presentation makes the next one whole again.
    m_bWholeShown = bShown && bVisible;
    return bShown;
}

}  // namespace SkinUI
