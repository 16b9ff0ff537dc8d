/*
 * Implements the confirmation window: ShowConfirmWindow creates a self-owning CMsgWnd, fills its
 * title and message, and runs it modally until a click closes it with 1 or 0. OnFinalMessage then
 * deletes the object once its native window is gone.
 */
#include "MsgWnd.h"

#include "InstallerLanguage.h"
#include "control/ControlUI.h"

#include <new>

using namespace SkinUI;

SKIN_BEGIN_MESSAGE_MAP(CMsgWnd, CNotifyPump)
SKIN_END_MESSAGE_MAP()

UINT CMsgWnd::ShowConfirmWindow(HWND hWndOwner, LPCTSTR pstrTitle, LPCTSTR pstrText)
{
    auto* pWnd = new (std::nothrow) CMsgWnd;
    if (pWnd == nullptr) return 0;
    // From here on the window owns the object: it deletes itself when its window is gone.
    if (pWnd->Create(hWndOwner, L"msgwnd", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW) == nullptr) {
        // No window exists yet to delete the object, so it is freed here and 0 stands for no
        // answer.
        delete pWnd;
        return 0;
    }
    pWnd->CenterWindow();
    pWnd->SetTitle(pstrTitle);
    pWnd->SetMsg(pstrText);
    // The answer is the code passed to Close by Notify.
    return pWnd->ShowModal();
}

void CMsgWnd::SetTitle(LPCTSTR pstrTitle)
{
    SetControlText(L"MessageTitle", pstrTitle);
}

void CMsgWnd::SetMsg(LPCTSTR pstrText)
{
    SetControlText(L"MessageText", pstrText);
}

void CMsgWnd::SetControlText(LPCTSTR pstrName, LPCTSTR pstrText)
{
    // Null or empty text leaves the skin's own text in place.
    if (pstrText == nullptr || pstrText[0] == L'\0') return;
    if (CControlUI* pControl = m_pm.FindControl(pstrName)) pControl->SetText(pstrText);
}

void CMsgWnd::OnSkinBuildFailed()
{
    ::ExitProcess(1);
}

void CMsgWnd::InitWindow()
{
    // Other languages keep the one chosen at start-up.
    if (InstallerLanguage::Select(::GetSystemDefaultLangID(), false)) InstallerLanguage::Reload(m_pm);
}

void CMsgWnd::Notify(TNotifyUI& msg)
{
    if (msg.sMsgType == NOTIFY_CLICK && msg.pSource != nullptr) {
        CSkinString sName = msg.pSource->GetName();
        if (sName == L"btn_Close") {
            Close(0);
        } else {
            // Lowering lets any case match, e.g. "Btn_Confirm" closes with 1.
            sName.MakeLower();
            if (sName == L"btn_confirm") Close(1);
            if (sName == L"btn_cancel") Close(0);
        }
    }
    // Every notification, clicks included, also reaches the base handler.
    WindowImplBase::Notify(msg);
}

LRESULT CMsgWnd::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

LRESULT CMsgWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    return NotHandled(bHandled);
}

void CMsgWnd::OnFinalMessage(HWND hWnd)
{
    CUIFrameWnd::OnFinalMessage(hWnd);
    // Last step: nothing may touch the object after this.
    delete this;
}
