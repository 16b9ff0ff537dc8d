// Message maps: which handler a notification reaches, and virtual windows.
#include "control/ControlUI.h"
#include "window/UIFrmBase.h"

#include <gtest/gtest.h>

#include <string>

using namespace SkinUI;

namespace {

// Fixed wParam 7 and lParam 9 let the parameter rows' arguments be checked.
TNotifyUI Notification(LPCTSTR type, CControlUI* pSender, LPCTSTR virtualWindow = L"")
{
    TNotifyUI msg;
    msg.sMsgType = type;
    msg.pSource = pSender;
    msg.sVirtualWindow = virtualWindow;
    msg.wParam = 7;
    msg.lParam = 9;
    return msg;
}

// Records which handler ran.
class CRecordingPump : public CNotifyPump {
public:
    std::wstring m_called;
};

// Map with the named row ahead of two type rows for the same type; the case table shows that only
// the later type row's effect remains, and that the name match is case-sensitive ("x" is not "X").
class CNamedRowFirst : public CRecordingPump {
    SKIN_DECLARE_MESSAGE_MAP()
public:
    void OnClickX(TNotifyUI&) { m_called = L"named"; }
    void OnClickAny(TNotifyUI&) { m_called = L"any"; }
    void OnClickAnyLater(TNotifyUI&) { m_called = L"any-later"; }
    void OnParams(WPARAM w, LPARAM l) { m_called = L"params " + std::to_wstring(w) + L"," + std::to_wstring(l); }
};

SKIN_BEGIN_MESSAGE_MAP(CNamedRowFirst, CNotifyPump)
SKIN_ON_CLICK_CTRNAME(L"X", OnClickX)
SKIN_ON_MSGTYPE(L"click", OnClickAny)
SKIN_ON_MSGTYPE(L"click", OnClickAnyLater)
SKIN_ON_MSGTYPE_PARAMS(L"valuechanged", L"", OnParams)
SKIN_END_MESSAGE_MAP()

class CNamedRowLast : public CRecordingPump {
    SKIN_DECLARE_MESSAGE_MAP()
public:
    void OnClickX(TNotifyUI&) { m_called = L"named"; }
    void OnClickAny(TNotifyUI&) { m_called = L"any"; }
};

// Map with the named row after the type row; the named row still wins for "X".
SKIN_BEGIN_MESSAGE_MAP(CNamedRowLast, CNotifyPump)
SKIN_ON_MSGTYPE(L"click", OnClickAny)
SKIN_ON_CLICK_CTRNAME(L"X", OnClickX)
SKIN_END_MESSAGE_MAP()

// Derives from the ready-made map without declaring its own.
class CFrameHandlers : public CUIFrmBase {
public:
    CPaintManagerUI* GetManager() override { return nullptr; }
    void OnNotifyClick(TNotifyUI&) override { ++m_clicks; }
    void OnNotityGridGetDispInfo(TNotifyUI&) override { ++m_grid; }
    int m_clicks = 0;
    int m_grid = 0;
};

struct TRowCase {
    bool namedRowFirst;
    LPCTSTR sender;
    LPCTSTR expected;
};

TEST(MessageMapTest, NamedRowBeatsTypeRowWhereverItStands)
{
    const TRowCase cases[] = {
        {true, L"X", L"named"},  {true, L"Y", L"any-later"}, {true, L"x", L"any-later"},
        {false, L"X", L"named"}, {false, L"Y", L"any"},
    };
    for (const TRowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.namedRowFirst << " " << c.sender);
        CControlUI sender;
        sender.SetName(c.sender);
        CNamedRowFirst first;
        CNamedRowLast last;
        // Both maps are driven through the common base, so one dispatch call exercises either
        // table.
        CRecordingPump& pump = c.namedRowFirst ? static_cast<CRecordingPump&>(first) : last;
        TNotifyUI msg = Notification(L"click", &sender);
        EXPECT_TRUE(pump.LoopDispatch(msg));
        EXPECT_EQ(pump.m_called, c.expected);
    }
}

// The parameter row has an empty control name, so a null sender still reaches it with 7 and 9.
TEST(MessageMapTest, ParameterRowsGetWParamAndLParam)
{
    CNamedRowFirst pump;
    TNotifyUI msg = Notification(L"valuechanged", nullptr);
    EXPECT_TRUE(pump.LoopDispatch(msg));
    EXPECT_EQ(pump.m_called, L"params 7,9");
}

// An unknown type returns false and calls nothing, both in a class's own map and in the inherited
// one.
TEST(MessageMapTest, UnknownTypeCallsNothing)
{
    CNamedRowFirst pump;
    TNotifyUI msg = Notification(L"nosuchtype", nullptr);
    EXPECT_FALSE(pump.LoopDispatch(msg));
    EXPECT_TRUE(pump.m_called.empty());
    CFrameHandlers frame;
    EXPECT_FALSE(frame.LoopDispatch(msg));
}

// "click" reaches OnNotifyClick and "gridgetdispinfo" reaches OnNotityGridGetDispInfo through the
// inherited map alone.
TEST(MessageMapTest, DerivedClassWithoutMapReachesItsOverrides)
{
    CFrameHandlers frame;
    CControlUI sender;
    TNotifyUI click = Notification(L"click", &sender);
    TNotifyUI grid = Notification(L"gridgetdispinfo", &sender);
    frame.Notify(click);
    frame.Notify(click);
    frame.Notify(grid);
    EXPECT_EQ(frame.m_clicks, 2);
    EXPECT_EQ(frame.m_grid, 1);
}

// Adding names compares case, so "Pane" and "pane" are both accepted, but a notification for
// "PANE" matches them without case and only one of them handles it. After "Pane" is removed, a
// notification naming no registered pane falls to the host's own map.
TEST(MessageMapTest, VirtualWindowsMatchCaseInsensitivelyUntilOneHandles)
{
    CFrameHandlers host;
    CNamedRowLast upper;
    CNamedRowLast lower;
    EXPECT_TRUE(host.AddVirtualWnd(L"Pane", &upper));
    EXPECT_TRUE(host.AddVirtualWnd(L"pane", &lower));
    EXPECT_FALSE(host.AddVirtualWnd(L"Pane", &lower)) << "a taken name keeps its first pump";

    CControlUI sender;
    TNotifyUI msg = Notification(L"click", &sender, L"PANE");
    host.NotifyPump(msg);
    EXPECT_NE(upper.m_called.empty(), lower.m_called.empty()) << "exactly one virtual window handled it";
    EXPECT_EQ(host.m_clicks, 0);

    EXPECT_TRUE(host.RemoveVirtualWnd(L"Pane"));
    EXPECT_FALSE(host.RemoveVirtualWnd(L"Pane"));
    TNotifyUI other = Notification(L"click", &sender, L"elsewhere");
    host.NotifyPump(other);
    EXPECT_EQ(host.m_clicks, 1) << "no virtual window of that name: the host handles it";
}

// Matching by name ignores case, and a pointer match works too. A notification without a sender
// matches no name.
TEST(MessageMapTest, SenderTests)
{
    CControlUI sender;
    sender.SetName(L"btn_Install");
    TNotifyUI msg = Notification(L"click", &sender);
    EXPECT_TRUE(CUIFrmBase::IsControl(msg, L"BTN_install"));
    EXPECT_TRUE(CUIFrmBase::IsControl(msg, &sender));
    EXPECT_FALSE(CUIFrmBase::IsControl(msg, L"btn_Run"));
    EXPECT_TRUE(CUIFrmBase::IsClass(msg, sender.GetClass()));
    EXPECT_TRUE(CUIFrmBase::IsInterface(msg, L"Control"));
    TNotifyUI empty = Notification(L"click", nullptr);
    EXPECT_FALSE(CUIFrmBase::IsControl(empty, L"btn_Install"));
}

}  // namespace
