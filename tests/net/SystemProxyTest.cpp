// Every request of the installer goes through the proxy of the current user's Internet settings, and
// directly when they name none or bypass the host. The settings are those of the test's Wine prefix and
// are put back after each case, whatever its outcome.
#include "DownloadUrlQuery.h"
#include "InstallState.h"
#include "PackageDownload.h"
#include "StandinPeer.h"
#include "SystemProxy.h"
#include "TempFolder.h"
#include "UsageReport.h"

#include "base/Handles.h"

#include "../support/UserProxySettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using TestSupport::CUserProxySettings;

namespace {

std::string Target(const char* pszPort)
{
    return "127.0.0.1:" + std::to_string(CStandinPeer::Port(pszPort));
}

std::wstring ProxyAddress(const char* pszPort)
{
    const std::string strTarget = Target(pszPort);
    return std::wstring(strTarget.begin(), strTarget.end());
}

class SystemProxyTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
        ASSERT_NE(CStandinPeer::Port("proxy_port"), 0) << "the stand-in names no proxy port";
        m_nTargetsBefore = CStandinPeer::ProxyTargets().size();
    }

    // The targets the proxy was asked for since the case began.
    std::vector<std::string> NewTargets() const
    {
        const std::vector<std::string> aAll = CStandinPeer::ProxyTargets();
        return std::vector<std::string>(aAll.begin() + std::min(m_nTargetsBefore, aAll.size()), aAll.end());
    }

    // The address query, a download from its reply and a usage report (lookup and post); each must succeed.
    void RunEveryStep()
    {
        CUrlBuffer onlineUrl;
        CUrlBuffer offlineUrl;
        EXPECT_TRUE(CDownloadUrlQuery(m_config.Get()).QueryDownloadUrls(onlineUrl, offlineUrl));
        CPackageDownload download(m_config.Get());
        const std::wstring strBlob = CStandinPeer::Origin("", "alt_port") + L"/down/down?path=blob-65536.bin";
        EXPECT_TRUE(download.Download(strBlob.c_str(), m_folder.File(L"blob.bin").c_str(), nullptr))
            << download.GetResult();
        const std::atomic<int> nState{INSTALL_STATE_START};
        EXPECT_TRUE(CUsageReport(m_config.Get()).ReportUsage(nState));
    }

    CStandinConfig m_config;
    CTempFolder m_folder;
    size_t m_nTargetsBefore = 0;
};

TEST_F(SystemProxyTest, EveryRequestIsTunnelledThroughTheNamedProxy)
{
    const CUserProxySettings settings(true, ProxyAddress("proxy_port"), L"<local>");
    ASSERT_TRUE(settings.IsWritten());
    ASSERT_EQ(CSystemProxy::ForUrl(m_config.Get().pszWebOrigin), ProxyAddress("proxy_port"));

    RunEveryStep();

    // Query, download, lookup and post, in that order; the query and the report are on the main port.
    const std::vector<std::string> aExpected = {Target("port"), Target("alt_port"), Target("port"), Target("port")};
    EXPECT_EQ(NewTargets(), aExpected);
}

TEST_F(SystemProxyTest, ProxyThatRefusesFailsTheRequestInsteadOfGoingDirect)
{
    const CUserProxySettings settings(true, ProxyAddress("refuse_port"), L"");
    ASSERT_TRUE(settings.IsWritten());
    CPackageDownload download(m_config.Get());
    const std::wstring strBlob = CStandinPeer::Origin("", "alt_port") + L"/down/down?path=blob-1024.bin";
    EXPECT_FALSE(download.Download(strBlob.c_str(), m_folder.File(L"blob.bin").c_str(), nullptr));
    EXPECT_EQ(download.GetResult(), CURLE_COULDNT_CONNECT);
}

struct TDirectCase {
    const char* pszName;
    bool bEnable;
    const wchar_t* pszOverride;
};

class SystemProxyDirectTest : public SystemProxyTest, public testing::WithParamInterface<TDirectCase> {};

TEST_P(SystemProxyDirectTest, RequestsGoDirectAndTheProxySeesNothing)
{
    const TDirectCase& c = GetParam();
    const CUserProxySettings settings(c.bEnable, ProxyAddress("proxy_port"), c.pszOverride);
    ASSERT_TRUE(settings.IsWritten());
    EXPECT_EQ(CSystemProxy::ForUrl(m_config.Get().pszWebOrigin), L"");

    RunEveryStep();

    EXPECT_TRUE(NewTargets().empty());
}

const TDirectCase kDirectCases[] = {
    {"ProxyDisabled", false, L""},
    {"HostBypassed", true, L"<local>;127.0.0.*"},
};

INSTANTIATE_TEST_SUITE_P(Settings, SystemProxyDirectTest, testing::ValuesIn(kDirectCases),
                         [](const testing::TestParamInfo<TDirectCase>& info) { return info.param.pszName; });

}  // namespace
