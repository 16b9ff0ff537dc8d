// Attacks on what the elevated installer writes, holds and runs, each through the real executable in
// unattended mode against the stand-in on the port the build talks to.
#include "../support/FolderSecurity.h"
#include "ExitCode.h"
#include "InstallLocation.h"
#include "InstallerProcess.h"
#include "StandinCa.h"
#include "StandinPeer.h"
#include "TempFolder.h"
#include "TextConvert.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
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

// The setup program's publisher: the installer built with the test publisher pinned runs only what that
// publisher signed; the same program without a pin runs anything and logs who signed it.
struct TSignatureAttack {
    const char* pszName;
    const char* pszScenario;
    bool bPinned;
    EInstallOutcome outcome;
    const char* pszLogSays;  // the log line about the signature holds this ...
    const char* pszSigner;   // ... and this; null: the test publisher's name and thumbprint
};

void PrintTo(const TSignatureAttack& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

// The line of a log that holds the phrase, or the empty text.
std::string LineWith(const std::string& strLog, const std::string& strPhrase)
{
    const size_t nAt = strLog.find(strPhrase);
    if (nAt == std::string::npos) return "";
    const size_t nStart = strLog.rfind('\n', nAt) + 1;
    return strLog.substr(nStart, strLog.find('\r', nAt) - nStart);
}

class SignatureAttackTest : public testing::TestWithParam<TSignatureAttack> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
        const std::string strInstaller = TestEnvironment(GetParam().bPinned ? "VEXMORA_INSTALLER" : "VEXMORA_UNPINNED");
        ASSERT_FALSE(strInstaller.empty());
        SetInstallerPath(strInstaller);
    }
    void TearDown() override { CStandinPeer::SetPortScenario("ok"); }
};

TEST_P(SignatureAttackTest, RunsOnlyWhatThePinnedPublisherSigned)
{
    const TSignatureAttack& c = GetParam();
    ASSERT_TRUE(CStandinPeer::SetPortScenario(c.pszScenario));
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(c.outcome)) << run.Log();
    const std::string strLog = run.Log();
    const std::string strLine = LineWith(strLog, c.pszLogSays);
    std::string strSigner = c.pszSigner != nullptr ? c.pszSigner : "signer \"Vexmora Test Publisher\" sha256 ";
    if (c.pszSigner == nullptr) {
        for (const char ch : std::string(kStandinPublisherSha256))
            strSigner += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    EXPECT_NE(strLine.find(strSigner), std::string::npos) << strLog;
    const bool bRan = c.outcome == INSTALL_OUTCOME_DONE;
    EXPECT_EQ(strLog.find("setup: running") != std::string::npos, bRan) << strLog;
    ASSERT_FALSE(run.RunFolder().empty()) << strLog;
    EXPECT_EQ(::GetFileAttributesW(run.SetupFile().c_str()), INVALID_FILE_ATTRIBUTES) << "the file is gone";
}

const TSignatureAttack kSignatureAttacks[] = {
    {"PinnedPublisherInstalls", "ok", true, INSTALL_OUTCOME_DONE,
     "signature: from an accepted publisher: the signature holds (the signing certificate is pinned)", nullptr},
    {"UnsignedIsRefused", "sign-none", true, INSTALL_OUTCOME_VERIFY_FAILED,
     "run: FAILED, the setup program is not from an accepted publisher: the system does not trust the signature; "
     "WinVerifyTrust 0x800B0100 (not signed)",
     "; no signer"},
    {"OtherPublisherIsRefused", "sign-other", true, INSTALL_OUTCOME_VERIFY_FAILED,
     "run: FAILED, the setup program is not from an accepted publisher: signed by a publisher that is not accepted",
     "signer \"Other Test Publisher\" sha256 "},
    {"ChangedFileIsRefused", "sign-tampered", true, INSTALL_OUTCOME_VERIFY_FAILED,
     "run: FAILED, the setup program is not from an accepted publisher: the system does not trust the signature; "
     "WinVerifyTrust 0x80096010 (the file does not match its signature)",
     nullptr},
    {"ExpiredCertificateIsRefused", "sign-expired", true, INSTALL_OUTCOME_VERIFY_FAILED,
     "run: FAILED, the setup program is not from an accepted publisher: signed by a publisher that is not accepted",
     "signer \"Expired Test Publisher\" sha256 "},
    {"UnpinnedRunsUnsigned", "sign-none", false, INSTALL_OUTCOME_DONE,
     "signature: no publisher is pinned: the system does not trust the signature; WinVerifyTrust 0x800B0100 (not "
     "signed)",
     "; no signer"},
    {"UnpinnedNamesTheSigner", "ok", false, INSTALL_OUTCOME_DONE,
     "signature: no publisher is pinned: the signature holds; WinVerifyTrust 0x00000000 (trusted)", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Publishers, SignatureAttackTest, testing::ValuesIn(kSignatureAttacks),
                         [](const testing::TestParamInfo<TSignatureAttack>& info) { return info.param.pszName; });

}  // namespace
