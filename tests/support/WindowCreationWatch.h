// Watches another process for windows from before it starts until it ends: every top-level window it
// creates (seen through the system's window-creation events, so a window that lives only a moment is
// seen too) and every one of its top-level windows found visible while the watch waits.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <set>
#include <utility>
#include <string>

namespace TestSupport {

class CWindowCreationWatch {
public:
    // Hooks before the process starts, so that its first window is seen; events of other processes are
    // kept too and told apart once the process is known.
    CWindowCreationWatch()
        : m_hHook(::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, &OnEvent, 0, 0,
                                    WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS))
    {
        s_pActive = this;
    }
    ~CWindowCreationWatch()
    {
        if (m_hHook != nullptr) ::UnhookWinEvent(m_hHook);
        s_pActive = nullptr;
    }
    CWindowCreationWatch(const CWindowCreationWatch&) = delete;
    CWindowCreationWatch& operator=(const CWindowCreationWatch&) = delete;

    bool Hooked() const { return m_hHook != nullptr; }

    // Handles the events and looks at the process's windows until it ends; false after dwTimeoutMs.
    bool WaitForExit(DWORD dwProcessId, DWORD dwTimeoutMs)
    {
        const SkinUI::CKernelHandle hProcess(::OpenProcess(SYNCHRONIZE, FALSE, dwProcessId));
        if (!hProcess) return false;
        m_dwProcessId = dwProcessId;
        const DWORD dwStart = ::GetTickCount();
        for (;;) {
            Pump();
            LookForVisibleWindows();
            const HANDLE h = hProcess.Get();
            const DWORD dwWait = ::MsgWaitForMultipleObjects(1, &h, FALSE, 20, QS_ALLINPUT);
            if (dwWait == WAIT_OBJECT_0) break;
            if (::GetTickCount() - dwStart > dwTimeoutMs) return false;
        }
        // Events posted just before the end.
        Pump();
        return true;
    }

    // "class (how seen)" of each window of the process, apart from the hidden input-method window the
    // system gives every thread with a message queue.
    std::set<std::wstring> Windows() const
    {
        std::set<std::wstring> windows;
        for (const auto& seen : m_seen) {
            if (seen.first == m_dwProcessId && seen.second != L"IME (created)") windows.insert(seen.second);
        }
        return windows;
    }

private:
    static void Pump()
    {
        MSG msg = {};
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }

    static std::wstring ClassOf(HWND hWnd)
    {
        wchar_t szClass[128] = {};
        return ::GetClassNameW(hWnd, szClass, 128) != 0 ? szClass : L"(gone before it was looked at)";
    }

    static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD dwEvent, HWND hWnd, LONG idObject, LONG, DWORD dwThreadId,
                                 DWORD)
    {
        if (s_pActive == nullptr || idObject != OBJID_WINDOW || hWnd == nullptr) return;
        // Child windows belong to a top-level one, which is seen itself.
        if (::IsWindow(hWnd) && ::GetAncestor(hWnd, GA_PARENT) != ::GetDesktopWindow()) return;
        const SkinUI::CKernelHandle hThread(::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, dwThreadId));
        const DWORD dwProcessId = hThread ? ::GetProcessIdOfThread(hThread.Get()) : 0;
        s_pActive->m_seen.insert({dwProcessId, ClassOf(hWnd) + (dwEvent == EVENT_OBJECT_SHOW ? L" (shown)" : L" (created)")});
    }

    void LookForVisibleWindows() { ::EnumWindows(&OnTopLevelWindow, reinterpret_cast<LPARAM>(this)); }

    static BOOL CALLBACK OnTopLevelWindow(HWND hWnd, LPARAM lParam)
    {
        auto* pThis = reinterpret_cast<CWindowCreationWatch*>(lParam);
        DWORD dwProcessId = 0;
        ::GetWindowThreadProcessId(hWnd, &dwProcessId);
        if (dwProcessId == pThis->m_dwProcessId && ::IsWindowVisible(hWnd))
            pThis->m_seen.insert({dwProcessId, ClassOf(hWnd) + L" (visible)"});
        return TRUE;
    }

    static inline CWindowCreationWatch* s_pActive = nullptr;
    HWINEVENTHOOK m_hHook = nullptr;
    DWORD m_dwProcessId = 0;
    std::set<std::pair<DWORD, std::wstring>> m_seen;
};

}  // namespace TestSupport
