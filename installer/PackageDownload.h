// The package download: the setup program, fetched over HTTPS into a file, with progress.
#pragma once

#include "ServiceConfig.h"
#include "Sha256.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>

class CInstallLog;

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
// A connection that breaks after data arrived is resumed from the bytes kept, with a range request,
// after a pause of limits.nRetryPauseMs that doubles each time, for at most kMaxAttempts requests in
// all; a server that answers the range with the whole body makes the file start again from zero. The
// data is hashed (SHA-256) as it is written, so a payload check costs no second pass; with a check,
// a file of another size or digest fails the download (VerificationFailed).
class CPackageDownload {
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr int kMaxPercent = 90;
    static constexpr int kMaxUpdatesPerSecond = 60;
    // Far fewer receive calls, writes and progress calls than libcurl's default of 16 KB.
    static constexpr long kReceiveBufferBytes = 256 * 1024;

    explicit CPackageDownload(const TServiceConfig& config) : m_config(config) {}
    CPackageDownload(const CPackageDownload&) = delete;
    CPackageDownload& operator=(const CPackageDownload&) = delete;

    // Blocks until the file is complete or the download has failed; true when the file is complete.
    // pProgress may be null.
    bool Download(LPCWSTR pszUrl, LPCWSTR pszTargetFile, IDownloadProgress* pProgress,
                  const TPayloadCheck* pCheck = nullptr);
    // Steps, retries and the check go to this log (may be null); set before Download.
    void SetLog(CInstallLog* pLog) { m_pLog = pLog; }
    // From any thread: a running download ends soon as failed, and so does every later one.
    void Cancel() { m_bCancelled = true; }

    // Outcome of the last download, for the install log.
    CURLcode GetResult() const { return m_result; }
    long GetHttpStatus() const { return m_nHttpStatus; }
    // True when the file arrived but did not match the payload check (or outgrew its size).
    bool VerificationFailed() const { return m_bVerificationFailed; }
    // Requests made by the last download, resumptions included.
    int GetAttempts() const { return m_nAttempts; }
    // Bytes in the file when the last download ended, and their digest when it completed.
    curl_off_t GetBytes() const { return m_nHave; }
    const TSha256Digest& GetDigest() const { return m_digest; }

    // The percentage shown for nNow of nTotal bytes: nNow * 90 / nTotal rounded down, or -1 while the
    // total is unknown (0).
    static int ProgressPercent(curl_off_t nTotal, curl_off_t nNow);

private:
    using Clock = std::chrono::steady_clock;

    static int DownloadProgressCallback(void* pClient, curl_off_t nTotal, curl_off_t nNow, curl_off_t, curl_off_t);
    static size_t WriteCallback(char* pData, size_t nSize, size_t nCount, void* pClient);
    bool TransferWithRetries(const char* pszUrl);
    bool Transfer(const char* pszUrl);
    bool ShouldResume(curl_off_t nHadBefore) const;
    bool PauseBeforeAttempt(int nAttempt);
    size_t OnData(const char* pData, size_t nBytes);
    bool StartOverIfRangeIgnored();
    bool Verify();
    void OnProgress(curl_off_t nTotal, curl_off_t nNow);
    void Show(int nPercent);
    template <typename... TArgs>
    void Log(const char* pszFormat, TArgs... args) const;

    const TServiceConfig m_config;
    std::atomic<bool> m_bCancelled{false};
    IDownloadProgress* m_pProgress = nullptr;
    CInstallLog* m_pLog = nullptr;
    TPayloadCheck m_check;
    FILE* m_pFile = nullptr;
    CURL* m_hCurl = nullptr;  // the running attempt's handle
    CSha256 m_hash;
    TSha256Digest m_digest = {};
    curl_off_t m_nHave = 0;      // bytes written and hashed
    curl_off_t m_nBase = 0;      // where the running attempt started in the file
    bool m_bAnswerSeen = false;  // the running attempt's first data has been checked
    bool m_bVerificationFailed = false;
    bool m_bWriteFailed = false;
    int m_nAttempts = 0;
    int m_nShown = -1;    // last value given to m_pProgress, -1 for none
    int m_nReached = -1;  // last value computed, -1 for none
    Clock::time_point m_tShown;
    CURLcode m_result = CURLE_OK;
    long m_nHttpStatus = 0;
};
