#include "QuietInstall.h"

#include "InstallWorker.h"
#include "TextConvert.h"

#include <curl/curl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <vector>

namespace {

constexpr wchar_t kUsage[] = L"Usage: VexmoraSetup.exe [/quiet [/DIR=\"<folder>\"] [/LOG=\"<file>\"]]\n";

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

// The arguments after the program name, which ends at its closing quote or at the first blank.
LPCWSTR SkipProgramName(LPCWSTR psz)
{
    if (*psz == L'"') {
        for (++psz; *psz != L'\0' && *psz != L'"'; ++psz) {
        }
        return *psz == L'"' ? psz + 1 : psz;
    }
    while (*psz != L'\0' && !IsBlank(*psz))
        ++psz;
    return psz;
}

// The arguments, split at blanks outside quotes; the quotes stay in them for the switches to judge.
std::vector<std::wstring> SplitArguments(LPCWSTR psz)
{
    std::vector<std::wstring> aArgs;
    for (;;) {
        while (IsBlank(*psz))
            ++psz;
        if (*psz == L'\0') return aArgs;
        std::wstring strArg;
        for (bool bQuoted = false; *psz != L'\0' && (bQuoted || !IsBlank(*psz)); ++psz) {
            if (*psz == L'"') bQuoted = !bQuoted;
            strArg += *psz;
        }
        aArgs.push_back(std::move(strArg));
    }
}

// The value of "/NAME=value" as written, or false when strArg is another switch.
bool TakeValue(const std::wstring& strArg, LPCWSTR pszName, std::wstring& strValue)
{
    const size_t nName = ::wcslen(pszName);
    if (::_wcsnicmp(strArg.c_str(), pszName, nName) != 0 || strArg.size() <= nName || strArg[nName] != L'=')
        return false;
    strValue = strArg.substr(nName + 1);
    return true;
}

// The text with control characters shown as '?', so a message never carries them to a console.
std::wstring Printable(std::wstring strText)
{
    for (wchar_t& ch : strText)
        if (ch < 0x20 || ch == 0x7F) ch = L'?';
    return strText;
}

constexpr wchar_t kBadCharacters[] = L" holds a quote, a control character or one of < > | * ?: ";

// The value without the one pair of quotes that may enclose it; false when what is left holds a
// quote (it would end the value on the setup program's command line), a control character or a
// character no file name may hold.
bool Unquote(const std::wstring& strRaw, std::wstring& strValue)
{
    const bool bEnclosed = strRaw.size() >= 2 && strRaw.front() == L'"' && strRaw.back() == L'"';
    strValue = bEnclosed ? strRaw.substr(1, strRaw.size() - 2) : strRaw;
    return std::none_of(strValue.begin(), strValue.end(), [](wchar_t ch) {
        return ch == L'"' || ch < 0x20 || ch == 0x7F || std::wcschr(L"<>|*?", ch) != nullptr;
    });
}

// True for D:\... and for \\server\share[\...]; a device path (\\.\, \\?\) is no folder.
bool IsAbsoluteFolder(const std::wstring& strPath)
{
    if (strPath.size() >= 3 && strPath[0] < 0x80 && std::iswalpha(strPath[0]) && strPath[1] == L':' &&
        IsSeparator(strPath[2]))
        return true;
    if (strPath.size() < 5 || !IsSeparator(strPath[0]) || !IsSeparator(strPath[1])) return false;
    const size_t nServerEnd = strPath.find_first_of(L"\\/", 2);
    if (nServerEnd == std::wstring::npos || nServerEnd == 2) return false;
    const std::wstring strServer = strPath.substr(2, nServerEnd - 2);
    return strServer != L"." && strServer != L"?" && nServerEnd + 1 < strPath.size() &&
           !IsSeparator(strPath[nServerEnd + 1]);
}

// A colon only as a drive's: anything else names a stream of a file, not a file.
bool HasStrayColon(const std::wstring& strPath)
{
    const size_t nColon = strPath.find(L':', strPath.size() >= 2 && strPath[1] == L':' ? 2 : 0);
    return nColon != std::wstring::npos;
}

// The full path GetFullPathNameW makes of strPath; false when there is none.
bool FullPath(const std::wstring& strPath, std::wstring& strFull)
{
    const DWORD dwNeeded = ::GetFullPathNameW(strPath.c_str(), 0, nullptr, nullptr);
    if (dwNeeded == 0) return false;
    std::wstring strBuffer(dwNeeded, L'\0');
    const DWORD dwLength = ::GetFullPathNameW(strPath.c_str(), dwNeeded, &strBuffer[0], nullptr);
    if (dwLength == 0 || dwLength >= dwNeeded) return false;
    strFull = strBuffer.substr(0, dwLength);
    return true;
}

// The folder of /DIR as the wizard's folder box would take it; false with the reason in strError.
bool CheckDir(const std::wstring& strRaw, std::wstring& strDir, std::wstring& strError)
{
    std::wstring strValue;
    CPathBuffer installDir;
    std::string strWhy;
    if (!Unquote(strRaw, strValue)) {
        strError = std::wstring(L"/DIR") + kBadCharacters + Printable(strRaw);
    } else if (strValue.empty()) {
        strError = L"/DIR names no usable folder: \"\"";
    } else if (!IsAbsoluteFolder(strValue) || HasStrayColon(strValue) || !FullPath(strValue, strDir) ||
               !IsAbsoluteFolder(strDir)) {
        strError = L"/DIR must name an absolute folder (D:\\... or \\\\server\\share\\...): \"" + strValue + L"\"";
    } else if (!CInstallLocation::InstallDirFromText(strDir.c_str(), installDir)) {
        strError = L"/DIR names no usable folder: \"" + strValue + L"\"";
    } else if (!CInstallLocation::CheckProductFolder(installDir.Get(), strWhy)) {
        strError = L"/DIR names a folder users other than administrators can change: " + Utf8ToWide(strWhy.c_str());
    } else {
        return true;
    }
    return false;
}

// The full path of /LOG, relative to the current folder when it is not absolute; a device (\\.\NUL,
// \\.\COM1, what "NUL" or "D:\x\CON" turn into) is no file.
bool CheckLog(const std::wstring& strRaw, std::wstring& strLog, std::wstring& strError)
{
    std::wstring strValue;
    if (!Unquote(strRaw, strValue)) {
        strError = std::wstring(L"/LOG") + kBadCharacters + Printable(strRaw);
    } else if (strValue.empty()) {
        strError = L"/LOG names no file.";
    } else if (HasStrayColon(strValue) || !FullPath(strValue, strLog) || strLog.rfind(L"\\\\.\\", 0) == 0) {
        strError = L"/LOG names no file: \"" + strValue + L"\"";
    } else {
        return true;
    }
    return false;
}

// Writes to the standard error the caller gave; false when there is none.
bool WriteStdError(const std::wstring& strText)
{
    const HANDLE hError = ::GetStdHandle(STD_ERROR_HANDLE);
    if (hError == nullptr || hError == INVALID_HANDLE_VALUE) return false;
    const std::string strUtf8 = WideToUtf8(strText.c_str());
    DWORD dwWritten = 0;
    return ::WriteFile(hError, strUtf8.data(), static_cast<DWORD>(strUtf8.size()), &dwWritten, nullptr) != FALSE;
}

}  // namespace

bool CQuietInstall::RunFromCommandLine(LPCWSTR pszCommandLine, int& nExitCode)
{
    LPCWSTR pszArguments = SkipProgramName(pszCommandLine != nullptr ? pszCommandLine : L"");
    while (IsBlank(*pszArguments))
        ++pszArguments;
    if (*pszArguments == L'\0') return false;
    TQuietOptions options;
    std::wstring strError;
    if (!ParseSwitches(pszArguments, options, strError)) {
        ShowError(strError + L"\n" + kUsage);
        nExitCode = INSTALL_OUTCOME_BAD_SWITCHES;
        return true;
    }
    nExitCode = Run(options);
    return true;
}

bool CQuietInstall::ParseSwitches(LPCWSTR pszArguments, TQuietOptions& options, std::wstring& strError)
{
    bool bQuiet = false;
    bool bDir = false;
    bool bLog = false;
    std::wstring strDir;
    std::wstring strLog;
    for (const std::wstring& strArg : SplitArguments(pszArguments != nullptr ? pszArguments : L"")) {
        if (::_wcsicmp(strArg.c_str(), L"/quiet") == 0 && !bQuiet) {
            bQuiet = true;
        } else if (!bDir && TakeValue(strArg, L"/DIR", strDir)) {
            bDir = true;
        } else if (!bLog && TakeValue(strArg, L"/LOG", strLog)) {
            bLog = true;
        } else {
            strError = L"Unknown or repeated switch: " + Printable(strArg);
            return false;
        }
    }
    options = TQuietOptions();
    if (!bQuiet) {
        strError = L"/DIR and /LOG need /quiet.";
        return false;
    }
    return (!bDir || CheckDir(strDir, options.strDir, strError)) &&
           (!bLog || CheckLog(strLog, options.strLog, strError));
}

int CQuietInstall::Run(const TQuietOptions& options)
{
    curl_global_init(CURL_GLOBAL_ALL);
    const auto pSession = std::make_shared<CInstallSession>(BuiltInServiceConfig());
    pSession->SetUnattended();
    if (!pSession->OpenLog(options.strLog.empty() ? nullptr : options.strLog.c_str())) {
        ShowError(L"The install log cannot be written: " +
                  (options.strLog.empty() ? pSession->Log().DefaultPath() : options.strLog));
        if (!options.strLog.empty()) return INSTALL_OUTCOME_BAD_SWITCHES;
    }
    pSession->Log().Write("unattended run: folder \"%s\"", WideToUtf8(options.strDir.c_str()).c_str());
    pSession->QueryAddresses();
    CInstallWorker::Report(*pSession);
    CPathBuffer folderText;
    if (!folderText.Assign(options.strDir.c_str())) folderText.Clear();
    CInstallWorker(pSession, folderText).Run();
    const int nOutcome = pSession->GetOutcome();
    curl_global_cleanup();
    return nOutcome;
}

void CQuietInstall::ShowError(const std::wstring& strMessage)
{
    if (WriteStdError(strMessage)) return;
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        const SkinUI::CFileHandle hConsole(
            ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        DWORD dwWritten = 0;
        if (hConsole && ::WriteConsoleW(hConsole.Get(), strMessage.c_str(), static_cast<DWORD>(strMessage.size()),
                                        &dwWritten, nullptr))
            return;
    }
    ::MessageBoxW(nullptr, strMessage.c_str(), L"Vexmora Setup", MB_OK | MB_ICONERROR);
}
