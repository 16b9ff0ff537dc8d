// The installer's two windows give back what they take: each is created, shown, painted and closed many
// times in this test's process, and the process's GDI objects, windows, icons, kernel handles and heap
// end where they began. Then the wizard under load: a worker's stream of progress updates while the
// mouse moves over it, against the stand-in service the wizard queries when it is built.
#include "../support/ProcessUsage.h"
#include "../support/UserProxySettings.h"
#include "App.h"
#include "InstallerTestSupport.h"
#include "MainFrame.h"
#include "MsgWnd.h"
#include "StandinPeer.h"
#include "control/ControlUI.h"
#include "control/ProgressUI.h"
#include "skin/LangManagerUI.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using namespace SkinUI;
using namespace InstallerTest;
using namespace TestSupport;

namespace {

constexpr int kWarmUpCycles = 3;
constexpr int kCycles = 100;
// Heap growth allowed over all the cycles: caches that fill on first use settle during the warm-up, and
// one wizard left behind per cycle would be many times this (checked below).
constexpr size_t kHeapTolerance = 1024 * 1024;
// What a wizard cycle may still leave on the heap on average when the user's settings ask for automatic
// proxy detection (Wine's default): Wine's WinHTTP keeps 512 bytes of every detection, a bare loop of
// WinHttpDetectAutoProxyConfigUrl calls shows the same, and each of the wizard's three requests detects.
// libcurl's decoded certificate names (another 0.8 KB where the system reports a version before
// Windows 8; this program's Wine prefix says 10) must not.
constexpr long long kHeapPerWizardCycle = 2048;

size_t PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof(counters));
    return counters.PrivateUsage;
}

struct TUsage {
    int nGdi = 0;
    int nWindows = 0;
    int nIcons = 0;
    int nHandles = 0;
    size_t nHeap = 0;
    size_t nPrivate = 0;

    static TUsage Now()
    {
        TUsage usage;
        usage.nGdi = LiveGdiObjects();
        usage.nWindows = ProcessWindows();
        usage.nIcons = LiveIcons();
        usage.nHandles = KernelHandles();
        usage.nHeap = HeapBusyBytes();
        usage.nPrivate = PrivateBytes();
        return usage;
    }
};

void Print(const char* pszWhat, int nCycles, const TUsage& before, const TUsage& after)
{
    std::printf(
        "%s over %d cycles: GDI objects %d -> %d, windows %d -> %d, icons %d -> %d, kernel handles %d -> %d,"
        " heap busy bytes %zu -> %zu (%+lld), private bytes %zu -> %zu (%+lld)\n",
        pszWhat, nCycles, before.nGdi, after.nGdi, before.nWindows, after.nWindows, before.nIcons, after.nIcons,
        before.nHandles, after.nHandles, before.nHeap, after.nHeap,
        static_cast<long long>(after.nHeap) - static_cast<long long>(before.nHeap), before.nPrivate, after.nPrivate,
        static_cast<long long>(after.nPrivate) - static_cast<long long>(before.nPrivate));
}

// The wizard's workers (address query, usage report) are detached threads sharing its session; they
// talk only to the stand-in, so they end soon.
bool WaitForWorkers(const InstallSessionPtr& pSession)
{
    return PumpUntil([&pSession] { return pSession.use_count() == 1; }, 20000);
}

// The usage once the threads that were ending have ended: a worker gives back its thread's handle and
// heap only after it has let go of the session.
TUsage SettledUsage(const TUsage& before)
{
    TUsage usage = TUsage::Now();
    PumpUntil(
        [&] {
            usage = TUsage::Now();
            return usage.nHandles <= before.nHandles;
        },
        5000);
    return usage;
}

void ExpectBack(const TUsage& before, const TUsage& after)
{
    EXPECT_EQ(after.nGdi, before.nGdi);
    EXPECT_EQ(after.nWindows, before.nWindows);
    EXPECT_EQ(after.nIcons, before.nIcons);
    // Some wizard runs end one kernel handle up, not growing with the cycles; not yet explained.
    EXPECT_LE(after.nHandles, before.nHandles + 1);
    EXPECT_LT(static_cast<long long>(after.nHeap) - static_cast<long long>(before.nHeap),
              static_cast<long long>(kHeapTolerance));
}

// Keeps windows of this thread from being activated while it lives: without a window manager Wine waits
// about two seconds to destroy a window that was shown activated, and the confirmation window shows
// itself so. Each new window's placements are made non-activating before Wine's driver sees them.
class CNoActivation {
public:
    CNoActivation() : m_hHook(::SetWindowsHookExW(WH_CBT, &CNoActivation::Hook, nullptr, ::GetCurrentThreadId())) {}

private:
    static constexpr wchar_t kOldProc[] = L"LeakTest.OldProc";

    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        if (nCode == HCBT_ACTIVATE) return 1;
        if (nCode == HCBT_CREATEWND) {
            const auto hWnd = reinterpret_cast<HWND>(wParam);
            const LONG_PTR oldProc =
                ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CNoActivation::WindowProc));
            ::SetPropW(hWnd, kOldProc, reinterpret_cast<HANDLE>(oldProc));
        }
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        const auto oldProc = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, kOldProc));
        if (uMsg == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOACTIVATE;
        if (uMsg == WM_NCDESTROY) {
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
            ::RemovePropW(hWnd, kOldProc);
        }
        return ::CallWindowProcW(oldProc, hWnd, uMsg, wParam, lParam);
    }

    SkinUI::CHookHandle m_hHook;
};

// Answers every confirmation window by clicking its cancel button once it has painted, from inside its
// modal loop.
class CCancelEachQuestion {
public:
    CCancelEachQuestion() { m_uTimer = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &CCancelEachQuestion::OnTimer); }
    ~CCancelEachQuestion() { ::KillTimer(nullptr, m_uTimer); }
    CCancelEachQuestion(const CCancelEachQuestion&) = delete;
    CCancelEachQuestion& operator=(const CCancelEachQuestion&) = delete;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        const HWND hMsg = ::FindWindowW(L"MsgWnd", nullptr);
        if (hMsg == nullptr || !::IsWindowVisible(hMsg)) return;
        ::UpdateWindow(hMsg);
        ClickControl(hMsg, L"btn_cancel");
    }

    UINT_PTR m_uTimer = 0;
};

class LeakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run under tools/standin/with_standin.py";
        CTestApp::Ensure();
        CLangManagerUI::SetLanguage(AppConfig::kEnglishLangFolder, AppConfig::kEnglishLangName);
    }

    // A wizard as the installer makes it, shown without activation and painted.
    static std::unique_ptr<CMainFrame> OpenWizard(std::unique_ptr<CMainFrame> pWizard = std::make_unique<CMainFrame>())
    {
        const HWND hWnd = pWizard->Create(nullptr, L"Vexmora", AppConfig::kMainWindowStyle, 0, 0, 0, 0, 0);
        if (hWnd == nullptr) return nullptr;
        ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(hWnd);
        Pump();
        return pWizard;
    }

    // Closed the way its close button does once the user has confirmed.
    static bool CloseWizard(std::unique_ptr<CMainFrame> pWizard)
    {
        const HWND hWnd = pWizard->GetHWND();
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
        const bool bGone = PumpUntil([hWnd] { return !::IsWindow(hWnd); }, 10000);
        pWizard.reset();
        Pump();
        return bGone;
    }

    static bool WizardCycle()
    {
        std::unique_ptr<CMainFrame> pWizard = OpenWizard();
        if (pWizard == nullptr) return false;
        const InstallSessionPtr pSession = pWizard->GetSession();
        return CloseWizard(std::move(pWizard)) && WaitForWorkers(pSession);
    }

    static bool QuestionCycle(HWND hOwner)
    {
        const CCancelEachQuestion answer;
        return CMsgWnd::ShowConfirmWindow(hOwner, L"", L"") == 0;
    }

    static void CheckWizardCycles(const char* pszWhat, long long nHeapPerCycle);

    const CNoActivation m_noActivation;
};

// The whole test body, run with the user's proxy settings as they are and with direct connections.
void LeakTest::CheckWizardCycles(const char* pszWhat, long long nHeapPerCycle)
{
    for (int i = 0; i < kWarmUpCycles; ++i)
        ASSERT_TRUE(WizardCycle());
    const TUsage before = TUsage::Now();
    size_t nWizardHeap = 0;
    {
        std::unique_ptr<CMainFrame> pWizard = OpenWizard();
        ASSERT_NE(pWizard, nullptr);
        const InstallSessionPtr pSession = pWizard->GetSession();
        ASSERT_TRUE(PumpUntil([&pSession] { return pSession.use_count() == 2; }, 20000));
        nWizardHeap = HeapBusyBytes() - before.nHeap;
        ASSERT_TRUE(CloseWizard(std::move(pWizard)));
        ASSERT_TRUE(WaitForWorkers(pSession));
    }
    const int nCycles = kCycles;
    const DWORD dwStart = ::GetTickCount();
    for (int i = 0; i < nCycles; ++i)
        ASSERT_TRUE(WizardCycle()) << "cycle " << i;
    const DWORD dwElapsed = ::GetTickCount() - dwStart;
    const TUsage after = SettledUsage(before);
    Print(pszWhat, nCycles, before, after);
    std::printf("one open wizard holds %zu heap bytes; %d cycles took %lu ms\n", nWizardHeap, nCycles,
                static_cast<unsigned long>(dwElapsed));
    // One leaked wizard per cycle would be far past the tolerance.
    EXPECT_GT(nWizardHeap * static_cast<size_t>(nCycles), 8 * kHeapTolerance);
    ExpectBack(before, after);
    EXPECT_LE(static_cast<long long>(after.nHeap) - static_cast<long long>(before.nHeap), nHeapPerCycle * nCycles);
}

TEST_F(LeakTest, WizardGivesBackEverythingItTook)
{
    CheckWizardCycles("wizard", kHeapPerWizardCycle);
}

// Without automatic proxy detection nothing of a wizard stays behind, down to the last heap byte.
TEST_F(LeakTest, WizardWithDirectConnectionsGivesBackEveryByte)
{
    const TestSupport::CUserProxySettings direct(false, L"", L"");
    ASSERT_TRUE(direct.IsWritten());
    CheckWizardCycles("wizard, direct connections", 0);
}

TEST_F(LeakTest, ConfirmationWindowGivesBackEverythingItTook)
{
    std::unique_ptr<CMainFrame> pWizard = OpenWizard();
    ASSERT_NE(pWizard, nullptr);
    const InstallSessionPtr pSession = pWizard->GetSession();
    ASSERT_TRUE(PumpUntil([&pSession] { return pSession.use_count() == 2; }, 20000));
    const HWND hOwner = pWizard->GetHWND();
    for (int i = 0; i < kWarmUpCycles; ++i)
        ASSERT_TRUE(QuestionCycle(hOwner));
    Pump();
    const TUsage before = TUsage::Now();
    const DWORD dwStart = ::GetTickCount();
    for (int i = 0; i < kCycles; ++i)
        ASSERT_TRUE(QuestionCycle(hOwner)) << "cycle " << i;
    Pump();
    const DWORD dwElapsed = ::GetTickCount() - dwStart;
    const TUsage after = SettledUsage(before);
    Print("confirmation window", kCycles, before, after);
    std::printf("%d cycles took %lu ms\n", kCycles, static_cast<unsigned long>(dwElapsed));
    ExpectBack(before, after);
    EXPECT_TRUE(CloseWizard(std::move(pWizard)));
}

constexpr int kProgressUpdates = 100000;
constexpr int kBurst = 50;

// The wizard, counting the progress messages it handles.
class CCountingWizard : public CMainFrame {
public:
    int ProgressMessages() const { return m_nProgressMessages; }

protected:
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override
    {
        if (uMsg == CInstallSession::WM_INSTALL_PROGRESS) ++m_nProgressMessages;
        return CMainFrame::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }

private:
    int m_nProgressMessages = 0;
};

// Runs body on a thread of its own every dwPeriodMs until Stop.
class CPacedThread {
public:
    CPacedThread(DWORD dwPeriodMs, std::function<void()> body)
        : m_thread([this, dwPeriodMs, body = std::move(body)] {
              while (::WaitForSingleObject(m_hStop.Get(), dwPeriodMs) == WAIT_TIMEOUT)
                  body();
              m_bFinished = true;
          })
    {
    }
    ~CPacedThread() { Stop(); }
    CPacedThread(const CPacedThread&) = delete;
    CPacedThread& operator=(const CPacedThread&) = delete;

    // Keeps handling this thread's messages until the thread has ended: its body may be sending one.
    void Stop()
    {
        ::SetEvent(m_hStop.Get());
        PumpUntil([this] { return m_bFinished.load(); }, 30000);
        if (m_thread.joinable()) m_thread.join();
    }

private:
    SkinUI::CKernelHandle m_hStop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> m_bFinished{false};
    std::thread m_thread;
};

int ProgressValue(int nUpdate)
{
    return nUpdate * 37 % 101;
}

TEST_F(LeakTest, WizardKeepsUpWithAStreamOfProgressWhileTheMouseMoves)
{
    std::unique_ptr<CMainFrame> pOpened = OpenWizard(std::make_unique<CCountingWizard>());
    ASSERT_NE(pOpened, nullptr);
    auto* pWizard = static_cast<CCountingWizard*>(pOpened.get());
    const HWND hWnd = pWizard->GetHWND();
    const InstallSessionPtr pSession = pWizard->GetSession();
    ASSERT_TRUE(PumpUntil([&pSession] { return pSession.use_count() == 2; }, 20000));
    CPaintManagerUI* pManager = pWizard->GetManager();
    pManager->FindControl(L"page_home")->SetVisible(false);
    pManager->FindControl(L"page_install")->SetVisible(true);
    pSession->PostProgress(1);
    ASSERT_TRUE(PumpUntil([&] { return pWizard->ProgressMessages() == 1; }, 5000));
    ::UpdateWindow(hWnd);
    const TUsage before = TUsage::Now();

    std::atomic<int> nMouseMoves{0};
    CPacedThread mouse(1, [&] {
        const int n = nMouseMoves++;
        ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(n * 7 % 650, n * 3 % 416));
    });
    std::atomic<long long> nWorstMicroseconds{0};
    std::atomic<int> nUnanswered{0};
    CPacedThread prober(5, [&] {
        LARGE_INTEGER start = {}, end = {}, frequency = {};
        ::QueryPerformanceFrequency(&frequency);
        ::QueryPerformanceCounter(&start);
        DWORD_PTR dwResult = 0;
        if (::SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &dwResult) == 0) ++nUnanswered;
        ::QueryPerformanceCounter(&end);
        const long long nMicroseconds = (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
        long long nWorst = nWorstMicroseconds;
        while (nMicroseconds > nWorst && !nWorstMicroseconds.compare_exchange_weak(nWorst, nMicroseconds)) {
        }
    });
    std::atomic<bool> bPosted{false};
    const DWORD dwStart = ::GetTickCount();
    // In bursts, as a download reports its blocks, so the stream lasts while the mouse moves.
    std::thread worker([&] {
        for (int i = 0; i < kProgressUpdates; ++i) {
            pSession->PostProgress(ProgressValue(i));
            if (i % kBurst == kBurst - 1) ::Sleep(1);
        }
        bPosted = true;
    });
    const int nLast = ProgressValue(kProgressUpdates - 1);
    CSkinString sLast;
    sLast.Format(L"%d%%", nLast);
    CControlUI* pLabel = pManager->FindControl(L"lb_Percent");
    auto* pProgress = static_cast<CProgressUI*>(pManager->FindControl(L"pro_Percent"));
    const bool bShown =
        PumpUntil([&] { return bPosted && pProgress->GetValue() == nLast && pLabel->GetText() == sLast; }, 120000);
    const DWORD dwElapsed = ::GetTickCount() - dwStart;
    prober.Stop();
    mouse.Stop();
    worker.join();
    Pump();
    ::UpdateWindow(hWnd);
    const TUsage after = TUsage::Now();

    std::printf(
        "load: %d progress updates posted in %lu ms, %d progress messages handled, %d mouse moves posted, "
        "worst round trip %.1f ms, heap busy bytes %zu -> %zu (%+lld), private bytes %zu -> %zu (%+lld)\n",
        kProgressUpdates, static_cast<unsigned long>(dwElapsed), pWizard->ProgressMessages(), nMouseMoves.load(),
        static_cast<double>(nWorstMicroseconds) / 1000.0, before.nHeap, after.nHeap,
        static_cast<long long>(after.nHeap) - static_cast<long long>(before.nHeap), before.nPrivate, after.nPrivate,
        static_cast<long long>(after.nPrivate) - static_cast<long long>(before.nPrivate));
    EXPECT_TRUE(bShown) << "shows " << pProgress->GetValue() << ", last posted " << nLast;
    EXPECT_EQ(nUnanswered, 0);
    EXPECT_LT(nWorstMicroseconds, 1000000);
    EXPECT_LT(pWizard->ProgressMessages(), kProgressUpdates / 10);
    EXPECT_LT(static_cast<long long>(after.nHeap) - static_cast<long long>(before.nHeap),
              static_cast<long long>(kHeapTolerance));
    EXPECT_EQ(after.nGdi, before.nGdi);
    EXPECT_TRUE(CloseWizard(std::move(pOpened)));
}

}  // namespace
