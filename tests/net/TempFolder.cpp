#include "TempFolder.h"

#include "base/Handles.h"

#include <atomic>
#include <string>

namespace {

std::atomic<int> g_nFolders{0};

}  // namespace

CTempFolder::CTempFolder()
{
    const std::wstring strName = L"vexmora-net-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(g_nFolders++) + L"-" + std::to_wstring(::GetTickCount64());
    m_path = std::filesystem::temp_directory_path() / strName;
    std::filesystem::create_directories(m_path);
}

CTempFolder::~CTempFolder()
{
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

bool NoHandleOpen(const std::wstring& strFile)
{
    if (::GetFileAttributesW(strFile.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    const SkinUI::CFileHandle hFile(
        ::CreateFileW(strFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return hFile.IsValid();
}

bool ProcessEnded(unsigned long dwProcessId)
{
    const SkinUI::CKernelHandle hProcess(::OpenProcess(SYNCHRONIZE, FALSE, dwProcessId));
    return !hProcess || ::WaitForSingleObject(hProcess.Get(), 0) == WAIT_OBJECT_0;
}
