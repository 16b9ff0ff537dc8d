// The address query against the stand-in service: each form of reply, the defaults for each way the
// service can fail, and the bounded time the query takes.
#include "DownloadUrlQuery.h"
#include "StandinPeer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct TQueryCase {
    const char* pszName;
    const char* pszScenario;   // request scenario, "" to behave
    const char* pszPort;       // the port the service is reached on
    bool bFromService;         // else the defaults
    const char* pszReplyPort;  // the port the reply's addresses point to
};

std::wstring AddressOn(const char* pszPort, const wchar_t* pszFile)
{
    return CStandinPeer::Origin("", pszPort) + L"/down/down?path=" + pszFile;
}

double SecondsSince(Clock::time_point tStart)
{
    return std::chrono::duration<double>(Clock::now() - tStart).count();
}

class AddressQueryTest : public testing::TestWithParam<TQueryCase> {
protected:
    void SetUp() override { ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py"; }
};

TEST_P(AddressQueryTest, FillsBothAddressesFromTheReplyOrBothFromTheDefaults)
{
    const TQueryCase& c = GetParam();
    CStandinConfig config;
    config.Web(CStandinPeer::Origin(c.pszScenario, c.pszPort));
    CUrlBuffer onlineUrl;
    CUrlBuffer offlineUrl;
    ASSERT_TRUE(onlineUrl.Assign(L"https://stale.example/online"));

    const Clock::time_point tStart = Clock::now();
    EXPECT_EQ(CDownloadUrlQuery(config.Get()).QueryDownloadUrls(onlineUrl, offlineUrl), c.bFromService);
    EXPECT_LE(SecondsSince(tStart), CStandinConfig::kTestLimits.nQueryTimeout + 2.0);

    // The defaults live on the download server, which the test configuration puts on alt_port.
    const char* const pszPort = c.bFromService ? c.pszReplyPort : "alt_port";
    EXPECT_EQ(onlineUrl.Get(), AddressOn(pszPort, L"vexmora_online.exe"));
    EXPECT_EQ(offlineUrl.Get(), AddressOn(pszPort, L"vexmora_offline.exe"));
}

const TQueryCase kQueryCases[] = {
    {"DataAsText", "", "port", true, "port"},
    {"DataAsObject", "data-object", "port", true, "port"},
    {"WithoutState", "no-state", "port", true, "port"},
    {"RedirectToAnotherOrigin", "redirect", "port", true, "alt_port"},
    {"StateOne", "state1", "port", false, ""},
    {"RecordWithOnlyOnlineUrl", "one-member", "port", false, ""},
    {"HttpAddress", "http-url", "port", false, ""},
    {"NotJson", "bad-json", "port", false, ""},
    {"Status404", "404", "port", false, ""},
    {"Status500", "500", "port", false, ""},
    {"TruncatedReply", "truncated", "port", false, ""},
    {"ConnectionReset", "reset", "port", false, ""},
    {"StalledReply", "stall", "port", false, ""},
    {"RedirectLoop", "redirect-loop", "port", false, ""},
    {"RedirectToHttp", "redirect-http", "port", false, ""},
    {"ServiceDown", "", "refuse_port", false, ""},
    {"SilentService", "", "silent_port", false, ""},
    {"UntrustedCertificate", "", "untrusted_port", false, ""},
    {"CertificateForAnotherHost", "", "wronghost_port", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Replies, AddressQueryTest, testing::ValuesIn(kQueryCases),
                         [](const testing::TestParamInfo<TQueryCase>& info) { return info.param.pszName; });

TEST_F(AddressQueryTest, OverlongAddressIsCutTo519Units)
{
    CStandinConfig config;
    config.Web(CStandinPeer::Origin("long-url"));
    CUrlBuffer onlineUrl;
    CUrlBuffer offlineUrl;
    ASSERT_TRUE(CDownloadUrlQuery(config.Get()).QueryDownloadUrls(onlineUrl, offlineUrl));

    // The stand-in pads the address with "x" to 600 characters.
    const std::wstring strFull = AddressOn("port", L"vexmora_online.exe") + L"&pad=";
    EXPECT_EQ(onlineUrl.Length(), 519u);
    EXPECT_EQ(std::wstring(onlineUrl.Get()), (strFull + std::wstring(600 - strFull.size(), L'x')).substr(0, 519));
    EXPECT_EQ(offlineUrl.Get(), AddressOn("port", L"vexmora_offline.exe"));
}

}  // namespace
