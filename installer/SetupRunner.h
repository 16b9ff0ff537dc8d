// The silent run of the downloaded setup program.
#pragma once

#include "StackString.h"

#include <string>

// What the silent run needs; BuildSetupRunInfo fills it.
struct SetupRunInfo {
    CStackString<MAX_PATH> szFile;    // the program's path in double quotes
    CStackString<2048> szParameters;  // /VERYSILENT /SP- /NORESTART /DIR="<installation folder>"
    DWORD dwTimeout = 0;              // milliseconds the program may run
};

// How long the setup program may run; builds against the local stand-in fail fast.
#ifdef VEXMORA_SHORT_LIMITS
inline constexpr DWORD kBuildSetupTimeout = 15000;
#else
inline constexpr DWORD kBuildSetupTimeout = 180000;
#endif

// Runs the setup program hidden, with its standard output and error going into a pipe that is read
// while it runs, so a program writing more than the pipe holds never blocks. The installation counts as
// done only when the program exits with code 0 within the time limit; one still running at the limit is
// terminated and the run fails. After the call no handle to the program remains.
class CSetupRunner {
public:
    static constexpr DWORD kSetupTimeout = kBuildSetupTimeout;
    // The longest installation folder whose parameters fit their 260-unit buffer.
    static const size_t kMaxInstallDirLength;

    // Fills info for the program at pszProgram and the folder pszInstallDir (which ends with a separator,
    // so the last parameter ends with the separator and the closing quote). False when a text does not
    // fit its 260-unit buffer; info is then unusable.
    static bool BuildSetupRunInfo(LPCWSTR pszProgram, LPCWSTR pszInstallDir, DWORD dwTimeout, SetupRunInfo& info);

    // 1 when the installation counts as done, 0 otherwise (no record, no pipe, no process, a failure
    // exit code, the time limit reached).
    int RunSetupProgram(const SetupRunInfo* pInfo);

    // What the program wrote to its standard output and error, up to kMaxKeptOutput bytes; for the
    // install log.
    const std::string& GetOutput() const { return m_strOutput; }
    // Its exit code, or STILL_ACTIVE when it was terminated at the time limit or never started.
    DWORD GetExitCode() const { return m_dwExitCode; }
    bool TimedOut() const { return m_bTimedOut; }
    // The process id of the last program started, 0 when none was.
    DWORD GetProcessId() const { return m_dwProcessId; }

    static constexpr size_t kMaxKeptOutput = 4 * 1024 * 1024;

private:
    int Run(const SetupRunInfo& info);
    // Moves at most one buffer of what waits in the pipe into m_strOutput, without blocking; sets
    // bGotData when there was something. False when the pipe cannot be read any more (every write end
    // is closed and it is empty).
    bool ReadPipe(HANDLE hRead, bool& bGotData);
    void KeepOutput(const char* pData, DWORD dwBytes);

    std::string m_strOutput;
    DWORD m_dwExitCode = STILL_ACTIVE;
    bool m_bTimedOut = false;
    DWORD m_dwProcessId = 0;
};
