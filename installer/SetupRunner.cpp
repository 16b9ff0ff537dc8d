#include "SetupRunner.h"

#include "core/Handles.h"

#include <algorithm>

namespace {

constexpr wchar_t kParametersPrefix[] = L"/VERYSILENT /SP- /NORESTART /DIR=\"";
constexpr DWORD kPipeBufferSize = 10240;
// How long to wait for the program when its pipe is empty, before looking at the pipe again.
constexpr DWORD kPollMs = 5;
// How long a terminated program may take to go away.
constexpr DWORD kTerminateWaitMs = 5000;
// How long to keep reading what is left in the pipe once the program has ended.
constexpr DWORD kFinalDrainMs = 1000;

// The handles of a started program; one still running when this goes is terminated, so no exit path
// leaves it behind.
class CChildProcess {
public:
    explicit CChildProcess(const PROCESS_INFORMATION& pi) : m_hProcess(pi.hProcess), m_hThread(pi.hThread) {}
    ~CChildProcess() { Terminate(); }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    HANDLE Get() const { return m_hProcess.Get(); }
    void Terminate()
    {
        if (::WaitForSingleObject(m_hProcess.Get(), 0) != WAIT_TIMEOUT) return;
        ::TerminateProcess(m_hProcess.Get(), ERROR_TIMEOUT);
        ::WaitForSingleObject(m_hProcess.Get(), kTerminateWaitMs);
    }

private:
    SkinUI::CKernelHandle m_hProcess;
    SkinUI::CKernelHandle m_hThread;
};

}  // namespace

const size_t CSetupRunner::kMaxInstallDirLength = MAX_PATH - 1 - (ARRAYSIZE(kParametersPrefix) - 1) - 1;

bool CSetupRunner::BuildSetupRunInfo(LPCWSTR pszProgram, LPCWSTR pszInstallDir, DWORD dwTimeout, SetupRunInfo& info)
{
    // Both texts are made in 260-unit buffers first, the limit the rest of the installer shares.
    CStackString<MAX_PATH> parameters;
    info.dwTimeout = dwTimeout;
    return info.szFile.Assign(L"\"") && info.szFile.Append(pszProgram) && info.szFile.Append(L"\"") &&
           parameters.Assign(kParametersPrefix) && parameters.Append(pszInstallDir) && parameters.Append(L"\"") &&
           info.szParameters.Assign(parameters.Get());
}

int CSetupRunner::RunSetupProgram(const SetupRunInfo* pInfo)
{
    m_strOutput.clear();
    m_dwExitCode = STILL_ACTIVE;
    m_bTimedOut = false;
    m_dwProcessId = 0;
    if (pInfo == nullptr) return 0;
    try {
        return Run(*pInfo);
    } catch (...) {
        return 0;
    }
}

int CSetupRunner::Run(const SetupRunInfo& info)
{
    CStackString<2048> commandLine;
    if (!commandLine.Assign(info.szFile.Get()) || !commandLine.Append(L" ") ||
        !commandLine.Append(info.szParameters.Get()))
        return 0;

    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    SkinUI::CKernelHandle hRead;
    SkinUI::CKernelHandle hWrite;
    if (!::CreatePipe(hRead.Put(), hWrite.Put(), &sa, kPipeBufferSize)) return 0;
    // Only the write end goes to the program: with the read end it would keep its own pipe open.
    ::SetHandleInformation(hRead.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = SW_HIDE;
    si.hStdOutput = hWrite.Get();
    si.hStdError = hWrite.Get();
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, commandLine.Buffer(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &si, &pi))
        return 0;
    CChildProcess child(pi);
    m_dwProcessId = pi.dwProcessId;
    // Once the program holds the only write end, the pipe breaks when it is gone.
    hWrite.Reset();

    const ULONGLONG tDeadline = ::GetTickCount64() + info.dwTimeout;
    for (;;) {
        bool bGotData = false;
        if (!ReadPipe(hRead.Get(), bGotData)) break;
        if (::WaitForSingleObject(child.Get(), bGotData ? 0 : kPollMs) != WAIT_TIMEOUT) break;
        if (::GetTickCount64() >= tDeadline) {
            m_bTimedOut = true;
            child.Terminate();
            break;
        }
    }
    if (::WaitForSingleObject(child.Get(), 0) == WAIT_TIMEOUT) {
        // The pipe broke early (the program closed its output): wait for the program itself.
        const ULONGLONG tNow = ::GetTickCount64();
        if (tNow >= tDeadline ||
            ::WaitForSingleObject(child.Get(), static_cast<DWORD>(tDeadline - tNow)) != WAIT_OBJECT_0) {
            m_bTimedOut = true;
            child.Terminate();
        }
    }
    // What is left in the pipe; a descendant that goes on writing is not waited for.
    const ULONGLONG tDrainEnd = ::GetTickCount64() + kFinalDrainMs;
    for (bool bGotData = true; bGotData && ::GetTickCount64() < tDrainEnd;) {
        bGotData = false;
        if (!ReadPipe(hRead.Get(), bGotData)) break;
    }
    if (!m_bTimedOut) ::GetExitCodeProcess(child.Get(), &m_dwExitCode);
    return !m_bTimedOut && m_dwExitCode == 0 ? 1 : 0;
}

bool CSetupRunner::ReadPipe(HANDLE hRead, bool& bGotData)
{
    DWORD dwAvailable = 0;
    if (!::PeekNamedPipe(hRead, nullptr, 0, nullptr, &dwAvailable, nullptr)) return false;
    if (dwAvailable == 0) return true;
    char buffer[kPipeBufferSize];
    DWORD dwRead = 0;
    // Only what is there: ReadFile must not block.
    if (!::ReadFile(hRead, buffer, std::min<DWORD>(dwAvailable, sizeof(buffer)), &dwRead, nullptr)) return false;
    KeepOutput(buffer, dwRead);
    bGotData = dwRead != 0;
    return true;
}

void CSetupRunner::KeepOutput(const char* pData, DWORD dwBytes)
{
    const size_t nRoom = kMaxKeptOutput - m_strOutput.size();
    m_strOutput.append(pData, std::min<size_t>(dwBytes, nRoom));
}
