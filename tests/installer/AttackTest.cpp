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

// The setup program's publisher, through the real program built four ways: pinning the test publisher's
// signing certificate (VEXMORA_INSTALLER), pinning nothing (VEXMORA_UNPINNED), pinning the test authority
// with the publisher's name (VEXMORA_AUTHORITY_NAMED) and without one (VEXMORA_AUTHORITY_UNNAMED).
enum EBuild { BUILD_LEAF_PIN, BUILD_NO_PIN, BUILD_AUTHORITY_NAMED, BUILD_AUTHORITY_UNNAMED };

struct TSignatureAttack {
    const char* pszName;
    EBuild build;
    const char* pszScenario;
    EInstallOutcome outcome;
    const char* pszLogSays;  // the log line about the signature holds this (after the refusal's words) ...
    const char* pszSigner;   // ... and this; null: the test publisher's name and thumbprint
    const char* pszSkip;     // why Wine cannot show the case, or null
};

void PrintTo(const TSignatureAttack& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

const char* InstallerVariable(EBuild build)
{
    switch (build) {
        case BUILD_NO_PIN:
            return "VEXMORA_UNPINNED";
        case BUILD_AUTHORITY_NAMED:
            return "VEXMORA_AUTHORITY_NAMED";
        case BUILD_AUTHORITY_UNNAMED:
            return "VEXMORA_AUTHORITY_UNNAMED";
        default:
            return "VEXMORA_INSTALLER";
    }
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
        if (GetParam().pszSkip != nullptr) GTEST_SKIP() << GetParam().pszSkip;
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
        const std::string strInstaller = TestEnvironment(InstallerVariable(GetParam().build));
        ASSERT_FALSE(strInstaller.empty()) << InstallerVariable(GetParam().build);
        SetInstallerPath(strInstaller);
    }
    void TearDown() override { CStandinPeer::SetPortScenario("ok"); }
};

constexpr EInstallOutcome kDone = INSTALL_OUTCOME_DONE;
constexpr EInstallOutcome kRefused = INSTALL_OUTCOME_VERIFY_FAILED;
constexpr const char* kRefusal = "run: FAILED, the setup program is not from an accepted publisher: ";

TEST_P(SignatureAttackTest, RunsOnlyWhatTheAcceptedPublisherSigned)
{
    const TSignatureAttack& c = GetParam();
    ASSERT_TRUE(CStandinPeer::SetPortScenario(c.pszScenario));
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(c.outcome)) << run.Log();
    const std::string strLog = run.Log();
    const std::string strLine =
        LineWith(strLog, (c.outcome == kRefused ? std::string(kRefusal) : std::string()) + c.pszLogSays);
    std::string strSigner = c.pszSigner != nullptr ? c.pszSigner : "signer \"Vexmora Test Publisher\" sha256 ";
    if (c.pszSigner == nullptr) {
        for (const char ch : std::string(kStandinPublisherSha256))
            strSigner += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    EXPECT_NE(strLine.find(strSigner), std::string::npos) << strLog;
    const bool bRan = c.outcome == INSTALL_OUTCOME_DONE;
    EXPECT_EQ(strLog.find("setup: running") != std::string::npos, bRan) << strLog;
    if (std::string(c.pszScenario).rfind("noquery-", 0) == 0) {
        EXPECT_NE(strLog.find("query: addresses are the defaults"), std::string::npos) << strLog;
    }
    ASSERT_FALSE(run.RunFolder().empty()) << strLog;
    EXPECT_EQ(::GetFileAttributesW(run.SetupFile().c_str()), INVALID_FILE_ATTRIBUTES) << "the file is gone";
}

constexpr const char* kNotSigned = "the system does not trust the signature; WinVerifyTrust 0x800B0100 (not signed)";
constexpr const char* kChanged =
    "the system does not trust the signature; WinVerifyTrust 0x80096010 (the file does not match its signature)";
constexpr const char* kNotNamed = "signed under a pinned authority, but not by the expected publisher";
constexpr const char* kNotAccepted = "signed by a publisher that is not accepted";
constexpr const char* kNoSigner = "; no signer";
constexpr const char* kOtherSigner = "signer \"Other Test Publisher\" sha256 ";

const TSignatureAttack kSignatureAttacks[] = {
    // Served with the address record, whose digest matches what is served.
    {"PinnedPublisherInstalls", BUILD_LEAF_PIN, "ok", kDone,
     "signature: from an accepted publisher: the signature holds (the signing certificate is pinned)", nullptr,
     nullptr},
    {"UnsignedIsRefused", BUILD_LEAF_PIN, "sign-none", kRefused, kNotSigned, kNoSigner, nullptr},
    {"OtherPublisherIsRefused", BUILD_LEAF_PIN, "sign-other", kRefused, kNotAccepted, kOtherSigner, nullptr},
    {"ChangedFileIsRefused", BUILD_LEAF_PIN, "sign-tampered", kRefused, kChanged, nullptr, nullptr},
    // Nothing but the dates refuses it: without pins Wine's policy accepts the expired certificate.
    {"ExpiredCertificateIsRefusedByItsDates", BUILD_NO_PIN, "sign-expired", kRefused,
     "a certificate was not valid when the file was signed", "signer \"Expired Test Publisher\" sha256 ", nullptr},
    {"UnpinnedRunsATrustedSignature", BUILD_NO_PIN, "ok", kDone,
     "signature: no publisher is pinned: the signature holds; WinVerifyTrust 0x00000000 (trusted)", nullptr, nullptr},
    // The address query fails, so the default address serves the file and no record's digest guards it:
    // the publisher check alone decides. Each build runs its own publisher's file (the control) and
    // refuses an unsigned or a foreign one.
    {"NoQueryLeafPinInstalls", BUILD_LEAF_PIN, "noquery-ok", kDone,
     "signature: from an accepted publisher: the signature holds (the signing certificate is pinned)", nullptr,
     nullptr},
    {"NoQueryLeafPinRefusesUnsigned", BUILD_LEAF_PIN, "noquery-sign-none", kRefused, kNotSigned, kNoSigner, nullptr},
    {"NoQueryLeafPinRefusesForeign", BUILD_LEAF_PIN, "noquery-sign-other-issuer", kRefused, kNotAccepted, kOtherSigner,
     nullptr},
    {"NoQueryNoPinInstalls", BUILD_NO_PIN, "noquery-ok", kDone,
     "signature: no publisher is pinned: the signature holds; WinVerifyTrust 0x00000000 (trusted)", nullptr, nullptr},
    {"NoQueryNoPinRefusesUnsigned", BUILD_NO_PIN, "noquery-sign-none", kRefused, kNotSigned, kNoSigner, nullptr},
    {"NoQueryNoPinRefusesChanged", BUILD_NO_PIN, "noquery-sign-tampered", kRefused, kChanged, nullptr, nullptr},
    {"NoQueryNoPinRefusesForeign", BUILD_NO_PIN, "noquery-sign-other", kRefused, "", kOtherSigner,
     "Wine's WinVerifyTrust accepts signatures under roots the prefix does not trust; on Windows the test "
     "authority's signature is refused (CERT_E_UNTRUSTEDROOT), the decision SetupSignatureTest.NoPinUnsigned shows"},
    {"NoQueryAuthorityNamedInstalls", BUILD_AUTHORITY_NAMED, "noquery-sign-issuer", kDone,
     "signature: from an accepted publisher: the signature holds (its issuer 1 up the chain is pinned)", nullptr,
     nullptr},
    {"NoQueryAuthorityNamedRefusesUnsigned", BUILD_AUTHORITY_NAMED, "noquery-sign-none", kRefused, kNotSigned,
     kNoSigner, nullptr},
    {"NoQueryAuthorityNamedRefusesForeign", BUILD_AUTHORITY_NAMED, "noquery-sign-other-issuer", kRefused, kNotNamed,
     kOtherSigner, nullptr},
    {"NoQueryAuthorityUnnamedRefusesUnsigned", BUILD_AUTHORITY_UNNAMED, "noquery-sign-none", kRefused, kNotSigned,
     kNoSigner, nullptr},
    {"NoQueryAuthorityUnnamedRefusesForeign", BUILD_AUTHORITY_UNNAMED, "noquery-sign-other-issuer", kRefused, kNotNamed,
     kOtherSigner, nullptr},
    {"NoQueryAuthorityUnnamedRefusesEvenThePublisher", BUILD_AUTHORITY_UNNAMED, "noquery-sign-issuer", kRefused,
     kNotNamed, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Publishers, SignatureAttackTest, testing::ValuesIn(kSignatureAttacks),
                         [](const testing::TestParamInfo<TSignatureAttack>& info) { return info.param.pszName; });

}  // namespace
