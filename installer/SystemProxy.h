// The proxy the user's Internet settings name for a request.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <string>

// Asks the current user's Internet settings which proxy a request goes through: an auto-config script
// or automatic detection when the settings name one (resolved by WinHTTP, itself connecting directly
// and within bounded time-outs), otherwise the static proxy list and its bypass list. Nothing is cached:
// each request sees the settings as they are when it starts.
class CSystemProxy {
public:
    // The proxy for pszUrl as "host:port", or the empty text to connect directly.
    static std::wstring ForUrl(LPCWSTR pszUrl);

    // The choice a static setting makes for pszUrl: pszProxyList is "host:port" or a per-scheme list
    // such as "http=a:1;https=b:2" (an entry for the URL's scheme wins over one for every scheme);
    // pszBypass lists host patterns with '*' wildcards, and "<local>" for host names without a dot. Either
    // may be null. The empty text means direct.
    static std::wstring FromList(LPCWSTR pszProxyList, LPCWSTR pszBypass, LPCWSTR pszUrl);

    // What WinHTTP is asked to resolve: the auto-config script (pszAutoConfigUrl, may be null) and/or
    // automatic detection. A server or proxy on the way that asks for a logon gets none: the user's
    // own credentials are never offered to whatever answers on the network.
    static WINHTTP_AUTOPROXY_OPTIONS AutoProxyOptions(LPCWSTR pszAutoConfigUrl, bool bAutoDetect);

    // Milliseconds WinHTTP may spend on each step of fetching an auto-config script.
    static constexpr int kScriptTimeoutMs = 5000;
};
