#include "InstallWorker.h"

#include "PackageDownload.h"
#include "SetupRunner.h"
#include "TextConvert.h"
#include "UsageReport.h"

#include <shlwapi.h>

#include <chrono>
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
    std::thread([pSession = std::move(pSession)] { Report(*pSession); }).detach();
}

void CInstallWorker::Report(CInstallSession& session)
{
    const bool bSent = CUsageReport(session.GetConfig()).ReportUsage(session.State());
    session.Log().Write("report: usage event for state %d %s", session.State().load(), bSent ? "sent" : "not sent");
}

void CInstallWorker::Run()
{
    m_pSession->OpenLog();
    CInstallLog& log = m_pSession->Log();
    const TPayloadCheck& check = m_pSession->PayloadCheck();
    log.Write("run: started; setup program %s", WideToUtf8(m_pSession->OnlineUrl().Get()).c_str());
    log.Write(
        "run: %s",
        check.bVerify
            ? ("expecting " + std::to_string(check.nSize) + " bytes, sha256 " + CSha256::ToHex(check.digest)).c_str()
            : "the address record names no size and digest");
    m_pSession->State() = INSTALL_STATE_DOWNLOADFAIL;
    m_pSession->Outcome() = INSTALL_OUTCOME_DOWNLOAD_FAILED;
    CPathBuffer downloadDir;
    CPathBuffer target;
    bool bDone = CInstallLocation::PrepareDownloadFolder(downloadDir, target);
    if (!bDone) log.Write("run: FAILED, the download folder cannot be made");
    bDone = bDone && Download(target) && Install(target);
    Finish(bDone);
}

bool CInstallWorker::Download(const CPathBuffer& target)
{
    CPackageDownload download(m_pSession->GetConfig());
    CProgressToWindow progress(*m_pSession);
    download.SetLog(&m_pSession->Log());
    m_pSession->SetActiveDownload(&download);
    const bool bOk =
        download.Download(m_pSession->OnlineUrl().Get(), target.Get(), &progress, &m_pSession->PayloadCheck());
    m_pSession->SetActiveDownload(nullptr);
    if (download.VerificationFailed()) {
        m_pSession->Outcome() = INSTALL_OUTCOME_VERIFY_FAILED;
        m_pSession->Log().Write("run: FAILED, the downloaded setup program is not the one the service named");
    } else if (!bOk) {
        m_pSession->Log().Write("run: FAILED, the setup program could not be downloaded (%s, HTTP %ld)",
                                curl_easy_strerror(download.GetResult()), download.GetHttpStatus());
    }
    return bOk && ::PathFileExistsW(target.Get());
}

bool CInstallWorker::Install(const CPathBuffer& target)
{
    CInstallLog& log = m_pSession->Log();
    m_pSession->State() = INSTALL_STATE_DOWNLOADSUC;
    m_pSession->Outcome() = INSTALL_OUTCOME_SETUP_FAILED;
    CPathBuffer installDir;
    if (!CInstallLocation::DefaultInstallDir(installDir) ||
        (!m_folderText.IsEmpty() && !CInstallLocation::InstallDirFromText(m_folderText.Get(), installDir))) {
        log.Write("run: FAILED, no usable installation folder for \"%s\"", WideToUtf8(m_folderText.Get()).c_str());
        return false;
    }
    SetupRunInfo info;
    if (!CSetupRunner::BuildSetupRunInfo(target.Get(), installDir.Get(), CSetupRunner::kSetupTimeout, info)) {
        log.Write("run: FAILED, the setup command line does not fit");
        return false;
    }
    log.Write("setup: running %s %s", WideToUtf8(info.szFile.Get()).c_str(),
              WideToUtf8(info.szParameters.Get()).c_str());
    const auto tStart = std::chrono::steady_clock::now();
    CSetupRunner runner;
    const bool bOk = runner.RunSetupProgram(&info) == 1;
    log.Write("setup: ended after %.2f s, exit code %lu%s",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count(), runner.GetExitCode(),
              runner.TimedOut() ? " (terminated at the time limit)" : "");
    log.WriteBlock("setup: output", runner.GetOutput());
    if (!bOk) {
        log.Write("run: FAILED, the setup program did not succeed");
        return false;
    }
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
    m_pSession->Outcome() = INSTALL_OUTCOME_DONE;
    m_pSession->Log().Write("settings: installation folder %s recorded", WideToUtf8(installDir.Get()).c_str());
}

void CInstallWorker::Finish(bool bDone)
{
    m_pSession->Log().Write("run: %s (outcome %d)", bDone ? "done" : "failed", m_pSession->Outcome().load());
    if (m_pSession->State() == INSTALL_STATE_USERABORT) {
        // The wizard reported the abort before it cancelled this run; a second report would count it twice.
        m_pSession->Log().Write("run: ended by the user; the abort is reported already");
    } else if (m_pSession->IsUnattended()) {
        Report(*m_pSession);
    } else {
        StartReport(m_pSession);
    }
    if (!bDone) m_pSession->Post(CInstallSession::WM_INSTALL_FINISHED, 0);
}
