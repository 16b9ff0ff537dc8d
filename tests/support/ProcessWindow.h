// Finding the top-level windows of another process, for tests that start programs as children.
#pragma once

#include <windows.h>

#include <string>

namespace TestSupport {

// The first top-level window of the process whose class and title match; a null class or title matches
// any. Null when there is none.
inline HWND FindProcessWindow(DWORD dwProcessId, LPCWSTR pszClass, LPCWSTR pszTitle)
{
    struct TSearch {
        DWORD dwProcessId;
        LPCWSTR pszClass;
        LPCWSTR pszTitle;
        HWND hWnd;
    } search = {dwProcessId, pszClass, pszTitle, nullptr};
    struct TMatch {
        static BOOL CALLBACK Window(HWND hWnd, LPARAM lParam)
        {
            auto* pSearch = reinterpret_cast<TSearch*>(lParam);
            DWORD dwProcessId = 0;
            ::GetWindowThreadProcessId(hWnd, &dwProcessId);
            wchar_t szClass[64] = {};
            wchar_t szTitle[64] = {};
            ::GetClassNameW(hWnd, szClass, 64);
            ::GetWindowTextW(hWnd, szTitle, 64);
            if (dwProcessId != pSearch->dwProcessId) return TRUE;
            if (pSearch->pszClass != nullptr && std::wstring(szClass) != pSearch->pszClass) return TRUE;
            if (pSearch->pszTitle != nullptr && std::wstring(szTitle) != pSearch->pszTitle) return TRUE;
            pSearch->hWnd = hWnd;
            return FALSE;
        }
    };
    ::EnumWindows(&TMatch::Window, reinterpret_cast<LPARAM>(&search));
    return search.hWnd;
}

}  // namespace TestSupport
