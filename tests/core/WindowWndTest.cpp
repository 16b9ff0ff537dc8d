// The native window wrapper on real windows: registration, modal loops, placement, subclassing.
#include "manager/PaintManagerUI.h"
#include "window/WindowWnd.h"

#include <gtest/gtest.h>

#include <string>

using namespace SkinUI;

namespace {

// Records only WM_APP + 5 and passes every message on to the base; counts OnFinalMessage calls.
class CTestWnd : public CWindowWnd {
public:
    LPCTSTR GetWindowClassName() const override { return L"VexmoraTestWnd"; }
    int m_finalMessages = 0;
    UINT m_lastMessage = 0;

protected:
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_APP + 5) m_lastMessage = uMsg;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    void OnFinalMessage(HWND) override { ++m_finalMessages; }
};

// GetSuperClassName makes the registered class derive from the system BUTTON class under its own
// name.
class CButtonSuperclass : public CTestWnd {
public:
    LPCTSTR GetWindowClassName() const override { return L"VexmoraTestButton"; }
    LPCTSTR GetSuperClassName() const override { return L"BUTTON"; }
};

class WindowWndTest : public ::testing::Test {
protected:
    // Gives the paint manager the module instance once, before any window of the suite is created.
    static void SetUpTestSuite() { CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr)); }
};

// What the timer does once the modal loop runs: post a message, quit, or destroy the window.
UINT s_timerMessage = 0;
WPARAM s_timerWParam = 0;

// Kills itself first so it fires only once during the modal loop. WM_QUIT and WM_DESTROY serve as
// markers for posting a quit with the given code and for destroying the window; any other message
// is posted with the given wParam.
void CALLBACK FireTimer(HWND hWnd, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(hWnd, id);
    if (s_timerMessage == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(s_timerWParam));
    } else if (s_timerMessage == WM_DESTROY) {
        ::DestroyWindow(hWnd);
    } else {
        ::PostMessageW(hWnd, s_timerMessage, s_timerWParam, 0);
    }
}

// Timer id 1 on the window, due in 10 ms, so it fires only once ShowModal's loop is dispatching.
void PostFromTimer(HWND hWnd, UINT uMsg, WPARAM wParam)
{
    s_timerMessage = uMsg;
    s_timerWParam = wParam;
    ::SetTimer(hWnd, 1, 10, FireTimer);
}

// A message to one window of a shared class reaches only its own object. DestroyWindow runs
// OnFinalMessage and clears the stored handle.
TEST_F(WindowWndTest, TwoWindowsOfOneClass)
{
    CTestWnd first;
    CTestWnd second;
    ASSERT_NE(first.Create(nullptr, L"a", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    ASSERT_NE(second.Create(nullptr, L"b", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    EXPECT_NE(first.GetHWND(), second.GetHWND());
    first.SendMessageW(WM_APP + 5);
    EXPECT_EQ(first.m_lastMessage, WM_APP + 5u);
    EXPECT_EQ(second.m_lastMessage, 0u);
    ::DestroyWindow(first);
    EXPECT_EQ(first.m_finalMessages, 1);
    EXPECT_EQ(first.GetHWND(), nullptr);
}

// The wParam 42 of WM_CLOSE becomes ShowModal's result.
TEST_F(WindowWndTest, ShowModalReturnsTheCloseCode)
{
    CTestWnd wnd;
    ASSERT_NE(wnd.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 50, 50), nullptr);
    PostFromTimer(wnd, WM_CLOSE, 42);
    EXPECT_EQ(wnd.ShowModal(), 42u);
    EXPECT_EQ(wnd.m_finalMessages, 1);
}

// A window destroyed without a WM_CLOSE makes ShowModal return 0.
TEST_F(WindowWndTest, ShowModalWithoutCloseReturnsZero)
{
    CTestWnd wnd;
    ASSERT_NE(wnd.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 50, 50), nullptr);
    PostFromTimer(wnd, WM_DESTROY, 0);
    EXPECT_EQ(wnd.ShowModal(), 0u);
}

// ShowModal returns 0 and the quit message is left for the outer loop with its code 3, while the
// window itself still exists.
TEST_F(WindowWndTest, QuitDuringShowModalReachesTheOuterLoop)
{
    CTestWnd wnd;
    ASSERT_NE(wnd.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 50, 50), nullptr);
    PostFromTimer(wnd, WM_QUIT, 3);
    EXPECT_EQ(wnd.ShowModal(), 0u);
    MSG msg = {};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ::DestroyWindow(wnd);
}

// A window 300 x 200 larger than the work area is pinned to the work area's top-left corner. A 101
// x 51 window is centred with integer halves: for a work area 0 to 1920 wide, left is 960 - 50 =
// 910.
TEST_F(WindowWndTest, CenterWindowKeepsAnOversizedWindowAtTheWorkAreaCorner)
{
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    CTestWnd wnd;
    ASSERT_NE(
        wnd.Create(nullptr, L"big", WS_POPUP, 0, 100, 100, work.right - work.left + 300, work.bottom - work.top + 200),
        nullptr);
    wnd.CenterWindow();
    RECT rc = {};
    ::GetWindowRect(wnd, &rc);
    EXPECT_EQ(rc.left, work.left);
    EXPECT_EQ(rc.top, work.top);

    ::SetWindowPos(wnd, nullptr, 0, 0, 101, 51, SWP_NOMOVE | SWP_NOZORDER);
    wnd.CenterWindow();
    ::GetWindowRect(wnd, &rc);
    EXPECT_EQ(rc.left, (work.left + work.right) / 2 - 101 / 2);
    EXPECT_EQ(rc.top, (work.top + work.bottom) / 2 - 51 / 2);
    ::DestroyWindow(wnd);
}

// -1 keeps that dimension, so ResizeClient(-1,-1) leaves the window rectangle unchanged and
// ResizeClient(120,-1) sets only the client width.
TEST_F(WindowWndTest, ResizeClientSetsTheClientSize)
{
    CTestWnd wnd;
    ASSERT_NE(wnd.Create(nullptr, L"framed", WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 200), nullptr);
    RECT before = {};
    ::GetWindowRect(wnd, &before);
    wnd.ResizeClient(-1, -1);
    RECT after = {};
    ::GetWindowRect(wnd, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);

    wnd.ResizeClient(120, -1);
    RECT client = {};
    ::GetClientRect(wnd, &client);
    EXPECT_EQ(client.right, 120);
    ::DestroyWindow(wnd);
}

// Subclass returns the window's handle. Messages then pass through HandleMessage, yet the STATIC
// procedure still answers WM_GETTEXT. After Unsubclass nothing reaches the object.
TEST_F(WindowWndTest, SubclassRoutesAForeignWindowUntilUndone)
{
    const HWND hStatic = ::CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hStatic, nullptr);
    CTestWnd wnd;
    ASSERT_EQ(wnd.Subclass(hStatic), hStatic);
    ::SendMessageW(hStatic, WM_APP + 5, 0, 0);
    EXPECT_EQ(wnd.m_lastMessage, WM_APP + 5u);
    wchar_t text[8] = {};
    ::GetWindowTextW(hStatic, text, 8);
    EXPECT_STREQ(text, L"x") << "the window's own procedure still answers";

    wnd.Unsubclass();
    wnd.m_lastMessage = 0;
    ::SendMessageW(hStatic, WM_APP + 5, 0, 0);
    EXPECT_EQ(wnd.m_lastMessage, 0u);
    ::DestroyWindow(hStatic);
}

// The pushed state set by BM_SETSTATE reads back, so the base button procedure still handles the
// class's messages.
TEST_F(WindowWndTest, SuperclassKeepsTheBaseBehaviour)
{
    CButtonSuperclass button;
    ASSERT_NE(button.Create(nullptr, L"press", WS_POPUP | BS_PUSHBUTTON, 0, 0, 0, 60, 20), nullptr);
    wchar_t cls[32] = {};
    ::GetClassNameW(button, cls, 32);
    EXPECT_STREQ(cls, L"VexmoraTestButton");
    button.SendMessageW(WM_APP + 5);
    EXPECT_EQ(button.m_lastMessage, WM_APP + 5u);
    ::SendMessageW(button, BM_SETSTATE, TRUE, 0);
    EXPECT_NE(::SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    ::DestroyWindow(button);
    EXPECT_EQ(button.m_finalMessages, 1);
}

// The object's destructor destroys a window that is still alive.
TEST_F(WindowWndTest, DestroyingTheObjectFirstDetachesTheWindow)
{
    HWND hWnd = nullptr;
    {
        CTestWnd wnd;
        hWnd = wnd.Create(nullptr, L"short-lived", WS_POPUP, 0, 0, 0, 10, 10);
        ASSERT_NE(hWnd, nullptr);
    }
    EXPECT_FALSE(::IsWindow(hWnd));
}

// Known messages give their names, and any other value is formatted as hexadecimal, for example
// 0x1234.
TEST(TraceMsgTest, NamesKnownMessagesAndFormatsOthers)
{
    EXPECT_STREQ(SKIN__TraceMsg(WM_PAINT), L"WM_PAINT");
    EXPECT_STREQ(SKIN__TraceMsg(WM_GETTEXTLENGTH), L"WM_GETTEXTLENGTH");
    EXPECT_STREQ(SKIN__TraceMsg(0x1234), L"0x1234");
}

}  // namespace
