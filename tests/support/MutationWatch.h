// Watches a mutation run of one format: names the input being read when the process crashes or aborts,
// ends the process when one input takes longer than its deadline, checks every heap of the process
// after each input, and prints the run's figures. Lines start with "[mutation]": "CRASH ...", "HANG ..."
// and "HEAP ..." carry the format, seed and index that reproduce the input; the closing line gives the
// inputs tried, what was reported, how many inputs decoded (the test says which did) and the time taken.
//
// Wine's heap checking (WINEDEBUG=warn+heap) reports a double free when it happens, but a write past a
// block's end only when the heap is validated: freeing the block does not look at its tail. Hence the
// validation here, which finds such a write in a block still allocated when the input ends.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace mutation {

class CMutationWatch {
public:
    CMutationWatch(const char* pszFormat, unsigned seed, DWORD dwDeadlineMs = 10000)
        : m_format(pszFormat),
          m_seed(seed),
          m_dwDeadlineMs(dwDeadlineMs),
          m_hBeat(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_tStart(std::chrono::steady_clock::now())
    {
        Describe(-1);
        m_pHandler = ::AddVectoredExceptionHandler(1, &OnException);
        m_pPreviousAbort = std::signal(SIGABRT, &OnAbort);
        m_pPreviousFilter = ::SetUnhandledExceptionFilter(&OnUnhandled);
        m_watchdog = std::thread([this] { Watch(); });
    }
    ~CMutationWatch()
    {
        m_bStop = true;
        ::SetEvent(m_hBeat.Get());
        m_watchdog.join();
        CheckHeaps();
        ::SetUnhandledExceptionFilter(m_pPreviousFilter);
        std::signal(SIGABRT, m_pPreviousAbort);
        ::RemoveVectoredExceptionHandler(m_pHandler);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_tStart).count();
        std::printf("[mutation] format=%s seed=%u inputs=%d crashes=%d hangs=%d heap=%d decoded=%d seconds=%.1f\n",
                    m_format.c_str(), m_seed, m_nInputs, s_nCrashes.load(), s_nHangs.load(), s_nHeap.load(), m_nDecoded,
                    seconds);
        std::fflush(stdout);
    }
    CMutationWatch(const CMutationWatch&) = delete;
    CMutationWatch& operator=(const CMutationWatch&) = delete;

    // The input of this index is read from now on; its deadline starts.
    void Begin(int index)
    {
        CheckHeaps();
        Describe(index);
        ++m_nInputs;
        ::SetEvent(m_hBeat.Get());
    }

    // The current input decoded (was read as what it claims to be); counted once per input, so that the
    // record shows how much of a campaign went past the readers' first refusals.
    void Decoded()
    {
        if (m_nDecodedIndex == m_nInputs) return;
        m_nDecodedIndex = m_nInputs;
        ++m_nDecoded;
    }

    // "format=... seed=... index=...", for the messages of the test's own checks.
    static std::string Current() { return s_szCurrent; }

    // Reports so far, by kind.
    static int Crashes() { return s_nCrashes; }
    static int HeapFaults() { return s_nHeap; }

private:
    void Describe(int index)
    {
        std::snprintf(s_szCurrent, sizeof(s_szCurrent), "format=%s seed=%u index=%d", m_format.c_str(), m_seed, index);
    }

    // The input that just ended (or the set-up before the first) left every heap sound. A damaged heap
    // stays damaged, so it is reported once, for the input that did it.
    static void CheckHeaps()
    {
        if (s_nHeap > 0) return;
        HANDLE heaps[64] = {};
        const DWORD count = ::GetProcessHeaps(64, heaps);
        for (DWORD i = 0; i < count && i < 64; ++i) {
            if (!::HeapValidate(heaps[i], 0, nullptr)) {
                Report("HEAP");
                ++s_nHeap;
                return;
            }
        }
    }

    void Watch()
    {
        for (;;) {
            const DWORD dwWait = ::WaitForSingleObject(m_hBeat.Get(), m_dwDeadlineMs);
            if (m_bStop) return;
            if (dwWait == WAIT_TIMEOUT) {
                ++s_nHangs;
                Report("HANG");
                ::TerminateProcess(::GetCurrentProcess(), 3);
            }
        }
    }

    // Written straight to the error handle: the process may be short of stack or of a sound heap.
    static void Report(const char* pszWhat)
    {
        char line[256];
        const int n = std::snprintf(line, sizeof(line), "\n[mutation] %s %s\n", pszWhat, s_szCurrent);
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(n), &written, nullptr);
    }

    static LONG CALLBACK OnException(EXCEPTION_POINTERS* pInfo)
    {
        switch (pInfo->ExceptionRecord->ExceptionCode) {
            case EXCEPTION_ACCESS_VIOLATION:
            case EXCEPTION_STACK_OVERFLOW:
            case EXCEPTION_ILLEGAL_INSTRUCTION:
            case EXCEPTION_PRIV_INSTRUCTION:
            case EXCEPTION_INT_DIVIDE_BY_ZERO:
            case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
            case EXCEPTION_IN_PAGE_ERROR:
            case EXCEPTION_DATATYPE_MISALIGNMENT:
            case kHeapCorruption:
            case kStackBufferOverrun:
                ++s_nCrashes;
                Report("CRASH");
                break;
            default:
                break;
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    // Ends the process as soon as a crash is reported: the system's debugger would hold it until the
    // run's wall-clock limit.
    static LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* pInfo)
    {
        ::TerminateProcess(::GetCurrentProcess(), pInfo->ExceptionRecord->ExceptionCode);
        return EXCEPTION_EXECUTE_HANDLER;
    }

    static void OnAbort(int)
    {
        ++s_nCrashes;
        Report("CRASH (abort)");
    }

    static constexpr DWORD kHeapCorruption = 0xC0000374;
    static constexpr DWORD kStackBufferOverrun = 0xC0000409;
    static inline char s_szCurrent[160] = {};
    static inline std::atomic<int> s_nCrashes{0}, s_nHangs{0}, s_nHeap{0};

    const std::string m_format;
    const unsigned m_seed;
    const DWORD m_dwDeadlineMs;
    SkinUI::CKernelHandle m_hBeat;
    const std::chrono::steady_clock::time_point m_tStart;
    std::atomic<bool> m_bStop{false};
    int m_nInputs = 0;
    int m_nDecoded = 0;
    int m_nDecodedIndex = 0;  // m_nInputs when the last decoded input was counted
    PVOID m_pHandler = nullptr;
    void (*m_pPreviousAbort)(int) = nullptr;
    LPTOP_LEVEL_EXCEPTION_FILTER m_pPreviousFilter = nullptr;
    std::thread m_watchdog;
};

}  // namespace mutation
