// The rich edit on a real window with the Ctrl key held: Ctrl+Enter under "wantctrlreturn", Ctrl+wheel
// zoom instead of scrolling, and the edit menu of the context-menu key, read from the shown menu.
#include "RichEditRows.h"

#include "../paint/PaintTestSupport.h"

#include "control/RichEditUI.h"
#include "control/ScrollBarUI.h"
#include "control/TxtWinHost.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <string>

using PaintTest::CHostWindow;
using PaintTest::CRecorder;
using SkinUI::CRichEditUI;
using SkinUI::CVerticalLayoutUI;

namespace {

// Holds the Ctrl key down in the thread's keyboard state, where GetKeyState reads it, while it lives.
class CCtrlHeld {
public:
    // The full state is saved first for the destructor. A second copy is then changed only in the
    // two Ctrl entries: the high bit 0x80 marks a key down, and 0 forces it up even while the real
    // key is held. GetKeyState on this thread reads that state, and SendMessage handles the keys
    // on the same thread.
    explicit CCtrlHeld(bool bDown = true)
    {
        ::GetKeyboardState(m_saved);
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        const BYTE state = bDown ? 0x80 : 0;
        keys[VK_CONTROL] = state;
        keys[VK_LCONTROL] = state;
        ::SetKeyboardState(keys);
    }
    // Restoring the saved state keeps a held Ctrl from leaking into later cases and tests.
    ~CCtrlHeld() { ::SetKeyboardState(m_saved); }
    // Copying is disabled so each saved state is restored exactly once.
    CCtrlHeld(const CCtrlHeld&) = delete;
    CCtrlHeld& operator=(const CCtrlHeld&) = delete;

private:
    BYTE m_saved[256] = {};
};

class RichEditKeysTest : public RichEditRows {};

TEST_F(RichEditKeysTest, CtrlEnterReachesTheTextOnlyWithWantCtrlReturn)
{
    // Ctrl+Enter reaches the text only when wantreturn and wantctrlreturn are both true. The
    // "return" notification is sent exactly when the text is not reached, and only a field that
    // wants neither key lets the default key run.
    const struct {
        LPCTSTR pstrAttributes;
        bool bCtrl;
        bool bReachesText;
        bool bDefaultKeyRuns;
        const char* what;
    } cases[] = {
        {L"wantreturn=\"true\" wantctrlreturn=\"false\"", true, false, false, "Ctrl+Enter without wantctrlreturn"},
        {L"wantreturn=\"true\" wantctrlreturn=\"true\"", true, true, false, "Ctrl+Enter with wantctrlreturn"},
        {L"wantreturn=\"true\" wantctrlreturn=\"false\"", false, true, false, "plain Enter with wantreturn"},
        {L"wantreturn=\"false\" wantctrlreturn=\"true\"", true, false, false, "wantctrlreturn needs wantreturn"},
        {L"wantreturn=\"false\" wantctrlreturn=\"false\"", true, false, true, "neither"},
    };
    for (const auto& t : cases) {
        // Emptying the root each round makes the new edit the only row, at the same place.
        root->RemoveAll();
        CRichEditUI* pEdit = AddEdit((std::wstring(L"multiline=\"true\" ") + t.pstrAttributes).c_str(), 80);
        ASSERT_NE(pEdit->GetTextHost(), nullptr) << t.what;
        pEdit->SetText(L"ab");
        pEdit->SetFocus();
        window.Settle();
        ASSERT_TRUE(pEdit->IsFocused()) << t.what;
        pEdit->SetSel(-1, -1);
        // Clearing the records means only the notifications caused by this Enter are counted.
        recorder.records.clear();
        {
            // Ctrl is held just while the key is sent and handled. The block ends before the
            // checks, so the destructor has restored the keyboard by then.
            const CCtrlHeld ctrl(t.bCtrl);
            ::SendMessageW(window.Handle(), WM_KEYDOWN, VK_RETURN, 1);
            window.Settle();
        }
        // "ab" is two characters, so any longer text means the Enter inserted a break.
        EXPECT_EQ(pEdit->GetTextLength() > 2, t.bReachesText) << t.what;
        EXPECT_EQ(recorder.Count(L"return"), t.bReachesText ? 0 : 1) << t.what;
        // A focused edit that wants either key keeps Enter from the window's default button.
        EXPECT_EQ(pEdit->OnEnableResponseDefaultKeyEvent(VK_RETURN), t.bDefaultKeyRuns) << t.what;
    }
}

TEST_F(RichEditKeysTest, CtrlWheelZoomsTheTextInsteadOfScrolling)
{
    CRichEditUI* pEdit = AddEdit(L"multiline=\"true\" vscrollbar=\"true\" autovscroll=\"true\"", 80);
    ASSERT_NE(pEdit->GetTextHost(), nullptr);
    pEdit->SetText(NumberedLines(40).c_str());
    window.Settle();
    SkinUI::CScrollBarUI* pBar = pEdit->GetVerticalScrollBar();
    ASSERT_NE(pBar, nullptr);
    const RECT rcText = pEdit->GetTextHost()->GetClientRect();
    const LPARAM lPoint = MAKELPARAM(rcText.left + 10, rcText.top + 10);  // the window lies at the origin

    // From the top, where a plain wheel down would scroll.
    pEdit->SetScrollPos(SIZE{0, 0});
    // Checking position 0 first means a scroll caused by the wheel below would show up as a
    // change.
    window.Settle();
    ASSERT_EQ(pBar->GetScrollPos(), 0);
    int nNum = -1;
    int nDen = -1;
    ASSERT_TRUE(pEdit->GetZoom(nNum, nDen));
    // A zero denominator counts as zoom 1.0. The check after the wheel requires a real ratio.
    const double dBefore = nDen != 0 ? static_cast<double>(nNum) / nDen : 1.0;
    {
        // Ctrl is held in the keyboard state and also passed as MK_CONTROL in the wheel's wParam.
        const CCtrlHeld ctrl;
        ::SendMessageW(window.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), lPoint);
        window.Settle();
    }
    ASSERT_TRUE(pEdit->GetZoom(nNum, nDen));
    ASSERT_NE(nDen, 0) << "Ctrl+wheel set no zoom";
    // A negative delta is a turn toward the user, and the ratio must drop below its earlier value.
    EXPECT_LT(static_cast<double>(nNum) / nDen, dBefore) << "a wheel turn down zooms out";
    EXPECT_EQ(pBar->GetScrollPos(), 0) << "Ctrl+wheel must not scroll";

    // The same wheel without Ctrl scrolls and leaves the zoom alone.
    const int nZoomNum = nNum;
    ::SendMessageW(window.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), lPoint);
    window.Settle();
    // Without Ctrl the same notch moves the bar off 0, and the zoom numerator stays as Ctrl+wheel
    // left it.
    EXPECT_GT(pBar->GetScrollPos(), 0);
    ASSERT_TRUE(pEdit->GetZoom(nNum, nDen));
    EXPECT_EQ(nNum, nZoomNum);
}

// What the shown edit menu offered, read from inside its modal loop, which then closes it.
struct TMenuSeen {
    bool bShown = false;
    UINT uPaste = 0;
    UINT uClear = 0;
    UINT uCut = 0;
    UINT uSelectAll = 0;
};
// Globals, because a timer callback gets no pointer to the test's state.
TMenuSeen s_seen;
int s_nTicks = 0;

// The popup menu runs its own modal loop inside the WM_CONTEXTMENU call. This thread timer fires
// within that loop, finds the visible window of the system popup menu class, and asks it for its
// menu handle.
void CALLBACK ReadEditMenu(HWND, UINT, UINT_PTR idTimer, DWORD)
{
    const HWND hMenuWnd = ::FindWindowW(L"#32768", nullptr);
    const HMENU hMenu = hMenuWnd != nullptr && ::IsWindowVisible(hMenuWnd)
                            ? reinterpret_cast<HMENU>(::SendMessageW(hMenuWnd, MN_GETHMENU, 0, 0))
                            : nullptr;
    // Without a menu the callback returns and polls again, until 100 ticks have passed (about two
    // seconds at 20 ms). After that, or once a menu is found, it kills its timer and calls EndMenu
    // so the menu's loop returns.
    if (hMenu == nullptr && ++s_nTicks < 100) return;
    ::KillTimer(nullptr, idTimer);
    if (hMenu != nullptr) {
        s_seen.bShown = true;
        s_seen.uPaste = ::GetMenuState(hMenu, 104, MF_BYCOMMAND);
        s_seen.uClear = ::GetMenuState(hMenu, 105, MF_BYCOMMAND);
        s_seen.uCut = ::GetMenuState(hMenu, 102, MF_BYCOMMAND);
        s_seen.uSelectAll = ::GetMenuState(hMenu, 106, MF_BYCOMMAND);
    }
    ::EndMenu();
}

TEST_F(RichEditKeysTest, ContextMenuOffersPasteAndClearUnlessReadOnly)
{
    const struct {
        LPCTSTR pstrReadOnly;
        bool bEditable;
    } cases[] = {{L"true", false}, {L"false", true}, {L"yes", true}, {L"TRUE", true}};
    for (const auto& t : cases) {
        root->RemoveAll();
        CRichEditUI* pEdit = AddEdit((std::wstring(L"readonly=\"") + t.pstrReadOnly + L"\"").c_str(), 40);
        ASSERT_NE(pEdit->GetTextHost(), nullptr);
        pEdit->SetText(L"some text");
        window.Settle();
        const RECT rc = pEdit->GetPos();
        s_seen = TMenuSeen();
        s_nTicks = 0;
        // The timer must exist before the message is sent, because the menu's loop does not return
        // until ReadEditMenu ends the menu.
        ASSERT_NE(::SetTimer(nullptr, 0, 20, ReadEditMenu), 0u);
        // The context-menu key: the point in screen coordinates (the window lies at the origin).
        ::SendMessageW(window.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.Handle()),
                       MAKELPARAM(rc.left + 10, rc.top + 10));
        window.Settle();
        ASSERT_TRUE(s_seen.bShown) << "readonly=" << t.pstrReadOnly;
        // Paste and clear are greyed exactly when the edit is read-only. Cut is always greyed
        // because nothing is selected, and select all is enabled because the edit holds text.
        EXPECT_EQ((s_seen.uPaste & MF_GRAYED) == 0, t.bEditable) << "paste, readonly=" << t.pstrReadOnly;
        EXPECT_EQ((s_seen.uClear & MF_GRAYED) == 0, t.bEditable) << "clear, readonly=" << t.pstrReadOnly;
        EXPECT_NE(s_seen.uCut & MF_GRAYED, 0u) << "cut needs a selection";
        EXPECT_EQ(s_seen.uSelectAll & MF_GRAYED, 0u);
    }
    // Outside the edit the menu does not show.
    s_seen = TMenuSeen();
    // Starting at 95, the callback stops after five empty ticks, the 96th to the 100th, instead of
    // waiting about two seconds for a menu that is not expected.
    s_nTicks = 95;
    ASSERT_NE(::SetTimer(nullptr, 0, 20, ReadEditMenu), 0u);
    ::SendMessageW(window.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.Handle()), MAKELPARAM(150, 190));
    // Point (150, 190) lies below the 40-pixel edit row. The messages are pumped until the
    // callback has stopped, and bShown must still be false.
    ASSERT_TRUE(CHostWindow::PumpUntil([] { return s_nTicks >= 100; }));
    EXPECT_FALSE(s_seen.bShown);
}

}  // namespace
