// The installer started from a folder that also holds libraries named like system libraries it loads (a
// download folder, say) takes every one of them from the system folder.
#include "InstallerProcess.h"
#include "StandinPeer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Libraries named in VEXMORA_PLANTED_PREFERRED (a comma-separated list) are those the installer loads while
// it runs, by its own code or by the libraries it uses; the test's environment tells Wine to prefer them
// from the program's folder (WINEDLLOVERRIDES "<names>=n,b"), as Windows does for every library that is
// not on its list of known ones. Wine takes that setting from the environment the test was started with.
// Wine's own user32 imports these while the process starts, before the installer's first instruction, so
// they keep Wine's order (its own first); Windows takes imm32 from its list of known libraries and its
// user32 does not import version.
// Not planted: libraries Wine's own system libraries load on first use through their delay-load tables,
// which in Wine ignore the program's search setting (Windows applies it to those loads too): crypt32 and
// bcrypt (secur32, crypt32), dhcpcsvc (winhttp); and shcore, which Wine's shell32 forwards to at start.
constexpr const char* kPlantedOnly[] = {"imm32", "version"};
// Loaded only once the wizard is up and has asked the service; the test waits for them before it looks.
// gdiplus stays planted but is not waited for: the wizard's skins draw nothing that needs it (text in a
// layered window, for one), so it is loaded, at first call like the libraries here, only for skins that do.
constexpr const wchar_t* kLoadedLater[] = {L"crypt32.dll", L"msimg32.dll",  L"oleacc.dll",
                                           L"riched20.dll", L"secur32.dll", L"winhttp.dll"};

std::wstring Lower(std::wstring strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(), [](wchar_t ch) { return std::towlower(ch); });
    return strText;
}

// The full paths of every module of the process, in lower case.
std::vector<std::wstring> ModulesOf(DWORD dwProcessId)
{
    std::vector<std::wstring> aModules;
    const SkinUI::CFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, dwProcessId));
    if (!hSnapshot) return aModules;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Module32FirstW(hSnapshot.Get(), &entry); bMore;
         bMore = ::Module32NextW(hSnapshot.Get(), &entry))
        aModules.push_back(Lower(entry.szExePath));
    return aModules;
}

// The names of kLoadedLater that are not among aModules, separated by spaces.
std::string MissingLater(const std::vector<std::wstring>& aModules)
{
    std::string strMissing;
    for (const wchar_t* pszName : kLoadedLater) {
        const bool bLoaded = std::any_of(aModules.begin(), aModules.end(), [&](const std::wstring& strPath) {
            return std::filesystem::path(strPath).filename() == pszName;
        });
        if (!bLoaded) strMissing += " " + std::filesystem::path(pszName).string();
    }
    return strMissing;
}

std::vector<std::string> CommaSeparated(const std::string& strList)
{
    std::vector<std::string> aItems;
    for (size_t nStart = 0; nStart < strList.size();) {
        const size_t nEnd = std::min(strList.find(',', nStart), strList.size());
        aItems.push_back(strList.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return aItems;
}

// The libraries the test's environment asks Wine to prefer from the program's folder.
std::vector<std::string> PreferredFromTheProgramFolder()
{
    const std::vector<std::string> aNames = CommaSeparated(TestEnvironment("VEXMORA_PLANTED_PREFERRED"));
    EXPECT_FALSE(aNames.empty());
    EXPECT_NE(TestEnvironment("WINEDLLOVERRIDES").find(TestEnvironment("VEXMORA_PLANTED_PREFERRED") + "=n,b"),
              std::string::npos);
    return aNames;
}

// Copies of the planted library under each name into the folder.
void Plant(const CTempFolder& folder, const std::vector<std::string>& aNames)
{
    const std::string strPlanted = TestEnvironment("VEXMORA_PLANTED_LIBRARY");
    ASSERT_FALSE(strPlanted.empty());
    for (const std::string& strName : aNames)
        std::filesystem::copy_file(WindowsPathOf(strPlanted), folder.Path() / (strName + ".dll"));
}

bool MarkerOf(const CTempFolder& folder, const std::string& strName)
{
    return std::filesystem::exists(folder.Path() / (strName + ".dll.loaded"));
}

// The other side of the test below: a program that loads the same names from the same kind of folder
// under the same environment gets the planted copies, and each leaves its marker. So a missing marker
// there means the library was not loaded, not that it could not be.
TEST(PlantedLibraryTest, APlantedLibraryThatIsLoadedLeavesItsMarker)
{
    const std::string strProbe = TestEnvironment("VEXMORA_PLANTED_PROBE");
    ASSERT_FALSE(strProbe.empty());
    CTempFolder folder;
    const std::vector<std::string> aPlanted = PreferredFromTheProgramFolder();
    Plant(folder, aPlanted);
    std::filesystem::copy_file(WindowsPathOf(strProbe), folder.Path() / L"planted_probe.exe");
    std::wstring strCommand = L"planted_probe.exe";
    for (const std::string& strName : aPlanted)
        strCommand += L" " + std::wstring(strName.begin(), strName.end()) + L".dll";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessW(folder.File(L"planted_probe.exe").c_str(), strCommand.data(), nullptr, nullptr, FALSE,
                                 CREATE_NO_WINDOW, nullptr, folder.Path().c_str(), &si, &pi));
    const SkinUI::CKernelHandle hProcess(pi.hProcess);
    const SkinUI::CKernelHandle hThread(pi.hThread);
    ASSERT_EQ(::WaitForSingleObject(hProcess.Get(), 30000), WAIT_OBJECT_0);
    DWORD dwFailed = 99;
    ::GetExitCodeProcess(hProcess.Get(), &dwFailed);
    EXPECT_EQ(dwFailed, 0u) << "libraries that did not load";
    for (const std::string& strName : aPlanted)
        EXPECT_TRUE(MarkerOf(folder, strName)) << strName;
}

TEST(PlantedLibraryTest, EveryLibraryComesFromTheSystemFolder)
{
    ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
    const std::string strInstaller = TestEnvironment("VEXMORA_INSTALLER");
    ASSERT_FALSE(strInstaller.empty());

    CTempFolder folder;
    std::vector<std::string> aPlanted = PreferredFromTheProgramFolder();
    aPlanted.insert(aPlanted.end(), std::begin(kPlantedOnly), std::end(kPlantedOnly));
    Plant(folder, aPlanted);
    std::filesystem::copy_file(WindowsPathOf(strInstaller), folder.Path() / L"VexmoraSetup.exe");
    SetInstallerWindowsPath(folder.File(L"VexmoraSetup.exe"));

    CInstallerProcess installer;
    ASSERT_TRUE(installer.Start());
    const HWND hWnd = installer.WaitForMainWindow();
    ASSERT_NE(hWnd, nullptr);
    // Accessibility clients are what make the wizard load its accessibility library.
    DWORD_PTR dwResult = 0;
    ::SendMessageTimeoutW(hWnd, WM_GETOBJECT, 0, OBJID_CLIENT, SMTO_BLOCK, 10000, &dwResult);
    std::vector<std::wstring> aModules;
    for (int nWaited = 0; nWaited < 60000 && !MissingLater(aModules = ModulesOf(installer.Id())).empty();
         nWaited += 100)
        ::Sleep(100);
    EXPECT_EQ(MissingLater(aModules), "") << "the wizard did not get as far as loading every library checked";

    // A planted library that was loaded ran its entry point, which leaves its marker (module lists name
    // Wine's own libraries after the file found first, so they cannot tell).
    for (const std::string& strName : aPlanted)
        EXPECT_FALSE(MarkerOf(folder, strName)) << strName;
}

}  // namespace
