// Where the containers put their children: the linear layouts' sharing of space, limits, alignment and
// auto-sized children, the plain container, floating children, tab pages and scroll bars.
#include "ControlTestSupport.h"

#include "control/ContainerUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/ScrollBarUI.h"
#include "control/TabLayoutUI.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CTabLayoutUI;
using SkinUI::CVerticalLayoutUI;

namespace {

// Formats a rectangle as "left,top,right,bottom", so a mismatch prints both rectangles readably.
std::wstring Rect(const RECT& rc)
{
    return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
           std::to_wstring(rc.bottom);
}

enum class Kind { Vertical, Horizontal, Plain };

// Kind::Plain, and any other value, yields the base container, which overlaps its children instead
// of stacking them.
std::unique_ptr<CContainerUI> MakeContainer(Kind kind)
{
    switch (kind) {
        case Kind::Vertical:
            return std::make_unique<CVerticalLayoutUI>();
        case Kind::Horizontal:
            return std::make_unique<CHorizontalLayoutUI>();
        default:
            return std::make_unique<CContainerUI>();
    }
}

// A container of the given kind and size with its own attributes and one child per attribute list; a
// child list starting with "container:" makes that child a vertical layout holding two 30 x 20 children.
struct TLayoutCase {
    // Passed to SCOPED_TRACE so each failure names its case.
    const char* title;
    Kind kind;
    // The rectangle handed to SetPos; child rectangles are absolute in the same coordinates.
    RECT rc;
    // The container's own attribute list, such as alignment, inset or child padding.
    LPCTSTR attributes;
    // One attribute list per child, in order. An empty list gives a child with no size, which
    // stretches.
    std::vector<LPCTSTR> children;
    std::vector<std::wstring> expected;  // child rectangles, in order
};

std::vector<TLayoutCase> LayoutCases()
{
    // The page is 650 x 416. The ten home-page rows add up to 20+14+106+37+34+40+51+20+44+32 = 398
    // pixels.
    const RECT page = {0, 0, 650, 416};
    // The rows of the installer's home page, then the same with an empty spring below them.
    const std::vector<LPCTSTR> homePage = {L"height=\"20\"", L"height=\"14\"", L"height=\"106\"", L"height=\"37\"",
                                           L"height=\"34\"", L"height=\"40\"", L"height=\"51\"",  L"height=\"20\"",
                                           L"height=\"44\"", L"height=\"32\""};
    // The extra child has no height, so it is the only stretchable row and takes 416 - 398 = 18
    // pixels. Without it, vcenter shifts everything by 18 / 2 = 9.
    std::vector<LPCTSTR> homePageWithSpring = homePage;
    homePageWithSpring.push_back(L"");
    // Worked cases: inset 5,6,7,8 leaves a client area of 5,6..93,92. The first child's padding
    // 1,2,3,4 gives 6,8..90,18, and the next top is 18 + 4 padding + 4 child padding = 26. The
    // auto-height child sums 4 + 20 + 5 + 20 + 4 = 53. Contradicting limits end with height 30
    // from the maximum and width 70 from the minimum. With a fixed 80 and a minimum 30, the column
    // overflows to 110, leaving a zero-height last child.
    return {
        {"home page column: the last child takes the 18 pixels left",
         Kind::Vertical,
         page,
         L"",
         homePageWithSpring,
         {L"0,0,650,20", L"0,20,650,34", L"0,34,650,140", L"0,140,650,177", L"0,177,650,211", L"0,211,650,251",
          L"0,251,650,302", L"0,302,650,322", L"0,322,650,366", L"0,366,650,398", L"0,398,650,416"}},
        {"no stretchable child: vcenter moves the block down by half the free space",
         Kind::Vertical,
         page,
         L"childvalign=\"vcenter\"",
         homePage,
         {L"0,9,650,29", L"0,29,650,43", L"0,43,650,149", L"0,149,650,186", L"0,186,650,220", L"0,220,650,260",
          L"0,260,650,311", L"0,311,650,331", L"0,331,650,375", L"0,375,650,407"}},
        {"childvalign bottom",
         Kind::Vertical,
         {0, 0, 100, 100},
         L"childvalign=\"bottom\"",
         {L"height=\"30\"", L"height=\"20\""},
         {L"0,50,100,80", L"0,80,100,100"}},
        {"centred 160-pixel child at x = 245 with the full height",
         Kind::Horizontal,
         {0, 0, 650, 40},
         L"childalign=\"center\"",
         {L"width=\"160\""},
         {L"245,0,405,40"}},
        {"childalign right in a row",
         Kind::Horizontal,
         {10, 0, 110, 20},
         L"childalign=\"right\"",
         {L"width=\"30\""},
         {L"80,0,110,20"}},
        {"three stretchable children share 100 as 33, 33, 34",
         Kind::Vertical,
         {0, 0, 50, 100},
         L"",
         {L"", L"", L""},
         {L"0,0,50,33", L"0,33,50,66", L"0,66,50,100"}},
        {"the same across a row",
         Kind::Horizontal,
         {0, 0, 100, 10},
         L"",
         {L"", L"", L""},
         {L"0,0,33,10", L"33,0,66,10", L"66,0,100,10"}},
        {"height 60 in a 32-pixel row is limited to 32",
         Kind::Horizontal,
         {0, 0, 100, 32},
         L"childvalign=\"vcenter\"",
         {L"width=\"10\" height=\"60\""},
         {L"0,0,10,32"}},
        {"vcenter centres a shorter child in the row",
         Kind::Horizontal,
         {0, 0, 100, 32},
         L"childvalign=\"vcenter\"",
         {L"width=\"10\" height=\"20\""},
         {L"0,6,10,26"}},
        {"a minimum above the share is kept; the last stretchable child gets the rest",
         Kind::Vertical,
         {0, 0, 10, 100},
         L"",
         {L"minheight=\"60\"", L""},
         {L"0,0,10,60", L"0,60,10,100"}},
        {"the last stretchable child's rest can become 0",
         Kind::Vertical,
         {0, 0, 10, 100},
         L"",
         {L"height=\"80\"", L"minheight=\"30\"", L""},
         {L"0,0,10,80", L"0,80,10,110", L"0,110,10,110"}},
        {"a maximum below the share is kept",
         Kind::Vertical,
         {0, 0, 10, 100},
         L"",
         {L"maxheight=\"20\"", L""},
         {L"0,0,10,20", L"0,20,10,100"}},
        {"contradicting limits: the maximum wins along, the minimum across",
         Kind::Vertical,
         {0, 0, 50, 100},
         L"",
         {L"height=\"40\" minheight=\"50\" maxheight=\"30\" minwidth=\"70\" maxwidth=\"20\""},
         {L"0,0,70,30"}},
        {"heightpercent 50 of 200 beside fixed children",
         Kind::Vertical,
         {0, 0, 10, 200},
         L"",
         {L"height=\"30\"", L"heightpercent=\"50\"", L"height=\"10\""},
         {L"0,0,10,30", L"0,30,10,130", L"0,130,10,140"}},
        {"widthpercent in a row",
         Kind::Horizontal,
         {0, 0, 200, 10},
         L"",
         {L"widthpercent=\"25\"", L""},
         {L"0,0,50,10", L"50,0,200,10"}},
        {"inset, padding and child padding",
         Kind::Vertical,
         {0, 0, 100, 100},
         L"inset=\"5,6,7,8\" childpadding=\"4\"",
         {L"height=\"10\" padding=\"1,2,3,4\"", L""},
         {L"6,8,90,18", L"5,26,93,92"}},
        {"childalign center ignores left and right padding",
         Kind::Vertical,
         {0, 0, 300, 100},
         L"childalign=\"center\"",
         {L"width=\"100\" height=\"10\" padding=\"20,0,60,0\""},
         {L"100,0,200,10"}},
        {"childalign right keeps the right padding",
         Kind::Vertical,
         {0, 0, 300, 100},
         L"childalign=\"right\"",
         {L"width=\"100\" height=\"10\" padding=\"0,0,15,0\""},
         {L"185,0,285,10"}},
        {"hidden and floating children take no space",
         Kind::Vertical,
         {0, 0, 10, 100},
         L"",
         {L"visible=\"false\" height=\"50\"", L"float=\"true\" pos=\"1,2,5,6\"", L""},
         {L"0,0,0,0", L"1,2,5,6", L"0,0,10,100"}},
        {"plain container: children without size overlap over the client area",
         Kind::Plain,
         {0, 0, 80, 60},
         L"inset=\"2,2,2,2\"",
         {L"", L""},
         {L"2,2,78,58", L"2,2,78,58"}},
        {"plain container: a minimum width beyond the container overflows",
         Kind::Plain,
         {0, 0, 80, 60},
         L"",
         {L"minwidth=\"120\" maxheight=\"20\""},
         {L"0,0,120,20"}},
        {"auto-sized child: the sum of its children, paddings, inset and child padding",
         Kind::Vertical,
         {0, 0, 100, 200},
         L"",
         {L"container:autocalcheight=\"true\" inset=\"0,4,0,4\" childpadding=\"5\"", L""},
         {L"0,0,100,53", L"0,53,100,200"}},
        {"auto-sized child in a row",
         Kind::Horizontal,
         {0, 0, 200, 50},
         L"",
         {L"container:autocalcwidth=\"true\"", L""},
         {L"0,0,60,50", L"60,0,200,50"}},
    };
}

// The returned control is owned by the container it is added to. A "container:" list builds a
// vertical layout from the rest of the list, holding two 30 x 20 children.
CControlUI* MakeChild(LPCTSTR list)
{
    const std::wstring text = list;
    const std::wstring prefix = L"container:";
    // compare also returns nonzero for a list shorter than the prefix, so such a list becomes a
    // plain control.
    if (text.compare(0, prefix.size(), prefix) != 0) {
        auto* pControl = new CControlUI;
        pControl->ApplyAttributeList(list);
        return pControl;
    }
    auto* pLayout = new CVerticalLayoutUI;
    pLayout->ApplyAttributeList(text.substr(prefix.size()).c_str());
    for (int i = 0; i < 2; ++i) {
        auto* pInner = new CControlUI;
        pInner->SetAttribute(L"height", L"20");
        pInner->SetAttribute(L"width", L"30");
        pLayout->Add(pInner);
    }
    return pLayout;
}

TEST(LinearLayouts, PlaceChildrenAsDescribed)
{
    for (const TLayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.title);
        // The unique_ptr owns only the container; the raw children are handed over through Add.
        std::unique_ptr<CContainerUI> pContainer = MakeContainer(c.kind);
        pContainer->ApplyAttributeList(c.attributes);
        for (LPCTSTR list : c.children) {
            pContainer->Add(MakeChild(list));
        }
        pContainer->SetPos(c.rc, false);
        // Stops this test function on a count mismatch, before the expected vector could be
        // indexed out of range.
        ASSERT_EQ(static_cast<size_t>(pContainer->GetCount()), c.expected.size());
        for (int i = 0; i < pContainer->GetCount(); ++i) {
            EXPECT_EQ(Rect(pContainer->GetItemAt(i)->GetPos()), c.expected[static_cast<size_t>(i)]) << "child " << i;
            RECT rcCalc = {};
            CControlUI* pChild = pContainer->GetItemAt(i);
            // Hidden children are skipped because CalcPos returns false for them.
            if (pChild->IsVisible()) {
                // CalcPos answers without placing anything, with the same arithmetic.
                ASSERT_TRUE(pContainer->CalcPos(pChild, rcCalc));
                EXPECT_EQ(Rect(rcCalc), c.expected[static_cast<size_t>(i)]) << "CalcPos of child " << i;
            }
        }
    }
}

TEST(LinearLayouts, CalcPosRejectsStrangersAndHiddenChildren)
{
    CVerticalLayoutUI layout;
    auto* pHidden = new CControlUI;
    pHidden->SetVisible(false);
    layout.Add(pHidden);
    CControlUI stranger;
    RECT rc = {};
    // CalcPos answers false for a hidden child, a control that is not a child, and null, and gives
    // no rectangle.
    EXPECT_FALSE(layout.CalcPos(pHidden, rc));
    EXPECT_FALSE(layout.CalcPos(&stranger, rc));
    EXPECT_FALSE(layout.CalcPos(nullptr, rc));
}

// The container covers 100,50..300,150, 200 x 100. pos offsets from its corner: 10,20 gives
// 110,70. center,vcenter gives 100 + (200 - 20) / 2 = 190 and 50 + (100 - 10) / 2 = 95. Fractional
// float 0.5,0,1,0.5 with pos 2,3,2,3 gives 202,53,302,103. floatposition 50,25 is a percentage:
// 100 + 100 = 200 and 50 + 25 = 75.
TEST(FloatingChildren, Placement)
{
    struct {
        LPCTSTR list;
        std::wstring expected;
    } const cases[] = {
        {L"float=\"true\" pos=\"10,20,40,30\"", L"110,70,140,80"},
        {L"float=\"true\" width=\"20\" height=\"10\" floatalign=\"center,vcenter\"", L"190,95,210,105"},
        {L"float=\"true\" width=\"20\" height=\"10\" floatalign=\"right,bottom\"", L"280,140,300,150"},
        {L"float=\"0,0,1,1\"", L"100,50,300,150"},  // stretches over the container
        {L"float=\"0.5,0,1,0.5\" pos=\"2,3,2,3\"", L"202,53,302,103"},
        {L"float=\"true\" width=\"10\" height=\"10\" floatposition=\"50,25\"", L"200,75,210,85"},
        {L"float=\"true\" widthpercent=\"50\" heightpercent=\"10\"", L"100,50,200,60"},
    };
    // Each case builds a new container, so no earlier child affects placement.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        CContainerUI container;
        auto* pChild = new CControlUI;
        pChild->ApplyAttributeList(c.list);
        container.Add(pChild);
        container.SetPos(RECT{100, 50, 300, 150}, false);
        EXPECT_EQ(Rect(pChild->GetPos()), c.expected);
    }
}

TEST(TabLayout, ShowsOnePageAtATime)
{
    CTabLayoutUI tab;
    CControlUI* pages[3] = {new CControlUI, new CControlUI, new CControlUI};
    pages[1]->SetAttribute(L"padding", L"5,5,5,5");
    for (CControlUI* p : pages) {
        tab.Add(p);
    }
    tab.SetPos(RECT{0, 0, 100, 80}, false);
    // The first page is current by default, and only the current page is visible.
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_TRUE(pages[0]->IsVisible());
    EXPECT_FALSE(pages[1]->IsVisible());
    EXPECT_FALSE(pages[2]->IsVisible());
    EXPECT_EQ(Rect(pages[0]->GetPos()), L"0,0,100,80");

    EXPECT_TRUE(tab.SelectItem(1));
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_TRUE(pages[1]->IsVisible());
    // The page's padding of 5 on each side insets it from the tab's 0,0..100,80.
    EXPECT_EQ(Rect(pages[1]->GetPos()), L"5,5,95,75");
    // Indexes outside 0..count-1 are refused and leave the current page unchanged.
    EXPECT_FALSE(tab.SelectItem(3));
    EXPECT_FALSE(tab.SelectItem(-1));
    EXPECT_EQ(tab.GetCurSel(), 1);

    // A page inserted before the current one moves the index and stays hidden.
    auto* pInserted = new CControlUI;
    ASSERT_TRUE(tab.AddAt(pInserted, 0));
    EXPECT_EQ(tab.GetCurSel(), 2);
    EXPECT_FALSE(pInserted->IsVisible());
    CControlUI outside;
    // An index beyond the end is refused, so the count stays 4. The stack control was never added
    // and is not freed by the tab.
    EXPECT_FALSE(tab.AddAt(&outside, 9));
    EXPECT_EQ(tab.GetCount(), 4);
}

TEST(TabLayout, SlidingSwitchWithoutATimerCompletesAtOnce)
{
    CTabLayoutUI tab;
    // Slides pages sideways. With no manager the switch still finishes within SelectItem, leaving
    // the new page visible at the full rectangle.
    tab.SetAttribute(L"animation", L"horizontal");
    CControlUI* pFirst = new CControlUI;
    CControlUI* pSecond = new CControlUI;
    tab.Add(pFirst);
    tab.Add(pSecond);
    tab.SetPos(RECT{0, 0, 100, 50}, false);
    EXPECT_TRUE(tab.SelectItem(1));
    EXPECT_FALSE(pFirst->IsVisible());
    EXPECT_TRUE(pSecond->IsVisible());
    EXPECT_EQ(Rect(pSecond->GetPos()), L"0,0,100,50");
}

TEST(TabLayout, RemovingTheCurrentPageMakesTheFirstCurrent)
{
    CTabLayoutUI tab;
    CControlUI* pages[3] = {new CControlUI, new CControlUI, new CControlUI};
    for (CControlUI* p : pages) {
        tab.Add(p);
    }
    // Removing the current page makes index 0 current and visible. Removing that page then
    // promotes the next remaining page to index 0. After RemoveAll, the current index is -1 and no
    // index can be selected.
    tab.SelectItem(2);
    ASSERT_TRUE(tab.Remove(pages[2]));
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_TRUE(pages[0]->IsVisible());
    ASSERT_TRUE(tab.Remove(pages[0]));
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_TRUE(pages[1]->IsVisible());
    tab.RemoveAll();
    EXPECT_EQ(tab.GetCurSel(), -1);
    EXPECT_FALSE(tab.SelectItem(0));
}

TEST(ScrollBars, AppearWhenTheContentOverflowsAndVanishWhenItFits)
{
    CVerticalLayoutUI layout;
    layout.SetAttribute(L"vscrollbar", L"true");
    auto* pTall = new CControlUI;
    pTall->SetFixedHeight(250);
    layout.Add(pTall);
    // 250 pixels of content in a 100-pixel view gives a range of 150. The bar takes 16 pixels at
    // the right, narrowing the child to 84.
    layout.SetPos(RECT{0, 0, 100, 100}, false);
    SkinUI::CScrollBarUI* pBar = layout.GetVerticalScrollBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->IsVisible());
    EXPECT_EQ(pBar->GetScrollRange(), 150);
    EXPECT_EQ(Rect(pBar->GetPos()), L"84,0,100,100");
    EXPECT_EQ(Rect(pTall->GetPos()), L"0,0,84,250");

    // Scrolling shifts the child and the reported client area up by the scroll position, here 40.
    layout.SetScrollPos(SIZE{0, 40});
    EXPECT_EQ(layout.GetScrollPos().cy, 40);
    EXPECT_EQ(Rect(pTall->GetPos()), L"0,-40,84,210");
    EXPECT_EQ(Rect(layout.GetClientPos()), L"0,-40,84,210");

    SkinUI::TEventUI wheel;
    wheel.nType = SkinUI::EVENT_SCROLLWHEEL;
    wheel.wParam = 1;  // down
    layout.DoEvent(wheel);
    EXPECT_EQ(layout.GetScrollPos().cy, 48);  // the default step without a manager is 8

    // With no content left, relayout hides the bar and resets both range and position to 0.
    layout.Remove(pTall);
    layout.SetPos(RECT{0, 0, 100, 100}, false);
    EXPECT_FALSE(pBar->IsVisible());
    EXPECT_EQ(pBar->GetScrollRange(), 0);
    EXPECT_EQ(layout.GetScrollPos().cy, 0);
}

TEST(ScrollBars, WithOnlyAHorizontalBarWheelAndArrowsScrollSideways)
{
    CHorizontalLayoutUI row;
    row.SetAttribute(L"hscrollbar", L"true");
    row.SetAttribute(L"scrollstepsize", L"10");
    auto* pWide = new CControlUI;
    pWide->SetFixedWidth(300);
    row.Add(pWide);
    // 300 pixels in a 100-pixel row gives a range of 200. The horizontal bar takes 16 pixels,
    // leaving the child 34 of the row's 50.
    row.SetPos(RECT{0, 0, 100, 50}, false);
    ASSERT_TRUE(row.GetHorizontalScrollBar()->IsVisible());
    EXPECT_EQ(row.GetScrollRange().cx, 200);

    SkinUI::TEventUI event;
    event.nType = SkinUI::EVENT_SCROLLWHEEL;
    event.wParam = 1;
    // With only a horizontal bar, the wheel moves sideways by the step size of 10.
    row.DoEvent(event);
    EXPECT_EQ(row.GetScrollPos().cx, 10);
    event.nType = SkinUI::EVENT_KEYDOWN;
    // VK_DOWN also advances by one step, so 10 becomes 20. VK_END jumps to the full range of 200,
    // and VK_HOME back to 0.
    event.wKeyChar = VK_DOWN;
    row.DoEvent(event);
    EXPECT_EQ(row.GetScrollPos().cx, 20);
    event.wKeyChar = VK_END;
    row.DoEvent(event);
    EXPECT_EQ(row.GetScrollPos().cx, 200);
    event.wKeyChar = VK_LEFT;  // not used
    row.DoEvent(event);
    EXPECT_EQ(row.GetScrollPos().cx, 200);
    event.wKeyChar = VK_HOME;
    row.DoEvent(event);
    EXPECT_EQ(row.GetScrollPos().cx, 0);
    EXPECT_EQ(Rect(pWide->GetPos()), L"0,0,300,34");
}

// Builds a mouse event at x = 10 and the given y. The other fields keep their defaults.
SkinUI::TEventUI MouseEvent(int nType, int y)
{
    SkinUI::TEventUI event;
    event.nType = nType;
    event.ptCursor = POINT{10, y};
    return event;
}

TEST(Separator, DraggingTheBottomEdgeSetsTheFixedHeightAtAnyScale)
{
    // Runs at 100 % and 150 % scale, so at 144 DPI the 40-pixel pane ends at 60.
    for (const UINT uDPI : {96u, 144u}) {
        SCOPED_TRACE(uDPI);
        SkinUI::CPaintManagerUI manager;
        manager.GetDPIObj()->SetScale(uDPI);
        auto* pColumn = new CVerticalLayoutUI;
        manager.AttachDialog(pColumn);
        auto* pPane = new CVerticalLayoutUI;
        // The pane is 40 high with a 4-pixel separator at its bottom edge, and a maximum height of
        // 100.
        pPane->ApplyAttributeList(L"height=\"40\" maxheight=\"100\" sepheight=\"4\" sepimm=\"true\"");
        pColumn->Add(pPane);
        pColumn->Add(new CControlUI);
        pColumn->SetPos(RECT{0, 0, 100, 200}, false);
        const int nBottom = pPane->GetPos().bottom;
        EXPECT_EQ(nBottom, manager.GetDPIObj()->Scale(40));

        // A press 2 pixels above the bottom lands on the separator. Moving to 13 below the bottom
        // drags the edge 15 pixels down.
        SkinUI::TEventUI event = MouseEvent(SkinUI::EVENT_BUTTONDOWN, nBottom - 2);
        pPane->Event(event);
        event = MouseEvent(SkinUI::EVENT_MOUSEMOVE, nBottom + 13);
        pPane->Event(event);
        event = MouseEvent(SkinUI::EVENT_BUTTONUP, nBottom + 13);
        pPane->Event(event);
        // The stored size is at 100 %, so reading it back gives the dragged height in pixels.
        EXPECT_EQ(pPane->GetFixedHeight(), nBottom + 15);
        pColumn->SetPos(RECT{0, 0, 100, 200}, false);
        EXPECT_EQ(pPane->GetPos().bottom, nBottom + 15);

        // The maximum stops the edge.
        event = MouseEvent(SkinUI::EVENT_BUTTONDOWN, nBottom + 14);
        pPane->Event(event);
        event = MouseEvent(SkinUI::EVENT_MOUSEMOVE, 400);
        pPane->Event(event);
        event = MouseEvent(SkinUI::EVENT_BUTTONUP, 400);
        pPane->Event(event);
        EXPECT_EQ(pPane->GetFixedHeight(), manager.GetDPIObj()->Scale(100));
    }
}

}  // namespace
