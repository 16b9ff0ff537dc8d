// The package download: the setup program, fetched over HTTPS into a file, with progress.
#pragma once

#include "ServiceConfig.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>

// Receives the progress of a download, on the downloading thread.
class IDownloadProgress {
public:
    // nPercent lies in 0 ... 90 (the rest of the bar belongs to the setup run). Called only when the
    // value changed, at most kMaxUpdatesPerSecond times a second, and always for the last value reached;
    // never while the size of the download is unknown.
    virtual void OnDownloadProgress(int nPercent) = 0;

protected:
    ~IDownloadProgress() = default;
};

// Downloads one address into one file, replacing any earlier file of that name. The download fails on
// a transfer error, on an HTTP status of 400 or more, on a body shorter than its announced length, when
// it stays below the low-speed limit for the low-speed time, and when it is cancelled; a failed download
// leaves no file behind. On return the file is closed and the transfer handle released.
class CPackageDownload {
public:
    static constexpr int kMaxPercent = 90;
    static constexpr int kMaxUpdatesPerSecond = 60;
    // Far fewer receive calls, writes and progress calls than libcurl's default of 16 KB.
    static constexpr long kReceiveBufferBytes = 256 * 1024;

    explicit CPackageDownload(const TServiceConfig& config) : m_config(config) {}
    CPackageDownload(const CPackageDownload&) = delete;
    CPackageDownload& operator=(const CPackageDownload&) = delete;

    // Blocks until the file is complete or the download has failed; true when the file is complete.
    // pProgress may be null.
    bool Download(LPCWSTR pszUrl, LPCWSTR pszTargetFile, IDownloadProgress* pProgress);
    // From any thread: a running download ends soon as failed, and so does every later one.
    void Cancel() { m_bCancelled = true; }

    // Outcome of the last download, for the install log.
    CURLcode GetResult() const { return m_result; }
    long GetHttpStatus() const { return m_nHttpStatus; }

    // The percentage shown for nNow of nTotal bytes: nNow * 90 / nTotal rounded down, or -1 while the
    // total is unknown (0).
    static int ProgressPercent(curl_off_t nTotal, curl_off_t nNow);

private:
    using Clock = std::chrono::steady_clock;

    static int DownloadProgressCallback(void* pClient, curl_off_t nTotal, curl_off_t nNow, curl_off_t, curl_off_t);
    bool Transfer(const char* pszUrl, FILE* pFile);
    void OnProgress(curl_off_t nTotal, curl_off_t nNow);
    void Show(int nPercent);

    const TServiceConfig m_config;
    std::atomic<bool> m_bCancelled{false};
    IDownloadProgress* m_pProgress = nullptr;
    int m_nShown = -1;    // last value given to m_pProgress, -1 for none
    int m_nReached = -1;  // last value computed, -1 for none
    Clock::time_point m_tShown;
    CURLcode m_result = CURLE_OK;
    long m_nHttpStatus = 0;
};
