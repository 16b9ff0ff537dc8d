// The installation steps that run on worker threads.
#pragma once

#include "InstallSession.h"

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
    bool Download(const CPathBuffer& target);
    bool Install(const CPathBuffer& target);
    void RecordSettings(const CPathBuffer& installDir);
    void Finish(bool bDone);

    InstallSessionPtr m_pSession;
    const CPathBuffer m_folderText;
};
