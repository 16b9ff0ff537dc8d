// The silent run of the downloaded setup program.
#pragma once

#include "StackString.h"
#include "StepError.h"
#include "base/Handles.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

// What the silent run needs; BuildSetupRunInfo fills it.
struct SetupRunInfo {
    CStackString<MAX_PATH> szFile;    // the program's path in double quotes
    CStackString<2048> szParameters;  // /VERYSILENT /SP- /NORESTART /DIR="<installation folder>"
    DWORD dwTimeout = 0;              // milliseconds the program and the processes it starts may run
};

// How long the setup program may run; builds against the local stand-in fail fast.
#ifdef VEXMORA_SHORT_LIMITS
inline constexpr DWORD kBuildSetupTimeout = 15000;
#else
inline constexpr DWORD kBuildSetupTimeout = 180000;
#endif

// Runs the setup program hidden, in the program's own folder, with its standard output and error going
// into a pipe that is read while it runs, so a program writing more than the pipe holds never blocks.
// The program inherits the pipe's write end and no other handle. It runs in a job object together with
// every process it starts: the time limit covers them all, and the installation counts as done only when
// the program exits with code 0 and every process of the job has ended, within the limit. At the limit,
// on a failure exit code or on Cancel the whole job is ended. After the call no handle to any of them
// remains and none of them runs.
class CSetupRunner {
public:
    static constexpr DWORD kSetupTimeout = kBuildSetupTimeout;
    // The longest installation folder whose parameters fit their 260-unit buffer.
    static const size_t kMaxInstallDirLength;

    // Fills info for the program at pszProgram (a full path) and the folder pszInstallDir (which ends with
    // a separator, so the last parameter ends with the separator and the closing quote). False when a
    // text does not fit its 260-unit buffer, holds a double quote or a control character, or the program
    // path names no folder; info is then unusable.
    [[nodiscard]] static bool BuildSetupRunInfo(LPCWSTR pszProgram, LPCWSTR pszInstallDir, DWORD dwTimeout,
                                                SetupRunInfo& info);

    CSetupRunner() = default;
    CSetupRunner(const CSetupRunner&) = delete;
    CSetupRunner& operator=(const CSetupRunner&) = delete;

    // 1 when the installation counts as done, 0 otherwise (no record, no pipe, no job, no process, a
    // failure exit code, the time limit reached, cancelled).
    [[nodiscard]] int RunSetupProgram(const SetupRunInfo* pInfo);

    // Callable from any thread: ends the running program and every process it started at once, or keeps
    // a program not started yet from starting. RunSetupProgram then returns 0 soon, and this runner
    // starts nothing any more.
    void Cancel();
    bool Cancelled() const { return m_bCancelled; }
    // Called once, on the running thread, as soon as the program has started (its image is mapped from
    // the file), before it is supervised: the caller lets go of what it held until then, such as the
    // downloaded file, which a setup program may want to read itself.
    void SetOnStarted(std::function<void()> onStarted) { m_onStarted = std::move(onStarted); }
    // The environment block the program starts with (see CSetupEnvironment::ToBlock); without one it
    // gets the installer's own.
    void SetEnvironment(std::wstring strBlock) { m_strEnvironment = std::move(strBlock); }

    // What the program wrote to its standard output and error, up to kMaxKeptOutput bytes; for the
    // install log.
    const std::string& GetOutput() const { return m_strOutput; }
    // Its exit code, or STILL_ACTIVE when it was ended by the runner (time limit, cancel) or never started.
    DWORD GetExitCode() const { return m_dwExitCode; }
    // The time limit was reached and the job ended.
    bool TimedOut() const { return m_bTimedOut; }
    // The program itself exited with 0, but a process it started was still running at the time limit.
    bool LeftProcessRunning() const { return m_bLeftProcessRunning; }
    // The process id of the last program started, 0 when none was.
    DWORD GetProcessId() const { return m_dwProcessId; }
    // Why the last run did not count as done: the system's error of the call that failed, or
    // ERROR_INSTALL_FAILURE (an exit code other than 0), ERROR_TIMEOUT (the time limit) or ERROR_CANCELLED;
    // no error after a run that counted as done.
    CStepError GetError() const;

    static constexpr size_t kMaxKeptOutput = 4 * 1024 * 1024;

private:
    int Run(const SetupRunInfo& info);
    // Makes the job the program runs in; false when that fails or the runner is cancelled.
    bool OpenJob();
    void CloseJob();
    // Puts the suspended program into the job and lets it run, unless the runner is cancelled.
    bool StartInJob(HANDLE hProcess, HANDLE hThread);
    // Reads the pipe while the job runs, until the outcome is known; 1 when the installation counts as done.
    int Supervise(HANDLE hProcess, HANDLE hRead, DWORD dwTimeout);
    // Waits up to dwWaitMs for a message of the job; true when it says that no process of the job is left.
    bool JobEmptied(DWORD dwWaitMs);
    // Ends every process of the job and waits a little for them to go; sets bJobEmpty once they have.
    void EndJob(UINT uExitCode, bool& bJobEmpty);
    // Moves at most one buffer of what waits in the pipe into m_strOutput, without blocking; sets
    // bGotData when there was something. False when the pipe cannot be read any more (every write end
    // is closed and it is empty).
    bool ReadPipe(HANDLE hRead, bool& bGotData);
    void KeepOutput(const char* pData, DWORD dwBytes);
    // Notes the error that ends the run (the first one counts) and returns 0, the failed outcome.
    int FailWith(DWORD dwError);
    // FailWith the calling thread's last error.
    int FailWithLastError();

    std::function<void()> m_onStarted;
    std::wstring m_strEnvironment;  // empty: the installer's own
    std::string m_strOutput;
    DWORD m_dwExitCode = STILL_ACTIVE;
    bool m_bTimedOut = false;
    bool m_bLeftProcessRunning = false;
    DWORD m_dwProcessId = 0;
    DWORD m_dwError = ERROR_SUCCESS;
    bool m_bThrew = false;  // the run ended with an exception, caught in RunSetupProgram

    // The job of the running program and the completion port its messages arrive at. Only the running
    // call sets them, under m_lock; Cancel uses them under m_lock.
    std::mutex m_lock;
    SkinUI::CKernelHandle m_hJob;
    SkinUI::CKernelHandle m_hPort;
    std::atomic<bool> m_bCancelled{false};
};
