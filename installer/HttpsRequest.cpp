#include "HttpsRequest.h"

#include "SystemProxy.h"
#include "TextConvert.h"

#include <cstring>

CHttpsRequest::CHttpsRequest(const TServiceConfig& config) : m_hCurl(curl_easy_init())
{
    CURL* const h = m_hCurl.Get();
    if (h == nullptr) return;
    curl_easy_setopt(h, CURLOPT_DEFAULT_PROTOCOL, "https");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // TLS 1.0 and 1.1 rest on digests and ciphers that no longer hold; a server offering nothing newer is
    // refused.
    curl_easy_setopt(h, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, config.limits.nConnectTimeout);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A proxy that asks for a logon gets none, least of all the user's own through the system's single
    // sign-on (NTLM, Negotiate): the request fails instead.
    curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_NONE);
    if (config.pszCaPem != nullptr) {
        // libcurl copies the record; the certificates themselves live as long as the configuration.
        curl_blob ca = {const_cast<char*>(config.pszCaPem), std::strlen(config.pszCaPem), CURL_BLOB_NOCOPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &ca);
    }
}

void CHttpsRequest::CollectBody(std::string& strBody, size_t nMaxBytes)
{
    m_sink = {&strBody, nMaxBytes};
    curl_easy_setopt(Handle(), CURLOPT_WRITEFUNCTION, &CHttpsRequest::WriteStringCallback);
    curl_easy_setopt(Handle(), CURLOPT_WRITEDATA, &m_sink);
}

void CHttpsRequest::SetTotalTimeout(long nSeconds)
{
    curl_easy_setopt(Handle(), CURLOPT_TIMEOUT, nSeconds);
}

CURLcode CHttpsRequest::Perform(const std::string& strUrl)
{
    if (!IsValid()) return CURLE_FAILED_INIT;
    curl_easy_setopt(Handle(), CURLOPT_URL, strUrl.c_str());
    UseSystemProxy(strUrl);
    return curl_easy_perform(Handle());
}

void CHttpsRequest::UseSystemProxy(const std::string& strUrl)
{
    const std::wstring strProxy = CSystemProxy::ForUrl(Utf8ToWide(strUrl.c_str()).c_str());
    // An https request through an http proxy is a CONNECT tunnel: TLS, and its checks, still end at the
    // origin. The empty proxy also keeps libcurl from taking one from the environment.
    const std::string strCurlProxy = strProxy.empty() ? std::string() : "http://" + WideToUtf8(strProxy.c_str());
    curl_easy_setopt(Handle(), CURLOPT_PROXY, strCurlProxy.c_str());
}

long CHttpsRequest::GetHttpStatus() const
{
    long nStatus = 0;
    if (IsValid()) curl_easy_getinfo(Handle(), CURLINFO_RESPONSE_CODE, &nStatus);
    return nStatus;
}

size_t CHttpsRequest::WriteStringCallback(char* pData, size_t nSize, size_t nCount, void* pSink) noexcept
{
    auto* const pBody = static_cast<TBodySink*>(pSink);
    const size_t nBytes = nSize * nCount;
    const size_t nHeld = pBody->pstrBody->size();
    // Returning less than given makes libcurl end the transfer with an error; no exception may cross it.
    if (nHeld > pBody->nMaxBytes || nBytes > pBody->nMaxBytes - nHeld) return 0;
    try {
        pBody->pstrBody->append(pData, nBytes);
    } catch (...) {
        return 0;
    }
    return nBytes;
}
