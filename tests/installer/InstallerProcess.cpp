#include "InstallerProcess.h"

#include "../support/ProcessWindow.h"

#include <gtest/gtest.h>

namespace {

std::wstring g_installerPath;

}  // namespace

std::wstring WindowsPathOf(const std::string& unixPath)
{
    std::wstring path = L"Z:";
    for (const char ch : unixPath)
        path += ch == '/' ? L'\\' : static_cast<wchar_t>(ch);
    return path;
}

void SetInstallerPath(const std::string& unixPath)
{
    g_installerPath = WindowsPathOf(unixPath);
}

void SetInstallerWindowsPath(const std::wstring& path)
{
    g_installerPath = path;
}

const std::wstring& InstallerPath()
{
    return g_installerPath;
}

CInstallerProcess::~CInstallerProcess()
{
    if (m_hProcess && ::WaitForSingleObject(m_hProcess.Get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(m_hProcess.Get(), 99);
        ::WaitForSingleObject(m_hProcess.Get(), 5000);
    }
}

bool CInstallerProcess::Start(const std::wstring& arguments, HANDLE hStdError)
{
    std::wstring commandLine = L"\"" + g_installerPath + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    if (hStdError != nullptr) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdError = hStdError;
    }
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(g_installerPath.c_str(), commandLine.data(), nullptr, nullptr, hStdError != nullptr, 0,
                          nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "cannot start the installer, error " << ::GetLastError();
        return false;
    }
    ::CloseHandle(pi.hThread);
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
    for (DWORD waited = 0; waited <= timeoutMs; waited += 50) {
        const HWND hWnd = TestSupport::FindProcessWindow(m_dwProcessId, pszClass, nullptr);
        if (hWnd != nullptr && ::IsWindowVisible(hWnd)) return hWnd;
        if (::WaitForSingleObject(m_hProcess.Get(), 50) != WAIT_TIMEOUT) return nullptr;
    }
    return nullptr;
}

bool CInstallerProcess::WaitForExit(DWORD* pExitCode, DWORD timeoutMs) const
{
    if (::WaitForSingleObject(m_hProcess.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    return ::GetExitCodeProcess(m_hProcess.Get(), pExitCode) != FALSE;
}
