// What this process holds of the system's objects, counted in ways that also work under Wine, for tests
// that check that a piece of work gives back everything it took.
#pragma once

#include "base/Handles.h"

#include <windows.h>

namespace TestSupport {

// Live GDI objects of the process. Wine answers 0 to GetGuiResources but resolves a handle whose high
// word is 0 by its table index alone, so probing every index finds them all; elsewhere the system's count.
inline int LiveGdiObjects()
{
    const DWORD dwCount = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    if (dwCount != 0) return static_cast<int>(dwCount);
    int nLive = 0;
    for (ULONG_PTR index = 1; index <= 0xFFFF; ++index) {
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++nLive;
    }
    return nLive;
}

// Kernel handles of the process. Wine answers 0 to GetProcessHandleCount; there every handle value up to
// 64K is probed instead (handles are multiples of 4).
inline int KernelHandles()
{
    DWORD dwCount = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &dwCount) && dwCount != 0) return static_cast<int>(dwCount);
    int nLive = 0;
    for (ULONG_PTR value = 4; value <= 0xFFFF; value += 4) {
        DWORD dwFlags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &dwFlags)) ++nLive;
    }
    return nLive;
}

// Windows of this process: top-level ones (shadows included), their children and message-only windows.
inline int ProcessWindows()
{
    struct TCounter {
        static BOOL CALLBACK Child(HWND, LPARAM lParam)
        {
            ++*reinterpret_cast<int*>(lParam);
            return TRUE;
        }
        static BOOL CALLBACK TopLevel(HWND hWnd, LPARAM lParam)
        {
            DWORD dwProcessId = 0;
            ::GetWindowThreadProcessId(hWnd, &dwProcessId);
            if (dwProcessId != ::GetCurrentProcessId()) return TRUE;
            Child(hWnd, lParam);
            ::EnumChildWindows(hWnd, &TCounter::Child, lParam);
            return TRUE;
        }
    };
    int nCount = 0;
    ::EnumWindows(&TCounter::TopLevel, reinterpret_cast<LPARAM>(&nCount));
    HWND hWnd = nullptr;
    while ((hWnd = ::FindWindowExW(HWND_MESSAGE, hWnd, nullptr, nullptr)) != nullptr) {
        DWORD dwProcessId = 0;
        ::GetWindowThreadProcessId(hWnd, &dwProcessId);
        if (dwProcessId == ::GetCurrentProcessId()) TCounter::TopLevel(hWnd, reinterpret_cast<LPARAM>(&nCount));
    }
    return nCount;
}

// Icons and cursors the process created (shared system ones included), found by probing the user handle
// table as for GDI objects; 0 where the probe finds nothing.
inline int LiveIcons()
{
    int nLive = 0;
    for (ULONG_PTR index = 0x20; index <= 0xFFFF; index += 2) {
        ICONINFO info = {};
        if (!::GetIconInfo(reinterpret_cast<HICON>(index), &info)) continue;
        ++nLive;
        const SkinUI::CBitmapHandle hColor(info.hbmColor);
        const SkinUI::CBitmapHandle hMask(info.hbmMask);
    }
    return nLive;
}

// Bytes in busy blocks of every heap of the process.
inline SIZE_T HeapBusyBytes()
{
    HANDLE heaps[64] = {};
    const DWORD dwHeaps = ::GetProcessHeaps(64, heaps);
    SIZE_T nBusy = 0;
    for (DWORD i = 0; i < dwHeaps && i < 64; ++i) {
        if (!::HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (::HeapWalk(heaps[i], &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) nBusy += entry.cbData;
        }
        ::HeapUnlock(heaps[i]);
    }
    return nBusy;
}

}  // namespace TestSupport
