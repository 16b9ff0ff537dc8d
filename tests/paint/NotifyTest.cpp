// Notifications: synchronous delivery to the sender's event source and the listeners, and the queue
// that other threads fill and the window's thread drains (one queue message at a time, in order, after
// the delayed clean-up of removed controls), and the messages of native child controls sent back to them.
#include "PaintTestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <thread>
#include <vector>

using PaintTest::CHostWindow;
using PaintTest::CProbeContainer;
using PaintTest::CProbeControl;
using PaintTest::CRecorder;
using SkinUI::CControlUI;
using SkinUI::TNotifyUI;

namespace {

// The queue messages waiting for the window, taken from the queue and handled.
int HandleQueueMessages(HWND hWnd)
{
    int nCount = 0;
    MSG msg = {};
    while (::PeekMessageW(&msg, hWnd, SkinUI::UIMSG_ASYNC_NOTIFY, SkinUI::UIMSG_ASYNC_NOTIFY, PM_REMOVE)) {
        ++nCount;
        ::DispatchMessageW(&msg);
    }
    return nCount;
}

class CCountedControl : public CControlUI {
public:
    CCountedControl() { ++s_nLive; }
    ~CCountedControl() override { --s_nLive; }
    static int s_nLive;
};

int CCountedControl::s_nLive = 0;

class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pRoot = new CProbeContainer;
        window.manager.AttachDialog(pRoot);
        window.manager.AddNotifier(&recorder);
        HandleQueueMessages(window.Handle());
        recorder.records.clear();
    }
    void TearDown() override { window.manager.RemoveNotifier(&recorder); }

    CHostWindow window;
    CRecorder recorder;
    CProbeContainer* pRoot = nullptr;
};

TEST_F(NotifyTest, QueuedNotificationsFromAnotherThreadArriveOnTheWindowsThreadInOrderThroughOneMessage)
{
    constexpr int kCount = 200;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            window.manager.SendNotify(pRoot, L"progress", static_cast<WPARAM>(i), 0, true);
        }
    });
    worker.join();
    EXPECT_TRUE(recorder.records.empty());

    EXPECT_EQ(HandleQueueMessages(window.Handle()), 1);
    ASSERT_EQ(recorder.records.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(recorder.records[i].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(recorder.records[i].dwThread, ::GetCurrentThreadId());
        EXPECT_EQ(recorder.records[i].pSource, pRoot);
    }

    // Once drained, the next notification posts a new message.
    window.manager.SendNotify(pRoot, L"again", 0, 0, true);
    window.manager.SendNotify(pRoot, L"and again", 0, 0, true);
    EXPECT_EQ(HandleQueueMessages(window.Handle()), 1);
    EXPECT_EQ(recorder.Types().back(), L"and again");
}

// Counts invocations of a control's OnNotify source and notes whether the listener had run already.
class CSourceWatch {
public:
    explicit CSourceWatch(const CRecorder* pRecorder) : m_pRecorder(pRecorder) {}
    bool OnNotify(void* pParam)
    {
        types.push_back(static_cast<TNotifyUI*>(pParam)->sMsgType.GetData());
        listenerRecordsSeen.push_back(m_pRecorder->records.size());
        return true;
    }
    std::vector<std::wstring> types;
    std::vector<size_t> listenerRecordsSeen;

private:
    const CRecorder* m_pRecorder;
};

TEST_F(NotifyTest, SynchronousDeliveryRunsTheSendersSourceThenEveryListenerAtOnce)
{
    CRecorder second;
    window.manager.AddNotifier(&second);
    CSourceWatch watch(&recorder);
    pRoot->OnNotify += SkinUI::MakeDelegate(&watch, &CSourceWatch::OnNotify);
    window.manager.SendNotify(pRoot, SkinUI::NOTIFY_CLICK, 7, 8);
    EXPECT_EQ(watch.types, std::vector<std::wstring>{L"click"});
    EXPECT_EQ(watch.listenerRecordsSeen, std::vector<size_t>{0});
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].wParam, 7u);
    EXPECT_EQ(second.records.size(), 1u);
    EXPECT_EQ(HandleQueueMessages(window.Handle()), 0);
    window.manager.RemoveNotifier(&second);
    EXPECT_FALSE(window.manager.RemoveNotifier(&second));
}

// Notes how many counted controls were alive when a notification arrived.
class CLiveWatch : public SkinUI::INotifyUI {
public:
    void Notify(TNotifyUI&) override { liveAtDelivery.push_back(CCountedControl::s_nLive); }
    std::vector<int> liveAtDelivery;
};

TEST_F(NotifyTest, RemovedControlsAreDeletedBeforeQueuedNotificationsAreDelivered)
{
    auto* pDoomed = new CCountedControl;
    pRoot->Add(pDoomed);
    CLiveWatch watch;
    window.manager.AddNotifier(&watch);
    window.manager.SendNotify(pRoot, L"queued", 0, 0, true);
    pRoot->Remove(pDoomed);
    EXPECT_EQ(CCountedControl::s_nLive, 1);  // still alive while the removing code runs
    EXPECT_EQ(HandleQueueMessages(window.Handle()), 1);
    EXPECT_EQ(watch.liveAtDelivery, std::vector<int>{0});
    window.manager.RemoveNotifier(&watch);
}

TEST_F(NotifyTest, AQueuedNotificationOfADestroyedSenderArrivesWithoutASender)
{
    auto* pSender = new CProbeControl;
    pRoot->Add(pSender);
    window.manager.SendNotify(pSender, L"late", 0, 0, true);
    pRoot->Remove(pSender);
    EXPECT_EQ(HandleQueueMessages(window.Handle()), 1);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].type, L"late");
    EXPECT_EQ(recorder.records[0].pSource, nullptr);
}

// A native child control that records the messages sent back to it and answers them with s_lReply.
struct TReflected {
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<TReflected> s_reflected;
LRESULT s_lReply = 0;

LRESULT CALLBACK ReflectProbeProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg >= 0x2000 && uMsg < 0x3000) {
        s_reflected.push_back({uMsg, wParam, lParam});
        return s_lReply;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

TEST_F(NotifyTest, MessagesOfNativeChildControlsAreSentBackToThemWithTheirAnswer)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ReflectProbeProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VexmoraReflectProbe";
    ::RegisterClassW(&wc);
    const HWND hChild = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD, 0, 0, 10, 10, window.Handle(), nullptr,
                                          wc.hInstance, nullptr);
    ASSERT_NE(hChild, nullptr);
    NMHDR header = {hChild, 3, static_cast<UINT>(NM_CLICK)};
    const LPARAM lChild = reinterpret_cast<LPARAM>(hChild);
    struct TCase {
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        UINT uReflected;
        LRESULT lReply;
    } cases[] = {
        {WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&header), 0x204E, 7},
        {WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), lChild, 0x2111, 5},
        {WM_CTLCOLOREDIT, 0x1000, lChild, 0x2133, 0x1234},
        {WM_CTLCOLORSTATIC, 0x1000, lChild, 0x2138, 0x4321},
    };
    for (const TCase& c : cases) {
        s_reflected.clear();
        s_lReply = c.lReply;
        EXPECT_EQ(::SendMessageW(window.Handle(), c.uMsg, c.wParam, c.lParam), c.lReply) << std::hex << c.uMsg;
        ASSERT_EQ(s_reflected.size(), 1u) << std::hex << c.uMsg;
        EXPECT_EQ(s_reflected[0].uMsg, c.uReflected);
        EXPECT_EQ(s_reflected[0].wParam, c.wParam);
        EXPECT_EQ(s_reflected[0].lParam, c.lParam);
    }
    // A command from a menu or an accelerator names no control: nothing is sent on.
    s_reflected.clear();
    ::SendMessageW(window.Handle(), WM_COMMAND, 40001, 0);
    EXPECT_TRUE(s_reflected.empty());
    ::DestroyWindow(hChild);
}

}  // namespace
