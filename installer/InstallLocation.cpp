#include "InstallLocation.h"

#include "SetupRunner.h"
#include "TextConvert.h"

#include "base/Handles.h"

#include <shlobj.h>

#include <cwchar>
#include <utility>

namespace {

constexpr wchar_t kDownloadFolder[] = L":\\quilra";
constexpr wchar_t kRunFolderPrefix[] = L"run-";
constexpr wchar_t kDownloadFile[] = L"\\vexmora_online.exe";
constexpr wchar_t kSettingsFolder[] = L":\\quilra\\Vexmora";
constexpr wchar_t kDefaultInstallFolder[] = L":\\Program Files (x86)\\quilra\\Vexmora\\";
constexpr wchar_t kSettingsIniFile[] = L":\\quilra\\Vexmora\\Configures.ini";
constexpr wchar_t kProductName[] = L"Vexmora";
constexpr wchar_t kProductKey[] = L"Software\\quilra\\Vexmora";
constexpr wchar_t kPathValue[] = L"Path";
constexpr LANGID kSimplifiedChinese = 2052;

// <drive><suffix>, or false without a desktop drive.
bool OnDesktopDrive(LPCWSTR pszSuffix, CPathBuffer& path)
{
    const wchar_t szDrive[] = {CInstallLocation::DesktopDriveLetter(), L'\0'};
    return szDrive[0] != L'\0' && path.Assign(szDrive) && path.Append(pszSuffix);
}

// True when nothing is at pszFile, or a file that is neither a link nor known by a second name (a hard
// link would carry the write to a file elsewhere).
bool IsPlainFileOrMissing(LPCWSTR pszFile)
{
    const SkinUI::CFileHandle hFile(::CreateFileW(pszFile, FILE_READ_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!hFile) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    BY_HANDLE_FILE_INFORMATION info = {};
    return ::GetFileInformationByHandle(hFile.Get(), &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
           info.nNumberOfLinks == 1;
}

}  // namespace

wchar_t CInstallLocation::DesktopDriveLetter()
{
    wchar_t szDesktop[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, szDesktop, CSIDL_DESKTOPDIRECTORY, FALSE)) return L'\0';
    return szDesktop[0];
}

bool CInstallLocation::DownloadFolder(CPathBuffer& downloadDir)
{
    return OnDesktopDrive(kDownloadFolder, downloadDir);
}

bool CInstallLocation::PrepareDownloadFolder(CSecureFolder& downloadDir, CSecureFolder& runDir,
                                             CPathBuffer& downloadTarget, std::string& strWhy)
{
    CPathBuffer folder;
    if (!DownloadFolder(folder)) {
        strWhy = "there is no desktop drive";
        return false;
    }
    if (!downloadDir.Open(folder.Get(), true, strWhy)) {
        strWhy = WideToUtf8(folder.Get()) + ": " + strWhy;
        return false;
    }
    if (!downloadDir.CreateFreshSubfolder(kRunFolderPrefix, runDir, strWhy)) {
        strWhy = WideToUtf8(folder.Get()) + ": " + strWhy;
        return false;
    }
    if (!downloadTarget.Assign(runDir.Path().c_str()) || !downloadTarget.Append(kDownloadFile)) {
        strWhy = "the download path is too long";
        return false;
    }
    return true;
}

bool CInstallLocation::DefaultInstallDir(CPathBuffer& installDir)
{
    return OnDesktopDrive(kDefaultInstallFolder, installDir);
}

bool CInstallLocation::InstallDirFromText(LPCWSTR pszText, CPathBuffer& installDir)
{
    if (pszText == nullptr || *pszText == L'\0') return false;
    CPathBuffer candidate;
    const LPCWSTR pszSuffix = std::wcsstr(pszText, kProductName) != nullptr ? L"\\" : L"\\Vexmora\\";
    if (!candidate.Assign(pszText) || !candidate.Append(pszSuffix)) return false;
    if (candidate.Length() > CSetupRunner::kMaxInstallDirLength) return false;
    return installDir.Assign(candidate.Get());
}

bool CInstallLocation::SettingsIniFile(CPathBuffer& iniFile)
{
    return OnDesktopDrive(kSettingsIniFile, iniFile);
}

bool CInstallLocation::WriteLanguageSetting(LPCWSTR pszIniFile, LANGID langId)
{
    const LPCWSTR pszValue = langId == kSimplifiedChinese ? L"1" : L"0";
    return ::WritePrivateProfileStringW(L"Language", L"LanguageType", pszValue, pszIniFile) != FALSE;
}

bool CInstallLocation::WriteSettingsIni(LANGID langId, std::string& strWhy)
{
    CPathBuffer downloadFolder;
    CPathBuffer settingsFolder;
    CPathBuffer iniFile;
    if (!DownloadFolder(downloadFolder) || !OnDesktopDrive(kSettingsFolder, settingsFolder) ||
        !SettingsIniFile(iniFile)) {
        strWhy = "there is no desktop drive";
        return false;
    }
    // Both folders stay held, so nothing on the way to the file changes until it is written.
    CSecureFolder outer;
    CSecureFolder inner;
    for (auto [pFolder, pPath] : {std::pair(&outer, &downloadFolder), std::pair(&inner, &settingsFolder)}) {
        if (!pFolder->Open(pPath->Get(), false, strWhy)) {
            strWhy = WideToUtf8(pPath->Get()) + ": " + strWhy;
            return false;
        }
    }
    if (!IsPlainFileOrMissing(iniFile.Get())) {
        strWhy = WideToUtf8(iniFile.Get()) + " is a link or has other names";
        return false;
    }
    if (!WriteLanguageSetting(iniFile.Get(), langId)) {
        strWhy = "the file cannot be written (error " + std::to_string(::GetLastError()) + ")";
        return false;
    }
    return true;
}

bool CInstallLocation::WriteInstallPath(LPCWSTR pszInstallDir, HKEY hRoot, LSTATUS* pnError)
{
    SkinUI::CRegKeyHandle hKey;
    LSTATUS nError = ::RegOpenKeyExW(hRoot, kProductKey, 0, KEY_SET_VALUE, hKey.Put());
    if (nError == ERROR_SUCCESS) {
        // The text and its terminator, nothing more.
        const DWORD cbData = static_cast<DWORD>((std::wcslen(pszInstallDir) + 1) * sizeof(wchar_t));
        nError =
            ::RegSetValueExW(hKey.Get(), kPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszInstallDir), cbData);
    }
    if (pnError != nullptr) *pnError = nError;
    return nError == ERROR_SUCCESS;
}
