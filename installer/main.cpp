// Program entry of the online installer.
#include "App.h"
#include "InstallerLanguage.h"

#include "core/UIFrameWnd.h"

namespace {

CApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    theApp.SetSingleApplication(true, AppConfig::kSingleInstanceName);
    theApp.SetResType_ZipResource(AppConfig::kSkinFolder, AppConfig::kSkinZipPassword, AppConfig::kSkinResourceId,
                                  AppConfig::kSkinResourceType);
    if (!theApp.InitInstance(hInstance)) return 0;
    InstallerLanguage::Select(::GetSystemDefaultLangID(), true);
    if (SkinUI::CUIFrameWnd* pMainWnd = theApp.GetMainWnd()) InstallerLanguage::Reload(*pMainWnd->GetManager());
    theApp.Run();
    theApp.ExitInstance();
    return 0;
}
