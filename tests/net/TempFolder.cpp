/*
 * Two probes for tests: whether a file can be opened exclusively, and whether a process has ended.
 */
#include "TempFolder.h"

#include "base/Handles.h"

#include <string>

bool NoHandleOpen(const std::wstring& strFile)
{
    // A missing file counts as having no open handle.
    if (::GetFileAttributesW(strFile.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    const SkinUI::CFileHandle hFile(
        ::CreateFileW(strFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // Share mode 0 fails to open while any other handle is open.
    return hFile.IsValid();
}

bool ProcessEnded(unsigned long dwProcessId)
{
    const SkinUI::CKernelHandle hProcess(::OpenProcess(SYNCHRONIZE, FALSE, dwProcessId));
    // A process that cannot be opened counts as ended.
    return !hProcess || ::WaitForSingleObject(hProcess.Get(), 0) == WAIT_OBJECT_0;
}
