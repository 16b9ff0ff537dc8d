// Program entry of the online installer.
#include "App.h"
#include "InstallerLanguage.h"
#include "QuietInstall.h"
#include "RelativeFile.h"
#include "StartupProbe.h"

#include "window/UIFrameWnd.h"

namespace {

CApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    StartupProbe::Mark("entry");
    // Libraries loaded from here on (by this program or by the system's own) come only from the system
    // folder, never from the download folder the installer may have been started from.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Links and junctions only administrators made are followed, where the system can tell.
    RelativeFile::TrustOnlyAdministratorsLinks();
    // An unattended run never reaches the wizard, nor its single-instance check.
    int nExitCode = 0;
    if (CQuietInstall::RunFromCommandLine(::GetCommandLineW(), nExitCode)) return nExitCode;
    theApp.SetResType_ZipResource(AppConfig::kSkinFolder, AppConfig::kSkinZipPassword, AppConfig::kSkinResourceId,
                                  AppConfig::kSkinResourceType);
    if (!theApp.InitInstance(hInstance)) return 0;
    StartupProbe::Mark("window");
    InstallerLanguage::Select(::GetSystemDefaultLangID(), true);
    if (SkinUI::CUIFrameWnd* pMainWnd = theApp.GetMainWnd()) InstallerLanguage::Reload(*pMainWnd->GetManager());
    theApp.Run();
    theApp.ExitInstance();
    return 0;
}
