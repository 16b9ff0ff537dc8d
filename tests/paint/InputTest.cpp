// Input routing on real windows driven by real messages: the order of hover, press and release events,
// the capture while a button is down, system hover and leave tracking with the tooltip, focus and tab
// order, keys, message filters and the message loop's pre-message handling, and control timers.
#include "PaintTestSupport.h"

#include "control/RichEditUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using PaintTest::CHostWindow;
using PaintTest::CProbeContainer;
using PaintTest::CProbeControl;
using PaintTest::CRecorder;
using PaintTest::EventLog;
using PaintTest::MakeFloat;
using PaintTest::TLogEntry;
using SkinUI::CControlUI;
using SkinUI::CPaintManagerUI;

namespace {

// A window with three tab stops A, B, C side by side, a control N that is no tab stop, and a control L
// that gets every mouse-leave event. The window lies at the screen's origin, so client and screen
// coordinates agree.
class InputTest : public ::testing::Test {
protected:
    // The recorder is registered before the window is shown and the tree is built, but Build
    // clears its records, so each test starts with an empty notification record and an empty event
    // log.
    void SetUp() override
    {
        window.manager.AddNotifier(&recorder);
        window.Show();
        Build();
    }
    // Members are destroyed in reverse order, so the recorder is destroyed before the window;
    // removing it here keeps the manager from holding a pointer to a destroyed notifier while the
    // window is torn down.
    void TearDown() override { window.manager.RemoveNotifier(&recorder); }

    // A fresh tree (the old one goes to delayed clean-up) with the mouse outside the window.
    void Build()
    {
        // Each call attaches a new root. The controls below are rebuilt on it, so pointers from an
        // earlier Build must not be used after this.
        pRoot = new CProbeContainer;
        window.manager.AttachDialog(pRoot);
        // MakeFloat takes x, y, width and height: A covers x 10 to 50, B 60 to 100, C 110 to 150
        // and N 160 to 200, all at y 10 to 50. So the point (20,20) hits A and (70,20) hits B. The
        // 40 by 40 drag image in the drag test matches A's size.
        pA = MakeFloat(pRoot, 10, 10, 40, 40);
        pB = MakeFloat(pRoot, 60, 10, 40, 40);
        pC = MakeFloat(pRoot, 110, 10, 40, 40);
        pN = MakeFloat(pRoot, 160, 10, 40, 40);
        // L sits at 210,150 with a 10 by 10 size, away from every point the tests use. It only
        // hears about the mouse through the mouse-leave list, never by being hovered.
        pL = MakeFloat(pRoot, 210, 150, 10, 10);
        // The flags are assigned rather than OR-ed, so A, B and C carry only FLAG_TABSTOP, and N
        // keeps whatever MakeFloat gave it.
        for (CProbeControl* p : {pA, pB, pC}) {
            p->m_uFlags = SkinUI::FLAG_TABSTOP;
        }
        // Every control on this list gets the mouse-leave event of the control being left, before
        // that control gets its own; the expected logs show L's entry ahead of A's.
        window.manager.AddMouseLeaveNeeded(pL);
        ::SetCursorPos(900, 700);
        // Painting lays the controls out, so hit-testing finds them at their fixed positions; the
        // pump then runs any messages the paint posted.
        window.Paint();
        CHostWindow::Pump();
        // The first paints give the first tab stop the focus; the tests start without one.
        window.manager.SetFocus(nullptr);
        // Log and the failure messages turn pointers into these letters. nullptr is '-' for events
        // with no source. An event involving any other control would make names.at throw.
        names = {{pRoot, 'R'}, {pA, 'A'}, {pB, 'B'}, {pC, 'C'}, {pN, 'N'}, {pL, 'L'}, {nullptr, '-'}};
        EventLog().clear();
        recorder.records.clear();
    }

    // SendMessageW runs the window procedure before returning, so every event a message causes is
    // already in the log when Send returns.
    LRESULT Send(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessageW(window.Handle(), uMsg, wParam, lParam);
    }
    // The log as "receiver:type:source" entries; only the given event types when any are given.
    std::vector<std::string> Log(std::initializer_list<int> types = {}) const
    {
        std::vector<std::string> entries;
        for (const TLogEntry& e : EventLog()) {
            if (types.size() != 0 && std::find(types.begin(), types.end(), e.nType) == types.end()) continue;
            // Each entry is one letter, a colon, the event number, a colon and one letter. Because
            // the receiver is always one character, callers can read the type from index 2.
            entries.push_back(std::string(1, names.at(e.pReceiver)) + ":" + std::to_string(e.nType) + ":" +
                              std::string(1, names.at(e.pSource)));
        }
        return entries;
    }
    // Presses Tab (with Shift when asked) through the message loop's translation.
    bool PressTab(bool bShift)
    {
        // Shift is put into the thread's keyboard state instead of being sent as a key, so
        // anything that reads key state during translation sees it. It is cleared afterwards so
        // later presses do not see Shift held.
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = bShift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        // The message is handed straight to the translation step and never posted. A true result
        // means the loop would not dispatch it; false means the window still gets the key.
        MSG msg = {window.Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        const bool bConsumed = CPaintManagerUI::TranslateMessage(&msg);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
        return bConsumed;
    }

    // The window comes first among the members so that it outlives the recorder and the control
    // pointers that belong to its tree.
    CHostWindow window{300, 200};
    CRecorder recorder;
    CProbeContainer* pRoot = nullptr;
    CProbeControl* pA = nullptr;
    CProbeControl* pB = nullptr;
    CProbeControl* pC = nullptr;
    CProbeControl* pN = nullptr;
    CProbeControl* pL = nullptr;
    std::map<const CControlUI*, char> names;
};

// Builds an expected entry in the same format Log produces, so test vectors can be compared with
// it directly.
std::string E(char receiver, int type, char source)
{
    return std::string(1, receiver) + ":" + std::to_string(type) + ":" + std::string(1, source);
}

// One message to send. x and y are client coordinates, packed into lParam with MAKELPARAM.
struct TStep {
    UINT uMsg;
    WPARAM wParam;
    int x;
    int y;
};

// Messages to send in order, the filtered event log they must produce, and how many click
// notifications must result.
struct TOrderCase {
    const char* name;
    std::vector<TStep> steps;
    std::vector<std::string> expected;
    int nClicks;
};

using namespace SkinUI;

TEST_F(InputTest, EventOrderOfHoverPressAndRelease)
{
    // In the drag case A keeps the capture, so the move onto B reaches A, B gets no enter, and no
    // click follows because the release is outside A. The right button takes no capture, so its
    // release goes to B and no click is sent.
    const TOrderCase cases[] = {
        {"move from A to B",
         {{WM_MOUSEMOVE, 0, 20, 20}, {WM_MOUSEMOVE, 0, 70, 20}},
         {E('A', EVENT_MOUSEENTER, 'A'), E('A', EVENT_MOUSEMOVE, 'A'), E('L', EVENT_MOUSELEAVE, 'A'),
          E('A', EVENT_MOUSELEAVE, 'A'), E('B', EVENT_MOUSEENTER, 'B'), E('B', EVENT_MOUSEMOVE, 'B')},
         0},
        {"press inside A and release inside A",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 20, 20}, {WM_LBUTTONUP, 0, 25, 25}},
         {E('A', EVENT_SETFOCUS, 'A'), E('A', EVENT_BUTTONDOWN, 'A'), E('A', EVENT_BUTTONUP, 'A')},
         1},
        {"press on A, drag onto B, release on B",
         {{WM_MOUSEMOVE, 0, 20, 20},
          {WM_LBUTTONDOWN, MK_LBUTTON, 20, 20},
          {WM_MOUSEMOVE, MK_LBUTTON, 70, 20},
          {WM_LBUTTONUP, 0, 70, 20}},
         {E('A', EVENT_MOUSEENTER, 'A'), E('A', EVENT_MOUSEMOVE, 'A'), E('A', EVENT_SETFOCUS, 'A'),
          E('A', EVENT_BUTTONDOWN, 'A'), E('A', EVENT_MOUSEMOVE, 'A'), E('A', EVENT_BUTTONUP, 'A')},
         0},
        {"release after the capture ends lets the hover move on",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 20, 20}, {WM_LBUTTONUP, 0, 70, 20}, {WM_MOUSEMOVE, 0, 71, 20}},
         {E('A', EVENT_SETFOCUS, 'A'), E('A', EVENT_BUTTONDOWN, 'A'), E('A', EVENT_BUTTONUP, 'A'),
          E('B', EVENT_MOUSEENTER, 'B'), E('B', EVENT_MOUSEMOVE, 'B')},
         0},
        {"right press on A, right release on B",
         {{WM_RBUTTONDOWN, MK_RBUTTON, 20, 20}, {WM_RBUTTONUP, 0, 70, 20}},
         {E('A', EVENT_SETFOCUS, 'A'), E('A', EVENT_RBUTTONDOWN, 'A'), E('B', EVENT_RBUTTONUP, 'B')},
         0},
        {"a move over no control leaves the hover control",
         {{WM_MOUSEMOVE, 0, 20, 20}, {WM_MOUSEMOVE, 0, 5, 190}},
         {E('A', EVENT_MOUSEENTER, 'A'), E('A', EVENT_MOUSEMOVE, 'A'), E('L', EVENT_MOUSELEAVE, 'A'),
          E('A', EVENT_MOUSELEAVE, 'A'), E('R', EVENT_MOUSEENTER, 'R'), E('R', EVENT_MOUSEMOVE, 'R')},
         0},
    };
    // Every case rebuilds the tree so that hover, focus and capture left by the previous case
    // cannot change its log.
    for (const TOrderCase& c : cases) {
        Build();
        for (const TStep& step : c.steps) {
            Send(step.uMsg, step.wParam, MAKELPARAM(step.x, step.y));
        }
        // Only these event kinds are compared, so other events a message may cause do not break
        // the expected order.
        const std::vector<int> kinds = {EVENT_MOUSEMOVE, EVENT_MOUSELEAVE,  EVENT_MOUSEENTER, EVENT_BUTTONDOWN,
                                        EVENT_BUTTONUP,  EVENT_RBUTTONDOWN, EVENT_RBUTTONUP,  EVENT_SETFOCUS};
        std::vector<std::string> log;
        for (const std::string& entry : Log()) {
            // stoi starts at index 2 and stops at the second colon, which yields just the event
            // number.
            const int type = std::stoi(entry.substr(2));
            if (std::find(kinds.begin(), kinds.end(), type) != kinds.end()) log.push_back(entry);
        }
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(recorder.Count(NOTIFY_CLICK), c.nClicks) << c.name;
        // Every case ends with the buttons released, so none of them may leave the capture behind,
        // including the drag released over B.
        EXPECT_FALSE(window.manager.IsCaptured()) << c.name;
    }
}

TEST_F(InputTest, APressCapturesTheMouseUntilTheButtonIsReleased)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_TRUE(window.manager.IsCaptured());
    EXPECT_EQ(::GetCapture(), window.Handle());
    // The release lies outside the 300 by 200 client area but still reaches the manager, because
    // the window holds the system capture; the stored mouse position follows it to x 300.
    Send(WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    EXPECT_FALSE(window.manager.IsCaptured());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(window.manager.GetMousePos().x, 300);
}

TEST_F(InputTest, AMoveOnADragEnabledControlStartsTheDragOnlyWhenThePositionChanged)
{
    // The control is given a background color and dragging is enabled before the press. The press
    // then prepares a drag image, whose bitmap must exist and match A's 40 by 40 size.
    pA->SetBkColor(0xFF112233);
    pA->SetDragEnable(true);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    BITMAP bm = {};
    ASSERT_NE(::GetObjectW(window.manager.GetDragImage(), sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmWidth, 40);
    EXPECT_EQ(bm.bmHeight, 40);
    EventLog().clear();

    // A move to the pressed position itself does not start the drag and is logged as an ordinary
    // move.
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(Log({EVENT_MOUSEMOVE}), std::vector<std::string>{E('A', EVENT_MOUSEMOVE, 'A')});

    // A real move starts the OLE drag; no button is physically down, so it ends at once.
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(24, 20));
    // The log was cleared before the first move, which added one entry; the move to 24 adds none
    // because it starts the drag.
    EXPECT_EQ(Log({EVENT_MOUSEMOVE}).size(), 1u);
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(28, 20));
    EXPECT_EQ(Log({EVENT_MOUSEMOVE}).size(), 2u);  // the drag is over: moves are events again
    Send(WM_LBUTTONUP, 0, MAKELPARAM(28, 20));
    EXPECT_FALSE(window.manager.IsCaptured());
}

TEST_F(InputTest, SystemHoverShowsTheTooltipAndLeavingTheWindowLeavesTheControl)
{
    pA->SetToolTip(L"tip of A");
    // A 30 ms hover time keeps the wait short. Hovering is tracked by the system, so the real
    // cursor must be over A as well.
    window.manager.SetHoverTime(30);
    ::SetCursorPos(20, 20);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    // The hover arrives through the message queue, so the test pumps until an EVENT_MOUSEHOVER is
    // logged; PumpUntil returns false if that never happens.
    ASSERT_TRUE(CHostWindow::PumpUntil([] {
        for (const TLogEntry& e : EventLog()) {
            if (e.nType == EVENT_MOUSEHOVER) return true;
        }
        return false;
    }));
    const HWND hTooltip = window.manager.GetTooltipWindow();
    ASSERT_NE(hTooltip, nullptr);
    EXPECT_EQ(::SendMessageW(hTooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t szText[64] = {};
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.hwnd = window.Handle();
    // The tooltip tool is looked up by the host window's handle as its id; a different uId would
    // find no text.
    info.uId = reinterpret_cast<UINT_PTR>(window.Handle());
    info.lpszText = szText;
    ::SendMessageW(hTooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(szText, L"tip of A");

    ::SetCursorPos(900, 700);
    // Leaving the window is reported by the system's tracking. The test waits for a leave that has
    // a source, meaning the hover control was actually left.
    ASSERT_TRUE(CHostWindow::PumpUntil([] {
        for (const TLogEntry& e : EventLog()) {
            if (e.nType == EVENT_MOUSELEAVE && e.pSource != nullptr) return true;
        }
        return false;
    }));
    EXPECT_EQ(Log({EVENT_MOUSELEAVE}),
              (std::vector<std::string>{E('L', EVENT_MOUSELEAVE, 'A'), E('A', EVENT_MOUSELEAVE, 'A')}));
}

TEST_F(InputTest, ADestroyedControlLeavesTheMouseLeaveList)
{
    // Removing L only schedules its deletion; the pump runs the delayed clean-up, and deleting it
    // must also drop it from the mouse-leave list.
    pRoot->Remove(pL);
    CHostWindow::Pump();  // the delayed clean-up deletes it
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(70, 20));
    // Without the removal, L would also log a leave with source A, as the "move from A to B" case
    // shows.
    EXPECT_EQ(Log({EVENT_MOUSELEAVE}), std::vector<std::string>{E('A', EVENT_MOUSELEAVE, 'A')});
}

TEST_F(InputTest, WheelCursorAndCloseReachTheControlUnderTheMouseOrTheHoverAndPressedOnes)
{
    // The wheel position is in screen coordinates; a downward turn is marked 1 in the low word.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(20, 20));
    const auto wheel = std::find_if(EventLog().begin(), EventLog().end(),
                                    [](const TLogEntry& e) { return e.nType == EVENT_SCROLLWHEEL; });
    ASSERT_NE(wheel, EventLog().end());
    EXPECT_EQ(names[wheel->pReceiver], 'A');
    EXPECT_EQ(LOWORD(wheel->wParam), 1);
    EXPECT_EQ(static_cast<short>(HIWORD(wheel->wParam)), -WHEEL_DELTA);

    // Only a control that asks for it gets the cursor event; the message is then consumed.
    pB->m_uFlags |= FLAG_SETCURSOR;
    ::SetCursorPos(20, 20);
    // This first cursor message is over A, which lacks FLAG_SETCURSOR, so it must log nothing.
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ::SetCursorPos(70, 20);
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(Log({EVENT_SETCURSOR}), std::vector<std::string>{E('B', EVENT_SETCURSOR, 'B')});
    ::SetCursorPos(900, 700);

    // Hovering and pressing B makes it the hover, pressed and focused control, which closing must
    // release.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(70, 20));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 20));
    EventLog().clear();
    LRESULT lRes = 0;
    // WM_CLOSE is given to the manager directly and reported as not handled, so closing goes on. B
    // gets a leave, a release and a focus loss with no new focus as its source.
    EXPECT_FALSE(window.manager.MessageHandler(WM_CLOSE, 0, 0, lRes));
    EXPECT_EQ(Log({EVENT_MOUSELEAVE, EVENT_BUTTONUP, EVENT_KILLFOCUS}),
              (std::vector<std::string>{E('B', EVENT_MOUSELEAVE, 'B'), E('B', EVENT_BUTTONUP, 'B'),
                                        E('B', EVENT_KILLFOCUS, '-')}));
    EXPECT_EQ(window.manager.GetFocus(), nullptr);
}

TEST_F(InputTest, TabOrderWrapsBothWaysAndSkipsControlsThatAreNoTabStops)
{
    struct TCase {
        CProbeControl* pFrom;
        bool bShift;
        CProbeControl* pTo;
    } cases[] = {{nullptr, false, pA}, {pA, false, pB}, {pC, false, pA}, {pA, true, pC}, {pC, true, pB}};
    for (const TCase& c : cases) {
        window.manager.SetFocus(c.pFrom);
        // Each of these presses moves the focus, so translation must consume the Tab every time.
        EXPECT_TRUE(PressTab(c.bShift));
        EXPECT_EQ(window.manager.GetFocus(), c.pTo) << names[c.pFrom] << (c.bShift ? " shift" : "");
    }
    window.manager.SetFocus(pN);
    EXPECT_EQ(window.manager.GetFocus(), pN);  // not a tab stop, but it can take the focus
}

TEST_F(InputTest, AFocusedRichEditKeepsTabOnlyWhenItWantsTabs)
{
    auto* pEdit = new SkinUI::CRichEditUI;
    pEdit->SetFloat(true);
    pEdit->SetFixedXY(SIZE{10, 100});
    pEdit->SetFixedWidth(120);
    pEdit->SetFixedHeight(30);
    // The edit is added after Build, so it must be painted and pumped before it has a position and
    // can take the focus.
    pRoot->Add(pEdit);
    window.Paint();
    CHostWindow::Pump();
    struct TCase {
        const wchar_t* pstrWantTab;
        bool bKept;
    } cases[] = {{L"true", true}, {L"false", false}};
    for (const TCase& c : cases) {
        // The attribute changes on the same edit between cases, and the focus is reset each time,
        // so one case cannot depend on the previous one.
        pEdit->SetAttribute(L"wanttab", c.pstrWantTab);
        window.manager.SetFocus(pEdit);
        ASSERT_EQ(window.manager.GetFocus(), pEdit);
        // When the edit wants tabs, translation leaves the Tab to be dispatched to it and the
        // focus stays. Otherwise the Tab is consumed and the focus moves on.
        EXPECT_EQ(PressTab(false), !c.bKept) << "wanttab=" << c.pstrWantTab;
        EXPECT_EQ(window.manager.GetFocus() == pEdit, c.bKept) << "wanttab=" << c.pstrWantTab;
    }
}

TEST_F(InputTest, TabWhileAnUpdateIsPendingMovesTheFocusOnTheNextPaint)
{
    window.manager.SetFocus(pA);
    // With an update pending, the Tab is still consumed, but the focus change waits for the next
    // paint.
    pRoot->NeedUpdate();
    EXPECT_TRUE(PressTab(false));
    EXPECT_EQ(window.manager.GetFocus(), pA);
    window.Paint();
    // The focus reaches B only after painting, through a later message, so the test pumps until it
    // does.
    EXPECT_TRUE(CHostWindow::PumpUntil([&] { return window.manager.GetFocus() == pB; }));
}

TEST_F(InputTest, FocusMovesWithEventsAndNotificationsAndADisabledTargetLeavesNoFocus)
{
    window.manager.SetFocus(pA);
    window.manager.SetFocus(pB);
    // The old focus loses it with the new one as its source, before the new one gets it, and each
    // step is also sent as a notification.
    EXPECT_EQ(Log({EVENT_SETFOCUS, EVENT_KILLFOCUS}),
              (std::vector<std::string>{E('A', EVENT_SETFOCUS, 'A'), E('A', EVENT_KILLFOCUS, 'B'),
                                        E('B', EVENT_SETFOCUS, 'B')}));
    EXPECT_EQ(recorder.Types(), (std::vector<std::wstring>{L"setfocus", L"killfocus", L"setfocus"}));
    EXPECT_EQ(window.manager.GetLastFocus(), pA);

    pC->SetEnabled(false);
    EventLog().clear();
    window.manager.SetFocus(pC);
    EXPECT_EQ(window.manager.GetFocus(), nullptr);
    // A disabled target does not take the focus, but the old focus is still taken away with C as
    // the source, leaving no focus.
    EXPECT_EQ(Log({EVENT_SETFOCUS, EVENT_KILLFOCUS}), std::vector<std::string>{E('B', EVENT_KILLFOCUS, 'C')});
    EXPECT_EQ(recorder.Types().back(), L"killfocus");
}

TEST_F(InputTest, KeysGoToTheFocusAndAKeyUpToTheControlThatSawItsKeyDown)
{
    window.manager.SetFocus(pA);
    Send(WM_KEYDOWN, 'K');
    window.manager.SetFocus(pB);
    Send(WM_CHAR, 'k');
    Send(WM_KEYUP, 'K');
    // The first key-up went to A, which saw the key-down; after that no control is kept for
    // key-ups, so this one produces no event.
    Send(WM_KEYUP, 'K');  // no key control any more
    EXPECT_EQ(
        Log({EVENT_KEYDOWN, EVENT_CHAR, EVENT_KEYUP}),
        (std::vector<std::string>{E('A', EVENT_KEYDOWN, 'A'), E('B', EVENT_CHAR, 'B'), E('A', EVENT_KEYUP, 'A')}));
    const auto keyDown =
        std::find_if(EventLog().begin(), EventLog().end(), [](const TLogEntry& e) { return e.nType == EVENT_KEYDOWN; });
    EXPECT_EQ(keyDown->wParam, static_cast<WPARAM>('K'));
}

// Consumes one message number and counts what it sees.
class CFilter : public SkinUI::IMessageFilterUI, public SkinUI::ITranslateAccelerator {
public:
    // m_uConsume is the message it handles. A zero m_wKey matches any wParam; otherwise only that
    // key matches.
    CFilter(UINT uConsume, WPARAM wKey) : m_uConsume(uConsume), m_wKey(wKey) {}
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) override
    {
        ++seen[uMsg];
        if (uMsg == m_uConsume && (m_wKey == 0 || wParam == m_wKey)) bHandled = true;
        // 42 is returned for every message; the manager passes it on only when bHandled was set.
        return 42;
    }
    LRESULT TranslateAccelerator(MSG* pMsg) override
    {
        // The accelerator answers S_OK only for a key-down of m_wKey, which takes that key away
        // from the rest of the loop.
        return pMsg->message == WM_KEYDOWN && pMsg->wParam == m_wKey ? S_OK : S_FALSE;
    }
    std::map<UINT, int> seen;

private:
    UINT m_uConsume;
    WPARAM m_wKey;
};

TEST_F(InputTest, AMessageFilterThatHandlesAMessageConsumesItButTheMousePositionIsKept)
{
    CFilter filter(WM_LBUTTONDOWN, 0);
    window.manager.AddMessageFilter(&filter);
    LRESULT lRes = 0;
    // The filter handles the press, so the manager reports it handled with the filter's 42. No
    // control sees the press and no capture is taken, yet the mouse position is still recorded.
    EXPECT_TRUE(window.manager.MessageHandler(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20), lRes));
    EXPECT_EQ(lRes, 42);
    EXPECT_TRUE(EventLog().empty());
    EXPECT_EQ(window.manager.GetMousePos().x, 20);
    EXPECT_FALSE(window.manager.IsCaptured());
    // Only the first removal finds the filter; removing it a second time reports false.
    EXPECT_TRUE(window.manager.RemoveMessageFilter(&filter));
    EXPECT_FALSE(window.manager.RemoveMessageFilter(&filter));
}

TEST_F(InputTest, TheMessageLoopOffersKeysToPreMessageFiltersAndAcceleratorsBeforeDispatch)
{
    CFilter preFilter(WM_KEYDOWN, 'X');
    // This filter is used only as an accelerator; its message number 0 matches none of the
    // messages the test sends.
    CFilter accelerator(0, 'Y');
    window.manager.AddPreMessageFilter(&preFilter);
    window.manager.AddTranslateAccelerator(&accelerator);
    window.manager.SetFocus(pA);
    for (const WPARAM key : {WPARAM{'X'}, WPARAM{'Y'}, WPARAM{'Z'}}) {
        ::PostMessageW(window.Handle(), WM_KEYDOWN, key, 0);
    }
    ::PostQuitMessage(0);
    // messagesSeen counts over the window's whole life, so only the change across the loop is
    // compared.
    const int nBefore = window.messagesSeen[WM_KEYDOWN];
    CPaintManagerUI::MessageLoop();

    EXPECT_EQ(preFilter.seen[WM_KEYDOWN], 2);  // X, then Z; Y went to the accelerator first
    // X is consumed by the pre-message filter and Y by the accelerator, so only Z reaches the
    // window and becomes A's key-down.
    EXPECT_EQ(window.messagesSeen[WM_KEYDOWN] - nBefore, 1);
    EXPECT_EQ(Log({EVENT_KEYDOWN}), std::vector<std::string>{E('A', EVENT_KEYDOWN, 'A')});
    window.manager.RemovePreMessageFilter(&preFilter);
    window.manager.RemoveTranslateAccelerator(&accelerator);
}

TEST(Input, AManagerOfANestedChildWindowMovesTheFocusOncePerTab)
{
    CHostWindow top(300, 200);
    const HWND hMiddle = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, top.Handle(),
                                           nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // The child's window lives inside the STATIC window, which lives inside the top window, so the
    // managed window is two levels below the top.
    CHostWindow child(200, 100, 0, 0, WS_CHILD | WS_VISIBLE, hMiddle);
    auto* pRoot = new CProbeContainer;
    child.manager.AttachDialog(pRoot);
    std::vector<CProbeControl*> stops;
    for (int i = 0; i < 3; ++i) {
        stops.push_back(MakeFloat(pRoot, 10 + 30 * i, 10, 20, 20));
        stops.back()->m_uFlags = SkinUI::FLAG_TABSTOP;
    }
    top.Show();
    child.Paint();
    child.manager.SetFocus(stops[0]);
    MSG msg = {child.Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // Translation does not consume the Tab for a child window, yet it moves the focus exactly one
    // stop.
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&msg));  // a child window still gets its keys
    EXPECT_EQ(child.manager.GetFocus(), stops[1]);
    ::DestroyWindow(hMiddle);
}

// Records the system timer id of every WM_TIMER the window gets.
class CTimerWatch : public SkinUI::IMessageFilterUI {
public:
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) override
    {
        // Only system timer ids are recorded. bHandled is never set, so each WM_TIMER still
        // reaches the control.
        if (uMsg == WM_TIMER) ids.push_back(static_cast<UINT>(wParam));
        return 0;
    }
    std::vector<UINT> ids;
};

TEST(Input, TimersReachTheirControlsWithTheControlsIdsAndCycleThroughTheReservedSystemIds)
{
    CHostWindow window;
    auto* pRoot = new CProbeContainer;
    window.manager.AttachDialog(pRoot);
    CProbeControl* pTicker = MakeFloat(pRoot, 0, 0, 10, 10);
    // dummy is never attached. It only owns filler timers whose 100000 ms interval keeps them from
    // firing during the test.
    CProbeControl dummy;
    CTimerWatch watch;
    window.manager.AddMessageFilter(&watch);
    const auto ticksOf = [&](UINT nLocalId) {
        int n = 0;
        for (const TLogEntry& e : EventLog()) {
            // The control's event carries its own local id in wParam, while the window's WM_TIMER
            // carries the system id seen by the watch.
            if (e.pReceiver == pTicker && e.nType == EVENT_TIMER && e.wParam == nLocalId) ++n;
        }
        return n;
    };
    // Both logs are cleared before waiting, so front() of the watch afterwards is the system id of
    // a timer that fired after the call.
    const auto waitForTick = [&](UINT nLocalId) {
        EventLog().clear();
        watch.ids.clear();
        return CHostWindow::PumpUntil([&] { return ticksOf(nLocalId) > 0; });
    };

    // The first timer after construction gets system id 17.
    ASSERT_TRUE(window.manager.SetTimer(pTicker, 5, 10));
    EXPECT_FALSE(window.manager.SetTimer(pTicker, 5, 10));  // already running
    ASSERT_TRUE(waitForTick(5));
    EXPECT_EQ(watch.ids.front(), 17u);
    // Stopping keeps the record: a restart reuses the system id.
    EXPECT_TRUE(window.manager.KillTimer(pTicker, 5));
    EXPECT_FALSE(window.manager.KillTimer(pTicker, 5));
    ASSERT_TRUE(window.manager.SetTimer(pTicker, 5, 10));
    ASSERT_TRUE(waitForTick(5));
    EXPECT_EQ(watch.ids.front(), 17u);
    // Passing no id stops every timer of the control.
    window.manager.KillTimer(pTicker);

    // Timers 2 to 223 come and go; the 224th gets system id 0, the 241st id 17 again.
    for (UINT i = 2; i <= 223; ++i) {
        ASSERT_TRUE(window.manager.SetTimer(&dummy, i, 100000));
    }
    window.manager.KillTimer(&dummy);
    // Counting from the first timer, this is the 224th and must get system id 0.
    ASSERT_TRUE(window.manager.SetTimer(pTicker, 224, 10));
    ASSERT_TRUE(waitForTick(224));
    EXPECT_EQ(watch.ids.front(), 0u);
    window.manager.KillTimer(pTicker);
    for (UINT i = 225; i <= 240; ++i) {
        ASSERT_TRUE(window.manager.SetTimer(&dummy, i, 100000));
    }
    window.manager.KillTimer(&dummy);
    // This is 17 timers after the 224th, so the ids counted up from 0 back to 17.
    ASSERT_TRUE(window.manager.SetTimer(pTicker, 241, 10));
    ASSERT_TRUE(waitForTick(241));
    EXPECT_EQ(watch.ids.front(), 17u);
    window.manager.RemoveMessageFilter(&watch);
}

}  // namespace
