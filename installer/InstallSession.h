// What the wizard shares with its worker threads.
#pragma once

#include "DownloadUrlQuery.h"
#include "ExitCode.h"
#include "InstallLocation.h"
#include "InstallLog.h"
#include "InstallState.h"
#include "ServiceConfig.h"
#include "StepError.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

class CPackageDownload;
class CSetupRunner;

// Owned jointly by the wizard and every worker it starts, so a worker that outlives the wizard never
// touches freed memory. Workers reach the window only by posting messages through Post, which does
// nothing once the wizard has detached itself.
class CInstallSession {
public:
    // Worker results posted to the window (above the library's own WM_APP messages).
    static constexpr UINT WM_INSTALL_PROGRESS = WM_APP + 0x101;  // read the value with TakeProgress
    static constexpr UINT WM_INSTALL_FINISHED = WM_APP + 0x102;  // wParam: 1 done, 0 failed

    explicit CInstallSession(const TServiceConfig& config) : m_config(config) {}

    const TServiceConfig& GetConfig() const { return m_config; }
    // The install state (EInstallState), which selects the usage event reported next.
    int GetState() const { return m_nState; }
    void SetState(int nState) { m_nState = nState; }

    // Asks the web service for the download addresses and the payload check; blocks for at most the
    // query's time-out. The defaults are taken when the service does not give them (AddressQueryError
    // says why).
    void QueryAddresses();
    // The same on a thread of its own, so the wizard's window is built meanwhile.
    static void StartAddressQuery(const std::shared_ptr<CInstallSession>& pSession);
    // What the query gave, once it has ended (these wait for it).
    const CUrlBuffer& OnlineUrl() const;
    const CUrlBuffer& OfflineUrl() const;
    const TPayloadCheck& PayloadCheck() const;
    // Why the addresses are the defaults; no error when they came from the service.
    const CStepError& AddressQueryError() const;

    // The run's install log; workers open it (once) when a run starts.
    const CInstallLog& Log() const { return m_log; }
    // Opens the log at pszPath (null: the default name) unless it is open already; false on failure.
    [[nodiscard]] bool OpenLog(LPCWSTR pszPath = nullptr);
    // How the last run ended (EInstallOutcome).
    int GetOutcome() const { return m_nOutcome; }
    void SetOutcome(EInstallOutcome outcome) { m_nOutcome = outcome; }

    // Set before any worker starts: no window will attach, so downloads run without one and the
    // outcome report is sent on the worker's own thread before the run ends.
    void SetUnattended() { m_bUnattended = true; }
    bool IsUnattended() const { return m_bUnattended; }

    void AttachWindow(HWND hWnd);
    // The wizard is going: nothing more is posted, a running download ends soon, a running setup program
    // is ended with every process it started, and no settings are recorded any more. A recording already
    // under way is finished first, so the settings are never left half written.
    void DetachWindow();
    // Waits at most dwTimeoutMs for the installation runs still going (they end soon once detached), so
    // they can clean up before the process ends; false when one is still running.
    [[nodiscard]] bool WaitForRuns(DWORD dwTimeoutMs);
    bool Post(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Progress updates collapse into one queued message carrying the latest value.
    void PostProgress(int nPercent);
    int TakeProgress();

    // The download a worker is running, so DetachWindow can cancel it; null when none.
    void SetActiveDownload(CPackageDownload* pDownload);
    // The setup run a worker is running, so DetachWindow can end it; null when none.
    void SetActiveSetup(CSetupRunner* pRunner);
    // Runs record unless the wizard has been detached; false when it has (record did not run).
    [[nodiscard]] bool RecordUnlessDetached(const std::function<void()>& record);

    // An installation run holds one of these while it runs (see WaitForRuns).
    class CRunScope {
    public:
        explicit CRunScope(CInstallSession& session);
        ~CRunScope();
        CRunScope(const CRunScope&) = delete;
        CRunScope& operator=(const CRunScope&) = delete;

    private:
        CInstallSession& m_session;
    };

    // The installation folder of the last successful run (for starting the product).
    void SetInstallDir(LPCWSTR pszInstallDir);
    CPathBuffer GetInstallDir() const;

private:
    const TServiceConfig m_config;
    std::atomic<int> m_nState{INSTALL_STATE_START};
    CUrlBuffer m_onlineUrl;  // written once by the address query, read after m_addressesReady
    CUrlBuffer m_offlineUrl;
    std::promise<void> m_addressesKnown;
    std::shared_future<void> m_addressesReady = m_addressesKnown.get_future().share();
    TPayloadCheck m_payloadCheck;
    CStepError m_queryError;
    CInstallLog m_log;
    std::atomic<int> m_nOutcome{INSTALL_OUTCOME_DONE};
    std::atomic<bool> m_bUnattended{false};
    std::mutex m_logOpenLock;

    mutable std::mutex m_lock;  // guards the members below
    HWND m_hWnd = nullptr;
    bool m_bDetached = false;
    CPackageDownload* m_pDownload = nullptr;
    CSetupRunner* m_pSetup = nullptr;
    CPathBuffer m_installDir;
    int m_nRuns = 0;
    std::condition_variable m_runsEnded;

    std::atomic<int> m_nProgress{0};
    std::atomic<bool> m_bProgressQueued{false};
};

using InstallSessionPtr = std::shared_ptr<CInstallSession>;
