/*
 * Implements the skinned frame window: it turns clicks on the standard caption buttons into system
 * commands and owns a list of CUIForm objects. Notifications, custom messages and popup-menu
 * messages reach those forms after the frame's own handlers. HandleMessage tries the right-button
 * handlers or the standard dispatch first, then the single-instance message, custom messages and
 * menu messages, and finally the default procedure. Forms are deleted both in OnFinalMessage and
 * in the destructor; DeleteForms empties the list, so the second pass finds nothing.
 */
#include "window/UIFrameWnd.h"

#include "control/ControlUI.h"
#include "window/UIApplication.h"
#include "window/UIMenu.h"

#include <algorithm>
#include <memory>

namespace SkinUI {

CUIFrameWnd::~CUIFrameWnd()
{
    DeleteForms();
}

void CUIFrameWnd::AttachVirtualForm(CUIForm* pForm)
{
    // Duplicates are ignored, so DeleteForms never deletes a form twice.
    if (pForm == nullptr || std::find(m_aForms.begin(), m_aForms.end(), pForm) != m_aForms.end()) return;
    pForm->SetFrameWnd(this);
    m_aForms.push_back(pForm);
}

void CUIFrameWnd::DetachVirtualForm(CUIForm* pForm)
{
    // Removes every occurrence without deleting the form; a pointer not in the list changes
    // nothing.
    m_aForms.erase(std::remove(m_aForms.begin(), m_aForms.end(), pForm), m_aForms.end());
}

// Sizes the window to the primary monitor at the origin and keeps its z-order and activation.
void CUIFrameWnd::ShowFullScreen()
{
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CUIFrameWnd::Notify(TNotifyUI& msg)
{
    const CSkinString sName = msg.pSource != nullptr ? msg.pSource->GetName() : CSkinString();
    // After a caption button is handled, the click still falls through to the forms and the
    // message map below.
    if (msg.sMsgType == NOTIFY_CLICK) {
        if (sName == L"windowclosebtn") {
            Close(2);
        } else if (sName == L"windowminbtn") {
            SendMessageW(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else if (sName == L"windowmaxbtn") {
            SendMessageW(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        } else if (sName == L"windowrestorebtn") {
            SendMessageW(WM_SYSCOMMAND, SC_RESTORE, 0);
        }
    } else if (msg.sMsgType == NOTIFY_WINDOWINIT) {
        ShowMaxRestoreButtons(L"windowmaxbtn", L"windowrestorebtn");
    } else if (msg.sMsgType == L"tabactiveform" || msg.sMsgType == L"tabnoactiveform") {
        // When a form's name matches the source, it consumes the tab notification; otherwise the
        // notification goes on to the forms and the map like any other.
        if (ActivateForm(msg, msg.sMsgType == L"tabactiveform")) return;
    }
    for (CUIForm* pForm : m_aForms)
        pForm->Notify(msg);
    CUIFrmBase::Notify(msg);
}

bool CUIFrameWnd::ActivateForm(TNotifyUI& msg, bool bActive)
{
    const CSkinString sName = msg.pSource != nullptr ? msg.pSource->GetName() : CSkinString();
    for (CUIForm* pForm : m_aForms) {
        // The first form whose IsForm matches the source control's name wins, and later forms are
        // not asked.
        if (!pForm->IsForm(sName.GetData())) continue;
        if (bActive) {
            pForm->OnActiveForm();
        } else {
            pForm->OnHideForm();
        }
        return true;
    }
    return false;
}

LRESULT CUIFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // bHandled starts TRUE, and a handler clears it to pass the message on.
    BOOL bHandled = TRUE;
    LRESULT lRes = 0;
    if (uMsg == WM_RBUTTONDOWN) {
        lRes = OnRButtonDown(uMsg, wParam, lParam, bHandled);
    } else if (uMsg == WM_RBUTTONUP) {
        lRes = OnRButtonUp(uMsg, wParam, lParam, bHandled);
    } else {
        lRes = DispatchStandardMessage(uMsg, wParam, lParam, bHandled);
    }
    if (bHandled) return lRes;
    // This is checked only after the standard dispatch declined, since registered message numbers
    // lie outside the standard range.
    if (IsSingleInstanceMessage(uMsg)) {
        RestoreFromSecondInstance();
        // Returns 1 without reaching the default procedure.
        return 1;
    }
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    lRes = HandleMenuCommandMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    return DefaultMessage(uMsg, wParam, lParam);
}

void CUIFrameWnd::OnFinalMessage(HWND hWnd)
{
    DeleteForms();
    WindowImplBase::OnFinalMessage(hWnd);
}

void CUIFrameWnd::__InitWindow()
{
    // Forms initialise first so the frame's InitWindow can rely on them.
    for (CUIForm* pForm : m_aForms)
        pForm->InitWindow();
    InitWindow();
}

LRESULT CUIFrameWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    return SysCommand(wParam, lParam, bHandled, L"windowmaxbtn", L"windowrestorebtn");
}

LRESULT CUIFrameWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // Evaluation short-circuits: once the frame or a form returns true, later forms are not asked;
    // the result is always 0.
    bHandled = OnCustomMessage(uMsg, wParam, lParam) ||
               std::any_of(m_aForms.begin(), m_aForms.end(),
                           [&](CUIForm* pForm) { return pForm->OnCustomMessage(uMsg, wParam, lParam); });
    return 0;
}

LRESULT CUIFrameWnd::HandleMenuCommandMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    if (uMsg == UIMSG_MENUCOMMAND) {
        bHandled = TRUE;
        // The frame owns the TMenuCommand passed in wParam and deletes it on every path out of
        // this branch.
        const std::unique_ptr<TMenuCommand> pCommand(reinterpret_cast<TMenuCommand*>(wParam));
        if (pCommand == nullptr || OnMenuCommand(pCommand.get())) return 0;
        for (CUIForm* pForm : m_aForms) {
            if (pForm->OnMenuCommand(pCommand.get())) break;
        }
        return 0;
    }
    if (uMsg == UIMSG_MENUUPDATECOMMANDUI) {
        bHandled = TRUE;
        auto* pCommandUI = reinterpret_cast<TMenuCommandUI*>(wParam);
        if (pCommandUI == nullptr) return 0;
        const bool bChanged = OnMenuUpdateCommandUI(pCommandUI) ||
                              std::any_of(m_aForms.begin(), m_aForms.end(),
                                          [&](CUIForm* pForm) { return pForm->OnMenuUpdateCommandUI(pCommandUI); });
        return bChanged ? 1 : 0;
    }
    return 0;
}

LRESULT CUIFrameWnd::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Derived classes override these to take right-button messages themselves.
    return NotHandled(bHandled);
}

LRESULT CUIFrameWnd::OnRButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

bool CUIFrameWnd::IsSingleInstanceMessage(UINT uMsg) const
{
    // A zero message means no guard was set up and must not match message 0 (WM_NULL).
    return m_pApp != nullptr && m_pApp->GetSingleInstanceMessage() != 0 && uMsg == m_pApp->GetSingleInstanceMessage();
}

void CUIFrameWnd::RestoreFromSecondInstance()
{
    ::ShowWindow(m_hWnd, SW_SHOW);
    // The window is shown first so a hidden one becomes visible, then restored from minimised,
    // then raised.
    SendMessageW(WM_SYSCOMMAND, SC_RESTORE, 0);
    ::SetForegroundWindow(m_hWnd);
}

void CUIFrameWnd::DeleteForms()
{
    // Every owned form is deleted and the list emptied, so a second call does nothing.
    for (CUIForm* pForm : m_aForms)
        delete pForm;
    m_aForms.clear();
}

}  // namespace SkinUI
