#include "PackageDownload.h"

#include "HttpsRequest.h"
#include "InstallLog.h"
#include "RelativeFile.h"
#include "TextConvert.h"

#include <sddl.h>

#include <cinttypes>
#include <limits>
#include <thread>

namespace {

// The address travels as UTF-8 in a buffer of this many bytes.
constexpr size_t kUrlBytes = 520;
constexpr auto kMinUpdateInterval = std::chrono::microseconds(1000000 / CPackageDownload::kMaxUpdatesPerSecond);
// A pause before a resumption is waited out in slices this long, so a cancel ends it soon.
constexpr auto kPauseSlice = std::chrono::milliseconds(20);
// A longer answer header (validator, part) is not believed.
constexpr size_t kMaxHeaderBytes = 256;
// The file is created with these rules alone: only the system and administrators may open it, so
// nobody else can slip in while neither of the download's opens refuses writers.
constexpr wchar_t kAdministratorsOnly[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)";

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

// Reads the decimal digits at psz (no sign, no space) and moves past them; false when there are none
// or the number does not fit.
bool ReadNumber(const char*& psz, curl_off_t& nValue)
{
    if (*psz < '0' || *psz > '9') return false;
    nValue = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz) {
        if (nValue > (std::numeric_limits<curl_off_t>::max() - 9) / 10) return false;
        nValue = nValue * 10 + (*psz - '0');
    }
    return true;
}

// The numbers of a Content-Range of exactly "bytes <first>-<last>/<total>".
bool ParseContentRange(const std::string& strRange, curl_off_t& nFirst, curl_off_t& nLast, curl_off_t& nTotal)
{
    static constexpr char kUnit[] = "bytes ";
    if (strRange.compare(0, sizeof(kUnit) - 1, kUnit) != 0) return false;
    const char* psz = strRange.c_str() + sizeof(kUnit) - 1;
    if (!ReadNumber(psz, nFirst) || *psz != '-') return false;
    ++psz;
    if (!ReadNumber(psz, nLast) || *psz != '/') return false;
    ++psz;
    return ReadNumber(psz, nTotal) && *psz == '\0';
}

// An entity tag that may go into If-Range: quoted, not weak ("W/" first), nothing but tag characters.
bool IsStrongEntityTag(const std::string& strTag)
{
    return strTag.size() >= 2 && strTag.front() == '"' && strTag.find_first_of("\" ", 1) == strTag.size() - 1;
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
    m_heldFile = CHeldFile();
    m_pProgress = pProgress;
    m_check = pCheck != nullptr ? *pCheck : TPayloadCheck();
    m_nShown = m_nReached = -1;
    m_result = CURLE_FAILED_INIT;
    m_nHttpStatus = 0;
    m_nHave = m_nBase = 0;
    m_nTotal = -1;
    m_strValidator.clear();
    m_nAttempts = 0;
    m_bVerificationFailed = m_bWriteFailed = m_bPartDropped = m_bCallbackFailed = false;
    m_dwError = ERROR_SUCCESS;
    m_digest = {};

    if (m_bCancelled) {
        m_result = CURLE_ABORTED_BY_CALLBACK;
        return false;
    }
    if (pszUrl == nullptr || pszTargetFile == nullptr) return false;
    // An address cut to fit would fetch something else: refuse it instead.
    char szUrl[kUrlBytes];
    if (!WideToUtf8(szUrl, pszUrl, sizeof(szUrl))) return false;
    if (!CSha256().Start()) {
        Log("download: the system offers no SHA-256");
        return false;
    }
    if (!CreateNewFile(pszTargetFile)) return false;
    Log("download: %s -> %s", szUrl, WideToUtf8(pszTargetFile).c_str());

    const bool bTransferred = TransferWithRetries(szUrl);
    ShowLastProgress();
    const bool bComplete = bTransferred && !m_bCallbackFailed && Verify() && HoldCompleteFile();
    if (!bComplete) DeleteFailedFile();
    return bComplete;
}

bool CHeldFile::KeepReadOnly()
{
    if (!m_hNoWrite) return false;
    SkinUI::CFileHandle hNoDelete = std::move(m_hNoDelete);
    hNoDelete.Reset();
    // Only the system and administrators may open the file, so nobody else slips in between.
    SkinUI::CFileHandle hReadOnly(::ReOpenFile(m_hNoWrite.Get(), GENERIC_READ, FILE_SHARE_READ, 0));
    if (!hReadOnly) return false;
    m_hNoWrite = std::move(hReadOnly);
    return true;
}

bool CHeldFile::IsAt(const std::wstring& strPath) const
{
    if (!m_hNoWrite || !RelativeFile::IsAt(m_hNoWrite.Get(), strPath)) return false;
    const SkinUI::CFileHandle hByName(::CreateFileW(strPath.c_str(), FILE_READ_ATTRIBUTES,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION held = {};
    BY_HANDLE_FILE_INFORMATION named = {};
    return hByName && ::GetFileInformationByHandle(m_hNoWrite.Get(), &held) &&
           ::GetFileInformationByHandle(hByName.Get(), &named) &&
           held.dwVolumeSerialNumber == named.dwVolumeSerialNumber && held.nFileIndexHigh == named.nFileIndexHigh &&
           held.nFileIndexLow == named.nFileIndexLow;
}

bool CPackageDownload::CreateNewFile(LPCWSTR pszTargetFile)
{
    const std::wstring strTarget = pszTargetFile;
    const size_t nSeparator = strTarget.find_last_of(L'\\');
    if (nSeparator == std::wstring::npos || nSeparator + 1 >= strTarget.size()) {
        FailedWith(ERROR_INVALID_NAME);
        Log("download: %s names no file in a folder", WideToUtf8(pszTargetFile).c_str());
        return false;
    }
    std::wstring strFolder = strTarget.substr(0, nSeparator);
    if (strFolder.size() == 2 && strFolder[1] == L':') strFolder += L'\\';
    const std::wstring strName = strTarget.substr(nSeparator + 1);
    if (!HasRoomFor(strFolder)) return false;
    if (m_hTargetFolder != nullptr) {
        if (!RelativeFile::IsAt(m_hTargetFolder, strFolder)) {
            FailedWith(ERROR_CANT_ACCESS_FILE);
            Log("download: the held folder is %s, not the target's folder",
                WideToUtf8(RelativeFile::FinalPath(m_hTargetFolder).c_str()).c_str());
            return false;
        }
        return CreateInFolder(m_hTargetFolder, strFolder, strName);
    }
    DWORD dwError = ERROR_SUCCESS;
    const SkinUI::CFileHandle hFolder =
        RelativeFile::OpenFolder(strFolder, FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, dwError);
    if (!hFolder) {
        FailedWith(dwError);
        Log("download: cannot open the folder %s (error %lu)", WideToUtf8(strFolder.c_str()).c_str(), dwError);
        return false;
    }
    return CreateInFolder(hFolder.Get(), strFolder, strName);
}

bool CPackageDownload::HasRoomFor(const std::wstring& strFolder)
{
    if (!m_check.bVerify) return true;
    ULARGE_INTEGER free = {};
    if (!::GetDiskFreeSpaceExW(strFolder.c_str(), &free, nullptr, nullptr)) return true;
    if (free.QuadPart >= m_check.nSize) return true;
    FailedWith(ERROR_DISK_FULL);
    Log("download: the setup program needs %" PRIu64 " bytes, the disk has %" PRIu64 " free", m_check.nSize,
        static_cast<std::uint64_t>(free.QuadPart));
    return false;
}

bool CPackageDownload::CreateInFolder(HANDLE hFolder, const std::wstring& strFolder, const std::wstring& strName)
{
    const std::wstring strPath = (strFolder.back() == L'\\' ? strFolder : strFolder + L"\\") + strName;
    const std::string strUtf8 = WideToUtf8(strPath.c_str());
    SkinUI::CLocalMemory<PSECURITY_DESCRIPTOR> pRules;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdministratorsOnly, SDDL_REVISION_1, pRules.Put(),
                                                                nullptr)) {
        FailedWith(::GetLastError());
        Log("download: cannot make the access rules of %s (error %lu)", strUtf8.c_str(), m_dwError);
        return false;
    }
    // Each failure below also notes its error for the step's result.
    // Made new, never opening what is there already, and a link at the name is not followed. This open
    // refuses renames and deletes from the first moment on; it has to share writing with the writing
    // open made next.
    TRelativeOpen how;
    how.mode = TRelativeOpen::EMode::Create;
    how.access = GENERIC_READ | DELETE;
    how.dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
    how.pDescriptor = pRules.Get();
    DWORD dwError = ERROR_SUCCESS;
    m_hNoDelete = RelativeFile::Open(hFolder, strName, how, dwError);
    if (!m_hNoDelete) {
        FailedWith(dwError);
        if (dwError == ERROR_FILE_EXISTS || dwError == ERROR_ALREADY_EXISTS) {
            Log("download: cannot create %s: a file, link or folder of that name exists already", strUtf8.c_str());
        } else {
            Log("download: cannot create %s (error %lu)", strUtf8.c_str(), dwError);
        }
        return false;
    }
    // The writing open refuses other writers. It fails while anyone else holds the new file for writing,
    // and whatever was written and closed in between is cut away.
    m_hWrite.Reset(::ReOpenFile(m_hNoDelete.Get(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, 0));
    if (!m_hWrite) {
        FailedWith(::GetLastError());
        Log("download: cannot write %s (error %lu); someone else has it open", strUtf8.c_str(), m_dwError);
        DeleteFailedFile();
        return false;
    }
    // Checked once nobody else can write: the open made must be the file asked for.
    if (!RelativeFile::IsAt(m_hNoDelete.Get(), strPath)) {
        FailedWith(ERROR_CANT_ACCESS_FILE);
        Log("download: the new file is at %s, not %s",
            WideToUtf8(RelativeFile::FinalPath(m_hNoDelete.Get()).c_str()).c_str(), strUtf8.c_str());
        DeleteFailedFile();
        return false;
    }
    if (!StartOver()) {
        DeleteFailedFile();
        return false;
    }
    return true;
}

bool CPackageDownload::HoldCompleteFile()
{
    // Every byte is in the file (Verify waited for the writer). It is not flushed to the disk: the setup
    // program and the signature check read it through the system's cache, and a run lost to a crash is
    // started again anyway. No open that refuses writers can exist next to the writing one, so it goes first.
    m_hWrite.Reset();
    SkinUI::CFileHandle hNoWrite(::ReOpenFile(m_hNoDelete.Get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, 0));
    if (!hNoWrite) {
        FailedWith(::GetLastError());
        Log("download: cannot hold the file against writers (error %lu); someone else opened it for writing",
            m_dwError);
        return false;
    }
    m_heldFile = CHeldFile(std::move(m_hNoDelete), std::move(hNoWrite));
    return true;
}

void CPackageDownload::DeleteFailedFile()
{
    if (!m_hNoDelete) return;
    // Through the open made with the file, never by name.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    const bool bDeleted = ::SetFileInformationByHandle(m_hNoDelete.Get(), FileDispositionInfo, &disposition,
                                                       sizeof(disposition)) != FALSE;
    const DWORD dwError = ::GetLastError();
    // The writer lets go of the handle before it is closed.
    m_writer.Drain();
    m_hWrite.Reset();
    m_hNoDelete.Reset();
    if (bDeleted) {
        Log("download: failed; the file is deleted");
    } else {
        Log("download: failed; the file could not be deleted (error %lu)", dwError);
    }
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
        // A resumption starts where the file ends, and a failed write ends the download.
        if (!m_writer.Drain() && !m_bWriteFailed) {
            m_bWriteFailed = true;
            Log("download: writing the file failed at %" PRId64 " bytes (error %lu)", static_cast<int64_t>(m_nHave),
                m_writer.GetError());
        }
        if (nAttempt >= kMaxAttempts || !ShouldRetry(nHadBefore)) return false;
        if (!PauseBeforeAttempt(nAttempt)) return false;
    }
}

bool CPackageDownload::CanResume() const
{
    return !m_strValidator.empty() && m_nTotal > 0 && m_nHave < m_nTotal;
}

bool CPackageDownload::ShouldRetry(curl_off_t nHadBefore) const
{
    // A restart from zero also counts as data having arrived.
    const bool bDataArrived = m_nHave != nHadBefore || (m_nBase == 0 && nHadBefore > 0);
    const bool bWorthAnother = m_bPartDropped || (bDataArrived && IsBrokenTransfer(m_result));
    return bWorthAnother && !m_bCancelled && !m_bVerificationFailed && !m_bWriteFailed && !m_bCallbackFailed;
}

bool CPackageDownload::PauseBeforeAttempt(int nAttempt)
{
    const auto pause = std::chrono::milliseconds(m_config.limits.nRetryPauseMs) * (1 << (nAttempt - 1));
    Log("download: %s at %" PRId64 " bytes; trying again in %.1f s (attempt %d of %d)",
        m_bPartDropped ? "the part was dropped" : "connection broke", static_cast<int64_t>(m_nHave),
        std::chrono::duration<double>(pause).count(), nAttempt + 1, kMaxAttempts);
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
    if (m_nHave > 0 && !CanResume()) {
        Log("download: the server named %s to resume by; starting again from zero",
            m_strValidator.empty() ? "no ETag or Last-Modified date" : "no length");
        if (!StartOver()) {
            m_result = CURLE_WRITE_ERROR;
            return false;
        }
    }
    m_nBase = m_nHave;
    m_bAnswerSeen = m_bPartDropped = false;
    // A plain range (not a resume offset): libcurl then hands over a whole-body answer too, which
    // TakeAnswer takes as a fresh start. If-Range makes a server whose file changed send it whole.
    const std::string strRange = std::to_string(static_cast<long long>(m_nBase)) + "-";
    CCurlSlist headers;
    if (m_nBase > 0) {
        headers.Reset(curl_slist_append(nullptr, ("If-Range: " + m_strValidator).c_str()));
        if (!headers) {
            m_result = CURLE_OUT_OF_MEMORY;
            return false;
        }
    }
    CHttpsRequest request(m_config);
    CURL* const h = request.Handle();
    ++m_nAttempts;
    m_hCurl = h;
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
    if (m_nBase > 0) {
        curl_easy_setopt(h, CURLOPT_RANGE, strRange.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.Get());
    }

    const Clock::time_point tStart = Clock::now();
    m_result = request.Perform(pszUrl);
    m_nHttpStatus = request.GetHttpStatus();
    m_hCurl = nullptr;
    Log("download: attempt %d from byte %" PRId64 ": HTTP %ld, %" PRId64 " bytes in %.2f s, %s", m_nAttempts,
        static_cast<int64_t>(m_nBase), m_nHttpStatus, static_cast<int64_t>(m_nHave - m_nBase), SecondsSince(tStart),
        m_result == CURLE_OK ? "complete" : curl_easy_strerror(m_result));
    return m_result == CURLE_OK;
}

size_t CPackageDownload::WriteCallback(char* pData, size_t nSize, size_t nCount, void* pClient) noexcept
{
    auto* const pThis = static_cast<CPackageDownload*>(pClient);
    try {
        return pThis->OnData(pData, nSize * nCount);
    } catch (...) {
        // Returning less than given ends the transfer with an error.
        pThis->CallbackFailed();
        return 0;
    }
}

void CPackageDownload::FailedWith(DWORD dwError)
{
    if (m_dwError == ERROR_SUCCESS) m_dwError = dwError != ERROR_SUCCESS ? dwError : ERROR_GEN_FAILURE;
}

void CPackageDownload::CallbackFailed()
{
    m_bCallbackFailed = true;
    // The log may be what threw; it is asked once more, and what it throws now is dropped.
    try {
        Log("download: FAILED, an error inside the transfer ended it");
    } catch (...) {
    }
}

CStepError CPackageDownload::GetError() const
{
    if (m_dwError != ERROR_SUCCESS) return CStepError::Win32(m_dwError);
    if (m_bVerificationFailed) return CStepError::Refused("the file does not match its address record");
    if (m_bCallbackFailed) return CStepError::Refused("an error inside the transfer ended it");
    if (m_result != CURLE_OK) return CStepError::Curl(m_result);
    return m_heldFile.IsValid() ? CStepError() : CStepError::Refused("no file was downloaded");
}

size_t CPackageDownload::OnData(const char* pData, size_t nBytes)
{
    // Returning less than given ends the transfer with an error.
    if (!m_bAnswerSeen) {
        m_bAnswerSeen = true;
        if (!TakeAnswer()) return 0;
    }
    const auto nAfter = static_cast<std::uint64_t>(m_nHave) + nBytes;
    if (m_check.bVerify && nAfter > m_check.nSize) {
        m_bVerificationFailed = true;
        Log("verify: the file grows beyond the announced %" PRIu64 " bytes", m_check.nSize);
        return 0;
    }
    if (!m_check.bVerify && nAfter > kMaxUnknownSize) {
        m_bVerificationFailed = true;
        Log("download: FAILED, no size was declared and the file grows beyond %" PRIu64 " bytes", kMaxUnknownSize);
        return 0;
    }
    if (m_nTotal >= 0 && nAfter > static_cast<std::uint64_t>(m_nTotal)) {
        Log("download: the server sends more than the %" PRId64 " bytes it announced", static_cast<int64_t>(m_nTotal));
        return 0;
    }
    if (!m_writer.Write(pData, nBytes)) {
        m_bWriteFailed = true;
        FailedWith(m_writer.GetError());
        Log("download: writing the file failed at %" PRId64 " bytes (error %lu)", static_cast<int64_t>(m_nHave),
            m_dwError);
        return 0;
    }
    m_nHave += static_cast<curl_off_t>(nBytes);
    return nBytes;
}

bool CPackageDownload::TakeAnswer()
{
    long nStatus = 0;
    curl_easy_getinfo(m_hCurl, CURLINFO_RESPONSE_CODE, &nStatus);
    if (nStatus == 206) {
        if (m_nBase > 0) return ContinuesTheFile();
        Log("download: the server sent a part (HTTP 206) when asked for the whole file");
        return false;
    }
    if (m_nBase > 0) {
        Log("download: the file changed or the server ignored the range (HTTP %ld); starting again from zero", nStatus);
        if (!StartOver()) return false;
    }
    RememberVersion();
    if (!m_check.bVerify && m_nTotal >= 0 && static_cast<std::uint64_t>(m_nTotal) > kMaxUnknownSize) {
        m_bVerificationFailed = true;
        Log("download: FAILED, no size was declared and the server announces %" PRId64 " bytes, more than %" PRIu64,
            static_cast<int64_t>(m_nTotal), kMaxUnknownSize);
        return false;
    }
    return true;
}

bool CPackageDownload::ContinuesTheFile()
{
    const std::string strRange = AnswerHeader("Content-Range");
    curl_off_t nFirst = 0;
    curl_off_t nLast = 0;
    curl_off_t nTotal = 0;
    if (ParseContentRange(strRange, nFirst, nLast, nTotal) && nFirst == m_nBase && nTotal == m_nTotal &&
        nLast == nTotal - 1) {
        Log("download: the server continues the file from byte %" PRId64, static_cast<int64_t>(nFirst));
        return true;
    }
    Log("download: the part \"%s\" does not continue the file at byte %" PRId64 " of %" PRId64
        "; dropped, starting again from zero",
        strRange.c_str(), static_cast<int64_t>(m_nBase), static_cast<int64_t>(m_nTotal));
    m_bPartDropped = StartOver();
    return false;
}

void CPackageDownload::RememberVersion()
{
    m_strValidator = AnswerHeader("ETag");
    if (!IsStrongEntityTag(m_strValidator)) {
        // A date stands in for a tag only when it lies a second or more before the answer was sent;
        // the same second may have held two versions.
        m_strValidator = AnswerHeader("Last-Modified");
        const time_t tModified = curl_getdate(m_strValidator.c_str(), nullptr);
        const time_t tSent = curl_getdate(AnswerHeader("Date").c_str(), nullptr);
        if (tModified == -1 || tSent == -1 || tSent - tModified < 1) m_strValidator.clear();
    }
    if (curl_easy_getinfo(m_hCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &m_nTotal) != CURLE_OK) m_nTotal = -1;
}

std::string CPackageDownload::AnswerHeader(const char* pszName) const
{
    curl_header* pHeader = nullptr;
    if (curl_easy_header(m_hCurl, pszName, 0, CURLH_HEADER, -1, &pHeader) != CURLHE_OK || pHeader->amount != 1) {
        return std::string();
    }
    const std::string strValue = pHeader->value;
    // It may go back to the server in a request header: printable ASCII only.
    if (strValue.size() > kMaxHeaderBytes) return std::string();
    for (const char ch : strValue) {
        if (ch < 0x20 || ch > 0x7E) return std::string();
    }
    return strValue;
}

bool CPackageDownload::StartOver()
{
    m_nBase = m_nHave = 0;
    // The bytes kept so far are dropped from the file and from the digest alike; nothing still queued may
    // land in the file after it was cut.
    m_writer.Drain();
    const LARGE_INTEGER zero = {};
    const bool bOk = ::SetFilePointerEx(m_hWrite.Get(), zero, nullptr, FILE_BEGIN) && ::SetEndOfFile(m_hWrite.Get()) &&
                     m_writer.Start(m_hWrite.Get());
    if (!bOk) {
        m_bWriteFailed = true;
        FailedWith(::GetLastError());
        Log("download: the file cannot be emptied (error %lu)", m_dwError);
    }
    return bOk;
}

bool CPackageDownload::Verify()
{
    if (!m_writer.Finish(m_digest)) {
        m_bWriteFailed = true;
        Log("download: writing the file failed (error %lu)", m_writer.GetError());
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
                                               curl_off_t) noexcept
{
    auto* const pThis = static_cast<CPackageDownload*>(pClient);
    if (pThis->m_bCancelled) return 1;  // non-zero aborts the transfer
    // Until the first data shows whether the range was honoured, the totals may be either kind; those of
    // a dropped part count for nothing.
    if ((pThis->m_nBase > 0 && !pThis->m_bAnswerSeen) || pThis->m_bPartDropped) return 0;
    try {
        if (nTotal > 0) pThis->OnProgress(pThis->m_nBase + nTotal, pThis->m_nBase + nNow);
    } catch (...) {
        pThis->CallbackFailed();
        return 1;
    }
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

void CPackageDownload::ShowLastProgress() noexcept
{
    if (m_bCallbackFailed || m_nReached < 0 || m_nReached == m_nShown) return;
    try {
        Show(m_nReached);
    } catch (...) {
        CallbackFailed();
    }
}

void CPackageDownload::Show(int nPercent)
{
    m_nShown = nPercent;
    m_tShown = Clock::now();
    if (m_pProgress != nullptr) m_pProgress->OnDownloadProgress(nPercent);
}
