#include "SetupRunner.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kParametersPrefix[] = L"/VERYSILENT /SP- /NORESTART /DIR=\"";
constexpr DWORD kPipeBufferSize = 10240;
// How long to wait for the job when the pipe is empty, before looking at the pipe again.
constexpr DWORD kPollMs = 5;
// How long ended processes may take to go away.
constexpr DWORD kTerminateWaitMs = 5000;
// How long to keep reading what is left in the pipe once the job has ended.
constexpr DWORD kFinalDrainMs = 1000;
// Completion keys: the job's own messages, and the wake-up Cancel posts.
constexpr ULONG_PTR kJobKey = 1;
constexpr ULONG_PTR kWakeKey = 2;

// The handles of a started program; one still running when this goes is terminated, so no exit path
// leaves it behind.
class CChildProcess {
public:
    explicit CChildProcess(const PROCESS_INFORMATION& pi) : m_hProcess(pi.hProcess), m_hThread(pi.hThread) {}
    ~CChildProcess()
    {
        if (::WaitForSingleObject(m_hProcess.Get(), 0) != WAIT_TIMEOUT) return;
        ::TerminateProcess(m_hProcess.Get(), ERROR_TIMEOUT);
        ::WaitForSingleObject(m_hProcess.Get(), kTerminateWaitMs);
    }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    HANDLE Process() const { return m_hProcess.Get(); }
    HANDLE Thread() const { return m_hThread.Get(); }

private:
    SkinUI::CKernelHandle m_hProcess;
    SkinUI::CKernelHandle m_hThread;
};

// The attribute list that lets a new process inherit one handle and nothing else, whatever else the
// installer holds inheritable at that moment.
class CInheritOnly {
public:
    explicit CInheritOnly(HANDLE hInherited) : m_hInherited(hInherited)
    {
        SIZE_T cbList = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &cbList);
        m_buffer.resize(cbList);
        m_pList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_buffer.data());
        m_bInitialized = cbList != 0 && ::InitializeProcThreadAttributeList(m_pList, 1, 0, &cbList);
        m_bReady = m_bInitialized && ::UpdateProcThreadAttribute(m_pList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                                 &m_hInherited, sizeof(m_hInherited), nullptr, nullptr);
    }
    ~CInheritOnly()
    {
        if (m_bInitialized) ::DeleteProcThreadAttributeList(m_pList);
    }
    CInheritOnly(const CInheritOnly&) = delete;
    CInheritOnly& operator=(const CInheritOnly&) = delete;

    bool IsReady() const { return m_bReady; }
    LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return m_pList; }

private:
    HANDLE m_hInherited;  // the list points at this member
    std::vector<unsigned char> m_buffer;
    LPPROC_THREAD_ATTRIBUTE_LIST m_pList = nullptr;
    bool m_bInitialized = false;
    bool m_bReady = false;
};

// A text that goes between double quotes on the command line can end the quotes or the line early with
// a quote or a control character; a setup program reads what follows as its own switches.
bool FitsBetweenQuotes(LPCWSTR psz)
{
    for (; *psz != L'\0'; ++psz) {
        const wchar_t ch = *psz;
        if (ch == L'"' || ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) return false;
    }
    return true;
}

// The folder of the program in its quoted path, with the final separator; false when there is none.
bool ProgramFolder(LPCWSTR pszQuotedFile, CStackString<MAX_PATH>& folder)
{
    const std::wstring strQuoted(pszQuotedFile);
    if (strQuoted.size() < 2 || strQuoted.front() != L'"' || strQuoted.back() != L'"') return false;
    const std::wstring strPath = strQuoted.substr(1, strQuoted.size() - 2);
    const size_t nSeparator = strPath.find_last_of(L"\\/");
    return nSeparator != std::wstring::npos && folder.Assign(strPath.substr(0, nSeparator + 1).c_str());
}

DWORD MillisecondsUntil(ULONGLONG tEnd)
{
    const ULONGLONG tNow = ::GetTickCount64();
    return tNow >= tEnd ? 0 : static_cast<DWORD>(tEnd - tNow);
}

}  // namespace

const size_t CSetupRunner::kMaxInstallDirLength = MAX_PATH - 1 - (ARRAYSIZE(kParametersPrefix) - 1) - 1;

bool CSetupRunner::BuildSetupRunInfo(LPCWSTR pszProgram, LPCWSTR pszInstallDir, DWORD dwTimeout, SetupRunInfo& info)
{
    if (pszProgram == nullptr || pszInstallDir == nullptr || !FitsBetweenQuotes(pszProgram) ||
        !FitsBetweenQuotes(pszInstallDir))
        return false;
    // Both texts are made in 260-unit buffers first, the limit the rest of the installer shares.
    CStackString<MAX_PATH> parameters;
    CStackString<MAX_PATH> folder;
    info.dwTimeout = dwTimeout;
    return info.szFile.Assign(L"\"") && info.szFile.Append(pszProgram) && info.szFile.Append(L"\"") &&
           ProgramFolder(info.szFile.Get(), folder) && parameters.Assign(kParametersPrefix) &&
           parameters.Append(pszInstallDir) && parameters.Append(L"\"") && info.szParameters.Assign(parameters.Get());
}

int CSetupRunner::RunSetupProgram(const SetupRunInfo* pInfo)
{
    m_strOutput.clear();
    m_dwExitCode = STILL_ACTIVE;
    m_bTimedOut = false;
    m_bLeftProcessRunning = false;
    m_dwProcessId = 0;
    m_dwError = ERROR_SUCCESS;
    m_bThrew = false;
    if (pInfo == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    int nResult = 0;
    try {
        nResult = Run(*pInfo);
    } catch (...) {
        m_bThrew = true;
        nResult = 0;
    }
    // Closing the job ends whatever of it is still running, on every path.
    CloseJob();
    return nResult;
}

CStepError CSetupRunner::GetError() const
{
    if (m_dwError != ERROR_SUCCESS) return CStepError::Win32(m_dwError);
    return m_bThrew ? CStepError::Refused("an error inside the installer ended the run") : CStepError();
}

int CSetupRunner::FailWith(DWORD dwError)
{
    if (m_dwError == ERROR_SUCCESS) m_dwError = dwError != ERROR_SUCCESS ? dwError : ERROR_GEN_FAILURE;
    return 0;
}

int CSetupRunner::FailWithLastError()
{
    return FailWith(::GetLastError());
}

void CSetupRunner::Cancel()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_bCancelled = true;
    if (m_hJob) ::TerminateJobObject(m_hJob.Get(), ERROR_CANCELLED);
    if (m_hPort) ::PostQueuedCompletionStatus(m_hPort.Get(), 0, kWakeKey, nullptr);
}

int CSetupRunner::Run(const SetupRunInfo& info)
{
    CStackString<2048> commandLine;
    CStackString<MAX_PATH> workDir;
    if (!commandLine.Assign(info.szFile.Get()) || !commandLine.Append(L" ") ||
        !commandLine.Append(info.szParameters.Get()) || !ProgramFolder(info.szFile.Get(), workDir))
        return FailWith(ERROR_FILENAME_EXCED_RANGE);

    // Neither end is inheritable when made; the write end is only from just before the program starts
    // until it is closed right after, and the program's inherit list names it alone.
    SkinUI::CKernelHandle hRead;
    SkinUI::CKernelHandle hWrite;
    if (!::CreatePipe(hRead.Put(), hWrite.Put(), nullptr, kPipeBufferSize) ||
        !::SetHandleInformation(hWrite.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        return FailWithLastError();
    const CInheritOnly inheritOnly(hWrite.Get());
    if (!inheritOnly.IsReady()) return FailWithLastError();
    if (!OpenJob()) return FailWith(m_bCancelled ? ERROR_CANCELLED : ::GetLastError());

    STARTUPINFOEXW si = {};
    si.StartupInfo.cb = sizeof(si);
    si.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdOutput = hWrite.Get();
    si.StartupInfo.hStdError = hWrite.Get();
    si.lpAttributeList = inheritOnly.Get();
    PROCESS_INFORMATION pi = {};
    // Suspended until it is in the job, so nothing it starts can escape the job.
    LPVOID pEnvironment = m_strEnvironment.empty() ? nullptr : m_strEnvironment.data();
    if (!::CreateProcessW(
            nullptr, commandLine.Buffer(), nullptr, nullptr, TRUE,
            CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
            pEnvironment, workDir.Get(), &si.StartupInfo, &pi))
        return FailWithLastError();
    const CChildProcess child(pi);
    m_dwProcessId = pi.dwProcessId;
    // Once the job holds the only write ends, the pipe breaks when the job is done.
    hWrite.Reset();
    if (!StartInJob(child.Process(), child.Thread()))
        return FailWith(m_bCancelled ? ERROR_CANCELLED : ::GetLastError());
    if (m_onStarted) m_onStarted();

    const int nResult = Supervise(child.Process(), hRead.Get(), info.dwTimeout);
    // What is left in the pipe; every writer is gone by now.
    const ULONGLONG tDrainEnd = ::GetTickCount64() + kFinalDrainMs;
    for (bool bGotData = true; bGotData && ::GetTickCount64() < tDrainEnd;) {
        bGotData = false;
        if (!ReadPipe(hRead.Get(), bGotData)) break;
    }
    return nResult;
}

bool CSetupRunner::OpenJob()
{
    SkinUI::CKernelHandle hJob(::CreateJobObjectW(nullptr, nullptr));
    SkinUI::CKernelHandle hPort(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    if (!hJob || !hPort) return false;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT port = {};
    port.CompletionKey = reinterpret_cast<PVOID>(kJobKey);
    port.CompletionPort = hPort.Get();
    if (!::SetInformationJobObject(hJob.Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
        !::SetInformationJobObject(hJob.Get(), JobObjectAssociateCompletionPortInformation, &port, sizeof(port)))
        return false;
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_bCancelled) return false;
    m_hJob = std::move(hJob);
    m_hPort = std::move(hPort);
    return true;
}

void CSetupRunner::CloseJob()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_hJob.Reset();
    m_hPort.Reset();
}

bool CSetupRunner::StartInJob(HANDLE hProcess, HANDLE hThread)
{
    if (!::AssignProcessToJobObject(m_hJob.Get(), hProcess)) return false;
    // A Cancel before this point found the job empty; after it, it finds the program in the job.
    const std::lock_guard<std::mutex> lock(m_lock);
    return !m_bCancelled && ::ResumeThread(hThread) != static_cast<DWORD>(-1);
}

int CSetupRunner::Supervise(HANDLE hProcess, HANDLE hRead, DWORD dwTimeout)
{
    const ULONGLONG tDeadline = ::GetTickCount64() + dwTimeout;
    bool bPipeOpen = true;
    bool bJobEmpty = false;
    for (;;) {
        bool bGotData = false;
        if (bPipeOpen) bPipeOpen = ReadPipe(hRead, bGotData);
        if (m_bCancelled) {
            EndJob(ERROR_CANCELLED, bJobEmpty);
            return FailWith(ERROR_CANCELLED);
        }
        const bool bProgramEnded = ::WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
        if (bProgramEnded) {
            if (!::GetExitCodeProcess(hProcess, &m_dwExitCode) || m_dwExitCode != 0) {
                EndJob(ERROR_INSTALL_FAILURE, bJobEmpty);
                return FailWith(ERROR_INSTALL_FAILURE);
            }
            if (bJobEmpty) return 1;
        }
        const DWORD dwLeft = MillisecondsUntil(tDeadline);
        if (dwLeft == 0) {
            m_bTimedOut = true;
            m_bLeftProcessRunning = bProgramEnded;
            EndJob(ERROR_TIMEOUT, bJobEmpty);
            return FailWith(ERROR_TIMEOUT);
        }
        const DWORD dwWait = bGotData ? 0 : bPipeOpen ? std::min(kPollMs, dwLeft) : dwLeft;
        if (bJobEmpty) {
            // The job's last message came; the program's own handle follows at once.
            ::WaitForSingleObject(hProcess, dwWait);
        } else if (JobEmptied(dwWait)) {
            bJobEmpty = true;
        }
    }
}

bool CSetupRunner::JobEmptied(DWORD dwWaitMs)
{
    DWORD dwMessage = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED pOverlapped = nullptr;
    if (!::GetQueuedCompletionStatus(m_hPort.Get(), &dwMessage, &key, &pOverlapped, dwWaitMs)) return false;
    return key == kJobKey && dwMessage == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO;
}

void CSetupRunner::EndJob(UINT uExitCode, bool& bJobEmpty)
{
    if (!bJobEmpty) ::TerminateJobObject(m_hJob.Get(), uExitCode);
    const ULONGLONG tEnd = ::GetTickCount64() + kTerminateWaitMs;
    while (!bJobEmpty) {
        const DWORD dwLeft = MillisecondsUntil(tEnd);
        if (dwLeft == 0) break;
        bJobEmpty = JobEmptied(dwLeft);
    }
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
