// The installation steps that run on worker threads.
#pragma once

#include "InstallSession.h"
#include "PackageDownload.h"

// One installation run: prepares the download folder, downloads the setup program, runs it silently
// into the folder derived from the folder box's text, records the settings and reports the outcome.
// Progress and the final page reach the wizard only as messages posted through the session. Every step
// goes to the session's install log, and the run's outcome to the session.
class CInstallWorker {
public:
    CInstallWorker(InstallSessionPtr pSession, const CPathBuffer& folderText)
        : m_pSession(std::move(pSession)), m_folderText(folderText)
    {
    }

    void Run();

    // Starts Run on a thread of its own, which is never joined.
    static void Start(InstallSessionPtr pSession, const CPathBuffer& folderText);
    // Sends one usage report for the session's state on a thread of its own.
    static void StartReport(InstallSessionPtr pSession);
    // The same report on the calling thread, noted in the session's log.
    static void Report(CInstallSession& session);

private:
    // The download into the run's folder, made inside its held open; on success heldFile keeps the file
    // so that no one else can change it.
    bool Download(const CSecureFolder& runDir, const CPathBuffer& target, CHeldFile& heldFile);
    // Runs the setup program with the system's environment and tempDir for its temporary files, into the
    // product folder made ready first; heldFile keeps the program from being changed until it has ended.
    bool Install(const CPathBuffer& target, const CSecureFolder& tempDir, CHeldFile& heldFile);
    // Writes the settings before the finished page is asked for; false when the wizard went first.
    bool RecordSettings(const CPathBuffer& installDir);
    void Finish(bool bDone);

    InstallSessionPtr m_pSession;
    const CPathBuffer m_folderText;
};
