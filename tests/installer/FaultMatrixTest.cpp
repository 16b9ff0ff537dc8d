// The real executable against every way the service, the download and the setup program can fail, and
// against the user closing, starting it twice or killing it: each run is driven with clicks at the
// positions of the installer's own skins and judged by the page on the screen (and the one its log
// names), the reports the stand-in received, the files and registry value left behind and the processes
// still running.
#include "InstallLocation.h"
#include "InstallerProcess.h"
#include "InstallerTestSupport.h"
#include "ScreenPage.h"
#include "StandinPeer.h"
#include "TempFolder.h"
#include "TextConvert.h"

#include "../support/ProcessWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

using namespace InstallerTest;

namespace {

enum class EDrive {
    Install,              // install, wait for the last page, close
    CloseDuringDownload,  // close while the download runs, confirm
    CloseDuringSetup,     // close while the setup program runs, confirm
    SecondInstance,       // start the program again while the download runs
    KillAndRestart,       // kill it while the download runs, then install with a behaving service
};

struct TFaultCase {
    const char* pszName;
    const char* pszScenario;  // of the main port, from the start
    EDrive drive;
    const char* pszPage;     // the last page shown and named in the log (null: none but the progress page)
    const char* pszReports;  // every report received, closing included, one letter each (see the table)
    const char* pszLogSays;
    bool bSetupKept;                        // the downloaded setup program stays on the disk (killed runs)
    const char* pszRestartScenario = "ok";  // of the run after a kill
};

constexpr wchar_t kProductKey[] = L"Software\\quilra\\Vexmora";
constexpr wchar_t kUntouched[] = L"untouched by the installer";
constexpr DWORD kPageTimeoutMs = 60000;

// The letters of the case table and the reports they stand for.
const std::pair<char, const char*> kReportLetters[] = {
    {'S', "INSTALL_START"}, {'F', "INSTALL_DOWNLOADFAIL"}, {'X', "INSTALL_DOWNLOADSUC"}, {'A', "INSTALL_USERABORT"},
    {'D', "INSTALL"},
};

std::vector<std::string> ExpectedReports(const char* pszLetters)
{
    std::vector<std::string> aReports;
    for (const char* p = pszLetters; *p != '\0'; ++p)
        for (const auto& letter : kReportLetters)
            if (letter.first == *p) aReports.push_back(letter.second);
    return aReports;
}

std::wstring ReadInstallPath()
{
    wchar_t szValue[MAX_PATH] = {};
    DWORD cbValue = sizeof(szValue);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kProductKey, L"Path", RRF_RT_REG_SZ, nullptr, szValue, &cbValue) !=
        ERROR_SUCCESS)
        return L"";
    return szValue;
}

void WriteInstallPath(LPCWSTR pszValue)
{
    SkinUI::CRegKeyHandle hKey;
    ASSERT_EQ(
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, hKey.Put(), nullptr),
        ERROR_SUCCESS);
    const DWORD cbValue = static_cast<DWORD>((std::wcslen(pszValue) + 1) * sizeof(wchar_t));
    ASSERT_EQ(::RegSetValueExW(hKey.Get(), L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue), cbValue),
              ERROR_SUCCESS);
}

// One run of the installer with a TEMP folder of its own, where its log goes.
class CRun {
public:
    CRun() { m_process.SetTempFolder(m_temp.Path().wstring()); }

    bool Start()
    {
        if (!m_process.Start()) return false;
        m_hWnd = m_process.WaitForMainWindow();
        return m_hWnd != nullptr;
    }
    // The log's text, or the empty text before the run opened it.
    std::string Log() const { return InstallLogIn(m_temp.Path()); }
    // Where the run downloads the setup program to (its own fresh folder), once its log names it.
    std::wstring SetupFile() const
    {
        const std::wstring strFolder = RunFolderNamedIn(Log());
        return strFolder.empty() ? strFolder : strFolder + L"\\vexmora_online.exe";
    }
    // Clicks the install button until the home page has gone (a click may come before the window takes
    // input). A fast failure may pass the progress page between two looks, and the failure page's retry
    // button sits where the install button was: once the home page has gone, it is never clicked again.
    bool ClickInstall() const
    {
        const POINT pt = CSkinLayout(L"MainFrame.xml").Centre(L"btn_Install", L"page_home");
        const auto bLeftHome = [&] {
            const std::string strPage = PageOnScreen();
            return !strPage.empty() && strPage != "page_home";
        };
        for (int nTry = 0; nTry < 3; ++nTry) {
            ClickAt(m_hWnd, pt);
            if (PollUntil(bLeftHome, 5000)) return true;
        }
        return false;
    }
    // The page the wizard shows on the screen.
    std::string PageOnScreen() const { return InstallerTest::PageOnScreen(m_hWnd); }
    // Waits for the last page of the run on the screen, finished or failed, and keeps it.
    bool WaitForEnd()
    {
        return PollUntil(
            [&] {
                m_strEndPage = PageOnScreen();
                return m_strEndPage == "page_finished" || m_strEndPage == "page_fail";
            },
            kPageTimeoutMs);
    }
    // Answers the open or opening confirmation window with yes.
    bool ConfirmClose() const
    {
        const HWND hMsg = m_process.WaitForWindow(L"MsgWnd", 20000);
        if (hMsg == nullptr) return false;
        ClickAt(hMsg, CSkinLayout(L"MsgWnd.xml").Centre(L"btn_confirm"));
        return true;
    }
    // Closes the wizard as a user would; a run that did not finish asks first.
    void Close() const
    {
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (PageOnScreen() != "page_finished") {
            EXPECT_TRUE(ConfirmClose());
        }
    }
    DWORD ExitCode() const
    {
        DWORD dwExitCode = 99;
        EXPECT_TRUE(m_process.WaitForExit(&dwExitCode, 30000)) << "the installer is still running";
        return dwExitCode;
    }

    CTempFolder m_temp;
    CInstallerProcess m_process;
    HWND m_hWnd = nullptr;
    std::string m_strEndPage;  // seen by WaitForEnd
};

class FaultMatrixTest : public testing::TestWithParam<TFaultCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
        CTestApp::Ensure();
        ASSERT_TRUE(SetInstallerPathFromEnvironment());
        ASSERT_TRUE(CInstallLocation::DefaultInstallDir(m_installDir));
        // Nothing of an earlier run may pass for this one's.
        std::error_code error;
        std::filesystem::remove_all(m_installDir.Get(), error);
        WriteInstallPath(kUntouched);
        ASSERT_TRUE(CStandinPeer::SetPortScenario(GetParam().pszScenario));
        m_nReportsBefore = CStandinPeer::PostedBodies().size();
        m_tStart = std::chrono::steady_clock::now();
    }
    void TearDown() override
    {
        CStandinPeer::SetPortScenario("ok");
        std::cout << "[ case ] " << GetParam().pszName << ": "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - m_tStart).count() << " s\n";
    }

    // Waits until at least n reports have come since the case began.
    std::vector<std::string> WaitForReports(size_t n) const
    {
        PollUntil([&] { return ReportsFrom(m_nReportsBefore).size() >= n; }, 20000);
        return ReportsFrom(m_nReportsBefore);
    }
    // Starts a run, waits for its start report (if the service receives any) and starts installing.
    void StartInstalling(CRun& run) const
    {
        ASSERT_TRUE(run.Start());
        if (*GetParam().pszReports != '\0') WaitForReports(1);
        ASSERT_TRUE(run.ClickInstall());
    }

    // Waits until part of the run's setup program is on the disk.
    bool WaitForPartOfTheFile(const CRun& run)
    {
        return PollUntil(
            [&] {
                m_setupFile = run.SetupFile();
                std::error_code error;
                const auto nSize = std::filesystem::file_size(m_setupFile, error);
                return !error && nSize > 0;
            },
            20000);
    }
    void DriveCloseDuringDownload(CRun& run)
    {
        ASSERT_TRUE(WaitForPartOfTheFile(run));
        // The progress page has no close button: the system's close (Alt+F4, the taskbar) is the way out.
        EXPECT_EQ(run.PageOnScreen(), "page_install");
        ::PostMessageW(run.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(run.ConfirmClose());
    }
    void DriveCloseDuringSetup(CRun& run) const
    {
        ASSERT_TRUE(PollUntil([] { return CountProcesses(L"vexmora_online.exe") > 0; }, 30000)) << run.Log();
        EXPECT_EQ(run.PageOnScreen(), "page_install");
        ::PostMessageW(run.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(run.ConfirmClose());
    }
    void DriveSecondInstance(CRun& run)
    {
        ASSERT_TRUE(WaitForPartOfTheFile(run));
        CInstallerProcess second;
        second.SetTempFolder(run.m_temp.Path().wstring());
        ASSERT_TRUE(second.Start());
        DWORD dwExitCode = 99;
        EXPECT_TRUE(second.WaitForExit(&dwExitCode, 30000)) << "a second wizard keeps running";
        EXPECT_EQ(TestSupport::FindProcessWindow(second.Id(), L"MainFrame", nullptr), nullptr);
        EXPECT_EQ(run.PageOnScreen(), "page_install") << "the first run must go on";
        ASSERT_TRUE(run.WaitForEnd());
    }
    void DriveKillAndRestart(CRun& run)
    {
        ASSERT_TRUE(WaitForPartOfTheFile(run));
        run.m_process.Kill();
        EXPECT_EQ(CountProcesses(L"VexmoraSetup.exe"), 0);
        // The killed run leaves part of the file in its own folder, which no later run uses.
        ASSERT_TRUE(std::filesystem::exists(m_setupFile));
        ASSERT_TRUE(CStandinPeer::SetPortScenario(GetParam().pszRestartScenario));
        // The killed run's reports are not this one's.
        m_nReportsBefore = CStandinPeer::PostedBodies().size();
        CRun again;
        StartInstalling(again);
        ASSERT_TRUE(again.WaitForEnd());
        again.Close();
        EXPECT_EQ(again.ExitCode(), 0u);
        m_strLog = again.Log();
        m_strEndPage = again.m_strEndPage;
    }

    CPathBuffer m_installDir;
    std::wstring m_setupFile;  // of the run judged first
    size_t m_nReportsBefore = 0;
    std::string m_strLog;      // of the run judged, when not the first
    std::string m_strEndPage;  // on the screen at the end of the run judged, when not the first
    std::chrono::steady_clock::time_point m_tStart;
};

TEST_P(FaultMatrixTest, EndsWhereTheInstallerSaysWithNothingLeftBehind)
{
    const TFaultCase& c = GetParam();
    const std::vector<std::string> aReports = ExpectedReports(c.pszReports);
    CRun run;
    StartInstalling(run);
    if (HasFatalFailure()) return;
    switch (c.drive) {
        case EDrive::Install:
            ASSERT_TRUE(run.WaitForEnd()) << run.Log();
            // The outcome report goes out after the last page shows; closing a failed run adds the abort.
            WaitForReports(aReports.size() - (aReports.empty() || aReports.back() != "INSTALL_USERABORT" ? 0 : 1));
            run.Close();
            EXPECT_EQ(run.ExitCode(), 0u);
            break;
        case EDrive::CloseDuringDownload:
            DriveCloseDuringDownload(run);
            EXPECT_EQ(run.ExitCode(), 0u);
            break;
        case EDrive::CloseDuringSetup:
            DriveCloseDuringSetup(run);
            EXPECT_EQ(run.ExitCode(), 0u);
            break;
        case EDrive::SecondInstance:
            DriveSecondInstance(run);
            WaitForReports(aReports.size());
            run.Close();
            EXPECT_EQ(run.ExitCode(), 0u);
            break;
        case EDrive::KillAndRestart:
            DriveKillAndRestart(run);
            break;
    }
    if (HasFatalFailure()) return;
    const std::string strLog = m_strLog.empty() ? run.Log() : m_strLog;
    const std::string strEndPage = m_strEndPage.empty() ? run.m_strEndPage : m_strEndPage;
    if (m_setupFile.empty()) m_setupFile = run.SetupFile();

    // The page reached, as shown and as logged, and the log that says why.
    if (c.pszPage != nullptr) {
        EXPECT_EQ(strEndPage, c.pszPage);
        EXPECT_NE(strLog.find(std::string("page: ") + c.pszPage + " shown"), std::string::npos) << strLog;
    } else {
        EXPECT_EQ(strLog.find("page: page_finished"), std::string::npos) << strLog;
        EXPECT_EQ(strLog.find("page: page_fail"), std::string::npos) << strLog;
    }
    EXPECT_NE(strLog.find(c.pszLogSays), std::string::npos) << strLog;
    // The reports, the abort of a closed run included.
    EXPECT_EQ(WaitForReports(aReports.size()), aReports);

    // Nothing still running.
    for (const LPCWSTR pszProgram : {L"VexmoraSetup.exe", L"vexmora_online.exe", L"Tarnwick.exe"})
        EXPECT_TRUE(PollUntil([&] { return CountProcesses(pszProgram) == 0; }, 10000)) << WideToUtf8(pszProgram);

    // An installation is claimed only when it happened, and only once its settings are written.
    const bool bInstalled = c.pszPage != nullptr && std::string(c.pszPage) == "page_finished";
    if (bInstalled) {
        EXPECT_LT(strLog.find("settings: installation folder"), strLog.find("page: page_finished shown")) << strLog;
    }
    const std::filesystem::path installDir(m_installDir.Get());
    EXPECT_EQ(std::filesystem::exists(installDir / L"Tarnwick.exe"), bInstalled);
    EXPECT_EQ(ReadInstallPath(), bInstalled ? std::wstring(m_installDir.Get()) : std::wstring(kUntouched));
    EXPECT_EQ(std::filesystem::exists(m_setupFile), c.bSetupKept) << "the downloaded setup program";
}

// Reports: S start, F download failed, X setup program failed (its download succeeded), A abort, D done.
const TFaultCase kFaultCases[] = {
    {"Installs", "ok", EDrive::Install, "page_finished", "SD", "verify: size and sha256 match", false},
    {"ServiceDown", "refuse", EDrive::Install, "page_fail", "", "could not be downloaded", false},
    {"ServiceStalls", "stall", EDrive::Install, "page_fail", "SFA", "could not be downloaded", false},
    {"ReplyNotJson", "bad-json", EDrive::Install, "page_finished", "SD", "names no size and digest", false},
    {"ReplyStateOne", "state1", EDrive::Install, "page_finished", "SD", "names no size and digest", false},
    {"Download404", "404", EDrive::Install, "page_fail", "SFA", "HTTP 404", false},
    {"Download500", "500", EDrive::Install, "page_fail", "SFA", "HTTP 500", false},
    {"ResetMidFile", "reset", EDrive::Install, "page_fail", "SFA", "could not be downloaded", false},
    {"StallMidFile", "stall-half", EDrive::Install, "page_fail", "SFA", "could not be downloaded", false},
    {"TruncatedBody", "truncated", EDrive::Install, "page_fail", "SFA", "could not be downloaded", false},
    {"RedirectLoop", "redirect-loop", EDrive::Install, "page_fail", "SFA", "could not be downloaded", false},
    {"UntrustedCertificate", "untrusted", EDrive::Install, "page_fail", "", "could not be downloaded", false},
    {"PlainHttpAddress", "http-url", EDrive::Install, "page_finished", "SD", "names no size and digest", false},
    {"NotAProgram", "not-exe", EDrive::Install, "page_fail", "SFA", "not from an accepted publisher", false},
    {"SetupFails", "setup-fail", EDrive::Install, "page_fail", "SXA", "exit code 1", false},
    {"SetupHangs", "setup-hang", EDrive::Install, "page_fail", "SXA", "terminated at the time limit", false},
    {"SetupChatty", "setup-chatty", EDrive::Install, "page_finished", "SD", "setup: output", false},
    // Written only by a transfer that was under way when the close stopped it.
    {"ClosedDuringDownload", "trickle", EDrive::CloseDuringDownload, nullptr, "SA",
     "Operation was aborted by an application callback", false},
    {"ClosedDuringSetup", "setup-hang", EDrive::CloseDuringSetup, nullptr, "SA", "installer is closing", false},
    {"SecondInstance", "trickle", EDrive::SecondInstance, "page_finished", "SD", "size and sha256 match", false},
    {"KilledAndStartedAgain", "trickle", EDrive::KillAndRestart, "page_finished", "SD", "size and sha256 match", true},
    {"KilledAndStartedAgainWithoutService", "trickle", EDrive::KillAndRestart, "page_fail", "SFA", "HTTP 404", true,
     "404"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrixTest, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<TFaultCase>& info) { return info.param.pszName; });

}  // namespace
