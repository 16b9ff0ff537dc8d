// Program entry of the online installer.
#include "App.h"

#include "core/UIFrameWnd.h"
#include "skin/LangManagerUI.h"

namespace {

CApp theApp;

void ChooseLanguage()
{
    if (::GetSystemDefaultLangID() == AppConfig::kSimplifiedChineseLangId) {
        SkinUI::CLangManagerUI::SetLanguage(AppConfig::kChineseLangFolder, AppConfig::kChineseLangName);
    } else {
        SkinUI::CLangManagerUI::SetLanguage(AppConfig::kEnglishLangFolder, AppConfig::kEnglishLangName);
    }
}

void ReloadTexts(SkinUI::CUIFrameWnd* pMainWnd)
{
    if (pMainWnd == nullptr) return;
    pMainWnd->GetManager()->GetLangManager()->ReloadLanguage();
    ::InvalidateRect(pMainWnd->GetHWND(), nullptr, TRUE);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    theApp.SetSingleApplication(true, AppConfig::kSingleInstanceName);
    theApp.SetResType_ZipResource(AppConfig::kSkinFolder, AppConfig::kSkinZipPassword, AppConfig::kSkinResourceId,
                                  AppConfig::kSkinResourceType);
    if (!theApp.InitInstance(hInstance)) return 0;
    ChooseLanguage();
    ReloadTexts(theApp.GetMainWnd());
    theApp.Run();
    theApp.ExitInstance();
    return 0;
}
