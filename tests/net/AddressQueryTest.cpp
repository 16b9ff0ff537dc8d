// The address query against the stand-in service: each form of reply, the defaults for each way the
// service can fail, and the bounded time the query takes.
#include "DownloadUrlQuery.h"
#include "HttpsRequest.h"
#include "StandinPeer.h"
#include "TextConvert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
    {"AddressTooLongForItsBuffer", "long-url", "port", false, ""},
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

// An address is taken whole or not at all: one unit past the buffer, or a zero inside that would end it
// early, makes the reply unusable; the longest that fits is taken as it is.
TEST(AddressLengthTest, AddressIsTakenWholeOrRefused)
{
    const std::string strStart = "https://download.vexmora.example/down/down?path=vexmora_online.exe&pad=";
    const struct {
        const char* pszName;
        std::string strOnline;
        bool bAccepted;
    } kCases[] = {
        {"longest that fits", strStart + std::string(CUrlBuffer::Capacity() - 1 - strStart.size(), 'x'), true},
        {"one unit too long", strStart + std::string(CUrlBuffer::Capacity() - strStart.size(), 'x'), false},
        {"600 units", strStart + std::string(600 - strStart.size(), 'x'), false},
        {"a zero inside", strStart + "\\u0000.evil", false},
    };
    for (const auto& c : kCases) {
        const std::string strReply = "{\"state\":0,\"data\":{\"onlineUrl\":\"" + c.strOnline +
                                     "\",\"offlineUrl\":\"https://download.vexmora.example/offline.exe\"}}";
        CUrlBuffer onlineUrl;
        CUrlBuffer offlineUrl;
        EXPECT_EQ(CDownloadUrlQuery::ParseReply(strReply, onlineUrl, offlineUrl), c.bAccepted) << c.pszName;
        if (c.bAccepted) {
            EXPECT_EQ(std::wstring(onlineUrl.Get()), std::wstring(c.strOnline.begin(), c.strOnline.end())) << c.pszName;
        }
    }
}

// Every request needs TLS 1.2 or newer: a service offering only TLS 1.0 and 1.1 is refused. The same
// request allowed down to TLS 1.0 reaches it, so the refusal comes from the minimum.
TEST(TlsVersionTest, ServiceOfferingOnlyOldTlsIsRefused)
{
    ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
    const CStandinConfig config;
    const std::string strUrl =
        WideToUtf8((CStandinPeer::Origin("", "oldtls_port") + L"/cn/license-agreement.html").c_str());
    std::string strBody;
    CHttpsRequest request(config.Get());
    request.CollectBody(strBody, 64 * 1024);
    EXPECT_NE(request.Perform(strUrl), CURLE_OK);
    EXPECT_TRUE(strBody.empty());

    std::string strControlBody;
    CHttpsRequest control(config.Get());
    control.CollectBody(strControlBody, 64 * 1024);
    curl_easy_setopt(control.Handle(), CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1);
    if (control.Perform(strUrl) != CURLE_OK)
        GTEST_SKIP() << "Wine's TLS here negotiates neither TLS 1.0 nor 1.1, so the refusal above is not the minimum's";
    EXPECT_NE(strControlBody.find("Vexmora licence"), std::string::npos);
}

}  // namespace
