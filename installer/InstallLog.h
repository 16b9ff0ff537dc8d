// The install log: a UTF-8 text file a support person reads to see what a run did and why it ended.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <mutex>
#include <string>

// Every line starts with the local date and time (milliseconds) and the writing thread's id. Each line is
// flushed at once, so the file is complete up to the last step even when the process is ended. All
// members may be called from any thread; writing to a log that is not open does nothing.
class CInstallLog {
public:
    // Opens the full path pszPath, made or emptied, or with null makes a new file under DefaultPath();
    // when that name is taken (a run started in the same second, or anything put there), under the
    // same name with -2 ... -9 and then with a random suffix. Every folder on the path is held, none may
    // be a link or junction, and the file's own folder must let no one but administrators change it
    // (DescriptorRules): a given path that fails is refused, and the default then goes into a fresh
    // protected folder VexmoraSetup-<random> made in the system's temporary folder instead. The file is
    // opened inside its held folder, never through a link, and must be found at its path afterwards; a
    // name that exists is never opened for the default. No child process inherits the file, and no one
    // else can write to, delete or rename it while it is open (reading is allowed). False when the file
    // cannot be made.
    [[nodiscard]] bool Open(LPCWSTR pszPath = nullptr);
    std::wstring Path() const;

    // One line from a printf format (UTF-8 texts).
    // Writing does not change what the log is (its file and name), so a const log can be written to.
    void Write(const char* pszFormat, ...) const __attribute__((format(printf, 2, 3)));
    // A titled block of program output, each of its lines indented, with its size.
    void WriteBlock(const char* pszTitle, const std::string& strText) const;

    // The preferred file name for the current local time: %TEMP%\VexmoraSetup-<yyyymmdd>-<hhmmss>.log.
    static std::wstring DefaultPath();

    // A line, stamped now, that every log this process opens afterwards starts with: what happened
    // before any run (at start-up) and belongs in its log.
    static void AddStartNote(const std::string& strText);

private:
    void WriteLine(const std::string& strLine) const;

    mutable std::mutex m_lock;  // guards the members below
    SkinUI::CFileHandle m_file;
    std::wstring m_strPath;
};
