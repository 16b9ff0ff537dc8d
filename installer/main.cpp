// Program entry of the online installer.
#include "App.h"
#include "QuietInstall.h"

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
    // An unattended run never reaches the wizard, nor its single-instance check.
    int nExitCode = 0;
    if (CQuietInstall::RunFromCommandLine(::GetCommandLineW(), nExitCode)) return nExitCode;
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
