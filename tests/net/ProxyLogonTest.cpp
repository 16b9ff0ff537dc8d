// A proxy that asks for a logon gets none: not the user's own through the system's single sign-on
// (NTLM, Negotiate), and not credentials written into the proxy setting either. The request fails.
#include "HttpsRequest.h"
#include "StandinPeer.h"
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

struct TLogonCase {
    const char* pszName;
    LPCWSTR pszUserInfo;  // written before the proxy's address in the user's setting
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
    CHttpsRequest request(config.Get());
    std::string strBody;
    request.CollectBody(strBody, 1024);
    request.SetTotalTimeout(20);

    EXPECT_NE(request.Perform(WideToUtf8(config.Get().pszWebOrigin) + "/"), CURLE_OK);

    const std::vector<std::string> aRequests = proxy.Requests();
    ASSERT_FALSE(aRequests.empty()) << "the request goes through the proxy";
    for (const std::string& strHead : aRequests) {
        EXPECT_EQ(strHead.rfind("CONNECT ", 0), 0u) << strHead;
        EXPECT_EQ(Lower(strHead).find("proxy-authorization"), std::string::npos) << strHead;
    }
}

const TLogonCase kLogonCases[] = {
    {"PlainSetting", L""},
    {"CredentialsInTheSetting", L"user:secret@"},
};

INSTANTIATE_TEST_SUITE_P(Settings, ProxyLogonTest, testing::ValuesIn(kLogonCases),
                         [](const testing::TestParamInfo<TLogonCase>& info) { return info.param.pszName; });

}  // namespace
