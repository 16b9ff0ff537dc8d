// The package download against the stand-in service: complete downloads, every way a download must
// fail, the time each failure may take, progress as the wizard sees it, and what is left on disk.
#include "PackageDownload.h"
#include "StandinPeer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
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
    double dMaxSeconds;
};

class PackageDownloadTest : public testing::TestWithParam<TDownloadCase> {
protected:
    void SetUp() override { ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py"; }

    CStandinConfig m_config;
    CTempFolder m_folder;
};

constexpr size_t kSmallFile = 64 * 1024;

TEST_P(PackageDownloadTest, EndsAsCompleteFileOrAsFailureWithNothingLeft)
{
    const TDownloadCase& c = GetParam();
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CPackageDownload download(m_config.Get());

    const Clock::time_point tStart = Clock::now();
    const bool bComplete =
        download.Download(BlobUrl(c.pszScenario, kSmallFile, c.pszPort).c_str(), strTarget.c_str(), nullptr);
    EXPECT_LE(Seconds(Clock::now() - tStart), c.dMaxSeconds);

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
    } else {
        EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES)
            << "a failed download leaves no file";
    }
    EXPECT_TRUE(NoHandleOpen(strTarget));
}

// Low-speed time and connection time-out are 2 seconds each in the test configuration.
const TDownloadCase kDownloadCases[] = {
    {"Complete", "", "port", CURLE_OK, 200, 5},
    {"NoLengthHeader", "no-length", "port", CURLE_OK, 200, 5},
    {"RedirectToAnotherOrigin", "redirect", "port", CURLE_OK, 200, 5},
    {"Status404", "404", "port", CURLE_HTTP_RETURNED_ERROR, 404, 5},
    {"Status500", "500", "port", CURLE_HTTP_RETURNED_ERROR, 500, 5},
    // Schannel reports the early end of the TLS stream as a receive error, before libcurl counts bytes.
    // Each answer is short again, so the resumed requests (206) fail too.
    {"ShorterThanAnnounced", "truncated", "port", kAnyFailure, 206, 5},
    // Whether any data outlives the reset decides whether the transfer is resumed.
    {"ConnectionResetMidFile", "reset", "port", kAnyFailure, 0, 5},
    {"Stalled", "stall", "port", CURLE_OPERATION_TIMEDOUT, 200, 7},
    {"TooSlow", "slow", "port", CURLE_OPERATION_TIMEDOUT, 200, 7},
    {"RedirectLoop", "redirect-loop", "port", CURLE_TOO_MANY_REDIRECTS, 302, 10},
    {"RedirectToHttp", "redirect-http", "port", CURLE_UNSUPPORTED_PROTOCOL, 302, 5},
    {"UntrustedCertificate", "", "untrusted_port", CURLE_PEER_FAILED_VERIFICATION, 0, 5},
    {"CertificateForAnotherHost", "", "wronghost_port", CURLE_PEER_FAILED_VERIFICATION, 0, 5},
    {"SilentServer", "", "silent_port", CURLE_OPERATION_TIMEDOUT, 0, 7},
    {"ConnectionRefused", "", "refuse_port", CURLE_COULDNT_CONNECT, 0, 5},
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

TEST_F(PackageDownloadTest, SecondAttemptReplacesTheFirstFile)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CPackageDownload download(m_config.Get());
    ASSERT_TRUE(download.Download(BlobUrl("", 100000).c_str(), strTarget.c_str(), nullptr));
    ASSERT_TRUE(download.Download(BlobUrl("", 5000).c_str(), strTarget.c_str(), nullptr));
    EXPECT_EQ(FileSize(strTarget), 5000u);
}

TEST_F(PackageDownloadTest, CancelEndsARunningDownloadSoon)
{
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    TServiceConfig patient = m_config.Get();
    patient.limits.nLowSpeedTime = 60;
    CPackageDownload download(patient);
    std::thread canceller([&download] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        download.Cancel();
    });
    const Clock::time_point tStart = Clock::now();
    EXPECT_FALSE(download.Download(BlobUrl("stall", kSmallFile).c_str(), strTarget.c_str(), nullptr));
    canceller.join();
    EXPECT_LE(Seconds(Clock::now() - tStart), 3.0);
    EXPECT_EQ(download.GetResult(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(download.Download(BlobUrl("", kSmallFile).c_str(), strTarget.c_str(), nullptr)) << "cancel holds";
}

}  // namespace
