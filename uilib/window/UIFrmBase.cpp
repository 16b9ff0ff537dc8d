/*
 * Supplies the shared base for frames and virtual forms: a notification map built from
 * SKIN_FRMBASE_NOTIFICATIONS, an empty default handler for each row, and helpers that test a
 * notification's source. Notify routes through NotifyPump into that map, so a derived class
 * overrides only the handlers it needs. CUIForm reaches the paint manager through its frame, so
 * its lookups return null until the frame is set.
 */
#include "window/UIFrmBase.h"

#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "window/UIFrameWnd.h"
#include "window/UIMenu.h"

namespace SkinUI {

// One X-macro list builds both the map rows and the empty handler bodies below, so a type added to
// the list gets both.
SKIN_BEGIN_MESSAGE_MAP(CUIFrmBase, CNotifyPump)
#define SKIN_FRMBASE_ROW(type, handler) SKIN_ON_MSGTYPE(type, handler)
SKIN_FRMBASE_NOTIFICATIONS(SKIN_FRMBASE_ROW)
#undef SKIN_FRMBASE_ROW
SKIN_END_MESSAGE_MAP()

#define SKIN_DEFINE_FRMBASE_HANDLER(type, handler) \
    void CUIFrmBase::handler(TNotifyUI&) {}
SKIN_FRMBASE_NOTIFICATIONS(SKIN_DEFINE_FRMBASE_HANDLER)
#undef SKIN_DEFINE_FRMBASE_HANDLER

void CUIFrmBase::Notify(TNotifyUI& msg)
{
    NotifyPump(msg);
}

bool CUIFrmBase::OnMenuCommand(const TMenuCommand*)
{
    // false means the command was not taken, so the frame goes on to ask its forms.
    return false;
}

bool CUIFrmBase::OnMenuUpdateCommandUI(TMenuCommandUI*)
{
    return false;
}

bool CUIFrmBase::OnCustomMessage(UINT, WPARAM, LPARAM)
{
    return false;
}

bool CUIFrmBase::CreateMenu(LPCTSTR pstrMarkup)
{
    CPaintManagerUI* pManager = GetManager();
    const HWND hWnd = pManager != nullptr ? pManager->GetPaintWindow() : nullptr;
    // A menu needs a live paint window to own it.
    if (hWnd == nullptr || !::IsWindow(hWnd)) return false;
    CMenuUI menu;
    if (!menu.Load(pstrMarkup)) return false;
    POINT pt = {};
    ::GetCursorPos(&pt);
    // The menu opens at the current cursor position.
    menu.Track(hWnd, pt);
    return true;
}

bool CUIFrmBase::IsMenuCommand(const TMenuCommand* pCommand, LPCTSTR pstrName)
{
    // The name match ignores case.
    return pCommand != nullptr && pstrName != nullptr && pCommand->sName.CompareNoCase(pstrName) == 0;
}

CControlUI* CUIFrmBase::FindControl(LPCTSTR pstrName)
{
    CPaintManagerUI* pManager = GetManager();
    return pManager != nullptr ? pManager->FindControl(pstrName) : nullptr;
}

bool CUIFrmBase::IsControl(const TNotifyUI& msg, LPCTSTR pstrName)
{
    return msg.pSource != nullptr && pstrName != nullptr && msg.pSource->GetName().CompareNoCase(pstrName) == 0;
}

bool CUIFrmBase::IsControl(const TNotifyUI& msg, const CControlUI* pControl)
{
    return msg.pSource != nullptr && msg.pSource == pControl;
}

bool CUIFrmBase::IsClass(const TNotifyUI& msg, LPCTSTR pstrClass)
{
    return msg.pSource != nullptr && pstrClass != nullptr && ::lstrcmpiW(msg.pSource->GetClass(), pstrClass) == 0;
}

bool CUIFrmBase::IsInterface(const TNotifyUI& msg, LPCTSTR pstrInterface)
{
    return msg.pSource != nullptr && msg.pSource->GetInterface(pstrInterface) != nullptr;
}

CPaintManagerUI* CUIForm::GetManager()
{
    return m_pFrame != nullptr ? m_pFrame->GetManager() : nullptr;
}

CSkinString CUIForm::GetFormName() const
{
    // The name is empty, so a form that does not override this matches only an empty source name
    // in IsForm.
    return CSkinString();
}

CControlUI* CUIForm::CreateControl(LPCTSTR)
{
    return nullptr;
}

bool CUIForm::IsForm(LPCTSTR pstrName) const
{
    return GetFormName() == pstrName;
}

}  // namespace SkinUI
