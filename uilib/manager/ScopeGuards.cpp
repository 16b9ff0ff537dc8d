/*
 * Implements the two scope guards: each constructor changes the cursor or turns window redrawing
 * off, and the matching destructor puts it back.
 */
#include "manager/ScopeGuards.h"

#include "manager/PaintManagerUI.h"

namespace SkinUI {

CSkinWaitCursor::CSkinWaitCursor() : m_hOrigCursor(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}

CSkinWaitCursor::~CSkinWaitCursor()
{
    ::SetCursor(m_hOrigCursor);
}

CLockWindowUpdateUI::CLockWindowUpdateUI(CPaintManagerUI* pManager) : m_pManager(pManager)
{
    const HWND hWnd = GetValidWindow();
    if (hWnd != nullptr) {
        ::SendMessageW(hWnd, WM_SETREDRAW, FALSE, 0);
    }
}

CLockWindowUpdateUI::~CLockWindowUpdateUI()
{
    const HWND hWnd = GetValidWindow();
    if (hWnd != nullptr) {
        ::SendMessageW(hWnd, WM_SETREDRAW, TRUE, 0);
        // Whatever changed while redrawing was off was never painted, so the whole window is
        // marked for a repaint.
        m_pManager->Invalidate();
    }
}

HWND CLockWindowUpdateUI::GetValidWindow() const
{
    if (m_pManager == nullptr) {
        return nullptr;
    }
    const HWND hWnd = m_pManager->GetPaintWindow();
    return ::IsWindow(hWnd) ? hWnd : nullptr;
}

}  // namespace SkinUI
