/*
 * Builds a skinned window at WM_CREATE in a fixed order. It drops the caption, initialises the
 * paint manager on the window, sets a resource path if none is set, hands over the skin archive,
 * then builds and attaches the control tree before calling __InitWindow.
 */
#include "InstallerWindow.h"

#include "builder/DialogBuilder.h"
#include "control/ControlUI.h"
#include "skin/ResourceFile.h"

#include <cwchar>

using namespace SkinUI;

LRESULT CInstallerWindow::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    DropCaption();
    m_pm.Init(m_hWnd);
    m_pm.AddPreMessageFilter(this);
    // A resource path set earlier is kept; otherwise it becomes the instance folder plus
    // GetSkinFolder.
    if (CPaintManagerUI::GetResourcePath().IsEmpty()) {
        CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + GetSkinFolder()).GetData());
    }
    // A missing archive returns before building, leaving the window empty without calling
    // OnSkinBuildFailed.
    if (GetResourceType() == SKIN_ZIP_RESOURCE && !LoadSkinArchive()) return 0;

    CControlUI* pRoot = BuildSkinTree();
    if (pRoot == nullptr) OnSkinBuildFailed();
    m_pm.AttachDialog(pRoot);
    m_pm.AddNotifier(this);
    __InitWindow();
    return 0;
}

void CInstallerWindow::DropCaption()
{
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                        (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RECT rc = {};
    ::GetClientRect(m_hWnd, &rc);
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_FRAMECHANGED);
}

bool CInstallerWindow::LoadSkinArchive()
{
    const BYTE* pBytes = nullptr;
    DWORD dwSize = 0;
    if (!CResourceFile::FindModuleResource(CPaintManagerUI::GetResourceDll(), MAKEINTRESOURCEW(GetResourceID()),
                                           L"ZIPRES", pBytes, dwSize)) {
        return false;
    }
    // A module's resources stay mapped while it is loaded: the archive is read where it lies, not copied.
    CPaintManagerUI::SetResourceZip(const_cast<BYTE*>(pBytes), dwSize);
    return true;
}

CControlUI* CInstallerWindow::BuildSkinTree()
{
    CDialogBuilder builder;
    const CSkinString sSkinFile = GetSkinFile();
    if (GetResourceType() == SKIN_XML_RESOURCE) {
        // For XML resources the skin file name is the resource id as decimal text, so "131"
        // becomes resource 131.
        const UINT uId = static_cast<UINT>(std::wcstoul(sSkinFile.GetData(), nullptr, 10));
        return builder.Create(STRINGorID(uId), L"xml", this, &m_pm);
    }
    return builder.Create(STRINGorID(sSkinFile.GetData()), L"", this, &m_pm);
}
