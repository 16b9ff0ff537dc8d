// The silent run of a setup program downloaded from the stand-in service: the sample setup program and
// its variants (chosen by scenario) end as the installation's outcome says, within their time limit,
// with nothing left running and nothing holding the downloaded file.
#include "PackageDownload.h"
#include "SetupRunner.h"
#include "StandinPeer.h"
#include "TempFolder.h"

#include "core/Handles.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t kProductKey[] = L"Software\\quilra\\Vexmora";

struct TRunCase {
    const char* pszName;
    const char* pszScenario;
    DWORD dwTimeout;
    int nResult;
    DWORD dwExitCode;     // STILL_ACTIVE: terminated at the time limit
    const char* pszSays;  // a line the program writes
    double dMaxSeconds;
};

class SetupRunTest : public testing::TestWithParam<TRunCase> {
protected:
    void SetUp() override { ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py"; }

    // Downloads the sample setup program of the scenario into the test's folder.
    std::wstring DownloadSetup(const char* pszScenario)
    {
        const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
        const std::wstring strUrl = CStandinPeer::Origin(pszScenario) + L"/down/down?path=vexmora_online.exe";
        CPackageDownload download(m_config.Get());
        EXPECT_TRUE(download.Download(strUrl.c_str(), strTarget.c_str(), nullptr));
        return strTarget;
    }
    // A folder with spaces, ending with a separator as the wizard makes it.
    std::wstring InstallDir() const { return m_folder.File(L"Program Files (x86)\\quilra\\Vexmora\\"); }

    CStandinConfig m_config;
    CTempFolder m_folder;
};

TEST_P(SetupRunTest, EndsAsTheProgramDoesWithinTheLimit)
{
    const TRunCase& c = GetParam();
    const std::wstring strProgram = DownloadSetup(c.pszScenario);
    SetupRunInfo info;
    ASSERT_TRUE(CSetupRunner::BuildSetupRunInfo(strProgram.c_str(), InstallDir().c_str(), c.dwTimeout, info));

    CSetupRunner runner;
    const Clock::time_point tStart = Clock::now();
    EXPECT_EQ(runner.RunSetupProgram(&info), c.nResult);
    EXPECT_LE(std::chrono::duration<double>(Clock::now() - tStart).count(), c.dMaxSeconds);

    EXPECT_EQ(runner.GetExitCode(), c.dwExitCode);
    EXPECT_EQ(runner.TimedOut(), c.dwExitCode == STILL_ACTIVE);
    EXPECT_NE(runner.GetOutput().find(c.pszSays), std::string::npos) << runner.GetOutput().substr(0, 200);
    ASSERT_NE(runner.GetProcessId(), 0u);
    EXPECT_TRUE(ProcessEnded(runner.GetProcessId())) << "nothing left running";
    EXPECT_TRUE(NoHandleOpen(strProgram));
    EXPECT_TRUE(::DeleteFileW(strProgram.c_str())) << "the program file is free again";
}

const TRunCase kRunCases[] = {
    {"Installs", "", 30000, 1, 0, "vexmora_online: installed Tarnwick.exe into ", 20},
    {"FailureExitCode", "setup-fail", 30000, 0, 1, "vexmora_online: failing on purpose", 20},
    {"HangsPastTheLimit", "setup-hang", 2000, 0, STILL_ACTIVE, "vexmora_online: hanging on purpose", 10},
    // A mebibyte through a pipe of 10 KB: only read while it runs does the program get to its end.
    {"MebibyteOfOutput", "setup-chatty", 30000, 1, 0, "vexmora_online: installed Tarnwick.exe into ", 20},
};

INSTANTIATE_TEST_SUITE_P(Variants, SetupRunTest, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<TRunCase>& info) { return info.param.pszName; });

TEST_F(SetupRunTest, InstallsIntoTheQuotedFolderWithItsFinalSeparator)
{
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kProductKey);
    const std::wstring strProgram = DownloadSetup("");
    SetupRunInfo info;
    ASSERT_TRUE(
        CSetupRunner::BuildSetupRunInfo(strProgram.c_str(), InstallDir().c_str(), CSetupRunner::kSetupTimeout, info));
    CSetupRunner runner;
    ASSERT_EQ(runner.RunSetupProgram(&info), 1) << runner.GetOutput();

    const std::wstring strProduct = InstallDir() + L"Tarnwick.exe";
    EXPECT_NE(::GetFileAttributesW(strProduct.c_str()), INVALID_FILE_ATTRIBUTES);
    SkinUI::CRegKeyHandle hKey;
    EXPECT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, hKey.Put()), ERROR_SUCCESS);
    // The program got the folder with its separator and without the quotes.
    const std::string strOutput = runner.GetOutput();
    EXPECT_NE(strOutput.find("Program Files (x86)\\quilra\\Vexmora\\\n"), std::string::npos) << strOutput;
}

TEST_F(SetupRunTest, MebibyteOfOutputIsKeptForTheLog)
{
    const std::wstring strProgram = DownloadSetup("setup-chatty");
    SetupRunInfo info;
    ASSERT_TRUE(CSetupRunner::BuildSetupRunInfo(strProgram.c_str(), InstallDir().c_str(), 30000, info));
    CSetupRunner runner;
    ASSERT_EQ(runner.RunSetupProgram(&info), 1);
    const std::string& strOutput = runner.GetOutput();
    EXPECT_GT(strOutput.size(), 1024u * 1024u);
    EXPECT_EQ(strOutput.compare(0, 25, "vexmora_online: unpacking"), 0);
    EXPECT_NE(strOutput.find("installed Tarnwick.exe", 1024 * 1024), std::string::npos);
}

TEST_F(SetupRunTest, DownloadThatIsNotAProgramDoesNotCount)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    const std::wstring strUrl = CStandinPeer::Origin() + L"/down/down?path=vexmora_offline.exe";
    CPackageDownload download(m_config.Get());
    ASSERT_TRUE(download.Download(strUrl.c_str(), strTarget.c_str(), nullptr));
    // Only the runner's handles are checked below.
    download.TakeHeldFile();
    SetupRunInfo info;
    ASSERT_TRUE(CSetupRunner::BuildSetupRunInfo(strTarget.c_str(), InstallDir().c_str(), 30000, info));
    CSetupRunner runner;
    EXPECT_EQ(runner.RunSetupProgram(&info), 0);
    EXPECT_EQ(runner.GetProcessId(), 0u);
    EXPECT_TRUE(NoHandleOpen(strTarget));
}

}  // namespace
