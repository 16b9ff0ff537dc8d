// One HTTPS request of the installer, with the rules every request shares.
#pragma once

#include "CurlHandles.h"
#include "ServiceConfig.h"

#include <string>

// A libcurl easy handle set up the way every request of the installer is:
// - https only, for the address itself (one without a scheme is taken as https) and for every
//   redirect, of which at most kMaxRedirects are followed;
// - the server's certificate and host name verified, against the configured authorities or the
//   system's store; no build and no caller can switch that off;
// - an HTTP status of 400 or more fails the request;
// - the connection (TLS handshake included) must stand within the configured connection time-out;
// - it goes through the proxy the user's Internet settings name for the address, directly otherwise,
//   and never logs on to that proxy.
// Callers add the step's own options through Handle() before Perform.
class CHttpsRequest {
public:
    static constexpr long kMaxRedirects = 10;

    explicit CHttpsRequest(const TServiceConfig& config);
    CHttpsRequest(const CHttpsRequest&) = delete;
    CHttpsRequest& operator=(const CHttpsRequest&) = delete;

    // False when libcurl could not make a handle; Perform then fails.
    bool IsValid() const { return m_hCurl.IsValid(); }
    CURL* Handle() const { return m_hCurl.Get(); }

    // Appends the answer's body to strBody; a body of more than nMaxBytes ends the request as failed.
    void CollectBody(std::string& strBody, size_t nMaxBytes);
    // The whole request, redirects included, fails after nSeconds.
    void SetTotalTimeout(long nSeconds);
    // Sends the request to strUrl (UTF-8) and waits for the whole answer.
    [[nodiscard]] CURLcode Perform(const std::string& strUrl);
    // The status of the last answer, 0 when none came.
    long GetHttpStatus() const;

private:
    struct TBodySink {
        std::string* pstrBody;
        size_t nMaxBytes;
    };

    void UseSystemProxy(const std::string& strUrl);
    static size_t WriteStringCallback(char* pData, size_t nSize, size_t nCount, void* pSink) noexcept;

    CCurlEasy m_hCurl;
    TBodySink m_sink = {nullptr, 0};
};
