// The choice a static proxy setting makes for an address: per-scheme lists, scheme prefixes and the
// bypass list with its wildcards and "<local>"; and what WinHTTP is asked when the settings name a
// script or automatic detection.
#include "SystemProxy.h"

#include <gtest/gtest.h>

namespace {

// One static setting as stored in the user's Internet settings: the proxy list, the bypass list
// and the address asked for. The expected proxy is empty for a direct connection.
struct TListCase {
    const char* pszName;
    LPCWSTR pszProxyList;
    LPCWSTR pszBypass;
    LPCWSTR pszUrl;
    LPCWSTR pszExpected;  // "" for direct
};

class SystemProxyListTest : public testing::TestWithParam<TListCase> {};

TEST_P(SystemProxyListTest, PicksTheProxyOrDirect)
{
    const TListCase& c = GetParam();
    EXPECT_EQ(CSystemProxy::FromList(c.pszProxyList, c.pszBypass, c.pszUrl), c.pszExpected);
}

const TListCase kListCases[] = {
    {"OneProxyForEveryScheme", L"proxy.lan:8080", nullptr, L"https://www.vexmora.example/x", L"proxy.lan:8080"},
    {"NoProxyIsDirect", nullptr, nullptr, L"https://www.vexmora.example/x", L""},
    {"EmptyListIsDirect", L" ; ", L"", L"https://www.vexmora.example/x", L""},
    {"SchemeEntryPicked", L"http=a:1;https=b:2;ftp=c:3", nullptr, L"https://host/x", L"b:2"},
    {"SchemeEntryCaseAndSpaces", L"HTTP=a:1  HTTPS=b:2", nullptr, L"HTTPS://host/x", L"b:2"},
    {"OnlyOtherSchemesIsDirect", L"http=a:1;ftp=c:3", nullptr, L"https://host/x", L""},
    {"SchemeEntryWinsOverGeneral", L"any:9;https=b:2", nullptr, L"https://host/x", L"b:2"},
    {"GeneralWhenNoSchemeEntry", L"http=a:1;any:9", nullptr, L"https://host/x", L"any:9"},
    {"FirstGeneralEntryWins", L"one:1;two:2", nullptr, L"https://host/x", L"one:1"},
    {"ProxySchemePrefixDropped", L"https=http://b:2/", nullptr, L"https://host/x", L"b:2"},
    {"SocksEntryNotUsed", L"socks=s:1080", nullptr, L"https://host/x", L""},
    {"UrlWithoutSchemeIsHttps", L"http=a:1;https=b:2", nullptr, L"host/x", L"b:2"},
    {"LocalBypassesDotlessHost", L"p:1", L"<local>", L"https://intranet/x", L""},
    {"LocalKeepsDottedHost", L"p:1", L"<local>", L"https://127.0.0.1:443/x", L"p:1"},
    {"LocalKeepsIpv6Literal", L"p:1", L"<local>", L"https://[::1]:8443/x", L"p:1"},
    {"WildcardSuffix", L"p:1", L"*.vexmora.example", L"https://download.vexmora.example/x", L""},
    {"WildcardNeedsItsDot", L"p:1", L"*.vexmora.example", L"https://vexmora.example/x", L"p:1"},
    {"WildcardIgnoresCase", L"p:1", L"*.VEXMORA.example", L"https://Download.vexmora.EXAMPLE/x", L""},
    {"WildcardAddressRange", L"p:1", L"10.*;127.0.0.*", L"https://127.0.0.1:47443/x", L""},
    {"WildcardInTheMiddle", L"p:1", L"ip.*.example", L"https://ip.vexmora.example/x", L""},
    {"ExactHostOnly", L"p:1", L"vexmora.example", L"https://www.vexmora.example/x", L"p:1"},
    {"PatternWithPort", L"p:1", L"127.0.0.1:47443", L"https://127.0.0.1:47443/x", L""},
    {"PatternWithOtherPort", L"p:1", L"127.0.0.1:80", L"https://127.0.0.1:47443/x", L"p:1"},
    {"PatternWithDefaultPort", L"p:1", L"host:443", L"https://host/x", L""},
    {"PatternWithOwnScheme", L"p:1", L"https://host", L"https://host:8443/x", L""},
    {"PatternWithOtherScheme", L"p:1", L"http://host", L"https://host/x", L"p:1"},
    {"UserInfoIsNotTheHost", L"p:1", L"evil.example", L"https://evil.example@good.example/x", L"p:1"},
    {"BypassListWithCommasAndSpaces", L"p:1", L"a.example, b.example ;c.example", L"https://b.example/x", L""},
};

// The test names come from pszName, so every name must be unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(Lists, SystemProxyListTest, testing::ValuesIn(kListCases),
                         [](const testing::TestParamInfo<TListCase>& info) { return info.param.pszName; });

// The script address and detection switch read from the settings, and the flags expected in the
// WinHTTP options.
struct TAutoCase {
    const char* pszName;
    LPCWSTR pszScript;
    bool bDetect;
    DWORD dwFlags;
    DWORD dwDetectFlags;
};

class AutoProxyOptionsTest : public testing::TestWithParam<TAutoCase> {};

TEST_P(AutoProxyOptionsTest, AsksForTheScriptOrDetectionAndNeverLogsOn)
{
    const TAutoCase& c = GetParam();
    const WINHTTP_AUTOPROXY_OPTIONS options = CSystemProxy::AutoProxyOptions(c.pszScript, c.bDetect);
    EXPECT_EQ(options.dwFlags, c.dwFlags);
    EXPECT_EQ(options.dwAutoDetectFlags, c.dwDetectFlags);
    // The options carry the very pointer that was passed in, so the script text must outlive them.
    EXPECT_EQ(options.lpszAutoConfigUrl, c.pszScript);
    EXPECT_FALSE(options.fAutoLogonIfChallenged) << "a server that asks gets no logon with the user's credentials";
}

// Detection always asks both DHCP and DNS.
constexpr DWORD kDetectBoth = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
const TAutoCase kAutoCases[] = {
    {"Script", L"http://wpad.lan/proxy.pac", false, WINHTTP_AUTOPROXY_CONFIG_URL, 0},
    {"Detection", nullptr, true, WINHTTP_AUTOPROXY_AUTO_DETECT, kDetectBoth},
    {"Both", L"http://wpad.lan/proxy.pac", true, WINHTTP_AUTOPROXY_CONFIG_URL | WINHTTP_AUTOPROXY_AUTO_DETECT,
     kDetectBoth},
};

INSTANTIATE_TEST_SUITE_P(Settings, AutoProxyOptionsTest, testing::ValuesIn(kAutoCases),
                         [](const testing::TestParamInfo<TAutoCase>& info) { return info.param.pszName; });

}  // namespace
