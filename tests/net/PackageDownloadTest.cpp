// The package download against the stand-in service: complete downloads, every way a download must
// fail, the time each failure may take, progress as the wizard sees it, what is left on disk, who else
// may touch the file, and resumption against servers whose file changes between requests.
#include "InstallLog.h"
#include "PackageDownload.h"
#include "StandinFolderTest.h"
#include "StandinPeer.h"
#include "TempFolder.h"
#include "TextConvert.h"

#include "base/Handles.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Any failure code will do for cases whose exact code depends on timing or on the TLS library.
constexpr CURLcode kAnyFailure = CURL_LAST;

struct TUpdate {
    int nPercent;
    Clock::time_point tWhen;
};

class CRecordedProgress : public IDownloadProgress {
public:
    void OnDownloadProgress(int nPercent) override { m_aUpdates.push_back({nPercent, Clock::now()}); }
    const std::vector<TUpdate>& Updates() const { return m_aUpdates; }

private:
    std::vector<TUpdate> m_aUpdates;
};

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

std::wstring BlobUrl(const char* pszScenario, size_t nBytes, const char* pszPort = "port")
{
    return CStandinPeer::Origin(pszScenario, pszPort) + L"/down/down?path=blob-" + std::to_wstring(nBytes) + L".bin";
}

uintmax_t FileSize(const std::wstring& strFile)
{
    std::error_code error;
    return std::filesystem::file_size(strFile, error);
}

struct TDownloadCase {
    const char* pszName;
    const char* pszScenario;
    const char* pszPort;
    CURLcode expected;  // CURLE_OK for a complete file
    long nHttpStatus;   // 0: not checked
};

// Every case ends by itself: success, an error, or a time-out of the test configuration (2 seconds of
// no progress). The limit only tells an ending from a hang: the stand-in holds a stalled answer for
// minutes, and the time includes the system's proxy detection, which takes its own time on a busy
// machine.
constexpr double kEndsWithinSeconds = 60;

class PackageDownloadTest : public StandinFolderTest<testing::TestWithParam<TDownloadCase>> {};

constexpr size_t kSmallFile = 64 * 1024;

TEST_P(PackageDownloadTest, EndsAsCompleteFileOrAsFailureWithNothingLeft)
{
    const TDownloadCase& c = GetParam();
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CPackageDownload download(m_config.Get());

    const Clock::time_point tStart = Clock::now();
    const bool bComplete =
        download.Download(BlobUrl(c.pszScenario, kSmallFile, c.pszPort).c_str(), strTarget.c_str(), nullptr);
    EXPECT_LE(Seconds(Clock::now() - tStart), kEndsWithinSeconds);

    EXPECT_EQ(bComplete, c.expected == CURLE_OK);
    if (c.expected == kAnyFailure) {
        EXPECT_NE(download.GetResult(), CURLE_OK);
    } else {
        EXPECT_EQ(download.GetResult(), c.expected) << curl_easy_strerror(download.GetResult());
    }
    if (c.nHttpStatus != 0) {
        EXPECT_EQ(download.GetHttpStatus(), c.nHttpStatus);
    }
    if (bComplete) {
        EXPECT_EQ(FileSize(strTarget), kSmallFile);
        EXPECT_FALSE(NoHandleOpen(strTarget)) << "a complete file is held";
        EXPECT_TRUE(download.TakeHeldFile().IsValid());
    } else {
        EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES)
            << "a failed download leaves no file";
        EXPECT_FALSE(download.TakeHeldFile().IsValid());
    }
    EXPECT_TRUE(NoHandleOpen(strTarget));
}

// Low-speed time and connection time-out are 2 seconds each in the test configuration.
const TDownloadCase kDownloadCases[] = {
    {"Complete", "", "port", CURLE_OK, 200},
    {"NoLengthHeader", "no-length", "port", CURLE_OK, 200},
    {"RedirectToAnotherOrigin", "redirect", "port", CURLE_OK, 200},
    {"Status404", "404", "port", CURLE_HTTP_RETURNED_ERROR, 404},
    {"Status500", "500", "port", CURLE_HTTP_RETURNED_ERROR, 500},
    // Schannel reports the early end of the TLS stream as a receive error, before libcurl counts bytes.
    // Each answer is short again, so the resumed requests (206) fail too.
    {"ShorterThanAnnounced", "truncated", "port", kAnyFailure, 206},
    // Whether any data outlives the reset decides whether the transfer is resumed.
    {"ConnectionResetMidFile", "reset", "port", kAnyFailure, 0},
    {"Stalled", "stall", "port", CURLE_OPERATION_TIMEDOUT, 200},
    {"TooSlow", "slow", "port", CURLE_OPERATION_TIMEDOUT, 200},
    {"RedirectLoop", "redirect-loop", "port", CURLE_TOO_MANY_REDIRECTS, 302},
    {"RedirectToHttp", "redirect-http", "port", CURLE_UNSUPPORTED_PROTOCOL, 302},
    {"UntrustedCertificate", "", "untrusted_port", CURLE_PEER_FAILED_VERIFICATION, 0},
    {"CertificateForAnotherHost", "", "wronghost_port", CURLE_PEER_FAILED_VERIFICATION, 0},
    {"SilentServer", "", "silent_port", CURLE_OPERATION_TIMEDOUT, 0},
    {"ConnectionRefused", "", "refuse_port", CURLE_COULDNT_CONNECT, 0},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, PackageDownloadTest, testing::ValuesIn(kDownloadCases),
                         [](const testing::TestParamInfo<TDownloadCase>& info) { return info.param.pszName; });

TEST_F(PackageDownloadTest, RefusesAddressesThatAreNotHttps)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    std::wstring strHttp = BlobUrl("", kSmallFile);
    strHttp.replace(0, 5, L"http");
    CPackageDownload download(m_config.Get());
    EXPECT_FALSE(download.Download(strHttp.c_str(), strTarget.c_str(), nullptr));
    EXPECT_EQ(download.GetResult(), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PackageDownloadTest, TenMegabytesShow45AtHalfAnd90AtTheEnd)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    constexpr size_t kTenMegabytes = 10 * 1024 * 1024;
    CRecordedProgress progress;
    CPackageDownload download(m_config.Get());
    // The stand-in holds the transfer for 1.5 seconds once half the file is out.
    ASSERT_TRUE(download.Download(BlobUrl("pause-half", kTenMegabytes).c_str(), strTarget.c_str(), &progress));
    EXPECT_EQ(FileSize(strTarget), kTenMegabytes);

    const std::vector<TUpdate>& aUpdates = progress.Updates();
    ASSERT_FALSE(aUpdates.empty());
    EXPECT_EQ(aUpdates.back().nPercent, 90);
    bool bShowed45WhilePaused = false;
    for (size_t i = 0; i < aUpdates.size(); ++i) {
        EXPECT_GE(aUpdates[i].nPercent, 0);
        EXPECT_LE(aUpdates[i].nPercent, 90);
        if (i == 0) continue;
        EXPECT_GE(aUpdates[i].nPercent, aUpdates[i - 1].nPercent);
        EXPECT_NE(aUpdates[i].nPercent, aUpdates[i - 1].nPercent) << "only changes are shown";
        const double dShownFor = Seconds(aUpdates[i].tWhen - aUpdates[i - 1].tWhen);
        if (aUpdates[i - 1].nPercent == 45 && dShownFor >= 0.4) bShowed45WhilePaused = true;
    }
    EXPECT_TRUE(bShowed45WhilePaused) << "45 stays on display while the transfer waits at 5 MB";
}

TEST_F(PackageDownloadTest, ProgressReachesTheUiAtMost60TimesASecond)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CRecordedProgress progress;
    CPackageDownload download(m_config.Get());
    ASSERT_TRUE(download.Download(BlobUrl("", 10 * 1024 * 1024).c_str(), strTarget.c_str(), &progress));

    const std::vector<TUpdate>& aUpdates = progress.Updates();
    for (size_t i = 0; i < aUpdates.size(); ++i) {
        size_t nInSecond = 0;
        for (size_t j = i; j < aUpdates.size() && aUpdates[j].tWhen - aUpdates[i].tWhen < std::chrono::seconds(1); ++j)
            ++nInSecond;
        // The last value is always shown, so it may come sooner than the others.
        EXPECT_LE(nInSecond, size_t{CPackageDownload::kMaxUpdatesPerSecond + 1});
    }
}

TEST_F(PackageDownloadTest, WithoutLengthHeaderNothingIsShown)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CRecordedProgress progress;
    CPackageDownload download(m_config.Get());
    ASSERT_TRUE(download.Download(BlobUrl("no-length", 1024 * 1024).c_str(), strTarget.c_str(), &progress));
    EXPECT_TRUE(progress.Updates().empty());
}

TEST_F(PackageDownloadTest, CancelEndsARunningDownloadSoon)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    TServiceConfig patient = m_config.Get();
    patient.limits.nLowSpeedTime = 60;
    CPackageDownload download(patient);
    // Cancelled once the download has made its file, that is, once it is under way; without the cancel
    // it would wait a minute for the stalled answer.
    Clock::time_point tCancel;
    std::thread canceller([&] {
        for (int i = 0; i < 3000 && ::GetFileAttributesW(strTarget.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tCancel = Clock::now();
        download.Cancel();
    });
    EXPECT_FALSE(download.Download(BlobUrl("stall", kSmallFile).c_str(), strTarget.c_str(), nullptr));
    const Clock::time_point tReturned = Clock::now();
    canceller.join();
    EXPECT_LE(Seconds(tReturned - tCancel), 20.0);
    EXPECT_EQ(download.GetResult(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(download.Download(BlobUrl("", kSmallFile).c_str(), strTarget.c_str(), nullptr)) << "cancel holds";
}

// A progress receiver that fails: what it throws must end the download inside libcurl's callback, as a
// failure that leaves no file, and never unwind through libcurl into the caller.
class CFailingProgress : public IDownloadProgress {
public:
    void OnDownloadProgress(int) override { throw std::runtime_error("the receiver failed"); }
};

TEST_F(PackageDownloadTest, AnExceptionInsideTheTransferEndsItAsAFailure)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CPackageDownload download(m_config.Get());
    CFailingProgress progress;
    bool bComplete = true;
    EXPECT_NO_THROW(bComplete = download.Download(BlobUrl("", 1024 * 1024).c_str(), strTarget.c_str(), &progress));
    EXPECT_FALSE(bComplete);
    EXPECT_EQ(download.GetResult(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(download.GetError().Describe(), "an error inside the transfer ended it");
    EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES);
}

// What another program manages to do with a file.
struct TOthers {
    bool bWrite;
    bool bRename;
    bool bDelete;
    bool bRead;
};

// True when the file opens with this access for someone who shares everything.
bool CanOpen(const std::wstring& strFile, DWORD dwAccess)
{
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return SkinUI::CFileHandle(::CreateFileW(strFile.c_str(), dwAccess, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr))
        .IsValid();
}

TOthers TryFromOutside(const std::wstring& strFile)
{
    TOthers others;
    others.bWrite = CanOpen(strFile, GENERIC_WRITE);
    const std::wstring strMoved = strFile + L".moved";
    others.bRename = ::MoveFileW(strFile.c_str(), strMoved.c_str()) != FALSE;
    if (others.bRename) ::MoveFileW(strMoved.c_str(), strFile.c_str());
    others.bDelete = ::DeleteFileW(strFile.c_str()) != FALSE;
    others.bRead = CanOpen(strFile, GENERIC_READ);
    return others;
}

void ExpectOnlyReading(const TOthers& others)
{
    EXPECT_FALSE(others.bWrite) << "nobody else may open the file for writing";
    EXPECT_FALSE(others.bRename) << "nobody else may rename the file";
    EXPECT_FALSE(others.bDelete) << "nobody else may delete the file";
    EXPECT_TRUE(others.bRead) << "reading stays possible";
}

// Tries what others can do with the file once, from the first progress report on.
class COutsiderProgress : public IDownloadProgress {
public:
    explicit COutsiderProgress(std::wstring strFile) : m_strFile(std::move(strFile)) {}
    void OnDownloadProgress(int) override
    {
        if (m_bTried) return;
        m_bTried = true;
        m_others = TryFromOutside(m_strFile);
    }
    bool m_bTried = false;
    TOthers m_others = {};

private:
    std::wstring m_strFile;
};

TEST_F(PackageDownloadTest, WhileDownloadingOthersCanOnlyReadTheFile)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    COutsiderProgress outsider(strTarget);
    CPackageDownload download(m_config.Get());
    ASSERT_TRUE(download.Download(BlobUrl("", 4 * 1024 * 1024).c_str(), strTarget.c_str(), &outsider));
    ASSERT_TRUE(outsider.m_bTried);
    ExpectOnlyReading(outsider.m_others);
    EXPECT_EQ(FileSize(strTarget), 4u * 1024 * 1024);
}

// The exit code of the program started by name, or -1 when it did not start or end within 30 s.
long RunProgram(const std::wstring& strProgram)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring strCommandLine = L"\"" + strProgram + L"\"";
    if (!::CreateProcessW(strProgram.c_str(), &strCommandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process)) {
        return -1;
    }
    const SkinUI::CKernelHandle hProcess(process.hProcess);
    const SkinUI::CKernelHandle hThread(process.hThread);
    DWORD dwExitCode = 0;
    if (::WaitForSingleObject(hProcess.Get(), 30000) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(hProcess.Get(), &dwExitCode)) {
        ::TerminateProcess(hProcess.Get(), 1);
        return -1;
    }
    return static_cast<long>(dwExitCode);
}

TEST_F(PackageDownloadTest, TakenFileCanOnlyBeReadAndRunUntilLetGo)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    const std::wstring strUrl = CStandinPeer::Origin() + L"/down/down?path=vexmora_online.exe";
    CPackageDownload download(m_config.Get());
    ASSERT_TRUE(download.Download(strUrl.c_str(), strTarget.c_str(), nullptr));
    ExpectOnlyReading(TryFromOutside(strTarget));

    CHeldFile held = download.TakeHeldFile();
    ASSERT_TRUE(held.IsValid());
    EXPECT_FALSE(download.TakeHeldFile().IsValid()) << "handed over once";
    ExpectOnlyReading(TryFromOutside(strTarget));
    // The sample setup program ends with 2 when it is given no folder.
    EXPECT_EQ(RunProgram(strTarget), 2) << "the held file still starts by name";

    held = CHeldFile();
    const TOthers others = TryFromOutside(strTarget);
    EXPECT_TRUE(others.bWrite && others.bRename && others.bDelete) << "let go, the file is anyone's again";
}

std::string ReadAll(const std::wstring& strFile)
{
    std::ifstream file(strFile.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::wstring& strFile, const std::string& strText)
{
    std::ofstream file(strFile.c_str(), std::ios::binary);
    return static_cast<bool>(file << strText);
}

// Whatever is found at the target name is never opened: not a file, not a link to another file.
struct TExistingCase {
    const char* pszName;
    bool bHardLink;  // the name links to another file, else it is a file of its own
};

class PackageDownloadExistingTest : public StandinFolderTest<testing::TestWithParam<TExistingCase>> {};

TEST_P(PackageDownloadExistingTest, FailsAndLeavesItUntouched)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    const std::wstring strOther = m_folder.File(L"other.txt");
    const std::string strOld = "an earlier file";
    if (GetParam().bHardLink) {
        ASSERT_TRUE(WriteAll(strOther, strOld));
        ASSERT_TRUE(::CreateHardLinkW(strTarget.c_str(), strOther.c_str(), nullptr));
    } else {
        ASSERT_TRUE(WriteAll(strTarget, strOld));
    }
    CInstallLog log;
    ASSERT_TRUE(log.Open(m_folder.File(L"install.log").c_str()));
    CPackageDownload download(m_config.Get());
    download.SetLog(&log);

    EXPECT_FALSE(download.Download(BlobUrl("", kSmallFile).c_str(), strTarget.c_str(), nullptr));
    EXPECT_EQ(download.GetAttempts(), 0) << "nothing is requested";
    EXPECT_TRUE(ReadAll(strTarget) == strOld) << "the file at the name is untouched";
    if (GetParam().bHardLink) {
        EXPECT_TRUE(ReadAll(strOther) == strOld) << "the file linked to is untouched";
    }
    EXPECT_NE(ReadAll(m_folder.File(L"install.log")).find("exists already"), std::string::npos)
        << ReadAll(m_folder.File(L"install.log"));
}

void PrintTo(const TExistingCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

const TExistingCase kExistingCases[] = {
    {"FileAtTheName", false},
    {"HardLinkAtTheName", true},
};

INSTANTIATE_TEST_SUITE_P(Names, PackageDownloadExistingTest, testing::ValuesIn(kExistingCases),
                         [](const testing::TestParamInfo<TExistingCase>& info) { return info.param.pszName; });

// The stand-in's "sha256" and "size" of version "a" or "b" of a download in a scenario.
TPayloadCheck ServedVersion(const std::string& strScenario, const std::string& strName, const char* pszVersion)
{
    TPayloadCheck check;
    Json::Value reply;
    std::istringstream text(
        CStandinPeer::Fetch("/s/" + strScenario + "/down/digest?path=" + strName + "&version=" + pszVersion));
    text >> reply;
    check.bVerify = CSha256::ParseHex(reply["sha256"].asString(), check.digest);
    check.nSize = reply["size"].asLargestUInt();
    return check;
}

// The digest of what is on disk, read by name (sharing whatever the download holds).
bool DigestOnDisk(const std::wstring& strFile, TSha256Digest& digest, std::uint64_t& nSize)
{
    const SkinUI::CFileHandle hFile(::CreateFileW(strFile.c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
    CSha256 hash;
    if (!hFile || !hash.Start()) return false;
    std::vector<char> buffer(1 << 16);
    nSize = 0;
    DWORD dwRead = 0;
    while (::ReadFile(hFile.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &dwRead, nullptr) && dwRead > 0) {
        if (!hash.Update(buffer.data(), dwRead)) return false;
        nSize += dwRead;
    }
    return hash.Finish(digest);
}

// Every scenario breaks the first request at 40 % and answers the next ones its own way.
struct TResumeCase {
    const char* pszName;
    const char* pszScenario;
    const char* pszFile;
    const char* pszEndsAs;  // the version the file is, byte for byte, at the end; null: the download fails
    bool bCheckA;           // a payload check naming version A goes along
    int nAttempts;
    const char* pszLogSays;
};

class PackageResumeTest : public StandinFolderTest<testing::TestWithParam<TResumeCase>> {};

TEST_P(PackageResumeTest, EndsAsOneWholeVersion)
{
    const TResumeCase& c = GetParam();
    const TPayloadCheck versionA = ServedVersion(c.pszScenario, c.pszFile, "a");
    ASSERT_TRUE(versionA.bVerify);
    CInstallLog log;
    ASSERT_TRUE(log.Open(m_folder.File(L"install.log").c_str()));
    // The case name keeps the address apart from every other case's, for the once-per-address scenarios.
    const std::wstring strUrl = CStandinPeer::Origin(c.pszScenario) + L"/down/down?path=" + Utf8ToWide(c.pszFile) +
                                L"&case=" + Utf8ToWide(c.pszName);
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CPackageDownload download(m_config.Get());
    download.SetLog(&log);

    const bool bComplete =
        download.Download(strUrl.c_str(), strTarget.c_str(), nullptr, c.bCheckA ? &versionA : nullptr);
    const std::string strLog = ReadAll(m_folder.File(L"install.log"));
    SCOPED_TRACE("install log:\n" + strLog);
    EXPECT_EQ(download.GetAttempts(), c.nAttempts);
    EXPECT_NE(strLog.find(c.pszLogSays), std::string::npos) << "the log names what happened";
    if (c.pszEndsAs == nullptr) {
        EXPECT_FALSE(bComplete);
        EXPECT_TRUE(download.VerificationFailed());
        EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES)
            << "a failed download leaves no file";
        return;
    }
    ASSERT_TRUE(bComplete) << curl_easy_strerror(download.GetResult());
    const TPayloadCheck expected = ServedVersion(c.pszScenario, c.pszFile, c.pszEndsAs);
    EXPECT_EQ(CSha256::ToHex(download.GetDigest()), CSha256::ToHex(expected.digest));
    TSha256Digest onDisk = {};
    std::uint64_t nOnDisk = 0;
    ASSERT_TRUE(DigestOnDisk(strTarget, onDisk, nOnDisk));
    EXPECT_EQ(nOnDisk, expected.nSize);
    EXPECT_EQ(CSha256::ToHex(onDisk), CSha256::ToHex(expected.digest)) << "the file is version " << c.pszEndsAs;
}

void PrintTo(const TResumeCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

constexpr char kSetup[] = "vexmora_online.exe";
constexpr char kBlob[] = "blob-3145728.bin";

const TResumeCase kResumeCases[] = {
    // If-Range names version A, so the server answers with the whole of version B.
    {"ChangedBetweenRequests", "change-midway", kSetup, "b", false, 2, "the file changed or the server ignored"},
    // The part of version B announces B's total, not A's: dropped, and B is fetched whole.
    {"SplicingServerOtherSize", "splice", kBlob, "b", false, 3, "does not continue the file"},
    {"PartFromAnotherOffset", "wrong-offset", kBlob, "a", false, 3, "does not continue the file"},
    {"NoValidatorStartsAgain", "no-validator", kBlob, "a", false, 2, "attempt 2 from byte 0: HTTP 200"},
    // These servers refuse a range without If-Range, so a resumption shows the header went along.
    {"IfRangeWithETag", "reset-once-if-range", kBlob, "a", false, 2, "continues the file from byte "},
    {"IfRangeWithLastModified", "dated", kBlob, "a", false, 2, "continues the file from byte "},
    // A part of a version of the same size under the same offset and total cannot be told apart by the
    // answer: only the payload check of the whole file catches the splice.
    {"SplicingServerSameSize", "splice-same-size", kBlob, nullptr, true, 2, "verify: FAILED, sha256"},
};

INSTANTIATE_TEST_SUITE_P(Servers, PackageResumeTest, testing::ValuesIn(kResumeCases),
                         [](const testing::TestParamInfo<TResumeCase>& info) { return info.param.pszName; });

// The limits of what a download may put on the disk, and where it may put it.
class DownloadLimitTest : public StandinFolderTest<testing::Test> {};

// A server that never stops sending, with no size declared anywhere, is cut off at the cap.
TEST_F(DownloadLimitTest, EndlessDownloadWithoutASizeStopsAtTheCapAndLeavesNothing)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CPackageDownload download(m_config.Get());
    EXPECT_FALSE(download.Download(BlobUrl("endless", kSmallFile).c_str(), strTarget.c_str(), nullptr));
    EXPECT_TRUE(download.VerificationFailed());
    EXPECT_LE(static_cast<std::uint64_t>(download.GetBytes()), CPackageDownload::kMaxUnknownSize);
    EXPECT_GT(static_cast<std::uint64_t>(download.GetBytes()),
              CPackageDownload::kMaxUnknownSize - 2 * CPackageDownload::kReceiveBufferBytes)
        << "positive control: the download did run up to the cap";
    EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES) << "the file goes";
}

// A declared size the disk cannot hold fails before anything is asked for or made.
TEST_F(DownloadLimitTest, DeclaredSizeBeyondTheFreeSpaceIsRefusedAtOnce)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    TPayloadCheck check;
    check.bVerify = true;
    check.nSize = 1ull << 60;
    CPackageDownload download(m_config.Get());
    EXPECT_FALSE(download.Download(BlobUrl("", kSmallFile).c_str(), strTarget.c_str(), nullptr, &check));
    EXPECT_EQ(download.GetAttempts(), 0);
    EXPECT_EQ(download.GetError().Describe(), CStepError::Win32(ERROR_DISK_FULL).Describe());
    EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The file is made inside the folder the caller holds, and only when that folder is the target's.
TEST_F(DownloadLimitTest, FileIsMadeOnlyInsideTheHeldTargetFolder)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    const SkinUI::CFileHandle hOther(::CreateFileW(m_folder.Path().parent_path().wstring().c_str(), FILE_TRAVERSE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(hOther.IsValid());
    CPackageDownload download(m_config.Get());
    download.SetTargetFolder(hOther.Get());
    EXPECT_FALSE(download.Download(BlobUrl("", kSmallFile).c_str(), strTarget.c_str(), nullptr));
    EXPECT_EQ(download.GetAttempts(), 0);
    EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES);

    const SkinUI::CFileHandle hTarget(::CreateFileW(m_folder.Path().wstring().c_str(), FILE_TRAVERSE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(hTarget.IsValid());
    download.SetTargetFolder(hTarget.Get());
    EXPECT_TRUE(download.Download(BlobUrl("", kSmallFile).c_str(), strTarget.c_str(), nullptr))
        << "positive control: the target's own folder serves";
}

}  // namespace
