// A fresh folder under the temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

class CTempFolder {
public:
    CTempFolder()
    {
        static std::atomic<int> s_nFolders{0};
        const std::wstring strName = L"vexmora-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(s_nFolders++) + L"-" + std::to_wstring(::GetTickCount64());
        m_path = std::filesystem::temp_directory_path() / strName;
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Path() / strName as a Windows path text.
    std::wstring File(const std::wstring& strName) const { return (m_path / strName).wstring(); }
    // Writes a file below the folder, creating sub-folders; the name may use either separator. Returns
    // its path.
    std::wstring Write(const std::wstring& strName, const std::string& bytes) const
    {
        const std::filesystem::path path = m_path / std::filesystem::path(strName).make_preferred();
        std::filesystem::create_directories(path.parent_path());
        const SkinUI::CFileHandle hFile(
            ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD dwWritten = 0;
        if (!hFile.IsValid() ||
            !::WriteFile(hFile.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, nullptr) ||
            dwWritten != bytes.size())
            throw std::runtime_error("cannot write a test file");
        return path.wstring();
    }

private:
    std::filesystem::path m_path;
};
