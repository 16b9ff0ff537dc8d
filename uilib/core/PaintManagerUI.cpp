#include "core/PaintManagerUI.h"

#include "skin/LangManagerUI.h"
#include "skin/ResourceManager.h"

namespace SkinUI {

CPaintManagerUI::CPaintManagerUI() : m_pLangManager(new CLangManagerUI) {}

CPaintManagerUI::~CPaintManagerUI()
{
    delete m_pLangManager;
}

void CPaintManagerUI::Init(HWND hWnd, LPCTSTR)
{
    m_hWndPaint = hWnd;
}

void CPaintManagerUI::Invalidate()
{
    if (m_hWndPaint != nullptr) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::MessageLoop()
{
    MSG msg = {};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void CPaintManagerUI::Term()
{
    m_pStrResourceZip.Empty();
    m_pStrResourceZipPwd.Empty();
    m_bCachedResourceZip = false;
    m_pResourceZipData = nullptr;
    m_nResourceZipSize = 0;
    CLangManagerUI::ReleaseStringTable();
    CResourceManager::GetInstance()->Release();
}

}  // namespace SkinUI
