#include "PackageDownload.h"

#include "HttpsRequest.h"
#include "TextConvert.h"

#include "core/Handles.h"

#include <cstdio>

namespace {

// The address travels as UTF-8 in a buffer of this many bytes.
constexpr size_t kUrlBytes = 520;
constexpr auto kMinUpdateInterval = std::chrono::microseconds(1000000 / CPackageDownload::kMaxUpdatesPerSecond);

}  // namespace

bool CPackageDownload::Download(LPCWSTR pszUrl, LPCWSTR pszTargetFile, IDownloadProgress* pProgress)
{
    m_pProgress = pProgress;
    m_nShown = m_nReached = -1;
    m_result = CURLE_FAILED_INIT;
    m_nHttpStatus = 0;

    if (m_bCancelled) {
        m_result = CURLE_ABORTED_BY_CALLBACK;
        return false;
    }
    if (pszUrl == nullptr || pszTargetFile == nullptr) return false;
    // An address cut to fit would fetch something else: refuse it instead.
    char szUrl[kUrlBytes];
    if (!WideToUtf8(szUrl, pszUrl, sizeof(szUrl))) return false;
    SkinUI::CStdioFile file(::_wfopen(pszTargetFile, L"wb"));
    if (!file) return false;

    bool bComplete = Transfer(szUrl, file.Get());
    // Only a successful close has put every byte on the disk.
    bComplete = std::fclose(file.Release()) == 0 && bComplete;
    bComplete = bComplete && ::GetFileAttributesW(pszTargetFile) != INVALID_FILE_ATTRIBUTES;
    if (m_nReached >= 0 && m_nReached != m_nShown) Show(m_nReached);
    if (!bComplete) ::DeleteFileW(pszTargetFile);
    return bComplete;
}

int CPackageDownload::ProgressPercent(curl_off_t nTotal, curl_off_t nNow)
{
    if (nTotal <= 0) return -1;
    if (nNow >= nTotal) return kMaxPercent;
    return nNow <= 0 ? 0 : static_cast<int>(nNow * kMaxPercent / nTotal);
}

bool CPackageDownload::Transfer(const char* pszUrl, FILE* pFile)
{
    CHttpsRequest request(m_config);
    CURL* const h = request.Handle();
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // No write function: libcurl's own writer appends the body to the file, in large pieces.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, pFile);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CPackageDownload::DownloadProgressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, m_config.limits.nLowSpeedLimit);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_config.limits.nLowSpeedTime);
    m_result = request.Perform(pszUrl);
    m_nHttpStatus = request.GetHttpStatus();
    return m_result == CURLE_OK;
}

int CPackageDownload::DownloadProgressCallback(void* pClient, curl_off_t nTotal, curl_off_t nNow, curl_off_t,
                                               curl_off_t)
{
    auto* const pThis = static_cast<CPackageDownload*>(pClient);
    if (pThis->m_bCancelled) return 1;  // non-zero aborts the transfer
    pThis->OnProgress(nTotal, nNow);
    return 0;
}

void CPackageDownload::OnProgress(curl_off_t nTotal, curl_off_t nNow)
{
    const int nPercent = ProgressPercent(nTotal, nNow);
    if (nPercent < 0) return;
    m_nReached = nPercent;
    if (nPercent == m_nShown) return;
    // The bar cannot show more than the screen refreshes; the last value is shown when the transfer ends.
    if (m_nShown >= 0 && Clock::now() - m_tShown < kMinUpdateInterval) return;
    Show(nPercent);
}

void CPackageDownload::Show(int nPercent)
{
    m_nShown = nPercent;
    m_tShown = Clock::now();
    if (m_pProgress != nullptr) m_pProgress->OnDownloadProgress(nPercent);
}
