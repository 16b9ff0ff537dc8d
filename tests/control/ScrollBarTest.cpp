// The scroll bar: clamping, the layout of buttons and thumb, the held-press repeat driven by timer
// events, page moves of an owner container, the mouse wheel over containers and rich edits, and the
// outline of parts drawn without images.
#include "../paint/PaintTestSupport.h"
#include "RichEditRows.h"

#include "control/RichEditUI.h"
#include "control/ScrollBarUI.h"
#include "control/TxtWinHost.h"
#include "control/VerticalLayoutUI.h"
#include "render/RenderEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

using PaintTest::CHostWindow;
using PaintTest::CRecorder;
using SkinUI::CControlUI;
using SkinUI::CRichEditUI;
using SkinUI::CScrollBarUI;
using SkinUI::CVerticalLayoutUI;
using SkinUI::TEventUI;

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return ::EqualRect(&a, &b) != FALSE;
}

TEST(ScrollBarTest, PositionsAndRangesAreClamped)
{
    // The bar is never placed, so only the clamping of its values is checked.
    CScrollBarUI bar;
    // Each step builds on the previous one. Position 500 is cut to range 300, lowering the range
    // to 100 pulls the position to 100, -5 becomes 0, range -3 becomes 0, and position 7 cannot
    // exceed that empty range.
    struct {
        const char* step;
        int nRange;  // -1: keep
        int nPos;    // -1000: keep
        int expectedRange;
        int expectedPos;
    } const steps[] = {
        {"range 300, pos 500", 300, 500, 300, 300}, {"range lowered below pos", 100, -1000, 100, 100},
        {"negative pos", -1, -5, 100, 0},           {"negative range", -3, -1000, 0, 0},
        {"pos above empty range", -1, 7, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.nRange != -1) bar.SetScrollRange(step.nRange);
        if (step.nPos != -1000) bar.SetScrollPos(step.nPos);
        EXPECT_EQ(bar.GetScrollRange(), step.expectedRange);
        EXPECT_EQ(bar.GetScrollPos(), step.expectedPos);
    }
}

TEST(ScrollBarTest, ThumbFollowsRangeAndPosition)
{
    // A 200-tall bar has 16-pixel buttons, leaving the track 16..184, 168 pixels long. At range
    // 300 the thumb is 67 long, leaving 101 pixels of travel: position 150 puts its top at 16 +
    // 101 / 2 = 66, and position 300 puts it at 117. Range 0 gives the thumb the whole track. A
    // 40-tall bar leaves only 8 pixels, too few for a thumb, which gives an empty rect.
    struct {
        const char* name;
        RECT rcBar;
        int nRange;
        int nPos;
        RECT expectedThumb;
    } const cases[] = {
        {"range 300 pos 150", {10, 0, 26, 200}, 300, 150, {10, 66, 26, 133}},
        {"range 0 fills the track", {10, 0, 26, 200}, 0, 0, {10, 16, 26, 184}},
        {"thumb at the end", {10, 0, 26, 200}, 300, 300, {10, 117, 26, 184}},
        {"too short for a thumb", {10, 0, 26, 40}, 300, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScrollBarUI bar;
        bar.SetScrollRange(c.nRange);
        bar.SetScrollPos(c.nPos);
        bar.SetPos(c.rcBar, false);
        EXPECT_TRUE(SameRect(bar.GetThumbRect(), c.expectedThumb))
            << bar.GetThumbRect().top << ".." << bar.GetThumbRect().bottom;
    }
    // A 20-pixel bar is split evenly into two 10-pixel buttons, with nothing left for a track.
    CScrollBarUI shortBar;
    shortBar.SetPos(RECT{0, 0, 16, 20}, false);
    EXPECT_TRUE(SameRect(shortBar.GetButton1Rect(), RECT{0, 0, 16, 10}));
    EXPECT_TRUE(SameRect(shortBar.GetButton2Rect(), RECT{0, 10, 16, 20}));

    // Horizontal, the bar is 16 high and its width is free. The thumb numbers from the vertical
    // case appear along x instead.
    CScrollBarUI horizontal;
    horizontal.SetHorizontal(true);
    EXPECT_EQ(horizontal.GetFixedHeight(), 16);
    EXPECT_EQ(horizontal.GetFixedWidth(), 0);
    horizontal.SetScrollRange(300);
    horizontal.SetScrollPos(150);
    horizontal.SetPos(RECT{0, 50, 200, 66}, false);
    EXPECT_TRUE(SameRect(horizontal.GetThumbRect(), RECT{66, 50, 133, 66}));
}

// A shown window whose root is a vertical layout.
class ScrollBarWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.Show();
        window.manager.AddNotifier(&recorder);
        root = new CVerticalLayoutUI;
        window.manager.AttachDialog(root);
    }
    void TearDown() override { window.manager.RemoveNotifier(&recorder); }

    // One tick of the bar's repeat timer, as the manager delivers it.
    static void Tick(CScrollBarUI* pBar)
    {
        TEventUI event;
        event.nType = SkinUI::EVENT_TIMER;
        event.pSource = pBar;
        event.wParam = CScrollBarUI::kRepeatTimerId;
        pBar->Event(event);
    }
    // The real cursor is moved too, because the track press below pages until the thumb reaches
    // the cursor.
    void Press(POINT pt)
    {
        ::SetCursorPos(pt.x, pt.y);  // the window lies at the screen's origin
        ::SendMessageW(window.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    }
    void Release(POINT pt) { ::SendMessageW(window.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)); }
    void Wheel(POINT pt, int nDelta, WORD wKeys = 0)
    {
        ::SendMessageW(window.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(wKeys, nDelta), MAKELPARAM(pt.x, pt.y));
        window.Settle();
    }
    // A vertical layout with a vertical bar and ten 100-pixel rows.
    CVerticalLayoutUI* AddScrolledList(int cy)
    {
        auto* pList = new CVerticalLayoutUI;
        pList->SetFixedHeight(cy);
        pList->EnableScrollBar(true, false);
        for (int i = 0; i < 10; ++i) {
            auto* pRow = new CControlUI;
            pRow->SetFixedHeight(100);
            pList->Add(pRow);
        }
        root->Add(pList);
        window.Settle();
        return pList;
    }

    CHostWindow window{300, 260};
    CRecorder recorder;
    CVerticalLayoutUI* root = nullptr;
};

TEST_F(ScrollBarWindowTest, HeldButtonRepeatsAfterFiveTicks)
{
    auto* pBar = new CScrollBarUI;
    pBar->SetFixedHeight(200);
    pBar->SetScrollRange(1000);
    pBar->SetLineSize(10);
    root->Add(pBar);
    window.Settle();
    const RECT rcButton2 = pBar->GetButton2Rect();
    const POINT pt = {(rcButton2.left + rcButton2.right) / 2, (rcButton2.top + rcButton2.bottom) / 2};
    recorder.records.clear();
    Press(pt);
    // The press moves one line, 10, at once. The next five ticks only wait, and every tick after
    // that adds 10, giving 20, 30 and 40.
    EXPECT_EQ(pBar->GetScrollPos(), 10);
    const int expected[] = {10, 10, 10, 10, 10, 20, 30, 40};
    for (int nExpected : expected) {
        Tick(pBar);
        EXPECT_EQ(pBar->GetScrollPos(), nExpected);
    }
    Release(pt);
    // Four scroll notifications: one for the press and one for each of the three repeats.
    EXPECT_EQ(recorder.Count(L"scroll"), 4);
    // The same for button 1, backwards.
    const RECT rcButton1 = pBar->GetButton1Rect();
    const POINT ptUp = {(rcButton1.left + rcButton1.right) / 2, (rcButton1.top + rcButton1.bottom) / 2};
    Press(ptUp);
    for (int i = 0; i < 6; ++i)
        Tick(pBar);
    Release(ptUp);
    // Button 1 works backwards: the press takes 40 to 30, five ticks wait, and the sixth takes it
    // to 20.
    EXPECT_EQ(pBar->GetScrollPos(), 20);
}

TEST_F(ScrollBarWindowTest, TrackPressPagesTheOwnerUntilTheThumbReachesTheCursor)
{
    CVerticalLayoutUI* pList = AddScrolledList(200);
    CScrollBarUI* pBar = pList->GetVerticalScrollBar();
    ASSERT_TRUE(pBar->IsVisible());
    ASSERT_EQ(pBar->GetScrollRange(), 800);
    const RECT rcButton2 = pBar->GetButton2Rect();
    // The point is 2 pixels above button 2, on the track below the thumb, so a press there pages
    // down.
    const POINT pt = {(rcButton2.left + rcButton2.right) / 2, rcButton2.top - 2};
    Press(pt);
    EXPECT_EQ(pList->GetScrollPos().cy, 200);  // one page: the list's height
    for (int i = 0; i < 5; ++i)
        Tick(pBar);
    EXPECT_EQ(pList->GetScrollPos().cy, 200);
    Tick(pBar);
    // Paging follows the same five-tick wait before repeating. A full page is 200, the list's
    // height.
    EXPECT_EQ(pList->GetScrollPos().cy, 400);
    for (int i = 0; i < 10; ++i)
        Tick(pBar);
    Release(pt);
    const RECT rcThumb = pBar->GetThumbRect();
    EXPECT_LE(rcThumb.top, pt.y);
    EXPECT_GE(rcThumb.bottom, pt.y);
    // Paging stops at range 800, with the thumb over the cursor. Row 8 starts at 800, so it is now
    // at the list's top.
    EXPECT_EQ(pList->GetScrollPos().cy, 800);
    // The children moved with the content.
    EXPECT_EQ(pList->GetItemAt(8)->GetPos().top, pList->GetPos().top);
}

TEST_F(ScrollBarWindowTest, ThumbDragIsAppliedOnTheTimer)
{
    CVerticalLayoutUI* pList = AddScrolledList(200);
    CScrollBarUI* pBar = pList->GetVerticalScrollBar();
    const RECT rcThumb = pBar->GetThumbRect();
    const POINT pt = {(rcThumb.left + rcThumb.right) / 2, (rcThumb.top + rcThumb.bottom) / 2};
    Press(pt);
    ::SendMessageW(window.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y + 20));
    EXPECT_EQ(pList->GetScrollPos().cy, 0);  // moves only compute the change
    Tick(pBar);
    // The thumb's travel is the bar height minus both 16-pixel buttons minus the thumb length.
    // Twenty pixels of drag then map to 20 * 800 / nTrack of content.
    const int nTrack = 200 - 2 * 16 - (rcThumb.bottom - rcThumb.top);
    EXPECT_EQ(pList->GetScrollPos().cy, 20 * 800 / nTrack);
    Release(pt);
}

TEST_F(ScrollBarWindowTest, WheelScrollsTheContainerUnderTheMouse)
{
    CVerticalLayoutUI* pList = AddScrolledList(200);
    const RECT rc = pList->GetPos();
    const POINT pt = {rc.left + 20, rc.top + 20};
    Wheel(pt, -WHEEL_DELTA);
    // The step per notch is whatever the first notch moved. A second notch doubles it, and a notch
    // up takes one step back.
    const int nStep = pList->GetScrollPos().cy;
    EXPECT_GT(nStep, 0);
    Wheel(pt, -WHEEL_DELTA);
    EXPECT_EQ(pList->GetScrollPos().cy, 2 * nStep);
    Wheel(pt, WHEEL_DELTA);
    EXPECT_EQ(pList->GetScrollPos().cy, nStep);
}

TEST_F(ScrollBarWindowTest, WheelScrollsARichEditThroughItsBar)
{
    auto* pEdit = new CRichEditUI;
    pEdit->ApplyAttributeList(L"multiline=\"true\" vscrollbar=\"true\" autovscroll=\"true\"");
    pEdit->SetFixedHeight(80);
    root->Add(pEdit);
    window.Settle();
    ASSERT_NE(pEdit->GetTextHost(), nullptr);
    pEdit->SetText(NumberedLines(40).c_str());
    window.Settle();
    CScrollBarUI* pBar = pEdit->GetVerticalScrollBar();
    ASSERT_NE(pBar, nullptr);
    ASSERT_TRUE(pBar->IsVisible());
    const RECT rcText = pEdit->GetTextHost()->GetClientRect();
    const POINT pt = {rcText.left + 10, rcText.top + 10};
    Wheel(pt, -WHEEL_DELTA);
    // The wheel over the text area moves the edit's own bar down, and a notch up moves it back.
    EXPECT_GT(pBar->GetScrollPos(), 0);
    const int nAfterDown = pBar->GetScrollPos();
    Wheel(pt, WHEEL_DELTA);
    EXPECT_LT(pBar->GetScrollPos(), nAfterDown);
}

}  // namespace

namespace {

// Without images the buttons and the thumb are framed in light blue, so that a bare bar stays visible;
// a part with an image of its own is drawn from it instead.
TEST_F(ScrollBarWindowTest, PartsWithoutImagesAreOutlined)
{
    BYTE* pBits = nullptr;
    // A 16 x 16 bitmap filled with one opaque colour, registered under the name the image
    // attributes use below.
    const HBITMAP hBitmap = SkinUI::CRenderEngine::CreateARGB32Bitmap(window.manager.GetPaintDC(), 16, 16, &pBits);
    ASSERT_NE(hBitmap, nullptr);
    std::fill(reinterpret_cast<DWORD*>(pBits), reinterpret_cast<DWORD*>(pBits) + 16 * 16, 0xFF102030);
    ASSERT_NE(window.manager.AddImage(L"part.png", hBitmap, 16, 16, false), nullptr);
    // The frame colour is compared with the whole pixel, alpha included.
    const DWORD kFrame = 0xFF85E4FF;

    CVerticalLayoutUI* pList = AddScrolledList(200);
    CScrollBarUI* pBar = pList->GetVerticalScrollBar();
    ASSERT_NE(pBar, nullptr);
    // Member-function pointers let the same checks run on both buttons and the thumb.
    const struct {
        const char* what;
        RECT (CScrollBarUI::*part)() const;
    } parts[] = {
        {"button 1", &CScrollBarUI::GetButton1Rect},
        {"button 2", &CScrollBarUI::GetButton2Rect},
        {"thumb", &CScrollBarUI::GetThumbRect},
    };
    // The first pass checks the bare bar. The second gives all three parts the image and
    // invalidates so they are repainted.
    for (const bool bImage : {false, true}) {
        if (bImage) {
            pBar->ApplyAttributeList(
                L"button1normalimage=\"part.png\" button2normalimage=\"part.png\" thumbnormalimage=\"part.png\"");
            window.manager.Invalidate();
        }
        window.Settle();
        for (const auto& p : parts) {
            const RECT rc = (pBar->*p.part)();
            // More than 6 pixels each way keeps the 2-pixel frame clear of the points 3 pixels in
            // and at the centre.
            ASSERT_GT(rc.right - rc.left, 6) << p.what;
            ASSERT_GT(rc.bottom - rc.top, 6) << p.what;
            const int cx = (rc.left + rc.right) / 2;
            const int cy = (rc.top + rc.bottom) / 2;
            if (!bImage) {
                // Two pixels wide on every side, the inside left as it was.
                for (const POINT pt : {POINT{rc.left, rc.top}, POINT{rc.left + 1, rc.top + 1}, POINT{rc.left, cy},
                                       POINT{cx, rc.top}, POINT{rc.right - 2, cy}, POINT{cx, rc.bottom - 2}}) {
                    // The right and bottom edges are exclusive, so right - 2 and bottom - 2 are
                    // the inner column and row of the 2-pixel frame. Corners and edge midpoints
                    // are all frame colour.
                    EXPECT_EQ(window.Pixel(pt.x, pt.y), kFrame) << p.what << " at " << pt.x << "," << pt.y;
                }
                // The centre and the point 3 pixels in from the left lie inside the frame and must
                // not be frame colour.
                EXPECT_NE(window.Pixel(cx, cy), kFrame) << p.what;
                EXPECT_NE(window.Pixel(rc.left + 3, cy), kFrame) << p.what;
            } else {
                // Copied, not blended: only the colour is certain.
                EXPECT_EQ(window.Pixel(rc.left, rc.top) & 0xFFFFFF, 0x102030u) << p.what << " with an image";
                EXPECT_EQ(window.Pixel(cx, cy) & 0xFFFFFF, 0x102030u) << p.what << " with an image";
            }
        }
    }
}

}  // namespace
