#include "PackageDownload.h"

#include "HttpsRequest.h"
#include "InstallLog.h"
#include "TextConvert.h"

#include "core/Handles.h"

#include <io.h>

#include <cinttypes>
#include <cstdio>
#include <thread>

namespace {

// The address travels as UTF-8 in a buffer of this many bytes.
constexpr size_t kUrlBytes = 520;
constexpr auto kMinUpdateInterval = std::chrono::microseconds(1000000 / CPackageDownload::kMaxUpdatesPerSecond);
// A pause before a resumption is waited out in slices this long, so a cancel ends it soon.
constexpr auto kPauseSlice = std::chrono::milliseconds(20);

// Failures of a connection that broke while data flowed; anything else (an HTTP error, a certificate,
// a stall, a cancel, a full disk) would only fail again.
bool IsBrokenTransfer(CURLcode result)
{
    switch (result) {
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return true;
        default:
            return false;
    }
}

double SecondsSince(std::chrono::steady_clock::time_point tStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
}

}  // namespace

template <typename... TArgs>
void CPackageDownload::Log(const char* pszFormat, TArgs... args) const
{
    if (m_pLog != nullptr) m_pLog->Write(pszFormat, args...);
}

bool CPackageDownload::Download(LPCWSTR pszUrl, LPCWSTR pszTargetFile, IDownloadProgress* pProgress,
                                const TPayloadCheck* pCheck)
{
    m_pProgress = pProgress;
    m_check = pCheck != nullptr ? *pCheck : TPayloadCheck();
    m_nShown = m_nReached = -1;
    m_result = CURLE_FAILED_INIT;
    m_nHttpStatus = 0;
    m_nHave = m_nBase = 0;
    m_nAttempts = 0;
    m_bVerificationFailed = m_bWriteFailed = false;
    m_digest = {};

    if (m_bCancelled) {
        m_result = CURLE_ABORTED_BY_CALLBACK;
        return false;
    }
    if (pszUrl == nullptr || pszTargetFile == nullptr) return false;
    // An address cut to fit would fetch something else: refuse it instead.
    char szUrl[kUrlBytes];
    if (!WideToUtf8(szUrl, pszUrl, sizeof(szUrl))) return false;
    SkinUI::CStdioFile file(::_wfopen(pszTargetFile, L"wb"));
    if (!file) {
        Log("download: cannot create %s (error %lu)", WideToUtf8(pszTargetFile).c_str(), ::GetLastError());
        return false;
    }
    if (!m_hash.Start()) {
        Log("download: the system offers no SHA-256");
        return false;
    }
    Log("download: %s -> %s", szUrl, WideToUtf8(pszTargetFile).c_str());
    m_pFile = file.Get();

    bool bComplete = TransferWithRetries(szUrl) && Verify();
    m_pFile = nullptr;
    // Only a successful close has put every byte on the disk.
    bComplete = std::fclose(file.Release()) == 0 && bComplete;
    bComplete = bComplete && ::GetFileAttributesW(pszTargetFile) != INVALID_FILE_ATTRIBUTES;
    if (m_nReached >= 0 && m_nReached != m_nShown) Show(m_nReached);
    if (!bComplete) {
        ::DeleteFileW(pszTargetFile);
        Log("download: failed; the file is deleted");
    }
    return bComplete;
}

int CPackageDownload::ProgressPercent(curl_off_t nTotal, curl_off_t nNow)
{
    if (nTotal <= 0) return -1;
    if (nNow >= nTotal) return kMaxPercent;
    return nNow <= 0 ? 0 : static_cast<int>(nNow * kMaxPercent / nTotal);
}

bool CPackageDownload::TransferWithRetries(const char* pszUrl)
{
    for (int nAttempt = 1;; ++nAttempt) {
        const curl_off_t nHadBefore = m_nHave;
        if (Transfer(pszUrl)) return true;
        if (nAttempt >= kMaxAttempts || !ShouldResume(nHadBefore)) return false;
        if (!PauseBeforeAttempt(nAttempt)) return false;
    }
}

bool CPackageDownload::ShouldResume(curl_off_t nHadBefore) const
{
    // A restart from zero also counts as data having arrived.
    const bool bDataArrived = m_nHave != nHadBefore || (m_nBase == 0 && nHadBefore > 0);
    return bDataArrived && IsBrokenTransfer(m_result) && !m_bCancelled && !m_bVerificationFailed && !m_bWriteFailed;
}

bool CPackageDownload::PauseBeforeAttempt(int nAttempt)
{
    const auto pause = std::chrono::milliseconds(m_config.limits.nRetryPauseMs) * (1 << (nAttempt - 1));
    Log("download: connection broke at %" PRId64 " bytes; resuming in %.1f s (attempt %d of %d)",
        static_cast<int64_t>(m_nHave), std::chrono::duration<double>(pause).count(), nAttempt + 1, kMaxAttempts);
    const Clock::time_point tEnd = Clock::now() + pause;
    while (Clock::now() < tEnd) {
        if (m_bCancelled) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(kPauseSlice, tEnd - Clock::now()));
    }
    if (!m_bCancelled) return true;
    m_result = CURLE_ABORTED_BY_CALLBACK;
    Log("download: cancelled");
    return false;
}

bool CPackageDownload::Transfer(const char* pszUrl)
{
    CHttpsRequest request(m_config);
    CURL* const h = request.Handle();
    ++m_nAttempts;
    m_hCurl = h;
    m_nBase = m_nHave;
    m_bAnswerSeen = false;
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // The write function keeps file, digest and byte count in step, in large pieces.
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CPackageDownload::WriteCallback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CPackageDownload::DownloadProgressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, m_config.limits.nLowSpeedLimit);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_config.limits.nLowSpeedTime);
    // A plain range (not a resume offset): libcurl then hands over a whole-body answer too, which
    // OnData takes as a fresh start.
    const std::string strRange = std::to_string(static_cast<long long>(m_nBase)) + "-";
    if (m_nBase > 0) curl_easy_setopt(h, CURLOPT_RANGE, strRange.c_str());

    const Clock::time_point tStart = Clock::now();
    m_result = request.Perform(pszUrl);
    m_nHttpStatus = request.GetHttpStatus();
    m_hCurl = nullptr;
    Log("download: attempt %d from byte %" PRId64 ": HTTP %ld, %" PRId64 " bytes in %.2f s, %s", m_nAttempts,
        static_cast<int64_t>(m_nBase), m_nHttpStatus, static_cast<int64_t>(m_nHave - m_nBase), SecondsSince(tStart),
        m_result == CURLE_OK ? "complete" : curl_easy_strerror(m_result));
    return m_result == CURLE_OK;
}

size_t CPackageDownload::WriteCallback(char* pData, size_t nSize, size_t nCount, void* pClient)
{
    return static_cast<CPackageDownload*>(pClient)->OnData(pData, nSize * nCount);
}

size_t CPackageDownload::OnData(const char* pData, size_t nBytes)
{
    // Returning less than given ends the transfer with an error.
    if (!m_bAnswerSeen) {
        m_bAnswerSeen = true;
        if (!StartOverIfRangeIgnored()) return 0;
    }
    if (m_check.bVerify && static_cast<std::uint64_t>(m_nHave) + nBytes > m_check.nSize) {
        m_bVerificationFailed = true;
        Log("verify: the file grows beyond the announced %" PRIu64 " bytes", m_check.nSize);
        return 0;
    }
    if (std::fwrite(pData, 1, nBytes, m_pFile) != nBytes || !m_hash.Update(pData, nBytes)) {
        m_bWriteFailed = true;
        Log("download: writing the file failed at %" PRId64 " bytes", static_cast<int64_t>(m_nHave));
        return 0;
    }
    m_nHave += static_cast<curl_off_t>(nBytes);
    return nBytes;
}

bool CPackageDownload::StartOverIfRangeIgnored()
{
    long nStatus = 0;
    curl_easy_getinfo(m_hCurl, CURLINFO_RESPONSE_CODE, &nStatus);
    if (m_nBase == 0 || nStatus == 206) return true;
    Log("download: the server ignored the range (HTTP %ld); starting again from zero", nStatus);
    m_nBase = m_nHave = 0;
    // The bytes kept so far are dropped from the file and from the digest alike.
    const bool bOk = std::fflush(m_pFile) == 0 && std::fseek(m_pFile, 0, SEEK_SET) == 0 &&
                     ::_chsize(::_fileno(m_pFile), 0) == 0 && m_hash.Start();
    if (!bOk) m_bWriteFailed = true;
    return bOk;
}

bool CPackageDownload::Verify()
{
    if (!m_hash.Finish(m_digest)) {
        m_bWriteFailed = true;
        return false;
    }
    Log("download: %" PRId64 " bytes in %d attempt(s), sha256 %s", static_cast<int64_t>(m_nHave), m_nAttempts,
        CSha256::ToHex(m_digest).c_str());
    if (!m_check.bVerify) {
        Log("verify: the address record names no digest; not checked");
        return true;
    }
    if (static_cast<std::uint64_t>(m_nHave) != m_check.nSize) {
        Log("verify: FAILED, %" PRId64 " bytes instead of %" PRIu64, static_cast<int64_t>(m_nHave), m_check.nSize);
    } else if (m_digest != m_check.digest) {
        Log("verify: FAILED, sha256 should be %s", CSha256::ToHex(m_check.digest).c_str());
    } else {
        Log("verify: size and sha256 match");
        return true;
    }
    m_bVerificationFailed = true;
    return false;
}

int CPackageDownload::DownloadProgressCallback(void* pClient, curl_off_t nTotal, curl_off_t nNow, curl_off_t,
                                               curl_off_t)
{
    auto* const pThis = static_cast<CPackageDownload*>(pClient);
    if (pThis->m_bCancelled) return 1;  // non-zero aborts the transfer
    // Until the first data shows whether the range was honoured, the totals may be either kind.
    if (pThis->m_nBase > 0 && !pThis->m_bAnswerSeen) return 0;
    if (nTotal > 0) pThis->OnProgress(pThis->m_nBase + nTotal, pThis->m_nBase + nNow);
    return 0;
}

void CPackageDownload::OnProgress(curl_off_t nTotal, curl_off_t nNow)
{
    const int nPercent = ProgressPercent(nTotal, nNow);
    // The bar never moves back: after a fresh start it holds until the new transfer passes it.
    if (nPercent < 0 || nPercent < m_nReached) return;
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
