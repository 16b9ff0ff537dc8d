/*
 * Shares one install run's state between the window thread and worker threads. A detached thread
 * queries the download addresses and then sets m_addressesKnown, while the address getters wait on
 * m_addressesReady before reading. m_lock guards the window handle, the detached flag, the active
 * download and setup runner, the run count and the install folder. DetachWindow cancels whatever
 * is active, and a runner registered after detaching is cancelled at once. CRunScope counts
 * running steps so that WaitForRuns can wait for them to end.
 */
#include "InstallSession.h"

#include "PackageDownload.h"
#include "SetupRunner.h"
#include "StartupProbe.h"

#include <chrono>

#include <thread>

void CInstallSession::QueryAddresses()
{
    // A failed query that recorded no error still gets a refusal, so AddressQueryError never reads
    // as success after a failure.
    if (!CDownloadUrlQuery(m_config).QueryDownloadUrls(m_onlineUrl, m_offlineUrl, &m_payloadCheck, &m_queryError) &&
        !m_queryError.IsError())
        m_queryError = CStepError::Refused("the service gave no addresses");
    // Set last, after every result has been stored.
    m_addressesKnown.set_value();
}

void CInstallSession::StartAddressQuery(const std::shared_ptr<CInstallSession>& pSession)
{
    // The lambda holds the shared pointer, so the session outlives the query even when the window
    // closes first.
    std::thread([pSession] {
        pSession->QueryAddresses();
        StartupProbe::Mark("addresses");
    }).detach();
}

const CUrlBuffer& CInstallSession::OnlineUrl() const
{
    m_addressesReady.wait();
    return m_onlineUrl;
}

const CUrlBuffer& CInstallSession::OfflineUrl() const
{
    m_addressesReady.wait();
    return m_offlineUrl;
}

const TPayloadCheck& CInstallSession::PayloadCheck() const
{
    m_addressesReady.wait();
    return m_payloadCheck;
}

const CStepError& CInstallSession::AddressQueryError() const
{
    m_addressesReady.wait();
    return m_queryError;
}

void CInstallSession::AttachWindow(HWND hWnd)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_hWnd = hWnd;
}

void CInstallSession::DetachWindow()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_hWnd = nullptr;
    m_bDetached = true;
    if (m_pDownload != nullptr) m_pDownload->Cancel();
    if (m_pSetup != nullptr) m_pSetup->Cancel();
}

bool CInstallSession::WaitForRuns(DWORD dwTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_runsEnded.wait_for(lock, std::chrono::milliseconds(dwTimeoutMs), [this] { return m_nRuns == 0; });
}

bool CInstallSession::Post(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_hWnd != nullptr && ::PostMessageW(m_hWnd, uMsg, wParam, lParam) != FALSE;
}

void CInstallSession::PostProgress(int nPercent)
{
    m_nProgress = nPercent;
    // Only the first call since the last TakeProgress posts a message; a failed post clears the
    // flag so the next call retries. For example, 10, 20 and 30 reported before the window reacts
    // give one message, and TakeProgress returns 30.
    if (!m_bProgressQueued.exchange(true) && !Post(WM_INSTALL_PROGRESS)) m_bProgressQueued = false;
}

int CInstallSession::TakeProgress()
{
    m_bProgressQueued = false;
    return m_nProgress;
}

void CInstallSession::SetActiveDownload(CPackageDownload* pDownload)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_pDownload = pDownload;
    // A download registered while no window is attached is cancelled unless the run is unattended.
    if (pDownload != nullptr && m_hWnd == nullptr && !m_bUnattended) pDownload->Cancel();
}

void CInstallSession::SetActiveSetup(CSetupRunner* pRunner)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_pSetup = pRunner;
    if (pRunner != nullptr && m_bDetached) pRunner->Cancel();
}

bool CInstallSession::RecordUnlessDetached(const std::function<void()>& record)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_bDetached) return false;
    record();
    return true;
}

CInstallSession::CRunScope::CRunScope(CInstallSession& session) : m_session(session)
{
    const std::lock_guard<std::mutex> lock(m_session.m_lock);
    ++m_session.m_nRuns;
}

CInstallSession::CRunScope::~CRunScope()
{
    const std::lock_guard<std::mutex> lock(m_session.m_lock);
    if (--m_session.m_nRuns == 0) m_session.m_runsEnded.notify_all();
}

void CInstallSession::SetInstallDir(LPCWSTR pszInstallDir)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // A path too long for the buffer leaves the folder empty rather than cut.
    if (!m_installDir.Assign(pszInstallDir)) m_installDir.Clear();
}

CPathBuffer CInstallSession::GetInstallDir() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_installDir;
}

bool CInstallSession::OpenLog(LPCWSTR pszPath)
{
    const std::lock_guard<std::mutex> lock(m_logOpenLock);
    // A log that is already open is kept, and the separate lock lets only one caller open it.
    return !m_log.Path().empty() || m_log.Open(pszPath);
}
