// Starts the installer executable as a child process for tests and waits for it.
#pragma once

#include "base/Handles.h"

#include <filesystem>
#include <functional>
#include <string>

// The Windows path Wine gives a Unix path (drive Z:).
std::wstring WindowsPathOf(const std::string& unixPath);
// The path of the installer comes from the test's command line (a Unix path under Wine).
void SetInstallerPath(const std::string& unixPath);
// A copy of the installer somewhere else.
void SetInstallerWindowsPath(const std::wstring& path);
// The installer the test's environment names (VEXMORA_INSTALLER, a Unix path); false when none is named.
bool SetInstallerPathFromEnvironment();
// A variable of the test's environment, or the empty text.
std::string TestEnvironment(const char* pszName);
const std::wstring& InstallerPath();

// The whole content of a file, or the empty text when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
// The text of the install log a run wrote into its TEMP folder, or the empty text before it opened one.
std::string InstallLogIn(const std::filesystem::path& folder);
// The folder a run's install log names for its download ("this run's folder ..."), or the empty text
// before it names one.
std::wstring RunFolderNamedIn(const std::string& strLog);
// Waits for a state of another process (a file, a log, a window); nothing signals those. False when the
// predicate still fails after dwTimeoutMs.
bool PollUntil(const std::function<bool()>& predicate, DWORD dwTimeoutMs);

// How many running processes have that executable file name (a Toolhelp snapshot).
int CountProcesses(LPCWSTR pszExeName);

class CInstallerProcess {
public:
    ~CInstallerProcess();
    // The child's TEMP and TMP (set before Start); empty: those of this process.
    void SetTempFolder(const std::wstring& strFolder) { m_strTempFolder = strFolder; }
    // hStdError (inheritable, may be null) becomes the child's standard error.
    bool Start(const std::wstring& arguments = L"", HANDLE hStdError = nullptr);
    // The wizard's top-level window once it exists, or null after a time-out.
    HWND WaitForMainWindow(DWORD timeoutMs = 30000) const;
    // A visible top-level window of that class of the installer, or null after a time-out.
    HWND WaitForWindow(LPCWSTR pszClass, DWORD timeoutMs = 30000) const;
    bool WaitForExit(DWORD* pExitCode, DWORD timeoutMs = 30000) const;
    // Ends the child at once, as a crash or the task manager would.
    void Kill() const;
    DWORD Id() const { return m_dwProcessId; }

private:
    SkinUI::CKernelHandle m_hProcess;
    DWORD m_dwProcessId = 0;
    std::wstring m_strTempFolder;
};
