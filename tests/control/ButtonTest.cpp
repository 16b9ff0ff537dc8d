// Buttons driven by real mouse and key messages: what makes a click, the look of each state read back
// from the off-screen buffer, state images cut from one strip, and the hosting window being disabled.
#include "WidgetTestSupport.h"

#include "control/ButtonUI.h"

#include <string>
#include <vector>

using SkinUI::CButtonUI;
using namespace SkinUI;

namespace {

// Colours as Rgb reads them back, without the alpha byte the strip pixels carry; the strip's four
// columns appear in the order normal, hot, pushed, disabled, as the four-state case of
// StateCountCutsTheStripIntoEqualColumns shows.
constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0x0000FF;
constexpr DWORD kGrey = 0x808080;

// A 40 x 20 button at (10, 10) whose state images are the columns of a red, green, blue, grey strip.
class ButtonTest : public WidgetTest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The strip is four 40-pixel bands, 160 wide, so statecount 4 cuts out columns exactly as
        // wide as the 40-pixel button.
        AddBandImage(L"strip", {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080}, 40, 20);
        pButton = Place(new CButtonUI, 10, 10, 40, 20);
        pButton->ApplyAttributeList(L"stateimage=\"file='strip'\" statecount=\"4\"");
        Settle(true);
    }
    // (15, 15) lies five pixels inside the button's top-left corner at (10, 10), so it samples the
    // drawn state image and not the background.
    DWORD Look() const { return Rgb(15, 15); }

    CButtonUI* pButton = nullptr;
};

// One mouse message sent at a client point, followed by the pushed bit and the look expected once
// the window has settled.
struct TStep {
    UINT uMsg;
    WPARAM wParam;
    int x;
    int y;
    bool bPushed;  // expected afterwards
    DWORD dwLook;  // expected colour afterwards
};

struct TClickCase {
    const char* name;
    std::vector<TStep> steps;
    int nClicks;
};

// While a press is held, the pointer leaving the button drops the pushed state but keeps the hot
// look (green, not red). Only a release over the button counts as a click, and a press that
// started outside never pushes the button.
TEST_F(ButtonTest, PressedFollowsThePointerAndOnlyAReleaseInsideClicks)
{
    const TClickCase cases[] = {
        {"press and release inside",
         {{WM_MOUSEMOVE, 0, 20, 20, false, kGreen},
          {WM_LBUTTONDOWN, MK_LBUTTON, 20, 20, true, kBlue},
          {WM_LBUTTONUP, 0, 21, 21, false, kGreen}},
         1},
        {"press, leave, come back, release inside",
         {{WM_MOUSEMOVE, 0, 20, 20, false, kGreen},
          {WM_LBUTTONDOWN, MK_LBUTTON, 20, 20, true, kBlue},
          {WM_MOUSEMOVE, MK_LBUTTON, 200, 100, false, kGreen},
          {WM_MOUSEMOVE, MK_LBUTTON, 30, 15, true, kBlue},
          {WM_LBUTTONUP, 0, 30, 15, false, kGreen}},
         1},
        {"press, leave, release outside",
         {{WM_MOUSEMOVE, 0, 20, 20, false, kGreen},
          {WM_LBUTTONDOWN, MK_LBUTTON, 20, 20, true, kBlue},
          {WM_MOUSEMOVE, MK_LBUTTON, 200, 100, false, kGreen},
          {WM_LBUTTONUP, 0, 200, 100, false, kGreen},
          {WM_MOUSEMOVE, 0, 210, 100, false, kRed}},
         0},
        {"press outside, release inside",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 200, 100, false, kRed},
          {WM_MOUSEMOVE, MK_LBUTTON, 20, 20, false, kRed},
          {WM_LBUTTONUP, 0, 20, 20, false, kRed}},
         0},
    };
    for (const TClickCase& c : cases) {
        // Each case starts with the pointer at (300, 150), well outside the button, so no hot or
        // pushed state carries over from the previous case.
        Send(WM_MOUSEMOVE, 0, 300, 150);
        Settle(true);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const TStep& step = c.steps[i];
            Send(step.uMsg, step.wParam, step.x, step.y);
            window.Settle();
            EXPECT_EQ((pButton->GetButtonState() & UISTATE_PUSHED) != 0, step.bPushed) << c.name << ", step " << i;
            EXPECT_EQ(Look(), step.dwLook) << c.name << ", step " << i;
        }
        EXPECT_EQ(recorder.Count(NOTIFY_CLICK), c.nClicks) << c.name;
        // Capture must be released after every case, including when the button is released outside
        // the control.
        EXPECT_FALSE(window.manager.IsCaptured()) << c.name;
    }
}

struct TKeyCase {
    const char* name;
    WPARAM key;
    bool bKeyboard;
    int nClicks;
};

// The last case turns the keyboard flag off, so the tab-stop check after the loop runs on a button
// that has keyboard input disabled.
TEST_F(ButtonTest, SpaceAndReturnActivateAFocusedButtonWithTheKeyboardFlag)
{
    const TKeyCase cases[] = {
        {"space", VK_SPACE, true, 1},
        {"return", VK_RETURN, true, 1},
        {"another key", 'A', true, 0},
        {"space without the keyboard flag", VK_SPACE, false, 0},
    };
    for (const TKeyCase& c : cases) {
        // The focus is set again in every case, and the recorder is cleared, so each case counts
        // only its own key pair.
        pButton->SetKeyboardEnabled(c.bKeyboard);
        pButton->SetFocus();
        recorder.records.clear();
        ::SendMessageW(window.Handle(), WM_KEYDOWN, c.key, 0);
        ::SendMessageW(window.Handle(), WM_KEYUP, c.key, 0);
        // Neither space, return nor another key moves the focus away from the button.
        EXPECT_EQ(window.manager.GetFocus(), pButton) << c.name;
        EXPECT_EQ(recorder.Count(NOTIFY_CLICK), c.nClicks) << c.name;
    }
    EXPECT_EQ(pButton->GetControlFlags() & FLAG_TABSTOP, 0u);
}

TEST_F(ButtonTest, ADisabledButtonNeverClicksAndShowsItsDisabledLook)
{
    // The two text colours are different, so pixel counts can tell which one the text was drawn
    // with.
    pButton->ApplyAttributeList(L"text=\"MMMM\" font=\"1\" disabledtextcolor=\"#FF102030\" textcolor=\"#FF405060\"");
    window.manager.AddFont(1, L"", 18, true, false, false);
    Send(WM_MOUSEMOVE, 0, 20, 20);
    // The preceding move made the button hot; disabling it must clear every state bit, which the
    // next line checks for zero.
    pButton->SetEnabled(false);
    EXPECT_EQ(pButton->GetButtonState(), 0u);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    Send(WM_LBUTTONUP, 0, 20, 20);
    pButton->SetFocus();
    ::SendMessageW(window.Handle(), WM_KEYDOWN, VK_SPACE, 0);
    window.Settle();
    EXPECT_EQ(recorder.Count(NOTIFY_CLICK), 0);
    // Activate reports failure on a disabled button as well, so no click can arrive through that
    // path either.
    EXPECT_FALSE(pButton->Activate());
    const RECT rcButton = pButton->GetPos();
    // The corner pixel shows the grey disabled column, and the text is drawn only in the disabled
    // colour, never in the normal one.
    EXPECT_EQ(Rgb(rcButton.left + 1, rcButton.top + 1), kGrey);
    EXPECT_GT(CountRgb(rcButton, 0x102030), 0);
    EXPECT_EQ(CountRgb(rcButton, 0x405060), 0);
    EXPECT_EQ(pButton->GetButtonState() & (UISTATE_HOT | UISTATE_PUSHED), 0u);
}

TEST_F(ButtonTest, WhileTheWindowIsDisabledTheButtonShowsNeitherHotNorPushed)
{
    ::EnableWindow(window.Handle(), FALSE);
    Send(WM_MOUSEMOVE, 0, 20, 20);
    window.Settle();
    EXPECT_EQ(Look(), kRed);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    window.Settle();
    EXPECT_EQ(Look(), kRed);
    Send(WM_LBUTTONUP, 0, 20, 20);
    // The button's own disabled look (grey) still appears while its window is disabled.
    pButton->SetEnabled(false);
    window.Settle();
    EXPECT_EQ(Look(), kGrey);
    pButton->SetEnabled(true);
    ::EnableWindow(window.Handle(), TRUE);
    // Moving away and back gives the re-enabled button a fresh entry, which is needed for the hot
    // look to appear.
    Send(WM_MOUSEMOVE, 0, 300, 150);
    Send(WM_MOUSEMOVE, 0, 20, 20);
    window.Settle();
    EXPECT_EQ(Look(), kGreen);
}

// The text colour of each state, with the skin's own colour values: a six- or seven-digit colour has
// alpha 0, which text drawing ignores.
TEST_F(ButtonTest, TextColourFollowsTheState)
{
    window.manager.AddFont(1, L"", 18, true, false, false);
    // With the state image cleared, only the text pixels can show a state. The wider 100 x 30 size
    // gives the four wide letters room.
    pButton->ApplyAttributeList(
        L"stateimage=\"\" text=\"MMMM\" font=\"1\" textcolor=\"#FFB9B9B9\" "
        L"hottextcolor=\"0x5078DEF\" pushedtextcolor=\"#FF203040\"");
    pButton->SetFixedWidth(100);
    pButton->SetFixedHeight(30);
    window.Settle();
    const RECT rc = pButton->GetPos();
    // CountRgb counts pixels of one colour inside the rectangle. Each state should show its own
    // colour, and the previous state's colour should be gone.
    EXPECT_GT(CountRgb(rc, 0xB9B9B9), 0);
    EXPECT_EQ(CountRgb(rc, 0x078DEF), 0);
    Send(WM_MOUSEMOVE, 0, 20, 20);
    window.Settle();
    EXPECT_GT(CountRgb(rc, 0x078DEF), 0);
    EXPECT_EQ(CountRgb(rc, 0xB9B9B9), 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    window.Settle();
    EXPECT_GT(CountRgb(rc, 0x203040), 0);
    EXPECT_EQ(CountRgb(rc, 0x078DEF), 0);
    // The button is released at the end so no press or capture stays open.
    Send(WM_LBUTTONUP, 0, 20, 20);
}

struct TStripCase {
    int nCount;
    int cxButton;
    const wchar_t* normal;
    const wchar_t* hot;
    const wchar_t* pushed;
    const wchar_t* disabled;
    // The colours sampled at the left pixel are listed in the order normal, hot, pushed, disabled.
    DWORD looks[4];  // left pixel when normal, hot, pushed, disabled
};

TEST_F(ButtonTest, StateCountCutsTheStripIntoEqualColumns)
{
    // With statecount 2, an 80-wide button gets two 80-pixel columns. Pushed reuses the hot
    // column, and because the disabled image is empty its look falls back to the red normal
    // column. Each 80-pixel column starts with red or blue, which explains the expected looks.
    const TStripCase cases[] = {
        {4,
         40,
         L"source='0,0,40,20'",
         L"source='40,0,80,20'",
         L"source='80,0,120,20'",
         L"source='120,0,160,20'",
         {kRed, kGreen, kBlue, kGrey}},
        {2,
         80,
         L"source='0,0,80,20'",
         L"source='80,0,160,20'",
         L"source='80,0,160,20'",
         L"",
         {kRed, kBlue, kBlue, kRed}},
    };
    for (const TStripCase& c : cases) {
        // The button is placed at (100, 100) so it never overlaps the fixture's button at 10..50 x
        // 10..30.
        auto* pStrip = Place(new CButtonUI, 100, 100, c.cxButton, 20);
        pStrip->SetStateImage(L"file='strip'");
        pStrip->SetStateCount(c.nCount);
        Send(WM_MOUSEMOVE, 0, 300, 150);
        Settle(true);
        EXPECT_NE(std::wstring(pStrip->GetNormalImage()).find(c.normal), std::wstring::npos) << c.nCount;
        EXPECT_NE(std::wstring(pStrip->GetHotImage()).find(c.hot), std::wstring::npos) << c.nCount;
        EXPECT_NE(std::wstring(pStrip->GetPushedImage()).find(c.pushed), std::wstring::npos) << c.nCount;
        EXPECT_NE(std::wstring(pStrip->GetDisabledImage()).find(c.disabled), std::wstring::npos) << c.nCount;

        // x = 101 is the strip button's first pixel column after its left edge, so it shows the
        // left band of whichever column the state uses.
        EXPECT_EQ(Rgb(101, 105), c.looks[0]) << c.nCount;
        Send(WM_MOUSEMOVE, 0, 102, 105);
        window.Settle();
        EXPECT_EQ(Rgb(101, 105), c.looks[1]) << c.nCount;
        Send(WM_LBUTTONDOWN, MK_LBUTTON, 102, 105);
        window.Settle();
        EXPECT_EQ(Rgb(101, 105), c.looks[2]) << c.nCount;
        Send(WM_LBUTTONUP, 0, 102, 105);
        pStrip->SetEnabled(false);
        window.Settle();
        EXPECT_EQ(Rgb(101, 105), c.looks[3]) << c.nCount;
        // Removing the button lets each case measure a fresh one at the same place.
        pRoot->Remove(pStrip);
    }
}

}  // namespace
