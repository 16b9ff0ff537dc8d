// The rich edit's window messages: which reach its text services, and its edit menu.
#include "control/RichEditUI.h"

#include "control/ControlHost.h"
#include "control/TxtWinHost.h"

#include <imm.h>
#include <windowsx.h>

namespace SkinUI {

namespace {

// Edit menu commands.
enum : UINT {
    // Command ids for the menu built by ShowEditMenu. The chosen id comes back to the paint window
    // as WM_COMMAND, and MessageHandler hands its LOWORD(wParam) to RunMenuCommand.
    MENU_UNDO = 101,
    MENU_CUT = 102,
    MENU_COPY = 103,
    MENU_PASTE = 104,
    MENU_CLEAR = 105,
    MENU_SELECTALL = 106,
    MENU_REDO = 107,
};

bool IsMouseMessage(UINT uMsg)
{
    return uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST;
}

bool IsKeyMessage(UINT uMsg)
{
    return uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST;
}

}  // namespace

bool CRichEditUI::AcceptMouseMessage(UINT uMsg, LPARAM lParam)
{
    // While the text services hold the capture, every mouse message is theirs.
    if (!m_pTwh->IsCaptured() && !IsForThisControl(uMsg, lParam)) return false;
    // A press first gives the window the focus, unless the manager is marked no-activate, and then
    // gives this control the focus. The key messages that follow can then pass MessageHandler's
    // IsFocused check.
    if (uMsg == WM_LBUTTONDOWN || uMsg == WM_LBUTTONDBLCLK || uMsg == WM_RBUTTONDOWN) {
        if (!m_pManager->IsNoActivate()) ::SetFocus(m_pManager->GetPaintWindow());
        SetFocus();
    } else if (uMsg == WM_LBUTTONUP) {
        // A click is reported on release, and only for a release that passed the test above.
        m_pManager->SendNotify(this, NOTIFY_CLICK);
    }
    return true;
}

bool CRichEditUI::IsForThisControl(UINT uMsg, LPARAM lParam) const
{
    // Mouse messages carry client coordinates in lParam. WM_SETCURSOR carries none, so the cursor
    // position is read instead. WM_MOUSEWHEEL carries screen coordinates, so both of these are
    // converted to client coordinates.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (uMsg == WM_SETCURSOR) ::GetCursorPos(&pt);
    if (uMsg == WM_SETCURSOR || uMsg == WM_MOUSEWHEEL) ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
    switch (uMsg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            // Button messages must also hit this control itself; when a child or an overlapping
            // control is topmost at the point, the message is left to it.
            const POINT ptHit = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (m_pManager->FindControl(ptHit) != this) return false;
            break;
        }
        default:
            break;
    }
    const RECT rcClient = m_pTwh->GetClientRect();
    // The point must lie inside the services' client rect, and no control may hold the manager's
    // capture.
    return ::PtInRect(&rcClient, pt) && !m_pManager->IsCaptured();
}

LRESULT CRichEditUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // Messages arriving before DoInit, after a failed Init, or while the control is hidden or
    // disabled are ignored and left unhandled.
    if (m_pTwh == nullptr || m_pManager == nullptr || !IsVisible() || !IsEnabled()) return 0;
    if (IsMouseMessage(uMsg) && !IsMouseEnabled()) return 0;
    // Only Ctrl+wheel goes to the services here; DoEvent passes a plain wheel on to the container.
    if (uMsg == WM_MOUSEWHEEL && (LOWORD(wParam) & MK_CONTROL) == 0) return 0;
    // The IME composition window is moved to the caret. The message itself is not forwarded, and
    // bHandled is left as it was.
    if (uMsg == WM_IME_COMPOSITION) {
        const HWND hWnd = m_pManager->GetPaintWindow();
        const HIMC hIMC = ::ImmGetContext(hWnd);
        if (hIMC != nullptr) {
            COMPOSITIONFORM cfs = {};
            cfs.dwStyle = CFS_POINT;
            ::GetCaretPos(&cfs.ptCurrentPos);
            ::ImmSetCompositionWindow(hIMC, &cfs);
            ::ImmReleaseContext(hWnd, hIMC);
        }
        return 0;
    }

    // WM_SETCURSOR and WM_HELP are never marked handled, even when the services take them.
    bool bWasHandled = uMsg != WM_SETCURSOR && uMsg != WM_HELP;
    if (IsMouseMessage(uMsg) || uMsg == WM_SETCURSOR) {
        if (!AcceptMouseMessage(uMsg, lParam)) return 0;
    } else if (IsKeyMessage(uMsg)) {
        if (!IsFocused()) return 0;
    } else if (uMsg == WM_CONTEXTMENU) {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
        if (m_pManager->FindControl(pt) != this) return 0;
        ShowEditMenu(pt);
    } else if (uMsg == WM_COMMAND) {
        // Cleared first, so a command that arrives while this control lacks the focus stays
        // unhandled.
        bHandled = false;
        if (!IsFocused()) return 0;
        RunMenuCommand(LOWORD(wParam));
    } else if (uMsg != WM_HELP) {
        return 0;
    }

    LRESULT lResult = 0;
    const HRESULT hr = TxSendMessage(uMsg, wParam, lParam, &lResult);
    // Key messages, and mouse messages while the services hold the capture, count as handled even
    // when the services do not return S_OK.
    if (hr == S_OK || IsKeyMessage(uMsg) || (IsMouseMessage(uMsg) && m_pTwh != nullptr && m_pTwh->IsCaptured())) {
        bHandled = bWasHandled;
    }
    return lResult;
}

void CRichEditUI::ShowEditMenu(POINT pt)
{
    const HMENU hMenu = ::CreatePopupMenu();
    if (hMenu == nullptr) return;
    // Cut and Copy are greyed when nothing is selected. Cut, Paste and Clear are greyed when the
    // field is read-only. Select All is always enabled.
    const bool bNoSelection = GetSelectionType() == SEL_EMPTY;
    const auto grey = [](bool bGrey) { return MF_STRING | (bGrey ? MF_GRAYED : 0u); };
    ::AppendMenuW(hMenu, grey(!CanUndo()), MENU_UNDO, L"撤销(&U)");
    ::AppendMenuW(hMenu, grey(!CanRedo()), MENU_REDO, L"重做(&R)");
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hMenu, grey(m_bReadOnly || bNoSelection), MENU_CUT, L"剪切(&X)");
    ::AppendMenuW(hMenu, grey(bNoSelection), MENU_COPY, L"复制(&C)");
    ::AppendMenuW(hMenu, grey(m_bReadOnly), MENU_PASTE, L"粘帖(&V)");
    ::AppendMenuW(hMenu, grey(m_bReadOnly), MENU_CLEAR, L"清空(&L)");
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hMenu, MF_STRING, MENU_SELECTALL, L"全选(&A)");
    // TrackPopupMenu takes screen coordinates. The chosen item reaches the paint window as
    // WM_COMMAND, so the menu is destroyed as soon as the call returns.
    POINT ptScreen = pt;
    ::ClientToScreen(m_pManager->GetPaintWindow(), &ptScreen);
    ::TrackPopupMenu(hMenu, TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, 0, m_pManager->GetPaintWindow(), nullptr);
    ::DestroyMenu(hMenu);
}

void CRichEditUI::RunMenuCommand(UINT uCommand)
{
    switch (uCommand) {
        case MENU_UNDO:
            Undo();
            break;
        case MENU_REDO:
            Redo();
            break;
        case MENU_CUT:
            Cut();
            break;
        case MENU_COPY:
            Copy();
            break;
        case MENU_PASTE:
            Paste();
            break;
        case MENU_CLEAR:
            // Clear deletes only the selection, so all the text is selected first.
            SetSel(0, -1);
            Clear();
            break;
        case MENU_SELECTALL:
            SetSelAll();
            break;
        // Ids of other commands pass through untouched.
        default:
            break;
    }
}

}  // namespace SkinUI
