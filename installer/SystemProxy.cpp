/*
 * Finds the proxy, if any, that the current user's Internet settings name for a URL, as
 * "host:port", or empty for a direct connection. ForUrl first tries the auto-config script or
 * automatic detection through WinHTTP, then falls back to the static proxy and bypass lists. Both
 * routes end in FromList, which applies the bypass patterns and picks the list entry for the URL's
 * scheme.
 */
#include "SystemProxy.h"

#include "base/Handles.h"

#include <winhttp.h>

#include <cwctype>
#include <vector>

namespace {

// The texts WinHTTP hands over, each freed with GlobalFree.
using CGlobalText = SkinUI::CGlobalMemory<LPWSTR>;
using SkinUI::CWinHttpHandle;

// The current user's settings, owning every text in them.
struct TUserSettings {
    bool bAutoDetect = false;
    CGlobalText autoConfigUrl;
    CGlobalText proxy;
    CGlobalText bypass;
};

// strHostPort always carries a port: the URL's own, or the scheme's default.
struct TUrlParts {
    std::wstring strScheme;
    std::wstring strHost;
    std::wstring strHostPort;
};

std::wstring Lower(std::wstring strText)
{
    for (wchar_t& ch : strText)
        ch = static_cast<wchar_t>(std::towlower(ch));
    return strText;
}

// Scheme, host and "host:port" of a URL; a URL without a scheme is https, as every request is.
TUrlParts SplitUrl(const std::wstring& strUrl)
{
    TUrlParts parts;
    size_t nStart = strUrl.find(L"://");
    parts.strScheme = nStart == std::wstring::npos ? L"https" : Lower(strUrl.substr(0, nStart));
    nStart = nStart == std::wstring::npos ? 0 : nStart + 3;
    std::wstring strAuthority = strUrl.substr(nStart, strUrl.find_first_of(L"/?#", nStart) - nStart);
    const size_t nAt = strAuthority.rfind(L'@');
    if (nAt != std::wstring::npos) strAuthority.erase(0, nAt + 1);
    strAuthority = Lower(strAuthority);
    // For a bracketed IPv6 host the search for the port colon starts at ']', so "[::1]:8080" gives
    // host "[::1]".
    const size_t nHostEnd =
        strAuthority.find(L':', strAuthority.empty() || strAuthority[0] != L'[' ? 0 : strAuthority.find(L']'));
    parts.strHost = strAuthority.substr(0, nHostEnd);
    const std::wstring strDefaultPort = parts.strScheme == L"http" ? L"80" : L"443";
    parts.strHostPort = nHostEnd == std::wstring::npos ? parts.strHost + L":" + strDefaultPort : strAuthority;
    return parts;
}

// Runs of separators count as one, and leading or trailing ones are ignored, so "a;;b;" gives "a"
// and "b".
std::vector<std::wstring> SplitList(LPCWSTR pszList, LPCWSTR pszSeparators)
{
    std::vector<std::wstring> aItems;
    const std::wstring strList = pszList ? pszList : L"";
    size_t nStart = strList.find_first_not_of(pszSeparators);
    while (nStart != std::wstring::npos) {
        const size_t nEnd = strList.find_first_of(pszSeparators, nStart);
        aItems.push_back(strList.substr(nStart, nEnd - nStart));
        nStart = strList.find_first_not_of(pszSeparators, nEnd);
    }
    return aItems;
}

// Case-insensitive match where '*' stands for any run of characters.
bool WildcardMatch(const std::wstring& strPattern, const std::wstring& strText)
{
    size_t p = 0, t = 0, nStar = std::wstring::npos, nResume = 0;
    while (t < strText.size()) {
        if (p < strPattern.size() && strPattern[p] == L'*') {
            nStar = p++;
            nResume = t;
        } else if (p < strPattern.size() && std::towlower(strPattern[p]) == std::towlower(strText[t])) {
            ++p;
            ++t;
        } else if (nStar != std::wstring::npos) {
            p = nStar + 1;
            t = ++nResume;
        } else {
            return false;
        }
    }
    while (p < strPattern.size() && strPattern[p] == L'*')
        ++p;
    return p == strPattern.size();
}

bool IsBypassed(LPCWSTR pszBypass, const TUrlParts& url)
{
    for (std::wstring strPattern : SplitList(pszBypass, L"; \t\r\n,")) {
        // <local> bypasses plain host names, those with neither a dot nor a colon.
        if (strPattern == L"<local>") {
            if (url.strHost.find_first_of(L".:") == std::wstring::npos) return true;
            continue;
        }
        const size_t nScheme = strPattern.find(L"://");
        if (nScheme != std::wstring::npos) {
            // A pattern with a scheme applies only to URLs of that scheme, and is then matched
            // without it.
            if (Lower(strPattern.substr(0, nScheme)) != url.strScheme) continue;
            strPattern.erase(0, nScheme + 3);
        }
        // Matching host:port as well lets "example.com:443" cover an https URL that names no port.
        if (WildcardMatch(strPattern, url.strHost) || WildcardMatch(strPattern, url.strHostPort)) return true;
    }
    return false;
}

// "host:port" of a list entry, without a scheme prefix or a final slash.
std::wstring ProxyAddress(std::wstring strEntry)
{
    const size_t nScheme = strEntry.find(L"://");
    if (nScheme != std::wstring::npos) strEntry.erase(0, nScheme + 3);
    while (!strEntry.empty() && strEntry.back() == L'/')
        strEntry.pop_back();
    return strEntry;
}

TUserSettings ReadUserSettings()
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG raw = {};
    TUserSettings settings;
    // On failure the settings stay empty, with no script, no detection and no proxy, so the
    // connection is direct.
    if (!::WinHttpGetIEProxyConfigForCurrentUser(&raw)) return settings;
    settings.bAutoDetect = raw.fAutoDetect != FALSE;
    settings.autoConfigUrl.Reset(raw.lpszAutoConfigUrl);
    settings.proxy.Reset(raw.lpszProxy);
    settings.bypass.Reset(raw.lpszProxyBypass);
    return settings;
}

// The choice of the auto-config script or of automatic detection; false when neither gave one.
bool ResolveAutomatically(const TUserSettings& settings, LPCWSTR pszUrl, std::wstring& strProxy)
{
    WINHTTP_AUTOPROXY_OPTIONS options =
        CSystemProxy::AutoProxyOptions(settings.autoConfigUrl.Get(), settings.bAutoDetect);
    // The script itself is fetched directly: it is what says whether a proxy is needed.
    const CWinHttpHandle session(::WinHttpOpen(L"Vexmora Setup", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return false;
    // The same limit applies to resolving, connecting, sending and receiving, so a silent script
    // server cannot stall the lookup for long.
    const int nTimeout = CSystemProxy::kScriptTimeoutMs;
    ::WinHttpSetTimeouts(session.Get(), nTimeout, nTimeout, nTimeout, nTimeout);
    WINHTTP_PROXY_INFO raw = {};
    if (!::WinHttpGetProxyForUrl(session.Get(), pszUrl, &options, &raw)) return false;
    const CGlobalText proxy(raw.lpszProxy);
    const CGlobalText bypass(raw.lpszProxyBypass);
    // A direct answer still returns true with an empty proxy, so ForUrl goes direct instead of
    // consulting the static list. A named list passes through the same bypass and scheme selection
    // as the static one.
    strProxy = raw.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY
                   ? CSystemProxy::FromList(proxy.Get(), bypass.Get(), pszUrl)
                   : std::wstring();
    return true;
}

}  // namespace

std::wstring CSystemProxy::ForUrl(LPCWSTR pszUrl)
{
    const TUserSettings settings = ReadUserSettings();
    std::wstring strProxy;
    // When the script or detection fails, the static settings still apply, as for the user's browser.
    if ((settings.autoConfigUrl || settings.bAutoDetect) && ResolveAutomatically(settings, pszUrl, strProxy))
        return strProxy;
    return FromList(settings.proxy.Get(), settings.bypass.Get(), pszUrl);
}

WINHTTP_AUTOPROXY_OPTIONS CSystemProxy::AutoProxyOptions(LPCWSTR pszAutoConfigUrl, bool bAutoDetect)
{
    WINHTTP_AUTOPROXY_OPTIONS options = {};
    if (pszAutoConfigUrl != nullptr) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = pszAutoConfigUrl;
    }
    if (bAutoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = FALSE;
    return options;
}

std::wstring CSystemProxy::FromList(LPCWSTR pszProxyList, LPCWSTR pszBypass, LPCWSTR pszUrl)
{
    const TUrlParts url = SplitUrl(pszUrl ? pszUrl : L"");
    // A URL without a host, or one the bypass list covers, goes direct.
    if (url.strHost.empty() || IsBypassed(pszBypass, url)) return std::wstring();
    std::wstring strAnyScheme;
    for (const std::wstring& strEntry : SplitList(pszProxyList, L"; \t\r\n")) {
        const size_t nEquals = strEntry.find(L'=');
        if (nEquals == std::wstring::npos) {
            // The first entry without "scheme=" is kept as the fallback, and later ones do not
            // replace it.
            if (strAnyScheme.empty()) strAnyScheme = ProxyAddress(strEntry);
        } else if (Lower(strEntry.substr(0, nEquals)) == url.strScheme) {
            // An entry for the URL's own scheme wins at once. With "http=a:1;b:2", an http URL
            // gets "a:1" and an https URL gets "b:2".
            return ProxyAddress(strEntry.substr(nEquals + 1));
        }
    }
    return strAnyScheme;
}
