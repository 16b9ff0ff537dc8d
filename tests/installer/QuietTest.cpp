// The real executable in unattended mode against the stand-in on the port the build talks to: no
// window, the same reports as the wizard, the install log, and one exit code per outcome.
#include "ExitCode.h"
#include "FileLink.h"
#include "InstallerProcess.h"
#include "InstallerTestSupport.h"
#include "QuietInstall.h"
#include "StandinPeer.h"
#include "TempFolder.h"

#include "../support/WindowCreationWatch.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using InstallerTest::ReportsFrom;

namespace {

struct TQuietCase {
    const char* pszName;
    const char* pszScenario;  // of the main port
    int nExitCode;
    const char* pszLastReport;
    const char* pszLogSays;
    const char* pszLogNamesWhy;  // the step's result as the log gives it, with the error of a failure
};

class QuietTest : public testing::TestWithParam<TQuietCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
        ASSERT_TRUE(SetInstallerPathFromEnvironment());
    }
    void TearDown() override { CStandinPeer::SetPortScenario("ok"); }

    CTempFolder m_folder;
};

TEST_P(QuietTest, RunsWithoutAWindowAndExitsWithItsOutcome)
{
    const TQuietCase& c = GetParam();
    ASSERT_TRUE(CStandinPeer::SetPortScenario(c.pszScenario));
    const size_t nReportsBefore = CStandinPeer::PostedBodies().size();
    const std::wstring strLog = m_folder.File(L"quiet.log");
    // No window from the start to the end of the run, not even one shown for a moment.
    TestSupport::CWindowCreationWatch windows;
    ASSERT_TRUE(windows.Hooked());
    CInstallerProcess installer;
    ASSERT_TRUE(installer.Start(L"/quiet /DIR=\"" + m_folder.File(L"Vexmora") + L"\" /LOG=\"" + strLog + L"\""));
    ASSERT_TRUE(windows.WaitForExit(installer.Id(), 90000));
    EXPECT_EQ(windows.Windows(), std::set<std::wstring>());
    DWORD dwExitCode = 0;
    ASSERT_TRUE(installer.WaitForExit(&dwExitCode, 0));
    EXPECT_EQ(dwExitCode, static_cast<DWORD>(c.nExitCode));

    const std::vector<std::string> aReports = ReportsFrom(nReportsBefore);
    ASSERT_EQ(aReports.size(), 2u);
    EXPECT_EQ(aReports[0], "INSTALL_START");
    EXPECT_EQ(aReports[1], c.pszLastReport);
    const std::string strLogText = ReadWholeFile(strLog);
    EXPECT_NE(strLogText.find(c.pszLogSays), std::string::npos) << strLogText;
    EXPECT_NE(strLogText.find(c.pszLogNamesWhy), std::string::npos) << strLogText;
    if (c.nExitCode == INSTALL_OUTCOME_DONE) {
        EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / L"Vexmora"));
    }
}

const TQuietCase kQuietCases[] = {
    {"Installs", "ok", INSTALL_OUTCOME_DONE, "INSTALL", "verify: size and sha256 match",
     "query: addresses from the service"},
    {"ResumesAfterAReset", "reset-once", INSTALL_OUTCOME_DONE, "INSTALL", "attempt 2 from byte",
     "settings: installation folder"},
    {"WrongHash", "bad-hash", INSTALL_OUTCOME_VERIFY_FAILED, "INSTALL_DOWNLOADFAIL", "verify: FAILED",
     "not the one the service named"},
    {"WrongSize", "bad-size", INSTALL_OUTCOME_VERIFY_FAILED, "INSTALL_DOWNLOADFAIL", "verify: FAILED",
     "not the one the service named"},
    {"DownloadBreaksThreeTimes", "reset-always", INSTALL_OUTCOME_DOWNLOAD_FAILED, "INSTALL_DOWNLOADFAIL",
     "could not be downloaded", "could not be downloaded (curl error "},
    {"SetupProgramFails", "setup-fail", INSTALL_OUTCOME_SETUP_FAILED, "INSTALL_DOWNLOADSUC", "exit code 1",
     "did not succeed (error 1603"},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, QuietTest, testing::ValuesIn(kQuietCases),
                         [](const testing::TestParamInfo<TQuietCase>& info) { return info.param.pszName; });

// Runs the installer with arguments and its standard error in a file; its exit code, what it wrote
// there, and whether it started anything (an install log in its temporary folder, a usage report).
struct TRefusal {
    DWORD dwExitCode = 0;
    std::string strErrors;
    bool bStartedSomething = true;
};

TRefusal RunRefused(const std::wstring& strArgs)
{
    TRefusal refusal;
    CTempFolder folder;
    const size_t nReportsBefore = CStandinPeer::PostedBodies().size();
    const std::wstring strErrors = folder.File(L"stderr.txt");
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    SkinUI::CFileHandle hErrors(
        ::CreateFileW(strErrors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr));
    EXPECT_NE(hErrors.Get(), INVALID_HANDLE_VALUE);
    CInstallerProcess installer;
    installer.SetTempFolder(folder.Path().wstring());
    if (!installer.Start(strArgs, hErrors.Get())) return refusal;
    EXPECT_TRUE(installer.WaitForExit(&refusal.dwExitCode, 30000)) << "never a silent start";
    hErrors.Reset();
    refusal.strErrors = ReadWholeFile(strErrors);
    refusal.bStartedSomething = CStandinPeer::PostedBodies().size() != nReportsBefore;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        refusal.bStartedSomething |= entry.path().filename().wstring().rfind(L"VexmoraSetup-", 0) == 0;
    return refusal;
}

TEST(QuietSwitchesTest, BadSwitchesExitWithAMessageAndStartNothing)
{
    ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
    ASSERT_TRUE(SetInstallerPathFromEnvironment());
    const wchar_t* const kBadSwitches[] = {
        L"/quite",
        L"/DIR=\"C:\\x\"",
        L"/quiet /quiet",
        L"/quiet /LOG=",
        L"/quiet /DIR=",
        // A folder whose final backslash would make the quote part of it, and the rest a switch of the
        // setup program's; a relative folder; a character no folder has.
        L"/quiet /DIR=\"C:\\Apps\\\" /SP- /VERYSILENT",
        L"/quiet /DIR=Apps",
        L"/quiet /DIR=\"C:\\Ap|ps\"",
    };
    for (const wchar_t* pszArgs : kBadSwitches) {
        SCOPED_TRACE(testing::Message() << "arguments " << std::string(pszArgs, pszArgs + ::wcslen(pszArgs)));
        const TRefusal refusal = RunRefused(pszArgs);
        EXPECT_EQ(refusal.dwExitCode, static_cast<DWORD>(INSTALL_OUTCOME_BAD_SWITCHES));
        EXPECT_NE(refusal.strErrors.find("Usage: VexmoraSetup.exe"), std::string::npos) << refusal.strErrors;
        EXPECT_FALSE(refusal.bStartedSomething);
    }
}

TEST(QuietSwitchesTest, LogInALinkedFolderIsRefused)
{
    ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
    ASSERT_TRUE(SetInstallerPathFromEnvironment());
    CTempFolder folder;
    ASSERT_TRUE(::CreateDirectoryW(folder.File(L"real").c_str(), nullptr));
    const CFileLink link(CFileLink::EKind::FolderLink, folder.File(L"linked"), folder.File(L"real"));
    if (!link.IsMade() || !link.IsReportedAsLink()) GTEST_SKIP() << "this system cannot make a folder link it reports";

    const TRefusal refusal = RunRefused(L"/quiet /LOG=\"" + folder.File(L"linked\\quiet.log") + L"\"");
    EXPECT_EQ(refusal.dwExitCode, static_cast<DWORD>(INSTALL_OUTCOME_BAD_SWITCHES));
    EXPECT_NE(refusal.strErrors.find("The install log cannot be written"), std::string::npos) << refusal.strErrors;
    EXPECT_FALSE(refusal.bStartedSomething);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"real" / L"quiet.log"));
}

}  // namespace
