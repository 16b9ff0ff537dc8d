#include "InstallWorker.h"

#include "PackageDownload.h"
#include "SetupRunner.h"
#include "UsageReport.h"

#include <shlwapi.h>

#include <thread>

namespace {

// Forwards download progress to the wizard.
class CProgressToWindow : public IDownloadProgress {
public:
    explicit CProgressToWindow(CInstallSession& session) : m_session(session) {}
    void OnDownloadProgress(int nPercent) override { m_session.PostProgress(nPercent); }

private:
    CInstallSession& m_session;
};

}  // namespace

void CInstallWorker::Start(InstallSessionPtr pSession, const CPathBuffer& folderText)
{
    std::thread([worker = CInstallWorker(std::move(pSession), folderText)]() mutable { worker.Run(); }).detach();
}

void CInstallWorker::StartReport(InstallSessionPtr pSession)
{
    std::thread([pSession = std::move(pSession)] {
        CUsageReport(pSession->GetConfig()).ReportUsage(pSession->State());
    }).detach();
}

void CInstallWorker::Run()
{
    m_pSession->State() = INSTALL_STATE_DOWNLOADFAIL;
    CPathBuffer downloadDir;
    CPathBuffer target;
    const bool bDone =
        CInstallLocation::PrepareDownloadFolder(downloadDir, target) && Download(target) && Install(target);
    Finish(bDone);
}

bool CInstallWorker::Download(const CPathBuffer& target)
{
    CPackageDownload download(m_pSession->GetConfig());
    CProgressToWindow progress(*m_pSession);
    m_pSession->SetActiveDownload(&download);
    const bool bOk = download.Download(m_pSession->OnlineUrl().Get(), target.Get(), &progress);
    m_pSession->SetActiveDownload(nullptr);
    return bOk && ::PathFileExistsW(target.Get());
}

bool CInstallWorker::Install(const CPathBuffer& target)
{
    m_pSession->State() = INSTALL_STATE_DOWNLOADSUC;
    CPathBuffer installDir;
    if (!CInstallLocation::DefaultInstallDir(installDir)) return false;
    if (!m_folderText.IsEmpty() && !CInstallLocation::InstallDirFromText(m_folderText.Get(), installDir)) return false;

    SetupRunInfo info;
    if (!CSetupRunner::BuildSetupRunInfo(target.Get(), installDir.Get(), CSetupRunner::kSetupTimeout, info))
        return false;
    if (CSetupRunner().RunSetupProgram(&info) != 1) return false;
    RecordSettings(installDir);
    return true;
}

void CInstallWorker::RecordSettings(const CPathBuffer& installDir)
{
    CPathBuffer iniFile;
    if (CInstallLocation::SettingsIniFile(iniFile)) {
        CInstallLocation::WriteLanguageSetting(iniFile.Get(), ::GetSystemDefaultLangID());
    }
    m_pSession->SetInstallDir(installDir.Get());
    m_pSession->Post(CInstallSession::WM_INSTALL_FINISHED, 1);
    CInstallLocation::WriteInstallPath(installDir.Get());
    m_pSession->State() = INSTALL_STATE_DONE;
}

void CInstallWorker::Finish(bool bDone)
{
    StartReport(m_pSession);
    if (!bDone) m_pSession->Post(CInstallSession::WM_INSTALL_FINISHED, 0);
}
