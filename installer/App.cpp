#include "App.h"

#include "MainFrame.h"
#include "skin/LangManagerUI.h"

#include <new>

bool CApp::InitInstance(HINSTANCE hInstance)
{
    if (!CUIApplication::InitInstance(hInstance)) return false;
    // The wizard is always built with the Chinese package; the entry point switches afterwards.
    SkinUI::CLangManagerUI::SetLanguage(AppConfig::kChineseLangFolder, AppConfig::kChineseLangName);
    auto* pFrame = new (std::nothrow) CMainFrame;
    if (pFrame == nullptr) return false;
    m_pMainWnd = pFrame;
    pFrame->Create(nullptr, GetAppName(), AppConfig::kMainWindowStyle, 0, 0, 0, 0, 0);
    pFrame->CenterWindow();
    return true;
}

int CApp::ExitInstance()
{
    return CUIApplication::ExitInstance();
}
