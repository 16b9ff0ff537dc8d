// A library that must never be loaded: copied next to the installer under the names of system libraries.
// Loading it leaves "<its file>.loaded" beside it, so a test sees it even when the process dies of it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t szPath[MAX_PATH + 8] = {};
    const DWORD nLength = ::GetModuleFileNameW(hInstance, szPath, MAX_PATH);
    if (nLength == 0 || nLength >= MAX_PATH) return TRUE;
    ::lstrcatW(szPath, L".loaded");
    const HANDLE hMarker = ::CreateFileW(szPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hMarker != INVALID_HANDLE_VALUE) ::CloseHandle(hMarker);
    return TRUE;
}
