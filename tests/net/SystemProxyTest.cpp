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

#include "core/Handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr wchar_t kConnectionsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

// One registry value of the current user, as found, written back (or deleted) on destruction.
class CSavedValue {
public:
    CSavedValue(LPCWSTR pszKey, LPCWSTR pszName) : m_pszKey(pszKey), m_pszName(pszName)
    {
        DWORD dwType = 0;
        DWORD cbData = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, pszKey, pszName, RRF_RT_ANY, &dwType, nullptr, &cbData) != ERROR_SUCCESS)
            return;
        std::vector<BYTE> aData(cbData);
        if (::RegGetValueW(HKEY_CURRENT_USER, pszKey, pszName, RRF_RT_ANY | RRF_NOEXPAND, &dwType, aData.data(),
                           &cbData) == ERROR_SUCCESS)
            m_saved = TValue{dwType, std::vector<BYTE>(aData.begin(), aData.begin() + cbData)};
    }
    ~CSavedValue()
    {
        if (m_saved)
            Write(m_saved->dwType, m_saved->aData.data(), static_cast<DWORD>(m_saved->aData.size()));
        else
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, m_pszKey, m_pszName);
    }
    CSavedValue(const CSavedValue&) = delete;
    CSavedValue& operator=(const CSavedValue&) = delete;

    bool Write(DWORD dwType, const void* pData, DWORD cbData) const
    {
        SkinUI::CRegKeyHandle hKey;
        return ::RegCreateKeyExW(HKEY_CURRENT_USER, m_pszKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, hKey.Put(),
                                 nullptr) == ERROR_SUCCESS &&
               ::RegSetValueExW(hKey.Get(), m_pszName, 0, dwType, static_cast<const BYTE*>(pData), cbData) ==
                   ERROR_SUCCESS;
    }

private:
    struct TValue {
        DWORD dwType;
        std::vector<BYTE> aData;
    };

    LPCWSTR m_pszKey;
    LPCWSTR m_pszName;
    std::optional<TValue> m_saved;
};

// The user's proxy settings for the lifetime of the object: the values the Internet options show
// (ProxyEnable, ProxyServer, ProxyOverride) and the binary record WinHTTP reads them from
// (DefaultConnectionSettings), which Wine's WinHTTP reads alone.
class CUserProxySettings {
public:
    CUserProxySettings(bool bEnable, const std::wstring& strServer, const std::wstring& strOverride)
    {
        const DWORD dwEnable = bEnable ? 1 : 0;
        m_bWritten = m_enable.Write(REG_DWORD, &dwEnable, sizeof(dwEnable)) && WriteText(m_server, strServer) &&
                     WriteText(m_override, strOverride) && WriteConnectionRecord(bEnable, strServer, strOverride);
    }

    bool IsWritten() const { return m_bWritten; }

private:
    static bool WriteText(const CSavedValue& value, const std::wstring& strText)
    {
        return value.Write(REG_SZ, strText.c_str(), static_cast<DWORD>((strText.size() + 1) * sizeof(wchar_t)));
    }

    static void AppendDword(std::vector<BYTE>& aRecord, DWORD dwValue)
    {
        const BYTE* const p = reinterpret_cast<const BYTE*>(&dwValue);
        aRecord.insert(aRecord.end(), p, p + sizeof(dwValue));
    }

    static void AppendText(std::vector<BYTE>& aRecord, const std::wstring& strText)
    {
        AppendDword(aRecord, static_cast<DWORD>(strText.size()));
        for (const wchar_t ch : strText)
            aRecord.push_back(static_cast<BYTE>(ch));
    }

    // Version 0x46, a change counter, the flags (1 direct, 2 named proxy), then the proxy, the bypass
    // list and the auto-config address, each as a length and single-byte text, and room for more.
    bool WriteConnectionRecord(bool bEnable, const std::wstring& strServer, const std::wstring& strOverride) const
    {
        std::vector<BYTE> aRecord;
        AppendDword(aRecord, 0x46);
        AppendDword(aRecord, 1);
        AppendDword(aRecord, bEnable ? 3 : 1);
        AppendText(aRecord, strServer);
        AppendText(aRecord, strOverride);
        AppendText(aRecord, L"");
        aRecord.resize(aRecord.size() + 32, 0);
        return m_connection.Write(REG_BINARY, aRecord.data(), static_cast<DWORD>(aRecord.size()));
    }

    const CSavedValue m_enable{kSettingsKey, L"ProxyEnable"};
    const CSavedValue m_server{kSettingsKey, L"ProxyServer"};
    const CSavedValue m_override{kSettingsKey, L"ProxyOverride"};
    const CSavedValue m_connection{kConnectionsKey, L"DefaultConnectionSettings"};
    bool m_bWritten = false;
};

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
