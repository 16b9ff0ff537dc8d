// A proxy that asks for a logon gets none: not the user's own through the system's single sign-on
// (NTLM, Negotiate), which libcurl offers for the empty user ":", and not credentials written into the
// proxy setting either. The request fails. The same request left to libcurl's own choice of logon is
// the control: through the same setting the proxy then sees a logon, so its absence is the rule's doing.
#include "CurlHandles.h"
#include "HttpsRequest.h"
#include "StandinPeer.h"
#include "SystemProxy.h"
#include "TextConvert.h"

#include "base/Handles.h"

#include "../support/UserProxySettings.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using TestSupport::CUserProxySettings;

namespace {

using CSocket = SkinUI::CSocketHandle;

constexpr long kWaitMs = 200;
constexpr int kIdleWaits = 10;  // a connection silent this many waits is dropped
constexpr char kChallenge[] =
    "HTTP/1.1 407 Proxy Authentication Required\r\n"
    "Proxy-Authenticate: Negotiate\r\n"
    "Proxy-Authenticate: NTLM\r\n"
    "Proxy-Authenticate: Basic realm=\"lan\"\r\n"
    "Content-Length: 0\r\n\r\n";

// True when the socket has something to read within kWaitMs.
bool Readable(SOCKET s)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait = {0, kWaitMs * 1000};
    return ::select(0, &set, nullptr, nullptr, &wait) == 1;
}

// A proxy on 127.0.0.1 that answers every request with a logon challenge, keeping each request's head.
class CChallengingProxy {
public:
    CChallengingProxy()
    {
        m_listener.Reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int nLength = sizeof(address);
        if (!m_listener || ::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_listener.Get(), 4) != 0 ||
            ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
            return;
        m_nPort = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CChallengingProxy()
    {
        m_bStop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    int Port() const { return m_nPort; }
    std::vector<std::string> Requests() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_aRequests;
    }

private:
    void Serve()
    {
        while (!m_bStop) {
            if (!Readable(m_listener.Get())) continue;
            const CSocket client(::accept(m_listener.Get(), nullptr, nullptr));
            if (client) Answer(client.Get());
        }
    }

    // Every request of one connection, each answered with the challenge, until the client closes it.
    void Answer(SOCKET client)
    {
        std::string strReceived;
        for (int nIdle = 0; !m_bStop && nIdle < kIdleWaits;) {
            if (!Readable(client)) {
                ++nIdle;
                continue;
            }
            char buffer[4096];
            const int nRead = ::recv(client, buffer, sizeof(buffer), 0);
            if (nRead <= 0) return;
            strReceived.append(buffer, static_cast<size_t>(nRead));
            for (size_t nEnd = strReceived.find("\r\n\r\n"); nEnd != std::string::npos;
                 nEnd = strReceived.find("\r\n\r\n")) {
                Keep(strReceived.substr(0, nEnd));
                strReceived.erase(0, nEnd + 4);
                ::send(client, kChallenge, sizeof(kChallenge) - 1, 0);
            }
        }
    }

    void Keep(const std::string& strHead)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_aRequests.push_back(strHead);
    }

    CSocket m_listener;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    mutable std::mutex m_lock;  // guards m_aRequests
    std::vector<std::string> m_aRequests;
};

std::string Lower(std::string strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return strText;
}

// How many request heads carry a logon.
size_t LogonsIn(const std::vector<std::string>& aHeads)
{
    return static_cast<size_t>(std::count_if(aHeads.begin(), aHeads.end(), [](const std::string& strHead) {
        return Lower(strHead).find("\r\nproxy-authorization:") != std::string::npos;
    }));
}

// The control: the request through the proxy the same setting names, with libcurl's own default for a
// proxy's logon instead of the installer's rule.
void PerformWithLibcurlsOwnLogon(const std::string& strUrl)
{
    const CCurlEasy hCurl(curl_easy_init());
    ASSERT_TRUE(hCurl);
    const std::string strProxy =
        "http://" + WideToUtf8(CSystemProxy::ForUrl(Utf8ToWide(strUrl.c_str()).c_str()).c_str());
    curl_easy_setopt(hCurl.Get(), CURLOPT_URL, strUrl.c_str());
    curl_easy_setopt(hCurl.Get(), CURLOPT_PROXY, strProxy.c_str());
    curl_easy_setopt(hCurl.Get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(hCurl.Get(), CURLOPT_TIMEOUT, 20L);
    EXPECT_NE(curl_easy_perform(hCurl.Get()), CURLE_OK);
}

struct TLogonCase {
    const char* pszName;
    LPCWSTR pszUserInfo;      // written before the proxy's address in the user's setting
    bool bLibcurlWouldLogOn;  // the control's proxy sees a logon
};

class ProxyLogonTest : public testing::TestWithParam<TLogonCase> {};

TEST_P(ProxyLogonTest, ProxyAskingForALogonGetsNoneAndTheRequestFails)
{
    const CChallengingProxy proxy;
    ASSERT_NE(proxy.Port(), 0);
    const CUserProxySettings settings(true, GetParam().pszUserInfo + (L"127.0.0.1:" + std::to_wstring(proxy.Port())),
                                      L"");
    ASSERT_TRUE(settings.IsWritten());
    const CStandinConfig config;
    const std::string strUrl = WideToUtf8(config.Get().pszWebOrigin) + "/";
    CHttpsRequest request(config.Get());
    std::string strBody;
    request.CollectBody(strBody, 1024);
    request.SetTotalTimeout(20);

    EXPECT_NE(request.Perform(strUrl), CURLE_OK);

    const std::vector<std::string> aRequests = proxy.Requests();
    ASSERT_FALSE(aRequests.empty()) << "the request goes through the proxy";
    for (const std::string& strHead : aRequests)
        EXPECT_EQ(strHead.rfind("CONNECT ", 0), 0u) << strHead;
    EXPECT_EQ(LogonsIn(aRequests), 0u) << aRequests.front();

    PerformWithLibcurlsOwnLogon(strUrl);
    const std::vector<std::string> aAll = proxy.Requests();
    const std::vector<std::string> aControl(aAll.begin() + static_cast<std::ptrdiff_t>(aRequests.size()), aAll.end());
    ASSERT_FALSE(aControl.empty()) << "the control goes through the proxy";
    EXPECT_EQ(LogonsIn(aControl) > 0, GetParam().bLibcurlWouldLogOn) << aControl.front();
}

// A plain setting gives libcurl nothing to log on with; the system's single sign-on needs the user ":"
// (and an NTLM or Negotiate provider, which Wine lacks), shown by the row that sets it.
const TLogonCase kLogonCases[] = {
    {"PlainSetting", L"", false},
    {"SignOnUser", L":@", true},
    {"CredentialsInTheSetting", L"user:secret@", true},
};

INSTANTIATE_TEST_SUITE_P(Settings, ProxyLogonTest, testing::ValuesIn(kLogonCases),
                         [](const testing::TestParamInfo<TLogonCase>& info) { return info.param.pszName; });

}  // namespace
