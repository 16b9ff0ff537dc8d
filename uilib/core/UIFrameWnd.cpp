/*
 * Routes the frame window's messages: WM_CREATE goes to OnCreate, which binds the paint manager to
 * the new window before InitWindow runs. The application's single-instance message brings the
 * window forward, and everything else falls through to the base window procedure.
 */
#include "core/UIFrameWnd.h"

#include "core/UIApplication.h"

namespace SkinUI {

LRESULT CUIFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE) {
        BOOL bHandled = TRUE;
        const LRESULT lRes = OnCreate(uMsg, wParam, lParam, bHandled);
        // An override that clears bHandled lets WM_CREATE reach the base handler as well.
        if (bHandled) return lRes;
    }
    if (IsSingleInstanceMessage(uMsg)) {
        ::ShowWindow(m_hWnd, SW_SHOW);
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        ::SetForegroundWindow(m_hWnd);
        return 1;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CUIFrameWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_pm.Init(m_hWnd);
    InitWindow();
    return 0;
}

bool CUIFrameWnd::IsSingleInstanceMessage(UINT uMsg) const
{
    return m_pApp != nullptr && m_pApp->GetSingleInstanceMessage() != 0 && uMsg == m_pApp->GetSingleInstanceMessage();
}

}  // namespace SkinUI
