// A fresh folder under the temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Path() / strName as a Windows path text.
    std::wstring File(const std::wstring& strName) const { return (m_path / strName).wstring(); }

private:
    std::filesystem::path m_path;
};

// True when no one holds the file open: it is missing, or it can be opened with no sharing at all.
bool NoHandleOpen(const std::wstring& strFile);
// True when the process has ended (or no longer exists).
bool ProcessEnded(unsigned long dwProcessId);
