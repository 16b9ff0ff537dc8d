// Notifications: synchronous delivery to the sender's event source and the listeners, and the queue
// that other threads fill and the window's thread drains (one queue message at a time, in order, after
// the delayed clean-up of removed controls).
#include "PaintTestSupport.h"

#include <gtest/gtest.h>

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

}  // namespace
