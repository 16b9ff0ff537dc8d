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
#include <system_error>
#include <vector>

namespace {

using TestSupport::ChangeRightsOfOrdinaryUsers;

constexpr DWORD kRunTimeoutMs = 90000;

// One unattended run with its own install log.
class CQuietRun {
public:
    bool Start(const std::wstring& strMore = L"")
    {
        return m_process.Start(L"/quiet /LOG=\"" + LogPath() + L"\"" + (strMore.empty() ? L"" : L" " + strMore));
    }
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
    CInstallerProcess& Process() { return m_process; }

private:
    CTempFolder m_temp;
    CInstallerProcess m_process;
};

// The run folders <drive>:\quilra holds now.
std::vector<std::wstring> RunFoldersIn(const std::wstring& strFolder)
{
    std::vector<std::wstring> aFolders;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(strFolder), error))
        if (entry.path().filename().wstring().rfind(L"run-", 0) == 0) aFolders.push_back(entry.path().wstring());
    return aFolders;
}

// A variable of this process, or the empty text.
std::wstring Variable(LPCWSTR pszName)
{
    std::wstring strValue(32767, L'\0');
    const DWORD dwLength = ::GetEnvironmentVariableW(pszName, &strValue[0], static_cast<DWORD>(strValue.size()));
    strValue.resize(dwLength < strValue.size() ? dwLength : 0);
    return strValue;
}

// A variable of this process (and so of the installers it starts) set for a test's lifetime.
class CVariable {
public:
    CVariable(LPCWSTR pszName, const std::wstring& strValue)
        : m_pszName(pszName), m_bHad(::GetEnvironmentVariableW(pszName, nullptr, 0) != 0), m_strOld(Variable(pszName))
    {
        ::SetEnvironmentVariableW(pszName, strValue.c_str());
    }
    ~CVariable() { ::SetEnvironmentVariableW(m_pszName, m_bHad ? m_strOld.c_str() : nullptr); }
    CVariable(const CVariable&) = delete;
    CVariable& operator=(const CVariable&) = delete;

private:
    LPCWSTR m_pszName;
    bool m_bHad;
    std::wstring m_strOld;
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

// A user who made the download folder in advance and holds it open to write, change its list and delete
// it keeps those rights: the installer then makes nothing in it. Once let go, the folder serves again.
TEST_F(AttackTest, DownloadFolderHeldOpenByAnotherProcessIsNotUsed)
{
    ::CreateDirectoryW(m_downloadDir.Get(), nullptr);
    ASSERT_TRUE(TestSupport::OpenToEveryone(m_downloadDir.Get()));
    {
        const SkinUI::CFileHandle hUser(::CreateFileW(m_downloadDir.Get(), FILE_ADD_FILE | WRITE_DAC | DELETE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(hUser.IsValid());
        CQuietRun run;
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DOWNLOAD_FAILED)) << run.Log();
        EXPECT_NE(run.Log().find("someone else holds it open for writing or deleting"), std::string::npos) << run.Log();
        EXPECT_TRUE(RunFoldersIn(m_downloadDir.Get()).empty()) << "nothing was made in the held folder";
    }
    CQuietRun again;
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(again.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << "positive control: " << again.Log();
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

    const DWORD dwShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const SkinUI::CFileHandle hWrite(
        ::CreateFileW(strFile.c_str(), GENERIC_WRITE, dwShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(hWrite.IsValid()) << "opened for writing";
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "opened for writing";
    EXPECT_FALSE(::MoveFileW(strFile.c_str(), (strFile + L".moved").c_str())) << "renamed";
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "renamed";
    EXPECT_FALSE(::DeleteFileW(strFile.c_str())) << "deleted";
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "deleted";
    // The refusals came from the holder, not from a file that is gone.
    const SkinUI::CFileHandle hRead(
        ::CreateFileW(strFile.c_str(), GENERIC_READ, dwShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(hRead.IsValid()) << "the file is still there and readable, error " << ::GetLastError();
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << run.Log();
}

// Once the setup program runs it may read itself, but until its job has ended nobody can write, rename or
// delete it (a program that rereads itself by path must get what was checked).
TEST_F(AttackTest, SetupProgramCannotBeChangedUntilItsJobHasEnded)
{
    ASSERT_TRUE(CStandinPeer::SetPortScenario("setup-hang"));
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(PollUntil([&] { return run.Log().find("setup: running") != std::string::npos; }, 30000)) << run.Log();
    const std::wstring strFile = run.SetupFile();
    const DWORD dwShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const SkinUI::CFileHandle hWrite(
        ::CreateFileW(strFile.c_str(), GENERIC_WRITE, dwShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(hWrite.IsValid()) << "opened for writing";
    EXPECT_FALSE(::MoveFileW(strFile.c_str(), (strFile + L".moved").c_str())) << "renamed";
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "renamed";
    EXPECT_FALSE(::DeleteFileW(strFile.c_str())) << "deleted";
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "deleted";
    // A reader that shares no writing gets in (Wine's loader keeps an open of its own that also asks for
    // deletion to be shared; Windows keeps none).
    SkinUI::CFileHandle hRead(::CreateFileW(strFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(hRead.IsValid()) << "a reader sharing no writing gets in, error " << ::GetLastError() << "\n"
                                 << run.Log();
    hRead.Reset();
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_SETUP_FAILED)) << run.Log();
    EXPECT_EQ(::GetFileAttributesW(strFile.c_str()), INVALID_FILE_ATTRIBUTES) << "the file goes with the run";
}

// The run's folder renamed away during the download (Windows refuses that while it is held; Wine does
// not) and a folder of the user's put at its name: what is there is never started.
TEST_F(AttackTest, RunFolderReplacedDuringTheDownloadIsNotRunFrom)
{
    ASSERT_TRUE(CStandinPeer::SetPortScenario("trickle"));
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(PollUntil([&] { return !run.RunFolder().empty(); }, 30000)) << run.Log();
    const std::wstring strFolder = run.RunFolder();
    const std::wstring strMoved = strFolder + L"-moved";
    const bool bMoved = ::MoveFileW(strFolder.c_str(), strMoved.c_str()) != FALSE;
    if (bMoved) {
        ASSERT_TRUE(::CreateDirectoryW(strFolder.c_str(), nullptr));
        std::ofstream(std::filesystem::path(strFolder + L"\\vexmora_online.exe"), std::ios::binary) << "planted";
    } else {
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    const DWORD dwOutcome = run.Wait();
    const std::string strLog = run.Log();
    if (bMoved) {
        EXPECT_NE(dwOutcome, static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << strLog;
        EXPECT_EQ(strLog.find("setup: running"), std::string::npos) << "nothing was started: " << strLog;
        EXPECT_NE(strLog.find("the setup program was moved or replaced"), std::string::npos) << strLog;
    } else {
        EXPECT_EQ(dwOutcome, static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << strLog;
    }
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(strMoved), error);
    std::filesystem::remove_all(std::filesystem::path(strFolder), error);
}

// /DIR naming a folder that does not exist yet: the installer makes it, and the product folder in it,
// with the protected list before the setup program runs.
TEST_F(AttackTest, DirIntoANewFolderIsMadeProtected)
{
    CTempFolder temp;
    const std::wstring strChosen = temp.File(L"Apps");
    CQuietRun run;
    ASSERT_TRUE(run.Start(L"/DIR=\"" + strChosen + L"\""));
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << run.Log();
    EXPECT_NE(::GetFileAttributesW((strChosen + L"\\Vexmora\\Tarnwick.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    for (const std::wstring& strFolder : {strChosen, strChosen + L"\\Vexmora"})
        EXPECT_EQ(ChangeRightsOfOrdinaryUsers(strFolder), 0u) << WideToUtf8(strFolder.c_str());
    const std::wstring strPlain = temp.File(L"made-plainly");
    ASSERT_TRUE(::CreateDirectoryW(strPlain.c_str(), nullptr));
    ASSERT_TRUE(TestSupport::OpenToEveryone(strPlain));
    EXPECT_NE(ChangeRightsOfOrdinaryUsers(strPlain), 0u) << "positive control: the check sees an open folder";
}

// An existing product folder others may change is never installed into: the switch is refused (87).
TEST_F(AttackTest, DirIntoAnExistingOpenFolderIsRefused)
{
    CTempFolder temp;
    const std::wstring strChosen = temp.File(L"Apps");
    ASSERT_TRUE(::CreateDirectoryW(strChosen.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((strChosen + L"\\Vexmora").c_str(), nullptr));
    ASSERT_TRUE(TestSupport::OpenToEveryone(strChosen + L"\\Vexmora"));
    CQuietRun run;
    ASSERT_TRUE(run.Start(L"/DIR=\"" + strChosen + L"\""));
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_BAD_SWITCHES));
    EXPECT_EQ(::GetFileAttributesW((strChosen + L"\\Vexmora\\Tarnwick.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

// TEMP of the installer in a folder others may change: the default log is not made there.
TEST_F(AttackTest, DefaultLogIsNotMadeInATempFolderOthersMayChange)
{
    CTempFolder temp;
    ASSERT_TRUE(TestSupport::OpenToEveryone(temp.Path().wstring()));
    ASSERT_NE(ChangeRightsOfOrdinaryUsers(temp.Path().wstring()), 0u) << "the fixture must start open";
    CInstallerProcess installer;
    installer.SetTempFolder(temp.Path().wstring());
    ASSERT_TRUE(installer.Start(L"/quiet"));
    DWORD dwExitCode = 99;
    ASSERT_TRUE(installer.WaitForExit(&dwExitCode, kRunTimeoutMs));
    EXPECT_EQ(dwExitCode, static_cast<DWORD>(INSTALL_OUTCOME_DONE));
    EXPECT_TRUE(InstallLogIn(temp.Path()).empty()) << "a log was made in the open folder";
}

// The setup program's environment is the system's: TEMP and TMP in the run's own folder, nothing the
// installer's user put into PATH, no variable of the installer's own environment.
TEST_F(AttackTest, SetupProgramGetsTheSystemsEnvironment)
{
    ASSERT_TRUE(CStandinPeer::SetPortScenario("setup-env"));
    const CVariable userPath(L"PATH", Variable(L"PATH") + L";C:\\vexmora-user-path");
    const CVariable profiler(L"COR_PROFILER", L"{vexmora-user-profiler}");
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << run.Log();
    const std::string strLog = run.Log();
    const std::string strTemp = WideToUtf8((run.RunFolder() + L"\\tmp").c_str());
    ASSERT_FALSE(run.RunFolder().empty()) << strLog;
    EXPECT_NE(strLog.find("| env: TEMP=" + strTemp + "\r"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("| env: TMP=" + strTemp + "\r"), std::string::npos) << strLog;
    std::string strLower = strLog;
    for (char& ch : strLower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(strLower.find("| env: path="), std::string::npos) << "positive control: the dump has the system's PATH";
    EXPECT_EQ(strLog.find("vexmora-user-path"), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("vexmora-user-profiler"), std::string::npos) << strLog;
}

// A download that names no size and never ends stops at the cap, and its file goes.
TEST_F(AttackTest, EndlessDownloadWithoutASizeStopsAtTheCap)
{
    ASSERT_TRUE(CStandinPeer::SetPortScenario("endless"));
    CQuietRun run;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_VERIFY_FAILED)) << run.Log();
    EXPECT_NE(run.Log().find("no size was declared and the file grows beyond"), std::string::npos) << run.Log();
    ASSERT_FALSE(run.RunFolder().empty()) << run.Log();
    EXPECT_EQ(::GetFileAttributesW(run.RunFolder().c_str()), INVALID_FILE_ATTRIBUTES) << "the run's folder goes";
}

TEST_F(AttackTest, TwoUnattendedRunsAtOnceEachUseTheirOwnFile)
{
    CQuietRun first;
    CQuietRun second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(first.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << first.Log();
    EXPECT_EQ(second.Wait(), static_cast<DWORD>(INSTALL_OUTCOME_DONE)) << second.Log();
    ASSERT_FALSE(first.RunFolder().empty()) << first.Log();
    ASSERT_FALSE(second.RunFolder().empty()) << second.Log();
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
