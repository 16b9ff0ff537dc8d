// A program the setup runner's tests run in place of a setup program. It writes the folder it runs in
// ("probe: folder=<folder>") and tells by its exit code whether it holds the handle whose value the test
// put into VEXMORA_PROBE_HANDLE (an event the test set): 0 when not, 1 when it does, 2 when the variable
// is missing.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void WriteOut(const std::wstring& strText)
{
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 1) return;
    std::string strUtf8(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, strUtf8.data(), nBytes, nullptr, nullptr);
    DWORD dwWritten = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), strUtf8.data(), static_cast<DWORD>(nBytes - 1), &dwWritten, nullptr);
}

// The handle is ours when the value names a set event: a handle of another kind that happens to have the
// same value does not count.
bool HoldsSetEvent(HANDLE h)
{
    DWORD dwFlags = 0;
    return ::GetHandleInformation(h, &dwFlags) && ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
}

}  // namespace

int wmain()
{
    wchar_t szFolder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szFolder);
    WriteOut(std::wstring(L"probe: folder=") + szFolder + L"\n");
    wchar_t szValue[32] = {};
    const DWORD dwLength = ::GetEnvironmentVariableW(L"VEXMORA_PROBE_HANDLE", szValue, 32);
    if (dwLength == 0 || dwLength >= 32) return 2;
    const ULONG_PTR value = static_cast<ULONG_PTR>(std::wcstoull(szValue, nullptr, 10));
    return HoldsSetEvent(reinterpret_cast<HANDLE>(value)) ? 1 : 0;
}
