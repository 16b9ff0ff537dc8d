#include "QuietInstall.h"

#include "InstallWorker.h"
#include "TextConvert.h"

#include <curl/curl.h>
#include <shellapi.h>

#include <memory>

namespace {

constexpr wchar_t kUsage[] = L"Usage: VexmoraSetup.exe [/quiet [/DIR=\"<folder>\"] [/LOG=\"<file>\"]]\n";

struct TLocalMemoryTraits {
    using Handle = LPWSTR*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::LocalFree(h); }
};

// The value of "/NAME=value" (the quotes are already gone), or false when pszArg is another switch.
bool TakeValue(LPCWSTR pszArg, LPCWSTR pszName, std::wstring& strValue)
{
    const size_t nName = ::wcslen(pszName);
    if (::_wcsnicmp(pszArg, pszName, nName) != 0 || pszArg[nName] != L'=') return false;
    strValue = pszArg + nName + 1;
    return true;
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
    int nArgs = 0;
    const SkinUI::CUniqueHandle<TLocalMemoryTraits> args(::CommandLineToArgvW(pszCommandLine, &nArgs));
    if (!args || nArgs <= 1) return false;
    TQuietOptions options;
    std::wstring strError;
    if (!ParseSwitches(nArgs - 1, args.Get() + 1, options, strError)) {
        ShowError(strError + L"\n" + kUsage);
        nExitCode = kExitBadSwitches;
        return true;
    }
    nExitCode = Run(options);
    return true;
}

bool CQuietInstall::ParseSwitches(int nArgs, const LPCWSTR* ppszArgs, TQuietOptions& options, std::wstring& strError)
{
    bool bQuiet = false;
    bool bDir = false;
    bool bLog = false;
    for (int i = 0; i < nArgs; ++i) {
        const LPCWSTR pszArg = ppszArgs[i];
        if (::_wcsicmp(pszArg, L"/quiet") == 0 && !bQuiet) {
            bQuiet = true;
        } else if (!bDir && TakeValue(pszArg, L"/DIR", options.strDir)) {
            bDir = true;
        } else if (!bLog && TakeValue(pszArg, L"/LOG", options.strLog)) {
            bLog = true;
        } else {
            strError = L"Unknown or repeated switch: " + std::wstring(pszArg);
            return false;
        }
    }
    CPathBuffer installDir;
    if (!bQuiet) {
        strError = L"/DIR and /LOG need /quiet.";
    } else if (bDir && !CInstallLocation::InstallDirFromText(options.strDir.c_str(), installDir)) {
        strError = L"/DIR names no usable folder: \"" + options.strDir + L"\"";
    } else if (bLog && options.strLog.empty()) {
        strError = L"/LOG names no file.";
    } else {
        return true;
    }
    return false;
}

int CQuietInstall::Run(const TQuietOptions& options)
{
    curl_global_init(CURL_GLOBAL_ALL);
    const auto pSession = std::make_shared<CInstallSession>(BuiltInServiceConfig());
    pSession->SetUnattended();
    if (!pSession->OpenLog(options.strLog.empty() ? nullptr : options.strLog.c_str())) {
        ShowError(L"The install log cannot be written: " + pSession->Log().DefaultPath());
        if (!options.strLog.empty()) return kExitBadSwitches;
    }
    pSession->Log().Write("unattended run: folder \"%s\"", WideToUtf8(options.strDir.c_str()).c_str());
    const bool bFromService = pSession->QueryAddresses();
    pSession->Log().Write("query: addresses %s", bFromService ? "from the service" : "are the defaults");
    CInstallWorker::Report(*pSession);
    CPathBuffer folderText;
    if (!folderText.Assign(options.strDir.c_str())) folderText.Clear();
    CInstallWorker(pSession, folderText).Run();
    const int nOutcome = pSession->Outcome();
    curl_global_cleanup();
    return nOutcome;
}

void CQuietInstall::ShowError(const std::wstring& strMessage)
{
    if (WriteStdError(strMessage)) return;
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        const SkinUI::CKernelHandle hConsole(
            ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        DWORD dwWritten = 0;
        if (hConsole.Get() != INVALID_HANDLE_VALUE &&
            ::WriteConsoleW(hConsole.Get(), strMessage.c_str(), static_cast<DWORD>(strMessage.size()), &dwWritten,
                            nullptr))
            return;
    }
    ::MessageBoxW(nullptr, strMessage.c_str(), L"Vexmora Setup", MB_OK | MB_ICONERROR);
}
