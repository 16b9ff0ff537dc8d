// The verified, resumable package download against the stand-in: the payload check, resumption after a
// broken connection, a fresh start when ranges are ignored, the end of retries, and what the install
// log says about each.
#include "InstallLog.h"
#include "PackageDownload.h"
#include "StandinFolderTest.h"
#include "StandinPeer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// 3 * 1024 * 1024 = 3145728 bytes. The served file's name carries this number, and the
// FileSmallerThanNamed row expects it in the log.
constexpr size_t kFileBytes = 3 * 1024 * 1024;

// Says how the expected check is altered from the served one before the download; CHECK_RIGHT
// leaves it unchanged.
enum ECheck { CHECK_NONE, CHECK_RIGHT, CHECK_WRONG_HASH, CHECK_SIZE_SMALLER, CHECK_SIZE_LARGER };

struct TPayloadCase {
    const char* pszName;
    const char* pszScenario;
    ECheck check;
    // These three fields are what Download must return, what VerificationFailed must report and
    // how many attempts GetAttempts must count.
    bool bComplete;
    bool bVerificationFailed;
    int nAttempts;
    const char* pszLogSays;  // a phrase the install log must hold
};

// Keeps every percent reported, in order, so the test can check the last value and that the values
// only rise.
class CPercentRecord : public IDownloadProgress {
public:
    void OnDownloadProgress(int nPercent) override { m_aValues.push_back(nPercent); }
    std::vector<int> m_aValues;
};

// The stand-in's own "sha256" and "size" of a download.
bool ServedDigest(const std::string& strName, TPayloadCheck& check)
{
    Json::Value reply;
    std::istringstream text(CStandinPeer::Fetch("/down/digest?path=" + strName));
    text >> reply;
    // bVerify is whatever ParseHex returns, so a missing or malformed sha256 leaves the check
    // unverified and makes the function return false.
    check.bVerify = CSha256::ParseHex(reply["sha256"].asString(), check.digest);
    check.nSize = reply["size"].asLargestUInt();
    return check.bVerify && check.nSize > 0;
}

std::string ReadFile(const std::wstring& strFile)
{
    std::ifstream file(strFile.c_str(), std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class PayloadDownloadTest : public StandinFolderTest<testing::TestWithParam<TPayloadCase>> {};

TEST_P(PayloadDownloadTest, EndsVerifiedOrFailsWithNothingLeft)
{
    const TPayloadCase& c = GetParam();
    const std::string strName = "blob-" + std::to_string(kFileBytes) + ".bin";
    TPayloadCheck check;
    ASSERT_TRUE(ServedDigest(strName, check));
    // A copy of the untouched served values, so the completed cases compare bytes, digest and size
    // with what was served, not with the altered check.
    const TPayloadCheck served = check;
    // NoCheck hands Download a default-constructed check in place of the served one.
    if (c.check == CHECK_NONE) check = TPayloadCheck();
    // Flips one bit of the digest's last byte, so it differs from the served digest in that bit
    // only.
    if (c.check == CHECK_WRONG_HASH) check.digest[31] ^= 1;
    // One byte below the served size: 3145727 is named for 3145728 served, so the file outgrows
    // what was announced. The next line names 3145729 instead, and the file falls short.
    if (c.check == CHECK_SIZE_SMALLER) check.nSize -= 1;
    if (c.check == CHECK_SIZE_LARGER) check.nSize += 1;

    CInstallLog log;
    ASSERT_TRUE(log.Open(m_folder.File(L"install.log").c_str()));
    // The case name keeps the address apart from every other case's, for the once-per-address scenarios.
    const std::wstring strUrl = CStandinPeer::Origin(c.pszScenario) + L"/down/down?path=" +
                                std::wstring(strName.begin(), strName.end()) + L"&case=" +
                                std::wstring(c.pszName, c.pszName + strlen(c.pszName));
    const std::wstring strTarget = m_folder.File(L"vexmora_online.exe");
    CPercentRecord progress;
    CPackageDownload download(m_config.Get());
    download.SetLog(&log);

    // Download takes the progress sink and the possibly altered check; its return says whether the
    // file was completed.
    EXPECT_EQ(download.Download(strUrl.c_str(), strTarget.c_str(), &progress, &check), c.bComplete);
    EXPECT_EQ(download.VerificationFailed(), c.bVerificationFailed);
    EXPECT_EQ(download.GetAttempts(), c.nAttempts);
    if (c.bComplete) {
        EXPECT_EQ(download.GetBytes(), static_cast<curl_off_t>(served.nSize));
        EXPECT_EQ(download.GetDigest(), served.digest) << "exactly the served bytes";
        EXPECT_EQ(std::filesystem::file_size(m_folder.Path() / L"vexmora_online.exe"), served.nSize);
        ASSERT_FALSE(progress.m_aValues.empty());
        // The last percent reported must be the maximum, even when a broken connection forced a
        // second attempt.
        EXPECT_EQ(progress.m_aValues.back(), CPackageDownload::kMaxPercent);
    } else {
        // This also covers the verification failures, where all bytes arrived before the check
        // refused them.
        EXPECT_EQ(::GetFileAttributesW(strTarget.c_str()), INVALID_FILE_ATTRIBUTES)
            << "a failed download leaves no file";
    }
    // Holds for every case, including the resumed and restarted ones, so a second attempt must not
    // report a lower percent than the first already did.
    for (size_t i = 1; i < progress.m_aValues.size(); ++i)
        EXPECT_GT(progress.m_aValues[i], progress.m_aValues[i - 1]) << "the bar never falls back";
    // The log is read once to search and, on failure, again to show it whole.
    EXPECT_NE(ReadFile(m_folder.File(L"install.log")).find(c.pszLogSays), std::string::npos)
        << "the log names what happened:\n"
        << ReadFile(m_folder.File(L"install.log"));
}

// Each row's attempt count follows its scenario: one without a break, two after a single reset,
// and three when every attempt breaks.
const TPayloadCase kPayloadCases[] = {
    {"NoCheck", "", CHECK_NONE, true, false, 1, "names no digest; not checked"},
    {"RightDigest", "", CHECK_RIGHT, true, false, 1, "verify: size and sha256 match"},
    {"WrongDigest", "", CHECK_WRONG_HASH, false, true, 1, "verify: FAILED, sha256 should be"},
    {"FileLargerThanNamed", "", CHECK_SIZE_SMALLER, false, true, 1, "grows beyond the announced"},
    {"FileSmallerThanNamed", "", CHECK_SIZE_LARGER, false, true, 1, "verify: FAILED, 3145728 bytes instead of"},
    {"ResetAt40PercentResumes", "reset-once", CHECK_RIGHT, true, false, 2, "attempt 2 from byte "},
    {"RangesIgnoredStartsAgain", "reset-once-norange", CHECK_RIGHT, true, false, 2, "ignored the range (HTTP 200)"},
    {"ThreeBreaksInARowFail", "reset-always", CHECK_RIGHT, false, false, 3, "attempt 3 of 3"},
    {"WrongDigestAfterResuming", "reset-once", CHECK_WRONG_HASH, false, true, 2, "verify: FAILED"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PayloadDownloadTest, testing::ValuesIn(kPayloadCases),
                         [](const testing::TestParamInfo<TPayloadCase>& info) { return info.param.pszName; });

TEST(Sha256Test, KnownDigestsAndHexRules)
{
    CSha256 hash;
    TSha256Digest digest;
    ASSERT_TRUE(hash.Start());
    ASSERT_TRUE(hash.Update("ab", 2));
    ASSERT_TRUE(hash.Update("c", 1));
    // The input is fed in two pieces, so the digest shows that Update joins input across calls.
    ASSERT_TRUE(hash.Finish(digest));
    EXPECT_EQ(CSha256::ToHex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    TSha256Digest parsed;
    // Upper-case hex must parse to the same digest.
    EXPECT_TRUE(CSha256::ParseHex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", parsed));
    EXPECT_EQ(parsed, digest);
    // Empty, too short, one byte too long and a non-hex first character must all fail.
    for (const char* pszBad : {"", "ba78", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015adff",
                               "za7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"})
        EXPECT_FALSE(CSha256::ParseHex(pszBad, parsed)) << pszBad;
}

}  // namespace
