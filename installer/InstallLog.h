// The install log: a UTF-8 text file a support person reads to see what a run did and why it ended.
#pragma once

#include "core/Handles.h"

#include <windows.h>

#include <mutex>
#include <string>

// Every line starts with the local date and time (milliseconds) and the writing thread's id. Each line is
// flushed at once, so the file is complete up to the last step even when the process is ended. All
// members may be called from any thread; writing to a log that is not open does nothing.
class CInstallLog {
public:
    // Opens (replacing) pszPath, or with null a new %TEMP%\VexmoraSetup-<yyyymmdd>-<hhmmss>[-n].log;
    // false when the file cannot be made.
    bool Open(LPCWSTR pszPath = nullptr);
    std::wstring Path() const;

    // One line from a printf format (UTF-8 texts).
    void Write(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // A titled block of program output, each of its lines indented, with its size.
    void WriteBlock(const char* pszTitle, const std::string& strText);

    // The default file name for the current local time.
    static std::wstring DefaultPath();

private:
    void WriteLine(const std::string& strLine);

    mutable std::mutex m_lock;  // guards the members below
    SkinUI::CStdioFile m_file;
    std::wstring m_strPath;
};
