// Stands for a program the installer opens (the product, a browser): records how it was started into
// "<its own path>.txt" and ends. The record's lines: "pid=", "parent=", "elevated=" (0 or 1) and
// "command=" (its command line, UTF-8). The file appears whole, through a rename.
#include "base/Handles.h"

#include <windows.h>

#include <tlhelp32.h>

#include <string>

namespace {

DWORD ParentProcess()
{
    // Searches a snapshot of all processes for this process's own entry; the result is 0 when the
    // snapshot fails or the entry is missing.
    const SkinUI::CFileHandle hSnapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!hSnapshot) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    const DWORD dwSelf = ::GetCurrentProcessId();
    for (BOOL bMore = ::Process32FirstW(hSnapshot.Get(), &entry); bMore;
         bMore = ::Process32NextW(hSnapshot.Get(), &entry)) {
        if (entry.th32ProcessID == dwSelf) return entry.th32ParentProcessID;
    }
    return 0;
}

// 1 elevated, 0 not, -1 unknown.
int Elevation()
{
    SkinUI::CKernelHandle hToken;
    TOKEN_ELEVATION elevation = {};
    DWORD cb = 0;
    // Returns -1 when the token cannot be opened or queried.
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, hToken.Put()) ||
        !::GetTokenInformation(hToken.Get(), TokenElevation, &elevation, sizeof(elevation), &cb)) {
        return -1;
    }
    return elevation.TokenIsElevated != 0 ? 1 : 0;
}

std::string Utf8(LPCWSTR psz)
{
    // Passing -1 as the length counts the terminator, so L"ab" measures 3 bytes; 0 (failure) or 1
    // gives an empty string.
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 1) return std::string();
    std::string str(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, psz, -1, str.data(), nBytes, nullptr, nullptr);
    // Drops the terminator that the conversion wrote: 3 bytes become a string of 2.
    str.resize(static_cast<size_t>(nBytes - 1));
    return str;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    wchar_t szSelf[MAX_PATH] = {};
    const DWORD nLength = ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    // An empty or near-MAX_PATH module path ends with exit code 1 and writes no record.
    if (nLength == 0 || nLength >= MAX_PATH - 8) return 1;
    const std::wstring strRecord = std::wstring(szSelf) + L".txt";
    // The record is written under a ".part" name first, so readers never find a partial ".txt".
    const std::wstring strPartial = strRecord + L".part";
    const std::string strText =
        "pid=" + std::to_string(::GetCurrentProcessId()) + "\nparent=" + std::to_string(ParentProcess()) +
        "\nelevated=" + std::to_string(Elevation()) + "\ncommand=" + Utf8(::GetCommandLineW()) + "\n";
    {
        // CREATE_ALWAYS replaces a leftover part file; the handle closes at the end of this block,
        // before the rename.
        const SkinUI::CFileHandle hFile(::CreateFileW(strPartial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD dwWritten = 0;
        if (!hFile ||
            !::WriteFile(hFile.Get(), strText.data(), static_cast<DWORD>(strText.size()), &dwWritten, nullptr))
            return 1;
    }
    // Replaces any older record; the exit code is 0 only when the rename succeeds.
    return ::MoveFileExW(strPartial.c_str(), strRecord.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
