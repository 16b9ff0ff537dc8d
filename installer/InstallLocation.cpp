/*
 * Finds the installer's folders and files (the download folder on the desktop's drive, the default
 * installation folder under Program Files (x86), and the settings INI) and prepares them for use.
 * A product folder is walked from its root one folder at a time, each opened through the handle of
 * the one before and kept open, so the path stays fixed while it is checked against
 * DescriptorRules. The language setting is read, changed in memory by SetIniValue and written back
 * through a single open of the file, keeping its ANSI or UTF-16 form. The installation path is
 * then written to an existing registry key.
 */
#include "InstallLocation.h"

#include "DescriptorRules.h"
#include "RelativeFile.h"
#include "SetupRunner.h"
#include "TextConvert.h"

#include "base/Handles.h"

#include <shlobj.h>

#include <cwchar>
#include <utility>

namespace {

// Each suffix here is appended to a bare drive letter, so 'D' with this one gives "D:\quilra".
constexpr wchar_t kDownloadFolder[] = L":\\quilra";
constexpr wchar_t kRunFolderPrefix[] = L"run-";
constexpr wchar_t kDownloadFile[] = L"\\vexmora_online.exe";
constexpr wchar_t kSettingsFolderName[] = L"Vexmora";
constexpr wchar_t kSettingsIniName[] = L"Configures.ini";
constexpr wchar_t kDefaultInstallFolder[] = L"\\quilra\\Vexmora\\";
constexpr wchar_t kSettingsIniFile[] = L":\\quilra\\Vexmora\\Configures.ini";
constexpr wchar_t kLanguageSection[] = L"Language";
constexpr wchar_t kLanguageKey[] = L"LanguageType";
// A settings file longer than this is not one the installer wrote.
constexpr LONGLONG kMaxIniBytes = 1024 * 1024;
constexpr wchar_t kProductName[] = L"Vexmora";
constexpr wchar_t kProductKey[] = L"Software\\quilra\\Vexmora";
constexpr wchar_t kPathValue[] = L"Path";
constexpr LANGID kSimplifiedChinese = 2052;

// <drive><suffix>, or false without a desktop drive.
bool OnDesktopDrive(LPCWSTR pszSuffix, CPathBuffer& path)
{
    // A one-letter string; DesktopDriveLetter gives '\0' when the desktop path cannot be had,
    // which fails the first test before anything is assigned.
    const wchar_t szDrive[] = {CInstallLocation::DesktopDriveLetter(), L'\0'};
    return szDrive[0] != L'\0' && path.Assign(szDrive) && path.Append(pszSuffix);
}

// Errors of an open that mean nothing is there: no such name, folder, drive or share.
bool IsMissing(DWORD dwError)
{
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND || dwError == ERROR_INVALID_DRIVE ||
           dwError == ERROR_BAD_NETPATH || dwError == ERROR_BAD_NET_NAME;
}

// The folders of strFolder (a full path without a final separator) from its root on, each opened inside
// the one before and held; missing ones are made protected when bCreate, otherwise the walk ends at the
// first missing one with bComplete false. False, with the reason in strWhy, on anything else.
bool HoldFolderPath(const std::wstring& strFolder, bool bCreate, std::vector<CSecureFolder>& aHeld, bool& bComplete,
                    bool& bLastMade, std::string& strWhy)
{
    aHeld.clear();
    bComplete = false;
    bLastMade = false;
    size_t nStart = 0;
    // The root is kept as the start of strPath: "C:\a\b" starts at 3 with "C:\", and
    // "\\srv\share\a" starts after the separator that follows the share. A share with no folder
    // below it, such as "\\srv\share", finds no such separator and is refused.
    if (strFolder.size() >= 3 && strFolder[1] == L':' && strFolder[2] == L'\\') {
        nStart = 3;
    } else if (strFolder.rfind(L"\\\\", 0) == 0) {
        const size_t nShare = strFolder.find(L'\\', 2);
        nStart = nShare == std::wstring::npos ? std::wstring::npos : strFolder.find(L'\\', nShare + 1);
        if (nStart != std::wstring::npos) ++nStart;
    } else {
        nStart = std::wstring::npos;
    }
    // nStart at the end means the path is only a root, such as "C:\", which has no folder to hold.
    if (nStart == std::wstring::npos || nStart >= strFolder.size()) {
        strWhy = "it is not a folder below a drive or share";
        return false;
    }
    std::wstring strPath = strFolder.substr(0, nStart);
    while (nStart < strFolder.size()) {
        size_t nEnd = strFolder.find(L'\\', nStart);
        if (nEnd == std::wstring::npos) nEnd = strFolder.size();
        const std::wstring strName = strFolder.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        // Doubled separators, as in "D:\Apps\\Vexmora", give empty names that are skipped.
        if (strName.empty()) continue;
        CSecureFolder folder;
        bool bOpened = false;
        if (aHeld.empty()) {
            // Only the first folder is opened by its full path; every later one is opened through
            // its held parent's handle, so names above it cannot be swapped mid-walk.
            bOpened = folder.Open((strPath + strName).c_str(), false, strWhy);
        } else {
            bOpened = aHeld.back().OpenSubfolder(strName.c_str(), folder, strWhy);
        }
        // Taken straight after the open, before anything else can change the thread's last error.
        const DWORD dwError = ::GetLastError();
        bLastMade = false;
        if (!bOpened && IsMissing(dwError)) {
            // Without bCreate a missing folder is not a failure: the walk stops with bComplete
            // false, and aHeld keeps the folders that do exist.
            if (!bCreate) return true;
            bOpened = aHeld.empty() ? folder.Open((strPath + strName).c_str(), true, strWhy)
                                    : aHeld.back().CreateSubfolder(strName.c_str(), folder, strWhy);
            // bLastMade is reset for every folder, so at the end it tells only whether the last
            // one was made.
            bLastMade = bOpened;
        }
        if (!bOpened) {
            strWhy = WideToUtf8((strPath + strName).c_str()) + ": " + strWhy;
            return false;
        }
        // The next name is joined to the path as the opened folder reports it, not as it was
        // typed.
        strPath = folder.Path() + L"\\";
        aHeld.push_back(std::move(folder));
    }
    bComplete = true;
    return true;
}

// The product folder's path: the installation folder without its final separator.
std::wstring ProductFolder(LPCWSTR pszInstallDir)
{
    // A null directory becomes empty, which HoldFolderPath refuses. Trailing separators are
    // stripped, so "D:\Apps\Vexmora\" gives "D:\Apps\Vexmora".
    std::wstring strFolder = pszInstallDir != nullptr ? pszInstallDir : L"";
    while (!strFolder.empty() && strFolder.back() == L'\\')
        strFolder.pop_back();
    return strFolder;
}

// The ANSI or UTF-16 (with its byte-order mark) text of an INI file, as the profile functions read it.
std::wstring DecodeIni(const std::string& strBytes, bool& bWide)
{
    // The bytes FF FE mark little-endian UTF-16. An odd byte left after the mark is dropped by the
    // division by 2.
    bWide = strBytes.size() >= 2 && static_cast<unsigned char>(strBytes[0]) == 0xFF &&
            static_cast<unsigned char>(strBytes[1]) == 0xFE;
    if (bWide) return std::wstring(reinterpret_cast<const wchar_t*>(strBytes.data() + 2), (strBytes.size() - 2) / 2);
    if (strBytes.empty()) return std::wstring();
    // Any other text is read in the system's ANSI code page; a first call sizes the buffer, a
    // second one fills it.
    const int nUnits = ::MultiByteToWideChar(CP_ACP, 0, strBytes.data(), static_cast<int>(strBytes.size()), nullptr, 0);
    std::wstring strText(static_cast<size_t>(nUnits), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, strBytes.data(), static_cast<int>(strBytes.size()), &strText[0], nUnits);
    return strText;
}

std::string EncodeIni(const std::wstring& strText, bool bWide)
{
    if (bWide) {
        // Writes the text back in the form it was read, putting the byte-order mark in front
        // again.
        std::string strBytes("\xFF\xFE", 2);
        strBytes.append(reinterpret_cast<const char*>(strText.data()), strText.size() * sizeof(wchar_t));
        return strBytes;
    }
    if (strText.empty()) return std::string();
    const int nBytes = ::WideCharToMultiByte(CP_ACP, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string strBytes(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, strText.c_str(), static_cast<int>(strText.size()), &strBytes[0], nBytes, nullptr,
                          nullptr);
    return strBytes;
}

// Sets the language value in the INI file strName inside the held folder hFolder, through one open of
// the file that nobody else may write, rename or delete meanwhile.
bool WriteLanguageIn(HANDLE hFolder, const std::wstring& strName, LANGID langId)
{
    // The file is made when missing; others may only read it while it is open, so nobody can
    // write, rename or delete it between the read and the write.
    TRelativeOpen how;
    how.mode = TRelativeOpen::EMode::OpenOrCreate;
    how.access = GENERIC_READ | GENERIC_WRITE;
    how.dwShare = FILE_SHARE_READ;
    DWORD dwError = ERROR_SUCCESS;
    const SkinUI::CFileHandle hFile = RelativeFile::Open(hFolder, strName, how, dwError);
    LARGE_INTEGER size = {};
    // A file above kMaxIniBytes (1 MiB) is refused with ERROR_FILE_TOO_LARGE; when the open fails,
    // its own error is set instead.
    if (!hFile || !::GetFileSizeEx(hFile.Get(), &size) || size.QuadPart > kMaxIniBytes) {
        ::SetLastError(hFile ? ERROR_FILE_TOO_LARGE : dwError);
        return false;
    }
    std::string strBytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD dwRead = 0;
    // An empty or new file skips the read and starts from empty text.
    if (!strBytes.empty() &&
        (!::ReadFile(hFile.Get(), &strBytes[0], static_cast<DWORD>(strBytes.size()), &dwRead, nullptr) ||
         dwRead != strBytes.size()))
        return false;
    bool bWide = false;
    const std::wstring strText = CInstallLocation::SetIniValue(
        DecodeIni(strBytes, bWide), kLanguageSection, kLanguageKey, langId == kSimplifiedChinese ? L"1" : L"0");
    const std::string strOut = EncodeIni(strText, bWide);
    const LARGE_INTEGER zero = {};
    DWORD dwWritten = 0;
    // Writes from the start and then cuts the file at the new end, so bytes left over from a
    // longer old text do not remain.
    return ::SetFilePointerEx(hFile.Get(), zero, nullptr, FILE_BEGIN) &&
           ::WriteFile(hFile.Get(), strOut.data(), static_cast<DWORD>(strOut.size()), &dwWritten, nullptr) &&
           dwWritten == strOut.size() && ::SetEndOfFile(hFile.Get());
}

// One line of an INI text without its line end and the blanks around it.
std::wstring Trimmed(const std::wstring& strLine)
{
    // Strips blanks, tabs and carriage returns at both ends: "  LanguageType = 1\r" gives
    // "LanguageType = 1".
    const size_t nFirst = strLine.find_first_not_of(L" \t\r");
    if (nFirst == std::wstring::npos) return std::wstring();
    return strLine.substr(nFirst, strLine.find_last_not_of(L" \t\r") - nFirst + 1);
}

bool SameName(const std::wstring& strA, LPCWSTR pszB)
{
    // Ordinal and case-insensitive, so "language" matches "Language".
    return ::CompareStringOrdinal(strA.c_str(), static_cast<int>(strA.size()), pszB, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

wchar_t CInstallLocation::DesktopDriveLetter()
{
    // The first character of the desktop folder's path is taken as its drive letter.
    wchar_t szDesktop[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, szDesktop, CSIDL_DESKTOPDIRECTORY, FALSE)) return L'\0';
    return szDesktop[0];
}

bool CInstallLocation::DownloadFolder(CPathBuffer& downloadDir)
{
    return OnDesktopDrive(kDownloadFolder, downloadDir);
}

// Steps run in order: the download folder is opened, or created when missing; a fresh "run-"
// subfolder is made inside it; the target file name is then placed in that subfolder. Each failure
// fills strWhy.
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
    SkinUI::CCoTaskMemory<PWSTR> pszFolder;
    // KF_FLAG_DONT_VERIFY returns the path even when the folder does not exist. The result looks
    // like "C:\Program Files (x86)\quilra\Vexmora\".
    if (FAILED(::SHGetKnownFolderPath(FOLDERID_ProgramFilesX86, KF_FLAG_DONT_VERIFY, nullptr, pszFolder.Put())))
        return false;
    CPathBuffer candidate;
    // Built in a local buffer first, so installDir stays unchanged when the path is too long.
    if (!candidate.Assign(pszFolder.Get()) || !candidate.Append(kDefaultInstallFolder)) return false;
    return installDir.Assign(candidate.Get());
}

// Checks without creating anything. A missing product folder passes because nothing there yet can
// be changed; an existing one must pass DescriptorRules, and strWhy then names the folder and
// gives its described descriptor.
bool CInstallLocation::CheckProductFolder(LPCWSTR pszInstallDir, std::string& strWhy)
{
    std::vector<CSecureFolder> aHeld;
    bool bComplete = false;
    bool bMade = false;
    if (!HoldFolderPath(ProductFolder(pszInstallDir), false, aHeld, bComplete, bMade, strWhy)) return false;
    if (!bComplete) return true;
    if (!DescriptorRules::OthersMayChangeObject(aHeld.back().Handle())) return true;
    strWhy = "users other than administrators may change the existing folder " +
             WideToUtf8(aHeld.back().Path().c_str()) + " (" + DescriptorRules::Describe(aHeld.back().Handle()) + ")";
    return false;
}

bool CInstallLocation::PrepareProductFolder(LPCWSTR pszInstallDir, std::vector<CSecureFolder>& aHeld,
                                            std::string& strWhy)
{
    bool bComplete = false;
    bool bMade = false;
    // Missing folders are created here. A folder made by this call skips the descriptor check; an
    // existing one must still pass it, after RelativeFile::KeepsAccessLists has accepted the
    // handle.
    if (!HoldFolderPath(ProductFolder(pszInstallDir), true, aHeld, bComplete, bMade, strWhy)) return false;
    const CSecureFolder& product = aHeld.back();
    if (!RelativeFile::KeepsAccessLists(product.Handle(), strWhy)) return false;
    if (bMade || !DescriptorRules::OthersMayChangeObject(product.Handle())) return true;
    strWhy = "users other than administrators may change the existing folder " + WideToUtf8(product.Path().c_str()) +
             " (" + DescriptorRules::Describe(product.Handle()) + ")";
    return false;
}

bool CInstallLocation::InstallDirFromText(LPCWSTR pszText, CPathBuffer& installDir)
{
    if (pszText == nullptr || *pszText == L'\0') return false;
    CPathBuffer candidate;
    // The match is case-sensitive. "D:\Apps" gives "D:\Apps\Vexmora\", while "D:\Vexmora" only
    // gains the final separator, giving "D:\Vexmora\".
    const LPCWSTR pszSuffix = std::wcsstr(pszText, kProductName) != nullptr ? L"\\" : L"\\Vexmora\\";
    if (!candidate.Assign(pszText) || !candidate.Append(pszSuffix)) return false;
    // The limit counts the appended suffix too.
    if (candidate.Length() > CSetupRunner::kMaxInstallDirLength) return false;
    return installDir.Assign(candidate.Get());
}

bool CInstallLocation::SettingsIniFile(CPathBuffer& iniFile)
{
    return OnDesktopDrive(kSettingsIniFile, iniFile);
}

bool CInstallLocation::WriteLanguageSetting(LPCWSTR pszIniFile, LANGID langId)
{
    const std::wstring strFile = pszIniFile != nullptr ? pszIniFile : L"";
    // A name with no separator has no folder to open and fails.
    const size_t nSeparator = strFile.find_last_of(L'\\');
    if (nSeparator == std::wstring::npos) return false;
    std::wstring strFolder = strFile.substr(0, nSeparator);
    // "C:\x.ini" gives "C:"; it becomes "C:\" so that the root is opened and not the drive's
    // current folder.
    if (strFolder.size() == 2 && strFolder[1] == L':') strFolder += L'\\';
    DWORD dwError = ERROR_SUCCESS;
    const SkinUI::CFileHandle hFolder =
        RelativeFile::OpenFolder(strFolder, CSecureFolder::kHeldAccess, CSecureFolder::kHeldSharing, dwError);
    if (!hFolder) {
        ::SetLastError(dwError);
        return false;
    }
    return WriteLanguageIn(hFolder.Get(), strFile.substr(nSeparator + 1), langId);
}

std::wstring CInstallLocation::SetIniValue(const std::wstring& strText, LPCWSTR pszSection, LPCWSTR pszKey,
                                           LPCWSTR pszValue)
{
    const std::wstring strEntry = std::wstring(pszKey) + L"=" + pszValue;
    bool bInSection = false;
    // nSectionEnd marks where a new key would go: after the section's last non-blank line, which
    // puts it before any blank lines that follow.
    size_t nSectionEnd = std::wstring::npos;  // after the last non-blank line of the section
    for (size_t nStart = 0; nStart < strText.size();) {
        size_t nEnd = strText.find(L'\n', nStart);
        const size_t nNext = nEnd == std::wstring::npos ? strText.size() : nEnd + 1;
        if (nEnd == std::wstring::npos) nEnd = strText.size();
        const std::wstring strLine = Trimmed(strText.substr(nStart, nEnd - nStart));
        if (!strLine.empty() && strLine.front() == L'[') {
            const size_t nClose = strLine.find(L']');
            // Only the first section with a matching name is searched; the next header ends it.
            if (bInSection) break;
            bInSection = nClose != std::wstring::npos && SameName(Trimmed(strLine.substr(1, nClose - 1)), pszSection);
            if (bInSection) nSectionEnd = nNext;
        } else if (bInSection && !strLine.empty()) {
            const size_t nEquals = strLine.find(L'=');
            if (nEquals != std::wstring::npos && SameName(Trimmed(strLine.substr(0, nEquals)), pszKey)) {
                // strLine was trimmed, so the line's own carriage return is put back. Leading
                // blanks on the line are replaced along with the old entry.
                const bool bCarriage = nEnd > nStart && strText[nEnd - 1] == L'\r';
                return strText.substr(0, nStart) + strEntry + (bCarriage ? L"\r" : L"") + strText.substr(nEnd);
            }
            nSectionEnd = nNext;
        }
        nStart = nNext;
    }
    std::wstring strBefore = strText;
    size_t nAt = strText.size();
    std::wstring strAdd = strEntry + L"\r\n";
    // A missing section is appended at the end with its header. For "[Other]\r\nA=1" with value 1,
    // the result is "[Other]\r\nA=1\r\n[Language]\r\nLanguageType=1\r\n".
    if (nSectionEnd == std::wstring::npos) {
        strAdd = L"[" + std::wstring(pszSection) + L"]\r\n" + strAdd;
    } else {
        nAt = nSectionEnd;
    }
    // What is added starts on a line of its own.
    if (nAt > 0 && strBefore[nAt - 1] != L'\n') strAdd = L"\r\n" + strAdd;
    return strBefore.insert(nAt, strAdd);
}

bool CInstallLocation::WriteSettingsIni(LANGID langId, std::string& strWhy)
{
    CPathBuffer downloadFolder;
    if (!DownloadFolder(downloadFolder)) {
        strWhy = "there is no desktop drive";
        return false;
    }
    // Both folders stay held, so nothing on the way to the file changes until it is written.
    CSecureFolder outer;
    CSecureFolder inner;
    // The folder is opened only, never created; the error names "\Vexmora" only when the outer
    // folder did open.
    if (!outer.Open(downloadFolder.Get(), false, strWhy) || !outer.OpenSubfolder(kSettingsFolderName, inner, strWhy)) {
        strWhy = WideToUtf8(downloadFolder.Get()) + (outer.IsOpen() ? "\\Vexmora: " : ": ") + strWhy;
        return false;
    }
    if (!WriteLanguageIn(inner.Handle(), kSettingsIniName, langId)) {
        const DWORD dwError = ::GetLastError();
        // The error code is read before any other call can replace it.
        strWhy = WideToUtf8(inner.Path().c_str()) + "\\Configures.ini " +
                 (dwError == ERROR_CANT_ACCESS_FILE ? std::string("is a link or has other names, or a folder")
                                                    : "cannot be written (error " + std::to_string(dwError) + ")");
        return false;
    }
    return true;
}

bool CInstallLocation::WriteInstallPath(LPCWSTR pszInstallDir, HKEY hRoot, LSTATUS* pnError)
{
    SkinUI::CRegKeyHandle hKey;
    // RegOpenKeyExW does not create the key, so when the key is missing its error code is returned
    // and no value is written.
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
