/*
 * Runs one installation on a detached worker thread and sends the usage reports. Run holds a
 * CRunScope so WaitForRuns can wait for it, opens the log, then chains Download,
 * FromAcceptedPublisher, Install and RecordSettings with &&, so the first failing step stops the
 * rest. Before each stage the session's state and outcome are set to the failure that stage would
 * leave, so a failing step needs no further bookkeeping. The CHeldFile passed along keeps the
 * downloaded program from being changed between download and the end of setup. Finish reports the
 * usage event and posts the failure message, while success is posted by RecordSettings once the
 * settings are written.
 */
#include "InstallWorker.h"

#include "PackageDownload.h"
#include "SetupEnvironment.h"
#include "SetupRunner.h"
#include "SetupSignature.h"
#include "TextConvert.h"
#include "UsageReport.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Forwards download progress to the wizard.
class CProgressToWindow : public IDownloadProgress {
public:
    explicit CProgressToWindow(CInstallSession& session) : m_session(session) {}
    // Called on the download's thread; the session collapses successive values into one queued
    // message, so a fast download does not flood the window.
    void OnDownloadProgress(int nPercent) override { m_session.PostProgress(nPercent); }

private:
    CInstallSession& m_session;
};

// A setup program runs only when it comes from a publisher this program accepts (when it names none: one
// whose signature the system trusts); a refused one fails like a file that does not match its address
// record, and goes with the run's folder.
bool FromAcceptedPublisher(CInstallSession& session, const CPathBuffer& target, const CHeldFile& heldFile)
{
    // With an empty pin set the check relies on the system's trust, which the success line records
    // as "no publisher is pinned".
    const TPublisherPins& pins = BuiltInSetupSigners();
    CSetupSignature signature(pins);
    const bool bRuns = signature.Check(target.Get(), heldFile.Get());
    if (!bRuns) {
        // Replaces the DOWNLOAD_FAILED outcome that Run set, so a refused signature counts like a
        // payload that does not match its address record.
        session.SetOutcome(INSTALL_OUTCOME_VERIFY_FAILED);
        session.Log().Write("run: FAILED, the setup program is not from an accepted publisher: %s",
                            signature.Describe().c_str());
    } else {
        session.Log().Write("signature: %s: %s",
                            pins.IsEmpty() ? "no publisher is pinned" : "from an accepted publisher",
                            signature.Describe().c_str());
    }
    return bRuns;
}

}  // namespace

void CInstallWorker::Start(InstallSessionPtr pSession, const CPathBuffer& folderText)
{
    // The lambda owns the worker and with it a shared pointer to the session, so the session lives
    // as long as the run. The thread is detached; WaitForRuns is the only way to wait for it.
    std::thread([worker = CInstallWorker(std::move(pSession), folderText)]() mutable { worker.Run(); }).detach();
}

void CInstallWorker::StartReport(InstallSessionPtr pSession)
{
    // The thread keeps its own session pointer, so the report may still be sending after the
    // wizard has gone.
    std::thread([pSession = std::move(pSession)] { Report(*pSession); }).detach();
}

void CInstallWorker::Report(CInstallSession& session)
{
    CStepError error;
    // The state goes in as a callback, so ReportUsage reads it itself rather than getting a value
    // fixed here.
    const bool bSent = CUsageReport(session.GetConfig()).ReportUsage([&session] { return session.GetState(); }, &error);
    session.Log().Write("report: usage event for state %d %s%s%s", session.GetState(), bSent ? "sent" : "not sent",
                        bSent ? "" : ": ", bSent ? "" : error.Describe().c_str());
}

void CInstallWorker::Run()
{
    // Held through Finish as well, so a wizard waiting in WaitForRuns also waits for the folder
    // removal and the report.
    const CInstallSession::CRunScope running(*m_pSession);
    // Without a log the run still goes on: the log is for support, not a condition of installing.
    if (!m_pSession->OpenLog()) m_pSession->Log().Write("run: the install log cannot be written");
    const CInstallLog& log = m_pSession->Log();
    // These wait for the address query, so a run started before the query ends blocks here until
    // it does.
    const TPayloadCheck& check = m_pSession->PayloadCheck();
    const CStepError& queryError = m_pSession->AddressQueryError();
    if (queryError.IsError()) {
        log.Write("query: addresses are the defaults (%s)", queryError.Describe().c_str());
    } else {
        log.Write("query: addresses from the service");
    }
    log.Write("run: started; setup program %s", WideToUtf8(m_pSession->OnlineUrl().Get()).c_str());
    log.Write(
        "run: %s",
        check.bVerify
            ? ("expecting " + std::to_string(check.nSize) + " bytes, sha256 " + CSha256::ToHex(check.digest)).c_str()
            : "the address record names no size and digest");
    // If the download fails, nothing updates these again, so the report and the log show
    // DOWNLOADFAIL and DOWNLOAD_FAILED. Install and RecordSettings move them on as each stage is
    // passed.
    m_pSession->SetState(INSTALL_STATE_DOWNLOADFAIL);
    m_pSession->SetOutcome(INSTALL_OUTCOME_DOWNLOAD_FAILED);
    CSecureFolder downloadDir;
    CSecureFolder runDir;
    CSecureFolder tempDir;
    CPathBuffer target;
    std::string strWhy;
    // The temporary folder lies inside this run's folder, so removing runDir later also removes
    // it.
    bool bDone = CInstallLocation::PrepareDownloadFolder(downloadDir, runDir, target, strWhy) &&
                 runDir.CreateSubfolder(L"tmp", tempDir, strWhy);
    if (bDone) {
        log.Write("run: download folder %s (%s), this run's folder %s", WideToUtf8(downloadDir.Path().c_str()).c_str(),
                  downloadDir.Describe().c_str(), WideToUtf8(runDir.Path().c_str()).c_str());
        CHeldFile heldFile;
        // heldFile lives only in this branch, so the downloaded file is held from the download
        // through the end of Install and released before runDir is removed below.
        bDone = Download(runDir, target, heldFile) && FromAcceptedPublisher(*m_pSession, target, heldFile) &&
                Install(target, tempDir, heldFile);
    } else {
        log.Write("run: FAILED, the download folder cannot be used: %s", strWhy.c_str());
    }
    // Closed before the removal, so its open handle is not left inside the folder being deleted.
    tempDir.Close();
    if (runDir.IsOpen() && !runDir.Remove()) {
        log.Write("run: this run's folder %s could not be removed entirely", WideToUtf8(runDir.Path().c_str()).c_str());
    }
    Finish(bDone);
}

bool CInstallWorker::Download(const CSecureFolder& runDir, const CPathBuffer& target, CHeldFile& heldFile)
{
    CPackageDownload download(m_pSession->GetConfig());
    download.SetTargetFolder(runDir.Handle());
    CProgressToWindow progress(*m_pSession);
    download.SetLog(&m_pSession->Log());
    // Registered so DetachWindow can cancel the download, and cleared as soon as Download returns,
    // before this local object is destroyed.
    m_pSession->SetActiveDownload(&download);
    const bool bOk =
        download.Download(m_pSession->OnlineUrl().Get(), target.Get(), &progress, &m_pSession->PayloadCheck());
    m_pSession->SetActiveDownload(nullptr);
    // Tested before bOk, so a size or digest mismatch is logged and counted as VERIFY_FAILED
    // rather than as a plain download failure.
    if (download.VerificationFailed()) {
        m_pSession->SetOutcome(INSTALL_OUTCOME_VERIFY_FAILED);
        m_pSession->Log().Write("run: FAILED, the downloaded setup program is not the one the service named");
    } else if (!bOk) {
        m_pSession->Log().Write("run: FAILED, the setup program could not be downloaded (%s, HTTP %ld)",
                                download.GetError().Describe().c_str(), download.GetHttpStatus());
    }
    // The held file is taken only on success. If it is not valid, a successful download still
    // fails the run, because the later steps need the file held.
    if (bOk) heldFile = download.TakeHeldFile();
    return bOk && heldFile.IsValid();
}

bool CInstallWorker::Install(const CPathBuffer& target, const CSecureFolder& tempDir, CHeldFile& heldFile)
{
    const CInstallLog& log = m_pSession->Log();
    // From here on, a failure leaves the session at DOWNLOADSUC with SETUP_FAILED.
    m_pSession->SetState(INSTALL_STATE_DOWNLOADSUC);
    m_pSession->SetOutcome(INSTALL_OUTCOME_SETUP_FAILED);
    CPathBuffer installDir;
    // Starts from the default folder. A non-empty folder text replaces it, an empty text keeps the
    // default, and text that yields no folder fails the run.
    if (!CInstallLocation::DefaultInstallDir(installDir) ||
        (!m_folderText.IsEmpty() && !CInstallLocation::InstallDirFromText(m_folderText.Get(), installDir))) {
        log.Write("run: FAILED, no usable installation folder for \"%s\"", WideToUtf8(m_folderText.Get()).c_str());
        return false;
    }
    // Every folder on the way stays held until the setup program has ended.
    std::vector<CSecureFolder> aProductPath;
    std::string strWhy;
    if (!CInstallLocation::PrepareProductFolder(installDir.Get(), aProductPath, strWhy)) {
        log.Write("run: FAILED, the installation folder is refused: %s", strWhy.c_str());
        return false;
    }
    // back() is the product folder itself; the earlier entries are the folders on the way to it.
    log.Write("run: installation folder %s (%s)", WideToUtf8(aProductPath.back().Path().c_str()).c_str(),
              aProductPath.back().Describe().c_str());
    SetupRunInfo info;
    if (!CSetupRunner::BuildSetupRunInfo(target.Get(), installDir.Get(), CSetupRunner::kSetupTimeout, info)) {
        log.Write(
            "run: FAILED, the setup command line does not fit, or the folder holds a quote or a control character");
        return false;
    }
    // The program starts by its path: that path must still lead to the file checked and held.
    if (!heldFile.IsAt(target.Get())) {
        log.Write("run: FAILED, the setup program was moved or replaced before it could start");
        return false;
    }
    log.Write("setup: running %s %s", WideToUtf8(info.szFile.Get()).c_str(),
              WideToUtf8(info.szParameters.Get()).c_str());
    const auto tStart = std::chrono::steady_clock::now();
    CSetupRunner runner;
    // The environment is built around tempDir, so the setup program's temporary files land in this
    // run's folder and are removed with it.
    runner.SetEnvironment(CSetupEnvironment::ToBlock(CSetupEnvironment::Build(tempDir.Path())));
    // The program may read itself now; nobody may change it until its whole job has ended.
    runner.SetOnStarted([&heldFile, &log] {
        // If KeepReadOnly fails, the file stays under its stricter hold; the log notes this and
        // the run goes on.
        if (!heldFile.KeepReadOnly()) log.Write("setup: the program stays held against readers sharing less");
    });
    m_pSession->SetActiveSetup(&runner);
    // Only a result of 1 counts as success. The runner is unregistered right after, as the
    // download was, before it goes out of scope.
    const bool bOk = runner.RunSetupProgram(&info) == 1;
    m_pSession->SetActiveSetup(nullptr);
    log.Write("setup: ended after %.2f s, exit code %lu%s%s%s",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count(), runner.GetExitCode(),
              runner.TimedOut() ? " (terminated at the time limit)" : "",
              runner.LeftProcessRunning() ? " (a process it started was still running and is ended)" : "",
              runner.Cancelled() ? " (ended because the installer is closing)" : "");
    log.WriteBlock("setup: output", runner.GetOutput());
    if (!bOk) {
        log.Write("run: FAILED, the setup program did not succeed (%s)", runner.GetError().Describe().c_str());
        return false;
    }
    return RecordSettings(installDir);
}

bool CInstallWorker::RecordSettings(const CPathBuffer& installDir)
{
    const CInstallLog& log = m_pSession->Log();
    LSTATUS nPathError = ERROR_SUCCESS;
    // The session runs the lambda only while the wizard is attached; a detach that comes during
    // the recording waits for it to finish.
    const bool bRecorded = m_pSession->RecordUnlessDetached([&] {
        std::string strWhy;
        if (CInstallLocation::WriteSettingsIni(::GetSystemDefaultLangID(), strWhy)) {
            log.Write("settings: language written");
        } else {
            log.Write("settings: language not written: %s", strWhy.c_str());
        }
        // A failure that leaves no code gets ERROR_GEN_FAILURE, so it is not taken for success in
        // the checks below.
        if (!CInstallLocation::WriteInstallPath(installDir.Get(), HKEY_LOCAL_MACHINE, &nPathError) &&
            nPathError == ERROR_SUCCESS)
            nPathError = ERROR_GEN_FAILURE;
    });
    if (!bRecorded) {
        log.Write("run: FAILED, the installer closed before the settings were recorded");
        return false;
    }
    // The setup program makes the product's key; without it there is nothing to record the folder in,
    // and the run still counts as done. Any other failure is the registry's, and the log names it.
    const std::string strFolder = WideToUtf8(installDir.Get());
    if (nPathError == ERROR_SUCCESS) {
        log.Write("settings: installation folder %s recorded", strFolder.c_str());
    } else if (nPathError == ERROR_FILE_NOT_FOUND) {
        log.Write("settings: installation folder %s not recorded (the product's registry key does not exist)",
                  strFolder.c_str());
    } else {
        log.Write("settings: installation folder %s not recorded: FAILED, %s", strFolder.c_str(),
                  CStepError::Win32(static_cast<DWORD>(nPathError)).Describe().c_str());
    }
    // Set before the finished message is posted, so the finished page's start button finds the
    // folder already recorded.
    m_pSession->SetInstallDir(installDir.Get());
    m_pSession->SetState(INSTALL_STATE_DONE);
    m_pSession->SetOutcome(INSTALL_OUTCOME_DONE);
    m_pSession->Post(CInstallSession::WM_INSTALL_FINISHED, 1);
    return true;
}

void CInstallWorker::Finish(bool bDone)
{
    m_pSession->Log().Write("run: %s (outcome %d)", bDone ? "done" : "failed", m_pSession->GetOutcome());
    if (m_pSession->GetState() == INSTALL_STATE_USERABORT) {
        // The wizard reported the abort before it cancelled this run; a second report would count it twice.
        m_pSession->Log().Write("run: ended by the user; the abort is reported already");
    } else if (m_pSession->IsUnattended()) {
        // Unattended, no window keeps the process alive, so the report is sent on this thread
        // while the run scope is still held.
        Report(*m_pSession);
    } else {
        // On its own thread, so the run and WaitForRuns do not wait on the network.
        StartReport(m_pSession);
    }
    // Only failure is posted here; success was posted by RecordSettings.
    if (!bDone) m_pSession->Post(CInstallSession::WM_INSTALL_FINISHED, 0);
}
