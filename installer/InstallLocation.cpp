#include "InstallLocation.h"

#include "SetupRunner.h"

#include "core/Handles.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>

namespace {

constexpr wchar_t kDownloadFolder[] = L":\\quilra";
constexpr wchar_t kDownloadFile[] = L"\\vexmora_online.exe";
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

}  // namespace

wchar_t CInstallLocation::DesktopDriveLetter()
{
    wchar_t szDesktop[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, szDesktop, CSIDL_DESKTOPDIRECTORY, FALSE)) return L'\0';
    return szDesktop[0];
}

bool CInstallLocation::PrepareDownloadFolder(CPathBuffer& downloadDir, CPathBuffer& downloadTarget)
{
    if (!OnDesktopDrive(kDownloadFolder, downloadDir)) return false;
    if (!::PathIsDirectoryW(downloadDir.Get())) ::CreateDirectoryW(downloadDir.Get(), nullptr);
    return ::PathIsDirectoryW(downloadDir.Get()) && downloadTarget.Assign(downloadDir.Get()) &&
           downloadTarget.Append(kDownloadFile);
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

bool CInstallLocation::WriteInstallPath(LPCWSTR pszInstallDir, HKEY hRoot)
{
    SkinUI::CRegKeyHandle hKey;
    if (::RegOpenKeyExW(hRoot, kProductKey, 0, KEY_SET_VALUE, hKey.Put()) != ERROR_SUCCESS) return false;
    // The text and its terminator, nothing more.
    const DWORD cbData = static_cast<DWORD>((std::wcslen(pszInstallDir) + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(hKey.Get(), kPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszInstallDir), cbData) ==
           ERROR_SUCCESS;
}
