// The silent run of a setup program downloaded from the stand-in service: the sample setup program and
// its variants (chosen by scenario) end as the installation's outcome says, within their time limit,
// with no process of theirs left running and nothing holding the downloaded file. The program gets
// only its output pipe and runs in its own folder.
#include "PackageDownload.h"
#include "SetupEnvironment.h"
#include "SetupRunner.h"
#include "StandinPeer.h"
#include "TempFolder.h"
#include "TextConvert.h"

#include "base/Handles.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t kProductKey[] = L"Software\\quilra\\Vexmora";
// Serves both as the file name in the test folder and as the image name that processes are counted
// and ended by. The cancel test waits for two processes of this name, so the program's second
// process carries it too.
constexpr wchar_t kSetupName[] = L"vexmora_online.exe";

// Uses the steady clock, so a change of the wall clock during a run cannot shorten or stretch the
// measured time.
double SecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Processes of this Wine prefix (or Windows session) with the image name pszName; -1 when there is no
// snapshot.
int CountProcesses(LPCWSTR pszName)
{
    // The snapshot covers every process at the moment it is taken; a process started later is not
    // in it, so callers that wait for a count poll through WaitFor.
    const SkinUI::CFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // Returning -1 makes a caller's check for 0 fail instead of passing when no snapshot could be
    // taken.
    if (!hSnapshot) return -1;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize is set first.
    entry.dwSize = sizeof(entry);
    int nCount = 0;
    for (BOOL bMore = ::Process32FirstW(hSnapshot.Get(), &entry); bMore;
         bMore = ::Process32NextW(hSnapshot.Get(), &entry)) {
        // szExeFile holds the image name without a path, and the comparison ignores letter case,
        // so "VEXMORA_ONLINE.EXE" counts as well.
        if (::lstrcmpiW(entry.szExeFile, pszName) == 0) ++nCount;
    }
    return nCount;
}

// Ends what a failed test left running, so the tests after it start clean.
void EndLeftOverProcesses(LPCWSTR pszName)
{
    const SkinUI::CFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!hSnapshot) return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Process32FirstW(hSnapshot.Get(), &entry); bMore;
         bMore = ::Process32NextW(hSnapshot.Get(), &entry)) {
        if (::lstrcmpiW(entry.szExeFile, pszName) != 0) continue;
        // A process that cannot be opened is passed over silently. An ended one is waited for up
        // to 5 s so the next test's check for zero processes does not still see it dying.
        const SkinUI::CKernelHandle hProcess(
            ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (hProcess && ::TerminateProcess(hProcess.Get(), 1)) ::WaitForSingleObject(hProcess.Get(), 5000);
    }
}

// Looks at the sign every few milliseconds until it shows or the limit passes.
bool WaitFor(const std::function<bool()>& sign, std::chrono::milliseconds limit)
{
    // The deadline is fixed once. Because the sign is checked before the deadline, a sign that
    // already holds returns true even with a zero limit. At the 20 ms pace, a 15 s limit means
    // about 750 checks at most.
    const Clock::time_point tEnd = Clock::now() + limit;
    while (!sign()) {
        if (Clock::now() >= tEnd) return false;
        ::Sleep(20);
    }
    return true;
}

bool FileExists(const std::wstring& strFile)
{
    // Any attributes count, so a folder of that name would also be reported as present.
    return ::GetFileAttributesW(strFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One row per variant. nResult is what RunSetupProgram must return, and dwTimeout is the limit in
// milliseconds given to BuildSetupRunInfo. dMaxSeconds bounds the whole run; for example,
// "HangsPastTheLimit" has a 2000 ms limit but may take up to 10 s.
struct TRunCase {
    const char* pszName;
    const char* pszScenario;
    DWORD dwTimeout;
    int nResult;
    DWORD dwExitCode;  // STILL_ACTIVE: ended by the runner
    bool bTimedOut;
    bool bLeftProcessRunning;
    const char* pszSays;  // a line the program or its second process writes
    double dMaxSeconds;
};

// googletest uses this overload when it names a parameter in failure messages, so the case's name
// is shown instead of a byte dump of the struct.
void PrintTo(const TRunCase& c, std::ostream* pStream)
{
    *pStream << c.pszName;
}

class SetupRunTest : public testing::TestWithParam<TRunCase> {
protected:
    // An assertion failing in SetUp skips the test body, so no download is tried without the
    // service.
    void SetUp() override { ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py"; }
    // TearDown also runs after a failed test, so processes left by a hang case do not break the
    // zero-process checks of later tests.
    void TearDown() override { EndLeftOverProcesses(kSetupName); }

    // Downloads the sample setup program of the scenario into the test's folder.
    std::wstring DownloadSetup(const char* pszScenario)
    {
        // Only EXPECT is used in this function, because ASSERT cannot be used in a function that
        // returns a value. A failed download therefore still returns the path and lets the run
        // fail later.
        const std::wstring strTarget = m_folder.File(kSetupName);
        // The scenario picks which variant the service hands out under the same file name.
        const std::wstring strUrl = CStandinPeer::Origin(pszScenario) + L"/down/down?path=vexmora_online.exe";
        CPackageDownload download(m_config.Get());
        EXPECT_TRUE(download.Download(strUrl.c_str(), strTarget.c_str(), nullptr));
        return strTarget;
    }
    // A folder with spaces, ending with a separator as the wizard makes it.
    std::wstring InstallDir() const { return m_folder.File(L"Program Files (x86)\\quilra\\Vexmora\\"); }
    // A refused build is only recorded as a failure, so the caller may get a default-constructed
    // info back.
    SetupRunInfo Info(const std::wstring& strProgram, DWORD dwTimeout) const
    {
        SetupRunInfo info;
        EXPECT_TRUE(CSetupRunner::BuildSetupRunInfo(strProgram.c_str(), InstallDir().c_str(), dwTimeout, info));
        return info;
    }

    // Declared before m_folder, so it is constructed first and destroyed last.
    CStandinConfig m_config;
    CTempFolder m_folder;
};

TEST_P(SetupRunTest, EndsAsTheProgramAndItsProcessesDoWithinTheLimit)
{
    const TRunCase& c = GetParam();
    // A stray process from an earlier run would make the later zero-count check meaningless, so
    // the test stops here.
    ASSERT_EQ(CountProcesses(kSetupName), 0);
    const std::wstring strProgram = DownloadSetup(c.pszScenario);
    const SetupRunInfo info = Info(strProgram, c.dwTimeout);

    CSetupRunner runner;
    const Clock::time_point tStart = Clock::now();
    EXPECT_EQ(runner.RunSetupProgram(&info), c.nResult);
    EXPECT_LE(SecondsSince(tStart), c.dMaxSeconds);

    EXPECT_EQ(runner.GetExitCode(), c.dwExitCode);
    EXPECT_EQ(runner.TimedOut(), c.bTimedOut);
    EXPECT_EQ(runner.LeftProcessRunning(), c.bLeftProcessRunning);
    EXPECT_FALSE(runner.Cancelled());
    // Only the first 400 bytes go into the failure message, which keeps the mebibyte case
    // readable.
    EXPECT_NE(runner.GetOutput().find(c.pszSays), std::string::npos) << runner.GetOutput().substr(0, 400);
    // Done means installed: nothing of the installation is still under way.
    EXPECT_EQ(FileExists(InstallDir() + L"Tarnwick.exe"), c.nResult == 1);
    // ProcessEnded needs a real id; an id of zero would mean no process was started at all.
    ASSERT_NE(runner.GetProcessId(), 0u);
    EXPECT_TRUE(ProcessEnded(runner.GetProcessId())) << "nothing left running";
    EXPECT_EQ(CountProcesses(kSetupName), 0) << "no process the program started is left running";
    EXPECT_TRUE(NoHandleOpen(strProgram));
    // Deleting the file succeeds only while no running process maps it and no handle without
    // delete sharing is open, so this also shows the runner released it.
    EXPECT_TRUE(::DeleteFileW(strProgram.c_str())) << "the program file is free again";
}

// "HandsOverToAProcessThatHangs" returns 0 even though the program's own exit code is 0, because
// its second process hit the limit and was left running. "StartsAProcessAndHangs" hangs in the
// program itself, so the exit code is STILL_ACTIVE and nothing counts as left running.
const TRunCase kRunCases[] = {
    {"Installs", "", 30000, 1, 0, false, false, "vexmora_online: installed Tarnwick.exe into ", 20},
    {"FailureExitCode", "setup-fail", 30000, 0, 1, false, false, "vexmora_online: failing on purpose", 20},
    {"HangsPastTheLimit", "setup-hang", 2000, 0, STILL_ACTIVE, true, false, "vexmora_online: hanging on purpose", 10},
    // A mebibyte through a pipe of 10 KB: only read while it runs does the program get to its end.
    {"MebibyteOfOutput", "setup-chatty", 30000, 1, 0, false, false, "vexmora_online: installed Tarnwick.exe into ", 20},
    // The program exits with 0 at once; its second process installs after that, and is waited for.
    {"HandsOverToAProcessThatInstalls", "setup-handover", 30000, 1, 0, false, false,
     "vexmora_online: second process takes over", 20},
    // The program exits with 0; its second process never ends, and is ended at the limit.
    {"HandsOverToAProcessThatHangs", "setup-handover-hang", 4000, 0, 0, true, true,
     "vexmora_online: second process waiting", 12},
    {"StartsAProcessAndHangs", "setup-spawn-hang", 4000, 0, STILL_ACTIVE, true, false,
     "vexmora_online: second process waiting", 12},
};

// The case's name becomes the test name, so each name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, SetupRunTest, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<TRunCase>& info) { return info.param.pszName; });

// The product key is deleted first, with the result ignored when it does not exist, so finding it
// afterwards shows that this run wrote it.
TEST_F(SetupRunTest, InstallsIntoTheQuotedFolderWithItsFinalSeparator)
{
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kProductKey);
    const std::wstring strProgram = DownloadSetup("");
    // Uses the runner's own limit instead of a value from a case row.
    const SetupRunInfo info = Info(strProgram, CSetupRunner::kSetupTimeout);
    CSetupRunner runner;
    ASSERT_EQ(runner.RunSetupProgram(&info), 1) << runner.GetOutput();

    const std::wstring strProduct = InstallDir() + L"Tarnwick.exe";
    EXPECT_NE(::GetFileAttributesW(strProduct.c_str()), INVALID_FILE_ATTRIBUTES);
    SkinUI::CRegKeyHandle hKey;
    // Opening succeeds only if the program created the key during this run.
    EXPECT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, hKey.Put()), ERROR_SUCCESS);
    // The program got the folder with its separator and without the quotes.
    const std::string strOutput = runner.GetOutput();
    // The path must be followed directly by the newline. A kept closing quote or a lost final
    // separator would sit between them and fail the search.
    EXPECT_NE(strOutput.find("Program Files (x86)\\quilra\\Vexmora\\\n"), std::string::npos) << strOutput;
}

TEST_F(SetupRunTest, MebibyteOfOutputIsKeptForTheLog)
{
    const std::wstring strProgram = DownloadSetup("setup-chatty");
    const SetupRunInfo info = Info(strProgram, 30000);
    CSetupRunner runner;
    ASSERT_EQ(runner.RunSetupProgram(&info), 1);
    const std::string& strOutput = runner.GetOutput();
    // More than 1024 × 1024 bytes means nothing was cut off at any size limit.
    EXPECT_GT(strOutput.size(), 1024u * 1024u);
    // The 25 bytes are exactly the length of the first line's text, which shows the start of the
    // output was kept.
    EXPECT_EQ(strOutput.compare(0, 25, "vexmora_online: unpacking"), 0);
    // Searching from the 1 MiB offset shows that the last line, written after the mebibyte, was
    // kept too.
    EXPECT_NE(strOutput.find("installed Tarnwick.exe", 1024 * 1024), std::string::npos);
}

// A variable of this process set for a test's lifetime.
class CVariable {
public:
    // The old value is read in the initializer list and presence in the body, both before the new
    // value is set; reading either afterwards would record the test's own value.
    CVariable(LPCWSTR pszName, const std::wstring& strValue) : m_pszName(pszName), m_strOld(Get(pszName))
    {
        // With no buffer the call returns the size needed, including the terminator. An empty but
        // set variable therefore gives 1, and only a missing one gives 0.
        m_bHad = ::GetEnvironmentVariableW(pszName, nullptr, 0) != 0;
        ::SetEnvironmentVariableW(pszName, strValue.c_str());
    }
    // Passing nullptr deletes the variable, so one that did not exist before is removed again.
    ~CVariable() { ::SetEnvironmentVariableW(m_pszName, m_bHad ? m_strOld.c_str() : nullptr); }
    // A copy would restore the variable a second time when it is destroyed.
    CVariable(const CVariable&) = delete;
    CVariable& operator=(const CVariable&) = delete;

    // 32767 characters is the largest size an environment variable can have. A missing variable,
    // or a result that would not fit, comes back as an empty string.
    static std::wstring Get(LPCWSTR pszName)
    {
        std::wstring strValue(32767, L'\0');
        const DWORD dwLength = ::GetEnvironmentVariableW(pszName, &strValue[0], static_cast<DWORD>(strValue.size()));
        strValue.resize(dwLength < strValue.size() ? dwLength : 0);
        return strValue;
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    LPCWSTR m_pszName;
    std::wstring m_strOld;
    bool m_bHad = false;
};

// The program started with the system's environment sees the run's TEMP and nothing of the installer's
// own variables; started without one it inherits them, which shows the marks would be seen.
TEST_F(SetupRunTest, ProgramGetsTheSystemsEnvironmentNotTheInstallers)
{
    // Both marks are set in the test process, so a child that inherits this environment would
    // print them.
    const CVariable path(L"PATH", CVariable::Get(L"PATH") + L";C:\\vexmora-user-path");
    const CVariable profiler(L"COR_PROFILER", L"{vexmora-user-profiler}");
    const std::wstring strProgram = DownloadSetup("setup-env");
    const SetupRunInfo info = Info(strProgram, 30000);
    const std::wstring strTemp = m_folder.File(L"tmp");
    // The same info is run twice: first with the built block, then with no block, which makes the
    // child inherit the marks.
    for (const bool bSystems : {true, false}) {
        CSetupRunner runner;
        if (bSystems) runner.SetEnvironment(CSetupEnvironment::ToBlock(CSetupEnvironment::Build(strTemp)));
        ASSERT_EQ(runner.RunSetupProgram(&info), 1) << runner.GetOutput();
        const std::string strOutput = runner.GetOutput();
        EXPECT_EQ(strOutput.find("vexmora-user-path") != std::string::npos, !bSystems) << strOutput;
        EXPECT_EQ(strOutput.find("env: COR_PROFILER=") != std::string::npos, !bSystems) << strOutput;
        // The TEMP line must match the run's folder exactly, up to its newline, and appear only in
        // the first pass.
        EXPECT_EQ(strOutput.find("env: TEMP=" + WideToUtf8(strTemp.c_str()) + "\n") != std::string::npos, bSystems)
            << strOutput;
    }
}

TEST(SetupEnvironmentTest, SystemsVariablesWithTheRunsTemp)
{
    const CVariable path(L"PATH", CVariable::Get(L"PATH") + L";C:\\vexmora-user-path");
    const CVariable profiler(L"COR_PROFILER", L"{vexmora-user-profiler}");
    const CSetupEnvironment::TVariables variables = CSetupEnvironment::Build(L"C:\\run\\tmp");
    // The lookup finds "TEMP" stored under another letter case, so the map compares names without
    // regard to case.
    EXPECT_EQ(variables.at(L"temp"), L"C:\\run\\tmp") << "names compare without letter case";
    EXPECT_EQ(variables.at(L"TMP"), L"C:\\run\\tmp");
    wchar_t szWindows[MAX_PATH] = {};
    ASSERT_GT(::GetSystemWindowsDirectoryW(szWindows, MAX_PATH), 0u);
    EXPECT_EQ(variables.at(L"SystemRoot"), szWindows);
    EXPECT_EQ(variables.at(L"windir"), szWindows);
    EXPECT_EQ(variables.count(L"COR_PROFILER"), 0u);
    // PATH must be present exactly once, even though the user's PATH was changed above.
    ASSERT_EQ(variables.count(L"PATH"), 1u) << "the system's PATH comes from its own key";
    EXPECT_EQ(variables.at(L"PATH").find(L"vexmora-user-path"), std::wstring::npos);
    // A % left in PATH would mean a reference such as %SystemRoot% was not replaced.
    EXPECT_EQ(variables.at(L"PATH").find(L'%'), std::wstring::npos)
        << "expanded: " << WideToUtf8(variables.at(L"PATH").c_str());

    const std::wstring strBlock = CSetupEnvironment::ToBlock(variables);
    ASSERT_GE(strBlock.size(), 2u);
    // The block ends with two NULs: the last entry's terminator plus the terminator of the whole
    // block, as CreateProcessW requires.
    EXPECT_EQ(strBlock.substr(strBlock.size() - 2), std::wstring(2, L'\0'));
}

TEST(SetupEnvironmentTest, ExpandsOnlyWhatTheEnvironmentHolds)
{
    const CSetupEnvironment::TVariables variables = {{L"SystemRoot", L"C:\\Windows"}, {L"A", L"1"}};
    // Unknown names and a lone % stay as they are, names match without case, and two references
    // that touch are both replaced.
    const std::pair<LPCWSTR, LPCWSTR> kCases[] = {
        {L"%SystemRoot%\\System32", L"C:\\Windows\\System32"},
        {L"%systemroot%", L"C:\\Windows"},
        {L"%USERPROFILE%\\x", L"%USERPROFILE%\\x"},
        {L"100%", L"100%"},
        {L"50% of %A%", L"50% of 1"},
        {L"%A%%A%", L"11"},
    };
    for (const auto& [pszIn, pszOut] : kCases)
        EXPECT_EQ(CSetupEnvironment::Expand(pszIn, variables), pszOut) << WideToUtf8(pszIn);
}

// The file downloads without error, yet the run must return 0 and start no process.
TEST_F(SetupRunTest, DownloadThatIsNotAProgramDoesNotCount)
{
    const std::wstring strTarget = m_folder.File(kSetupName);
    const std::wstring strUrl = CStandinPeer::Origin() + L"/down/down?path=vexmora_offline.exe";
    CPackageDownload download(m_config.Get());
    ASSERT_TRUE(download.Download(strUrl.c_str(), strTarget.c_str(), nullptr));
    // Only the runner's handles are checked below.
    download.TakeHeldFile();
    const SetupRunInfo info = Info(strTarget, 30000);
    CSetupRunner runner;
    EXPECT_EQ(runner.RunSetupProgram(&info), 0);
    EXPECT_EQ(runner.GetProcessId(), 0u);
    EXPECT_TRUE(NoHandleOpen(strTarget));
}

// The downloader keeps the program open for reading and deleting, shared for reading only, while it runs.
TEST_F(SetupRunTest, ProgramHeldOpenAgainstWritersStillStarts)
{
    const std::wstring strProgram = DownloadSetup("");
    // Delete access with read-only sharing keeps every writer out, and the run must still start
    // the program while this hold is open.
    const SkinUI::CFileHandle hHeld(::CreateFileW(strProgram.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(hHeld);
    const SkinUI::CFileHandle hWriter(::CreateFileW(strProgram.c_str(), GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_FALSE(hWriter) << "the hold keeps writers out";

    const SetupRunInfo info = Info(strProgram, 30000);
    CSetupRunner runner;
    EXPECT_EQ(runner.RunSetupProgram(&info), 1) << runner.GetOutput();
    EXPECT_EQ(runner.GetExitCode(), 0u);
}

// The test cancels the runner from another thread and expects the run, with its second process, to
// end quickly.
TEST_F(SetupRunTest, CancelFromAnotherThreadEndsEveryProcessAtOnce)
{
    ASSERT_EQ(CountProcesses(kSetupName), 0);
    const std::wstring strProgram = DownloadSetup("setup-spawn-hang");
    const SetupRunInfo info = Info(strProgram, 30000);
    CSetupRunner runner;
    std::atomic<bool> bBothRan{false};
    // Written by the canceller thread and read only after join, which orders the two.
    Clock::time_point tCancel;
    std::thread canceller([&] {
        // The wait is capped at 15 s. Cancel is called even if two processes never showed, so the
        // run does not sit out its 30 s limit; bBothRan then fails the test.
        bBothRan = WaitFor([] { return CountProcesses(kSetupName) == 2; }, std::chrono::seconds(15));
        tCancel = Clock::now();
        runner.Cancel();
    });
    const int nResult = runner.RunSetupProgram(&info);
    const Clock::time_point tReturned = Clock::now();
    canceller.join();

    EXPECT_TRUE(bBothRan) << "the program and its second process ran";
    EXPECT_EQ(nResult, 0);
    // The run must return within 3 s of the cancel, well under the 30 s limit.
    EXPECT_LE(std::chrono::duration<double>(tReturned - tCancel).count(), 3.0);
    EXPECT_TRUE(runner.Cancelled());
    EXPECT_FALSE(runner.TimedOut());
    // The program was ended before it exited, so its exit code reads as still running, as in the
    // hang cases.
    EXPECT_EQ(runner.GetExitCode(), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(CountProcesses(kSetupName), 0);
    EXPECT_TRUE(NoHandleOpen(strProgram));
}

// Cancel is called before the run, which must then start nothing and install nothing.
TEST_F(SetupRunTest, CancelledRunnerStartsNothing)
{
    const std::wstring strProgram = DownloadSetup("");
    const SetupRunInfo info = Info(strProgram, 30000);
    CSetupRunner runner;
    runner.Cancel();
    EXPECT_EQ(runner.RunSetupProgram(&info), 0);
    EXPECT_EQ(runner.GetProcessId(), 0u);
    EXPECT_TRUE(runner.Cancelled());
    EXPECT_FALSE(FileExists(InstallDir() + L"Tarnwick.exe"));
}

// --- What the program gets: the probe built next to this test program stands in for it ---

class SetupProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t szSelf[MAX_PATH] = {};
        // GetModuleFileNameW returns MAX_PATH when the path was cut short, so a value below it
        // proves the full path was read.
        ASSERT_LT(::GetModuleFileNameW(nullptr, szSelf, MAX_PATH), static_cast<DWORD>(MAX_PATH));
        std::filesystem::create_directories(m_runFolder);
        // The probe is copied into a folder and a file name that both contain spaces; FALSE lets
        // an existing copy be overwritten.
        ASSERT_TRUE(::CopyFileW((std::filesystem::path(szSelf).parent_path() / L"net_setup_probe.exe").c_str(),
                                m_strProbe.c_str(), FALSE));
        // An inheritable event of the test process, set, that no program it starts should see.
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        // The event is manual-reset and set from the start, so the probe's zero-timeout wait
        // succeeds without resetting it.
        m_hEvent.Reset(::CreateEventW(&sa, TRUE, TRUE, nullptr));
        ASSERT_TRUE(m_hEvent);
        // The value is written in decimal, matching the base-10 parse in the probe.
        const std::wstring strValue = std::to_wstring(reinterpret_cast<ULONG_PTR>(m_hEvent.Get()));
        ASSERT_TRUE(::SetEnvironmentVariableW(L"VEXMORA_PROBE_HANDLE", strValue.c_str()));
    }
    void TearDown() override { ::SetEnvironmentVariableW(L"VEXMORA_PROBE_HANDLE", nullptr); }

    CTempFolder m_folder;
    // Initialized after m_folder, because members are built in the order they are declared.
    const std::filesystem::path m_runFolder = m_folder.Path() / L"setup run";
    const std::wstring m_strProbe = (m_runFolder / L"setup probe.exe").wstring();
    SkinUI::CKernelHandle m_hEvent;
};

// Without the runner's care a started program sees the event: the probe tells.
TEST_F(SetupProbeTest, ProbeSeesAHandleInheritedTheUsualWay)
{
    // The path is quoted because of the spaces. The command line lives in a writable string
    // because CreateProcessW may change the buffer it gets.
    std::wstring strCommandLine = L"\"" + m_strProbe + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // Handle inheritance is TRUE and no environment is given, so the child gets the inheritable
    // event under the same value, and the variable that names it.
    ASSERT_TRUE(::CreateProcessW(nullptr, strCommandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                 nullptr, &si, &pi));
    const SkinUI::CKernelHandle hProcess(pi.hProcess);
    const SkinUI::CKernelHandle hThread(pi.hThread);
    ASSERT_EQ(::WaitForSingleObject(hProcess.Get(), 20000), WAIT_OBJECT_0);
    DWORD dwExitCode = 0;
    ASSERT_TRUE(::GetExitCodeProcess(hProcess.Get(), &dwExitCode));
    // Exit code 1 means the probe found the set event, which shows the test's setup can be seen at
    // all.
    EXPECT_EQ(dwExitCode, 1u);
}

TEST_F(SetupProbeTest, ProgramGetsOnlyItsPipeAndRunsInItsOwnFolder)
{
    SetupRunInfo info;
    // The install folder differs from the probe's folder; the probe must report its own folder,
    // m_runFolder, not the install folder.
    ASSERT_TRUE(CSetupRunner::BuildSetupRunInfo(m_strProbe.c_str(), m_folder.File(L"Vexmora\\").c_str(), 20000, info));
    CSetupRunner runner;
    // Judged by the probe's own exit code below, not by whether the run counted as done.
    static_cast<void>(runner.RunSetupProgram(&info));
    EXPECT_EQ(runner.GetExitCode(), 0u) << "1: the program holds a handle of the installer; 2: no handle value";

    const std::string& strOutput = runner.GetOutput();
    const std::string strMarker = "probe: folder=";
    // If no newline follows, nEnd is npos and substr simply takes the rest of the output.
    const size_t nStart = strOutput.find(strMarker);
    ASSERT_NE(nStart, std::string::npos) << strOutput;
    const size_t nEnd = strOutput.find('\n', nStart);
    const std::filesystem::path folder =
        std::filesystem::u8path(strOutput.substr(nStart + strMarker.size(), nEnd - nStart - strMarker.size()));
    // With the error_code overload, equivalent returns false instead of throwing when either path
    // does not exist.
    std::error_code error;
    EXPECT_TRUE(std::filesystem::equivalent(folder, m_runFolder, error)) << strOutput;
}

// --- The command line ---

TEST(SetupRunInfoTextTest, QuoteOrControlCharacterInAPathIsRefused)
{
    const wchar_t kProgram[] = L"C:\\quilra\\vexmora_online.exe";
    // Refused are quotes, tab, CR and LF, \x7f and \x85 in either path, and a program path with no
    // folder part.
    const std::pair<const wchar_t*, const wchar_t*> kRefused[] = {
        {kProgram, L"C:\\Vex\"mora\\"},
        {kProgram, L"C:\\Vexmora\" /LOG=\"C:\\x\\"},
        {kProgram, L"C:\\Vex\tmora\\"},
        {kProgram, L"C:\\Vex\nmora\\"},
        {kProgram, L"C:\\Vex\x7f\\"},
        {kProgram, L"C:\\Vex\x85\\"},
        {L"C:\\qu\"ilra\\vexmora_online.exe", L"C:\\Vexmora\\"},
        {L"C:\\qu\rilra\\vexmora_online.exe", L"C:\\Vexmora\\"},
        {L"vexmora_online.exe", L"C:\\Vexmora\\"},  // no folder to run in
    };
    for (const auto& c : kRefused) {
        SetupRunInfo info;
        EXPECT_FALSE(CSetupRunner::BuildSetupRunInfo(c.first, c.second, 1000, info)) << c.first << " " << c.second;
    }
    SetupRunInfo info;
    // Spaces, parentheses and non-ASCII letters are all allowed in the install folder.
    ASSERT_TRUE(CSetupRunner::BuildSetupRunInfo(kProgram, L"D:\\Vexmora \u8f6f\u4ef6 (x86)\\", 1000, info));
    // The folder is passed inside quotes and keeps its final separator.
    EXPECT_STREQ(info.szParameters.Get(), L"/VERYSILENT /SP- /NORESTART /DIR=\"D:\\Vexmora \u8f6f\u4ef6 (x86)\\\"");
}

}  // namespace
