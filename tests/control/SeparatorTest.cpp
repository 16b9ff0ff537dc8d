// The separators of the vertical and the horizontal layout, driven by real mouse messages on a shown
// window: where the strip lies, which cursor it shows, how a drag moves the edge (and when it does not),
// and the preview bar painted while dragging.
//
// Both axes run through the same cases written along the axis: a pane from 50 to 110 (minimum 30,
// maximum 120) between a 50-pixel spacer and a stretchable filler, across the full 300 pixels.
#include "../paint/PaintTestSupport.h"

#include "control/HorizontalLayoutUI.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using SkinUI::BoxAxis;
using SkinUI::CBoxLayoutUI;
using SkinUI::CControlUI;

namespace {

constexpr int kSide = 300;
constexpr int kAcross = 150;  // where the pointer is across the axis
constexpr DWORD kWhite = 0xFFFFFF;

const char* AxisName(BoxAxis axis)
{
    return axis == BoxAxis::Vertical ? "vertical" : "horizontal";
}

// A point or rectangle written along the axis, turned into client coordinates.
POINT ClientPoint(BoxAxis axis, int nAlong)
{
    return axis == BoxAxis::Vertical ? POINT{kAcross, nAlong} : POINT{nAlong, kAcross};
}

std::wstring AlongSpan(BoxAxis axis, const RECT& rc)
{
    if (::IsRectEmpty(&rc) && rc.left == 0 && rc.right == 0) return L"none";
    const bool bFullAcross =
        axis == BoxAxis::Vertical ? rc.left == 0 && rc.right == kSide : rc.top == 0 && rc.bottom == kSide;
    const LONG nStart = axis == BoxAxis::Vertical ? rc.top : rc.left;
    const LONG nEnd = axis == BoxAxis::Vertical ? rc.bottom : rc.right;
    return std::to_wstring(nStart) + L".." + std::to_wstring(nEnd) + (bFullAcross ? L"" : L" (not full across)");
}

CBoxLayoutUI* MakeLayout(BoxAxis axis)
{
    if (axis == BoxAxis::Vertical) return new SkinUI::CVerticalLayoutUI;
    return new SkinUI::CHorizontalLayoutUI;
}

// The window, the outer layout and the pane with a separator of the given size.
class CSeparatorFixture {
public:
    CSeparatorFixture(BoxAxis axis, int nSepSize, bool bImmediate) : m_axis(axis)
    {
        m_window.Show();
        CBoxLayoutUI* pRoot = MakeLayout(axis);
        pRoot->SetBkColor(0xFFFFFFFF);
        m_window.manager.AttachDialog(pRoot);
        const bool bVertical = axis == BoxAxis::Vertical;
        auto* pSpacer = new CControlUI;
        pSpacer->SetAttribute(bVertical ? L"height" : L"width", L"50");
        pRoot->Add(pSpacer);
        pane = MakeLayout(axis);
        const std::wstring sAttributes =
            std::wstring(bVertical ? L"height=\"60\" minheight=\"30\" maxheight=\"120\" sepheight=\""
                                   : L"width=\"60\" minwidth=\"30\" maxwidth=\"120\" sepwidth=\"") +
            std::to_wstring(nSepSize) + L"\" sepimm=\"" + (bImmediate ? L"true" : L"false") +
            L"\" bkcolor=\"#FF4080C0\"";
        pane->ApplyAttributeList(sAttributes.c_str());
        pRoot->Add(pane);
        pRoot->Add(new CControlUI);
        m_window.Settle();
    }

    void Mouse(UINT uMsg, int nAlong) const
    {
        const POINT pt = ClientPoint(m_axis, nAlong);
        ::SendMessageW(m_window.Handle(), uMsg, uMsg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    }
    // The cursor the window shows with the pointer at nAlong.
    HCURSOR CursorAt(int nAlong) const
    {
        POINT pt = ClientPoint(m_axis, nAlong);
        ::ClientToScreen(m_window.Handle(), &pt);
        ::SetCursorPos(pt.x, pt.y);
        ::SendMessageW(m_window.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(m_window.Handle()),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    }
    int FixedAlong() const { return m_axis == BoxAxis::Vertical ? pane->GetFixedHeight() : pane->GetFixedWidth(); }
    DWORD RgbAt(int nAlong) const
    {
        const POINT pt = ClientPoint(m_axis, nAlong);
        return m_window.Pixel(pt.x, pt.y) & 0x00FFFFFF;
    }
    void Settle() const { m_window.Settle(); }

    CBoxLayoutUI* pane = nullptr;

private:
    BoxAxis m_axis;
    PaintTest::CHostWindow m_window{kSide, kSide};
};

const BoxAxis kAxes[] = {BoxAxis::Vertical, BoxAxis::Horizontal};

TEST(Separator, StripLiesAlongTheDraggedEdgeAndShowsTheAxisCursor)
{
    struct {
        int nSepSize;
        const wchar_t* vertical;  // the strip along the axis
        const wchar_t* horizontal;
    } const cases[] = {
        {4, L"106..110", L"106..110"},
        {-4, L"50..54", L"50..54"},
        // A strip longer than the pane: the vertical layout keeps it inside, the horizontal does not.
        {200, L"50..110", L"-90..110"},
        {-200, L"50..110", L"50..250"},
        {0, L"none", L"none"},
    };
    for (const BoxAxis axis : kAxes) {
        const HCURSOR hAxisCursor = ::LoadCursorW(nullptr, axis == BoxAxis::Vertical ? IDC_SIZENS : IDC_SIZEWE);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(AxisName(axis)) + " separator " + std::to_string(c.nSepSize));
            const CSeparatorFixture f(axis, c.nSepSize, true);
            EXPECT_EQ(AlongSpan(axis, f.pane->GetThumbRect(false)),
                      axis == BoxAxis::Vertical ? c.vertical : c.horizontal);
            EXPECT_EQ(f.pane->GetControlFlags(), c.nSepSize != 0 ? SkinUI::FLAG_SETCURSOR : 0u);
            if (c.nSepSize == 0) continue;
            const int nInStrip = c.nSepSize > 0 ? 108 : 52;
            EXPECT_EQ(f.CursorAt(nInStrip), hAxisCursor);
            // Inside the pane but outside a short strip the pane shows its own (arrow) cursor.
            if (c.nSepSize == 4 || c.nSepSize == -4) {
                EXPECT_NE(f.CursorAt(80), hAxisCursor);
            }
        }
    }
}

struct TDragCase {
    const char* title;
    int nSepSize;
    int nPress;
    std::vector<int> moves;  // the button is released at the last one
    int nVertical;           // the pane's size along the axis afterwards
    int nHorizontal;
};

TEST(Separator, DragMovesTheEdgeWithinTheLimits)
{
    const TDragCase cases[] = {
        {"the far edge follows the pointer", 4, 108, {120, 140}, 92, 92},
        {"the near edge follows the pointer", -4, 52, {40, 30}, 82, 82},
        // Moves that have not passed the catch-up bound are dropped: for the vertical layout it lies a
        // strip beyond the edge, for the horizontal one at the strip's inner edge.
        {"small moves out of the far strip", 4, 108, {109, 112}, 60, 64},
        {"small moves out of the near strip", -4, 52, {51, 49}, 60, 63},
        {"the maximum stops the edge", 4, 108, {290}, 120, 120},
        {"the minimum stops the edge", 4, 108, {60}, 30, 30},
        {"a press outside the strip drags nothing", 4, 80, {140}, 60, 60},
    };
    for (const BoxAxis axis : kAxes) {
        for (const TDragCase& c : cases) {
            SCOPED_TRACE(std::string(AxisName(axis)) + ": " + c.title);
            const CSeparatorFixture f(axis, c.nSepSize, true);
            f.Mouse(WM_LBUTTONDOWN, c.nPress);
            for (const int nAlong : c.moves) {
                f.Mouse(WM_MOUSEMOVE, nAlong);
            }
            f.Mouse(WM_LBUTTONUP, c.moves.back());
            f.Settle();
            const int nExpected = axis == BoxAxis::Vertical ? c.nVertical : c.nHorizontal;
            EXPECT_EQ(f.FixedAlong(), nExpected);
            // The parent lays the pane out again with its new size, after the spacer.
            EXPECT_EQ(AlongSpan(axis, f.pane->GetPos()), L"50.." + std::to_wstring(50 + nExpected));
        }
    }
}

TEST(Separator, WithoutImmediateModeAPreviewBarFollowsUntilRelease)
{
    for (const BoxAxis axis : kAxes) {
        SCOPED_TRACE(AxisName(axis));
        const CSeparatorFixture f(axis, 4, false);
        f.Mouse(WM_LBUTTONDOWN, 108);
        f.Mouse(WM_MOUSEMOVE, 140);
        f.Settle();
        // The pane keeps its place; the preview strip sits at the dragged edge, dark over the filler.
        EXPECT_EQ(AlongSpan(axis, f.pane->GetPos()), L"50..110");
        EXPECT_EQ(AlongSpan(axis, f.pane->GetThumbRect(true)), L"138..142");
        const DWORD dwPreview = f.RgbAt(140);
        EXPECT_LT(dwPreview & 0xFF, 0x80u) << std::hex << dwPreview;
        EXPECT_EQ(f.RgbAt(130), kWhite);
        EXPECT_EQ(f.RgbAt(145), kWhite);

        f.Mouse(WM_LBUTTONUP, 140);
        f.Settle();
        EXPECT_EQ(AlongSpan(axis, f.pane->GetPos()), L"50..142");
        EXPECT_EQ(f.RgbAt(140), 0x4080C0u);
        EXPECT_EQ(f.RgbAt(145), kWhite);
    }
}

}  // namespace
