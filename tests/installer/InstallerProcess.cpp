/*
 * Helpers tests use to start the installer as a child process and watch it from outside. A
 * process-wide path, set from a Unix path mapped to drive Z:, from a Windows path or from a test
 * environment variable, names the executable CInstallerProcess::Start runs, so it must be set
 * before Start. Start can give the child its own TEMP and TMP through a rebuilt environment block,
 * so the child's install log lands where InstallLogIn and RunFolderNamedIn read it. Windows, files
 * and logs raise no signal, so waiting is done by polling; the destructor terminates a child still
 * running.
 */
#include "InstallerProcess.h"

#include "TextConvert.h"

#include "../support/ProcessWindow.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cwchar>
#include <fstream>

namespace {

// Empty until a setter runs; Start uses it as it stands.
std::wstring g_installerPath;

bool IsTempVariable(const wchar_t* pszEntry)
{
    // A case-insensitive prefix match including '=' (5 and 4 characters), so a variable such as
    // TEMPDIR is kept.
    return ::_wcsnicmp(pszEntry, L"TEMP=", 5) == 0 || ::_wcsnicmp(pszEntry, L"TMP=", 4) == 0;
}

// This process's environment with TEMP and TMP pointing at strFolder, as a CreateProcess block.
std::wstring EnvironmentWithTemp(const std::wstring& strFolder)
{
    std::wstring strBlock;
    const LPWCH pEnvironment = ::GetEnvironmentStringsW();
    // The block is a run of NUL-terminated entries ended by an empty one; p moves past each entry
    // and its NUL, and every entry but TEMP and TMP is copied.
    for (const wchar_t* p = pEnvironment; p != nullptr && *p != L'\0'; p += std::wcslen(p) + 1) {
        if (!IsTempVariable(p)) strBlock.append(p).push_back(L'\0');
    }
    if (pEnvironment != nullptr) ::FreeEnvironmentStringsW(pEnvironment);
    for (const wchar_t* pszName : {L"TEMP=", L"TMP="})
        strBlock.append(pszName).append(strFolder).push_back(L'\0');
    // The extra NUL is the empty entry that ends the block.
    strBlock.push_back(L'\0');
    return strBlock;
}

}  // namespace

std::wstring WindowsPathOf(const std::string& unixPath)
{
    // Each '/' becomes '\' and each byte one wide character: "/tmp/a" gives "Z:\tmp\a".
    std::wstring path = L"Z:";
    for (const char ch : unixPath)
        path += ch == '/' ? L'\\' : static_cast<wchar_t>(ch);
    return path;
}

int CountProcesses(LPCWSTR pszExeName)
{
    // A failed snapshot is INVALID_HANDLE_VALUE, like a failed file.
    const SkinUI::CFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // -1 tells a failed snapshot apart from zero matching processes.
    if (!hSnapshot.IsValid()) return -1;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    int nCount = 0;
    // Process32FirstW needs dwSize set; entries match on the executable name alone, compared
    // without case.
    for (BOOL bMore = ::Process32FirstW(hSnapshot.Get(), &entry); bMore;
         bMore = ::Process32NextW(hSnapshot.Get(), &entry))
        if (::_wcsicmp(entry.szExeFile, pszExeName) == 0) ++nCount;
    return nCount;
}

void SetInstallerPath(const std::string& unixPath)
{
    g_installerPath = WindowsPathOf(unixPath);
}

void SetInstallerWindowsPath(const std::wstring& path)
{
    g_installerPath = path;
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // A missing file leaves the stream failed and the iterators empty, so the result is the empty
    // text.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string InstallLogIn(const std::filesystem::path& folder)
{
    std::error_code error;
    // The error_code overload makes a missing folder yield no entries instead of throwing; the
    // first matching entry wins, in whatever order the directory lists them.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().wstring().rfind(L"VexmoraSetup-", 0) == 0) return ReadWholeFile(entry.path());
    return "";
}

std::wstring RunFolderNamedIn(const std::string& strLog)
{
    static constexpr char kRunFolder[] = "this run's folder ";
    const size_t nStart = strLog.find(kRunFolder);
    if (nStart == std::string::npos) return L"";
    // sizeof counts the terminator, hence the -1; nFrom is the first character after the marker.
    const size_t nFrom = nStart + sizeof(kRunFolder) - 1;
    // The folder runs up to the next CR; with none, npos - nFrom makes substr take the rest. The
    // text is converted from UTF-8.
    return Utf8ToWide(strLog.substr(nFrom, strLog.find('\r', nFrom) - nFrom).c_str());
}

bool PollUntil(const std::function<bool()>& predicate, DWORD dwTimeoutMs)
{
    for (const ULONGLONG ullEnd = ::GetTickCount64() + dwTimeoutMs;; ::Sleep(50)) {
        if (predicate()) return true;
        if (::GetTickCount64() > ullEnd) return false;
    }
}

bool SetInstallerPathFromEnvironment()
{
    const std::string strPath = TestEnvironment("VEXMORA_INSTALLER");
    if (strPath.empty()) return false;
    SetInstallerPath(strPath);
    return true;
}

std::string TestEnvironment(const char* pszName)
{
    char szValue[1024] = {};
    const DWORD nLength = ::GetEnvironmentVariableA(pszName, szValue, sizeof(szValue));
    // The call returns the needed size (at least 1024) when the value does not fit and 0 when
    // unset, so both give the empty text.
    return nLength < sizeof(szValue) ? std::string(szValue, nLength) : std::string();
}

const std::wstring& InstallerPath()
{
    return g_installerPath;
}

CInstallerProcess::~CInstallerProcess()
{
    // A zero time-out returning WAIT_TIMEOUT means the child still runs; only then is it ended
    // with code 99 and waited for up to 5 seconds.
    if (m_hProcess && ::WaitForSingleObject(m_hProcess.Get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(m_hProcess.Get(), 99);
        ::WaitForSingleObject(m_hProcess.Get(), 5000);
    }
}

bool CInstallerProcess::Start(const std::wstring& arguments, HANDLE hStdError)
{
    // The path is quoted so spaces survive; the arguments follow exactly as given.
    std::wstring commandLine = L"\"" + g_installerPath + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    // The standard handles are used only with a stderr handle, and only then are handles
    // inherited, so the child gets nothing else by inheritance.
    if (hStdError != nullptr) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdError = hStdError;
    }
    PROCESS_INFORMATION pi = {};
    // The block is rebuilt only for a set folder; the wide block is why CREATE_UNICODE_ENVIRONMENT
    // is passed.
    std::wstring strEnvironment = m_strTempFolder.empty() ? std::wstring() : EnvironmentWithTemp(m_strTempFolder);
    if (!::CreateProcessW(g_installerPath.c_str(), commandLine.data(), nullptr, nullptr, hStdError != nullptr,
                          CREATE_UNICODE_ENVIRONMENT, strEnvironment.empty() ? nullptr : strEnvironment.data(), nullptr,
                          &si, &pi)) {
        // ADD_FAILURE marks the current test failed without ending it; the caller sees false.
        ADD_FAILURE() << "cannot start the installer, error " << ::GetLastError();
        return false;
    }
    // The thread handle is released at the end of Start; only the process handle is kept for the
    // waits.
    const SkinUI::CKernelHandle hThread(pi.hThread);
    m_hProcess.Reset(pi.hProcess);
    m_dwProcessId = pi.dwProcessId;
    return true;
}

HWND CInstallerProcess::WaitForMainWindow(DWORD timeoutMs) const
{
    ::WaitForInputIdle(m_hProcess.Get(), timeoutMs);
    return WaitForWindow(L"MainFrame", timeoutMs);
}

HWND CInstallerProcess::WaitForWindow(LPCWSTR pszClass, DWORD timeoutMs) const
{
    // Each round waits 50 ms on the process, which paces the polling and returns null as soon as
    // the child has ended.
    for (DWORD waited = 0; waited <= timeoutMs; waited += 50) {
        const HWND hWnd = TestSupport::FindProcessWindow(m_dwProcessId, pszClass, nullptr);
        if (hWnd != nullptr && ::IsWindowVisible(hWnd)) return hWnd;
        if (::WaitForSingleObject(m_hProcess.Get(), 50) != WAIT_TIMEOUT) return nullptr;
    }
    return nullptr;
}

bool CInstallerProcess::WaitForExit(DWORD* pExitCode, DWORD timeoutMs) const
{
    // A time-out or failed wait gives false and leaves *pExitCode untouched.
    if (::WaitForSingleObject(m_hProcess.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    return ::GetExitCodeProcess(m_hProcess.Get(), pExitCode) != FALSE;
}

// Exit code 1; waiting up to 10 seconds lets the process be gone before Kill returns.
void CInstallerProcess::Kill() const
{
    ::TerminateProcess(m_hProcess.Get(), 1);
    ::WaitForSingleObject(m_hProcess.Get(), 10000);
}
