// Program entry of the online installer.
#include "App.h"
#include "InstallerLanguage.h"
#include "QuietInstall.h"

#include "core/UIFrameWnd.h"

namespace {

CApp theApp;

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
    InstallerLanguage::Select(::GetSystemDefaultLangID(), true);
    if (SkinUI::CUIFrameWnd* pMainWnd = theApp.GetMainWnd()) InstallerLanguage::Reload(*pMainWnd->GetManager());
    theApp.Run();
    theApp.ExitInstance();
    return 0;
}
