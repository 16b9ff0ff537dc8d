// The installer's wizard window.
#pragma once

#include "InstallSession.h"
#include "InstallerWindow.h"

// The wizard: four pages ("page_home", "page_install", "page_finished", "page_fail") built from
// "MainFrame.xml". Once its first paint is on the screen it starts libcurl, asks the web service for the
// download addresses and reports the start (nothing of the network delays the first picture), starts the installation
// on "btn_Install" and reports usage events; closing asks for confirmation first. The installation runs on worker
// threads that share a CInstallSession with the wizard and hand their results to the UI thread as messages.
class CMainFrame : public CInstallerWindow {
public:
    CMainFrame();
    // Detaches the workers, which may still run.
    ~CMainFrame() override;

    int GetInstallState() const { return m_pSession->GetState(); }
    void SetInstallState(int nState) { m_pSession->SetState(nState); }
    // What the wizard shares with the worker threads it starts.
    const InstallSessionPtr& GetSession() const { return m_pSession; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"MainFrame"; }
    SkinUI::CSkinString GetSkinFile() override { return L"MainFrame.xml"; }
    void OnSkinBuildFailed() override;

    void InitWindow() override;
    void Notify(SkinUI::TNotifyUI& msg) override;
    void OnNotifyClick(SkinUI::TNotifyUI& msg) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void OnFinalMessage(HWND hWnd) override;
    // Notes that the native window exists, for the start benchmark.
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // Notes the first paint and queues the network start-up behind it.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    // Queued by the first paint.
    static constexpr UINT WM_START_BACKGROUND = WM_APP + 0x103;

    // libcurl's global start-up, once, before anything of the network runs.
    void InitNetwork();
    // Once: the address query, which the installation waits for, and the start report; at the latest
    // when an installation starts, so a wizard that never painted still gets its addresses.
    void StartBackgroundWork();
    void SetProgress(int nPercent);
    void StartInstallThread();
    void StartReportThread();
    // Reports the user's abort and waits for the report to be sent.
    void ReportAbort();
    // Leaves the page for the progress page and starts an installation run.
    void StartInstallFrom(LPCTSTR pstrPage);
    void OnInstallFinished(bool bDone);
    // The install log names every page a run shows, for support and for tests of the real program.
    void LogPageShown(LPCTSTR pstrPage);

    void OnConsentChanged();
    void OpenLicence();
    // The folder dialog; the chosen folder goes into "edit_Installdir".
    void ChooseInstallFolder();
    void RunProduct();
    void OpenOfflinePackage();

    InstallSessionPtr m_pSession;
    bool m_bFirstPaintDone = false;
    bool m_bNetworkReady = false;
    bool m_bBackgroundStarted = false;
};
