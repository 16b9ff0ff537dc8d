#include "MainFrame.h"

#include "resource.h"

namespace {
constexpr int kWizardWidth = 650;
constexpr int kWizardHeight = 416;
}  // namespace

LRESULT CMainFrame::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION & ~WS_THICKFRAME) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kWizardWidth, kWizardHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return CUIFrameWnd::OnCreate(uMsg, wParam, lParam, bHandled);
}

void CMainFrame::InitWindow()
{
    SetIcon(IDI_APP);
}

LRESULT CMainFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PAINT) {
        Paint();
        return 0;
    }
    return CUIFrameWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMainFrame::Paint()
{
    PAINTSTRUCT ps = {};
    const HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT rc = {};
    ::GetClientRect(m_hWnd, &rc);
    ::SetDCBrushColor(hdc, RGB(0x1E, 0x5B, 0xD8));
    ::FillRect(hdc, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, RGB(0xFF, 0xFF, 0xFF));
    ::DrawTextW(hdc, L"Vexmora Setup", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::EndPaint(m_hWnd, &ps);
}

void CMainFrame::OnFinalMessage(HWND hWnd)
{
    CUIFrameWnd::OnFinalMessage(hWnd);
    ::PostQuitMessage(0);
}
