// The package download: the setup program, fetched over HTTPS into a file, with progress.
#pragma once

#include "HashingWriter.h"
#include "ServiceConfig.h"
#include "StepError.h"

#include "base/Handles.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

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

// A downloaded file, held open: while this lives nobody else can open the file for writing, rename it
// or delete it, and it can still be read and started by name (the loader opens it for reading and
// executing and shares reading and deleting). No single open can do that: an open that refuses writers
// cannot coexist with the one that wrote the file, so one open made with the file refuses renames and
// deletes from its first moment on, and a second one, made once the writing open is closed, refuses
// writers. That second open fails while anyone else still holds the file for writing; for the moment
// in between, the file's access rules (the system and administrators only) keep everyone else out.
// Once the program has started, KeepReadOnly trades both opens for one that only reads and shares only
// reading: nobody can write, rename or delete the file still, and a program that opens itself to read
// (sharing reading alone) can do so beside it.
class CHeldFile {
public:
    CHeldFile() = default;
    CHeldFile(SkinUI::CFileHandle hNoDelete, SkinUI::CFileHandle hNoWrite)
        : m_hNoDelete(std::move(hNoDelete)), m_hNoWrite(std::move(hNoWrite))
    {
    }

    bool IsValid() const { return m_hNoWrite.IsValid(); }
    // A handle that reads the file (no one can write to it meanwhile), to check it by; not to be closed.
    HANDLE Get() const { return m_hNoWrite.Get(); }
    // Holds the file with one open that reads and shares only reading; false (the file then stays held
    // as before) when the system refuses that open.
    bool KeepReadOnly();
    // True when strPath names the held file itself: the same file of the same volume, found at that path.
    bool IsAt(const std::wstring& strPath) const;

private:
    SkinUI::CFileHandle m_hNoDelete;  // GENERIC_READ | DELETE, shares reading and writing; none once read-only
    SkinUI::CFileHandle m_hNoWrite;   // GENERIC_READ, shares reading and deleting; then reading alone
};

// Downloads one address into a new file, made by its name inside its folder's open (the held folder
// SetTargetFolder gives, else one made for the call), with rules that let only the system and
// administrators open it, and found afterwards at the path asked for. Nothing that already exists at
// the name is opened or replaced, a file or a link alike: the download fails instead. A download whose
// size is declared by the payload check needs that much free space before it starts; one without a
// declared size may grow to kMaxUnknownSize bytes (a larger announced length is refused at once), so a
// server that never stops cannot fill the disk. From its creation the file is held (see
// CHeldFile): nobody else can rename or delete it, nor write to it while it is written. The download
// fails on a transfer error, on an HTTP status of 400 or more, on a body shorter than its announced
// length, when it stays below the low-speed limit for the low-speed time, and when it is cancelled; a
// failed download deletes its file through its own handle, so nothing is left behind. A complete file
// stays held until TakeHeldFile hands it over (or the next Download or the
// destructor lets it go); the transfer handle is released on return either way.
// A connection that breaks after data arrived is tried again after a pause of limits.nRetryPauseMs that
// doubles each time, for at most kMaxAttempts requests in all. The retry resumes from the bytes kept
// only when the first answer named a validator (a strong ETag, else a Last-Modified date) and its
// length: the range request carries "If-Range" with that validator, so a file that changed on the
// server comes whole (200) and the file starts again from zero with it. A part (206) that does not
// start at the asked offset or announces another total length is dropped and the next request starts
// again from zero; without a validator or a length, so does every retry. A server that splices despite
// If-Range, sending a part of another version of equal length, cannot be caught here: only the payload
// check of the whole file can. The data is written and hashed (SHA-256) on a thread beside the
// receiving one (CHashingWriter), so neither the disk nor the digest holds up the transfer and a payload
// check costs no second pass; the digest is the one of the bytes written, the file handed over. With a
// check, a file of another size or digest fails the download (VerificationFailed).
class CPackageDownload {
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr int kMaxPercent = 90;
    static constexpr int kMaxUpdatesPerSecond = 60;
    // Far fewer receive calls, writes and progress calls than libcurl's default of 16 KB.
    static constexpr long kReceiveBufferBytes = 256 * 1024;
    // The most a download without a declared size may bring; builds against the local stand-in stop soon.
#ifdef VEXMORA_SHORT_LIMITS
    static constexpr std::uint64_t kMaxUnknownSize = 64ull * 1024 * 1024;
#else
    static constexpr std::uint64_t kMaxUnknownSize = 2ull * 1024 * 1024 * 1024;
#endif

    explicit CPackageDownload(const TServiceConfig& config) : m_config(config) {}
    CPackageDownload(const CPackageDownload&) = delete;
    CPackageDownload& operator=(const CPackageDownload&) = delete;

    // Blocks until the file is complete or the download has failed; true when the file is complete.
    // pProgress may be null. An exception thrown by pProgress ends the download as failed; it never
    // crosses libcurl.
    [[nodiscard]] bool Download(LPCWSTR pszUrl, LPCWSTR pszTargetFile, IDownloadProgress* pProgress,
                                const TPayloadCheck* pCheck = nullptr);
    // The folder the file is made in, held by the caller until the download has ended (not closed here);
    // its path must be the target's folder.
    void SetTargetFolder(HANDLE hFolder)
    {
        m_hTargetFolder = hFolder;
    }
    // The file of the last complete download, still held; an empty holder after a failure or a take.
    CHeldFile TakeHeldFile()
    {
        return std::move(m_heldFile);
    }
    // Steps, retries and the check go to this log (may be null); set before Download.
    void SetLog(const CInstallLog* pLog)
    {
        m_pLog = pLog;
    }
    // From any thread: a running download ends soon as failed, and so does every later one.
    void Cancel()
    {
        m_bCancelled = true;
    }

    // Outcome of the last download, for the install log.
    CURLcode GetResult() const
    {
        return m_result;
    }
    long GetHttpStatus() const
    {
        return m_nHttpStatus;
    }
    // Why the last download failed: the system's error of a file step, libcurl's error of the transfer,
    // or a file that did not match its check; no error after a complete download.
    CStepError GetError() const;
    // True when the file arrived but did not match the payload check (or outgrew its size or the cap).
    bool VerificationFailed() const
    {
        return m_bVerificationFailed;
    }
    // Requests made by the last download, resumptions included.
    int GetAttempts() const
    {
        return m_nAttempts;
    }
    // Bytes in the file when the last download ended, and their digest when it completed.
    curl_off_t GetBytes() const
    {
        return m_nHave;
    }
    const TSha256Digest& GetDigest() const
    {
        return m_digest;
    }

    // The percentage shown for nNow of nTotal bytes: nNow * 90 / nTotal rounded down, or -1 while the
    // total is unknown (0).
    static int ProgressPercent(curl_off_t nTotal, curl_off_t nNow);

private:
    using Clock = std::chrono::steady_clock;

    // libcurl's callbacks; whatever they throw is caught inside and ends the transfer.
    static int DownloadProgressCallback(void* pClient, curl_off_t nTotal, curl_off_t nNow, curl_off_t,
                                        curl_off_t) noexcept;
    static size_t WriteCallback(char* pData, size_t nSize, size_t nCount, void* pClient) noexcept;
    // Notes the system's error of a failed file step (the first one counts).
    void FailedWith(DWORD dwError);
    // Notes an exception caught in a callback.
    void CallbackFailed();
    // Creates the file new and opens it for writing; false (logged) when anything is at the name.
    bool CreateNewFile(LPCWSTR pszTargetFile);
    // The new file's first open, made inside hFolder with the administrators-only rules.
    bool CreateInFolder(HANDLE hFolder, const std::wstring& strFolder, const std::wstring& strName);
    // False (logged) when the declared size does not fit the free space of the target's folder.
    bool HasRoomFor(const std::wstring& strFolder);
    // Closes the writing open and holds the file for reading; false when that fails.
    bool HoldCompleteFile();
    // Deletes the file through the open made with it.
    void DeleteFailedFile();
    bool TransferWithRetries(const char* pszUrl);
    bool Transfer(const char* pszUrl);
    // True when the next request may ask for the rest of the file instead of all of it.
    bool CanResume() const;
    bool ShouldRetry(curl_off_t nHadBefore) const;
    bool PauseBeforeAttempt(int nAttempt);
    size_t OnData(const char* pData, size_t nBytes);
    // Takes the first data of an attempt as the rest of the file or as a whole file; false ends it.
    bool TakeAnswer();
    // True when the part announced by Content-Range continues the file; else it is dropped.
    bool ContinuesTheFile();
    // Notes the validator and the length of a whole-file answer, for a later resumption.
    void RememberVersion();
    // One server header of the running answer, empty when it is missing, repeated or not plain text.
    std::string AnswerHeader(const char* pszName) const;
    // Empties the file and the digest; false (write failure) when the file cannot be cut.
    bool StartOver();
    bool Verify();
    void OnProgress(curl_off_t nTotal, curl_off_t nNow);
    // The last value reached, when it was not shown yet (the bar must end where the transfer did).
    void ShowLastProgress() noexcept;
    void Show(int nPercent);
    template <typename... TArgs>
    void Log(const char* pszFormat, TArgs... args) const;

    const TServiceConfig m_config;
    HANDLE m_hTargetFolder = nullptr;  // the caller's
    std::atomic<bool> m_bCancelled{false};
    IDownloadProgress* m_pProgress = nullptr;
    const CInstallLog* m_pLog = nullptr;
    TPayloadCheck m_check;
    SkinUI::CFileHandle m_hNoDelete;  // made with the file; also deletes it after a failure
    SkinUI::CFileHandle m_hWrite;     // the only writer while the transfer runs
    CHeldFile m_heldFile;             // the complete file until it is taken
    CURL* m_hCurl = nullptr;          // the running attempt's handle
    CHashingWriter m_writer;          // the file's writes and digest, beside the receiving thread
    TSha256Digest m_digest = {};
    std::string m_strValidator;   // of the whole-file answer the bytes kept came from; empty: none
    curl_off_t m_nTotal = -1;     // that answer's length, -1 when it announced none
    curl_off_t m_nHave = 0;       // bytes handed to m_writer
    curl_off_t m_nBase = 0;       // where the running attempt started in the file
    bool m_bAnswerSeen = false;   // the running attempt's first data has been checked
    bool m_bPartDropped = false;  // the running attempt's part did not continue the file
    bool m_bVerificationFailed = false;
    bool m_bWriteFailed = false;
    bool m_bCallbackFailed = false;   // a callback threw; the transfer was ended
    DWORD m_dwError = ERROR_SUCCESS;  // the system's error of the file step that failed
    int m_nAttempts = 0;
    int m_nShown = -1;    // last value given to m_pProgress, -1 for none
    int m_nReached = -1;  // last value computed, -1 for none
    Clock::time_point m_tShown;
    CURLcode m_result = CURLE_OK;
    long m_nHttpStatus = 0;
};
