// Attacks on what the elevated installer writes, holds and runs, each through the real executable in
// unattended mode against the stand-in on the port the build talks to.
#include "../support/FolderSecurity.h"
#include "InstallLocation.h"
#include "InstallState.h"
#include "InstallerProcess.h"
#include "StandinPeer.h"
#include "TempFolder.h"
#include "TextConvert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using TestSupport::ChangeRightsOfOrdinaryUsers;

constexpr DWORD kRunTimeoutMs = 90000;

// One unattended run with its own install log.
class CQuietRun {
public:
    bool Start() { return m_process.Start(L"/quiet /LOG=\"" + LogPath() + L"\""); }
    DWORD Wait() const
    {
        DWORD dwExitCode = 99;
        EXPECT_TRUE(m_process.WaitForExit(&dwExitCode, kRunTimeoutMs)) << "the installer is still running";
        return dwExitCode;
    }
    std::wstring LogPath() const { return m_temp.File(L"install.log"); }
    std::string Log() const { return ReadWholeFile(LogPath()); }
    // The folder the log names for this run's download, or the empty text before it does.
    std::wstring RunFolder() const { return RunFolderNamedIn(Log()); }
    std::wstring SetupFile() const { return RunFolder() + L"\\vexmora_online.exe"; }

private:
    CTempFolder m_temp;
    CInstallerProcess m_process;
};

class AttackTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
        ASSERT_TRUE(SetInstallerPathFromEnvironment());
        ASSERT_TRUE(CInstallLocation::DownloadFolder(m_downloadDir));
    }
    void TearDown() override { CStandinPeer::SetPortScenario("ok"); }

    CPathBuffer m_downloadDir;
};

TEST_F(AttackTest, DownloadFolderMadeInAdvanceOpenToEveryoneIsTakenOver)
{
    ::CreateDirectoryW(m_downloadDir.Get(), nullptr);
    ASSERT_TRUE(TestSupport::OpenToEveryone(m_downloadDir.Get()));
    ASSERT_NE(ChangeRightsOfOrdinaryUsers(m_downloadDir.Get()), 0u) << "the fixture must start open";
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << run.Log();
    EXPECT_EQ(ChangeRightsOfOrdinaryUsers(m_downloadDir.Get()), 0u)
        << "no write for Users, Authenticated Users or Everyone";
    EXPECT_NE(run.Log().find("taken over"), std::string::npos) << run.Log();
}

TEST_F(AttackTest, FilesPlantedBesideTheDownloadAreNeitherRunNorTouched)
{
    ::CreateDirectoryW(m_downloadDir.Get(), nullptr);
    const std::filesystem::path folder(m_downloadDir.Get());
    // The old fixed download name, and a library a setup program would load from its own folder.
    for (const wchar_t* pszName : {L"vexmora_online.exe", L"version.dll"})
        std::ofstream(folder / pszName, std::ios::binary) << "planted";
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << run.Log();
    for (const wchar_t* pszName : {L"vexmora_online.exe", L"version.dll"}) {
        EXPECT_EQ(ReadWholeFile(folder / pszName), "planted");
        std::filesystem::remove(folder / pszName);
    }
    ASSERT_FALSE(run.RunFolder().empty()) << run.Log();
    EXPECT_EQ(::GetFileAttributesW(run.RunFolder().c_str()), INVALID_FILE_ATTRIBUTES) << "the run's folder goes";
}

TEST_F(AttackTest, NoOneElseCanWriteRenameOrDeleteTheFileWhileItIsHeld)
{
    ASSERT_TRUE(CStandinPeer::SetPortScenario("trickle"));
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(PollUntil([&] { return !run.RunFolder().empty(); }, 30000)) << run.Log();
    const std::wstring strFile = run.SetupFile();
    ASSERT_TRUE(PollUntil([&] { return ::GetFileAttributesW(strFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000));

    const SkinUI::CFileHandle hWrite(::CreateFileW(strFile.c_str(), GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(hWrite.IsValid()) << "opened for writing";
    EXPECT_FALSE(::MoveFileW(strFile.c_str(), (strFile + L".moved").c_str())) << "renamed";
    EXPECT_FALSE(::DeleteFileW(strFile.c_str())) << "deleted";
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << run.Log();
}

TEST_F(AttackTest, TwoUnattendedRunsAtOnceEachUseTheirOwnFile)
{
    CQuietRun first;
    CQuietRun second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(first.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << first.Log();
    EXPECT_EQ(second.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << second.Log();
    ASSERT_FALSE(first.RunFolder().empty());
    EXPECT_NE(first.RunFolder(), second.RunFolder());
    for (const CQuietRun* pRun : {&first, &second})
        EXPECT_EQ(::GetFileAttributesW(pRun->RunFolder().c_str()), INVALID_FILE_ATTRIBUTES);
}

// A server whose setup program changes between the first request and the resumption, with an address
// record that names no digest: whatever runs is one version whole, never parts of two.
TEST_F(AttackTest, FileChangedOnTheServerMidwayIsNeverSpliced)
{
    const std::string strWhole = CStandinPeer::Fetch("/down/digest?path=vexmora_online.exe&version=b");
    const size_t nDigest = strWhole.find("\"sha256\": \"");
    ASSERT_NE(nDigest, std::string::npos) << strWhole;
    const std::string strDigestB = strWhole.substr(nDigest + 11, 64);
    for (const char* pszScenario : {"change-midway", "splice"}) {
        ASSERT_TRUE(CStandinPeer::SetPortScenario(pszScenario));
        CQuietRun run;
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << pszScenario << run.Log();
        EXPECT_NE(run.Log().find("sha256 " + strDigestB), std::string::npos)
            << pszScenario << ": what ran is version B whole\n"
            << run.Log();
    }
}

// A setup program that hands over to a second process, or starts one and hangs: at the limit every
// process of it is ended, and the installation does not count as done.
TEST_F(AttackTest, SetupProgramThatLeavesAProcessRunningIsEndedWhole)
{
    for (const char* pszScenario : {"setup-handover-hang", "setup-spawn-hang"}) {
        ASSERT_TRUE(CStandinPeer::SetPortScenario(pszScenario));
        CQuietRun run;
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_SETUP_FAILED)) << pszScenario << run.Log();
        EXPECT_EQ(CountProcesses(L"vexmora_online.exe"), 0) << pszScenario;
    }
}

}  // namespace
