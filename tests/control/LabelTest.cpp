// Labels and texts on a real window: text style keywords, sizing to the text inside a centring layout,
// text colours read back from the off-screen buffer, and markup links that follow the mouse.
#include "WidgetTestSupport.h"

#include "control/HorizontalLayoutUI.h"
#include "control/LabelUI.h"
#include "control/TextUI.h"

#include <string>

using SkinUI::CHorizontalLayoutUI;
using SkinUI::CLabelUI;
using SkinUI::CTextUI;
using namespace SkinUI;

namespace {

// One case: an attribute list applied to a new label, and the exact DT_ flag set that GetTextStyle
// must return afterwards.
struct TStyleCase {
    const wchar_t* attributes;
    UINT uExpected;
};

TEST(LabelAttributes, KeywordsChangeTheTextStyle)
{
    // An empty list gives the default of vertically centred single-line text. Keywords apply in
    // list order, so a later align="left" clears the centring set before it. The value "vcenter"
    // given to align still yields horizontal centring. wordbreak drops DT_SINGLELINE and adds
    // DT_EDITCONTROL.
    const TStyleCase cases[] = {
        {L"", DT_VCENTER | DT_SINGLELINE},
        {L"align=\"center\"", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {L"align=\"vcenter\"", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {L"align=\"right\"", DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
        {L"align=\"center\" align=\"left\"", DT_VCENTER | DT_SINGLELINE},
        {L"valign=\"center\"", DT_VCENTER | DT_SINGLELINE},
        {L"valign=\"bottom\"", DT_BOTTOM | DT_SINGLELINE},
        {L"wordbreak=\"true\"", DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL},
        {L"wordbreak=\"true\" valign=\"top\"", DT_TOP | DT_SINGLELINE | DT_EDITCONTROL},
        {L"endellipsis=\"true\" noprefix=\"true\"", DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX},
    };
    // Each case gets its own label, so no style bit carries over from an earlier case.
    for (const TStyleCase& c : cases) {
        CLabelUI label;
        label.ApplyAttributeList(c.attributes);
        // The attribute string is streamed with a failure, so a failure names the case that broke.
        EXPECT_EQ(label.GetTextStyle(), c.uExpected) << std::wstring(c.attributes).c_str();
    }
}

// Shares WidgetTest's real window, so sizes and pixels come from actual layout and painting.
class LabelTest : public WidgetTest::WidgetTest {};

// Runs one label case, with a name for failure messages, a layered or plain window, and markup
// rendering on or off.
struct TAutoCase {
    const char* name;
    bool bLayered;
    bool bShowHtml;
};

// A label sized to its text in a layout that centres its children is centred again after SetText.
TEST_F(LabelTest, AutoCalcWidthLabelIsCentredAgainAfterSetText)
{
    // Only the first two cases differ in markup rendering, and only the third in layering. Each
    // case must still give the same centred, text-sized result.
    const TAutoCase cases[] = {{"plain", false, false}, {"markup", false, true}, {"layered", true, false}};
    for (const TAutoCase& c : cases) {
        // The layered flag stays set until the next case changes it, so the loop clears it after
        // the last case.
        window.manager.SetLayered(c.bLayered);
        auto* pRow = new CHorizontalLayoutUI;
        pRow->ApplyAttributeList(L"childalign=\"center\"");
        // Each case attaches a new row as the dialog, and the label goes into that row.
        window.manager.AttachDialog(pRow);
        auto* pLabel = new CLabelUI;
        // textpadding adds 3 + 5 = 8 horizontal pixels to the measured text width, which is why
        // the long-text width is expected near the text width + 8.
        pLabel->ApplyAttributeList(L"autocalcwidth=\"true\" text=\"Vexmora\" textpadding=\"3,0,5,0\"");
        pLabel->SetShowHtml(c.bShowHtml);
        pRow->Add(pLabel);
        window.Settle();
        const RECT rcShort = pLabel->GetPos();
        const int cxShort = rcShort.right - rcShort.left;
        // Over 8 pixels means the text adds width beyond the padding alone.
        EXPECT_GT(cxShort, 8) << c.name;
        // The row spans 600 pixels, so a centred label starts at (600 - width) / 2. For example, a
        // width of 68 gives a left edge of 266, within one pixel for rounding.
        EXPECT_NEAR(rcShort.left, (600 - cxShort) / 2, 1) << c.name;

        pLabel->SetText(L"Vexmora is being installed into its folder");
        window.Settle();
        const RECT rcLong = pLabel->GetPos();
        const int cxLong = rcLong.right - rcLong.left;
        // Measures the long text with the manager's paint DC and font index 0 as an independent
        // reference for the label's own sizing.
        const SIZE szText = CRenderEngine::GetTextSize(window.manager.GetPaintDC(), &window.manager,
                                                       L"Vexmora is being installed into its folder", -1, 0);
        // Confirms the label grew after SetText instead of keeping its first computed width.
        EXPECT_GT(cxLong, cxShort * 3) << c.name;
        // The tolerance is a tenth of the text width, which allows for the label measuring with
        // slightly different font handling.
        EXPECT_NEAR(cxLong, szText.cx + 8, szText.cx / 10) << c.name;
        // The label is still centred, so the row laid its children out again after the size
        // change.
        EXPECT_NEAR(rcLong.left, (600 - cxLong) / 2, 1) << c.name;
    }
    // Leaves the window non-layered after the last case.
    window.manager.SetLayered(false);
}

TEST_F(LabelTest, TextColoursWithoutAlphaDrawAndDisabledLabelsUseTheDisabledColour)
{
    // Registers font id 1, which all three labels select with font="1".
    window.manager.AddFont(1, L"", 18, true, false, false);
    // The default disabled colour carries an alpha byte. Pixels are compared on RGB only, so the
    // checks below use 0x7A7B7C.
    window.manager.SetDefaultDisabledColor(0xFF7A7B7C);
    auto* pDark = Place(new CLabelUI, 10, 10, 200, 30);
    // textcolor has no alpha byte, yet the text must still draw in that RGB.
    pDark->ApplyAttributeList(L"text=\"MMMM\" font=\"1\" textcolor=\"0x444444\"");
    auto* pOwn = Place(new CLabelUI, 10, 50, 200, 30);
    // The label's own disabledtextcolor takes precedence over the manager's default while it is
    // disabled.
    pOwn->ApplyAttributeList(L"text=\"MMMM\" font=\"1\" disabledtextcolor=\"#FF5A5B5C\" enabled=\"false\"");
    auto* pDefault = Place(new CLabelUI, 10, 90, 200, 30);
    // No own disabled colour, so this label must fall back to the manager default when painted.
    pDefault->ApplyAttributeList(L"text=\"MMMM\" font=\"1\" enabled=\"false\"");
    window.Settle();
    // CountRgb counts pixels of an exact RGB inside a rectangle. Any nonzero count proves some
    // glyph pixel was painted in that colour.
    EXPECT_GT(CountRgb(pDark->GetPos(), 0x444444), 0);
    EXPECT_GT(CountRgb(pOwn->GetPos(), 0x5A5B5C), 0);
    EXPECT_GT(CountRgb(pDefault->GetPos(), 0x7A7B7C), 0);
    // The fallback also shows through the getter, alpha included.
    EXPECT_EQ(pDefault->GetDisabledTextColor(), 0xFF7A7B7Cu);
}

// Adds a helper that finds where text of one colour was painted, so the mouse can be sent onto a
// specific link.
class TextTest : public WidgetTest::WidgetTest {
protected:
    // A pixel of the text colour in rc, scanning from the right when bRightmost.
    POINT TextPixel(RECT rc, bool bRightmost) const
    {
        // Stays at -1,-1 when no pixel of the colour is found, which the callers' assertions
        // detect.
        POINT found = {-1, -1};
        // Scans column by column from the left, and top to bottom within a column. In leftmost
        // mode, the first matching column ends the scan. In rightmost mode, each later matching
        // column overwrites the result, so the last one wins.
        for (int x = rc.left; x < rc.right; ++x) {
            for (int y = rc.top; y < rc.bottom; ++y) {
                // 0x112233 is the RGB of the textcolor #FF112233 set on the text control in the
                // link test.
                if (Rgb(x, y) != 0x112233) continue;
                if (found.x < 0 || bRightmost) found = POINT{x, y};
                // Only the first match in a column matters, so the row scan stops there.
                break;
            }
            if (found.x >= 0 && !bRightmost) break;
        }
        return found;
    }
};

TEST_F(TextTest, LinksAreHotTrackedAndAClickOnTheSecondNotifiesItsIndex)
{
    window.manager.AddFont(1, L"", 18, true, false, false);
    auto* pText = Place(new CTextUI, 10, 10, 400, 40);
    pText->ApplyAttributeList(
        L"showhtml=\"true\" font=\"1\" textcolor=\"#FF112233\" text=\"<a first>MMMM</a> and <a second>WWWW</a>\"");
    Settle(true);
    // Exactly two links are parsed, indexed 0 and 1 in text order. Each link's data is the word
    // after "a" in its tag, and index 2 returns null.
    ASSERT_NE(pText->GetLinkContent(1), nullptr);
    EXPECT_STREQ(pText->GetLinkContent(0)->GetData(), L"first");
    EXPECT_STREQ(pText->GetLinkContent(1)->GetData(), L"second");
    EXPECT_EQ(pText->GetLinkContent(2), nullptr);
    // Having links sets FLAG_SETCURSOR. Plain text leaves the flags at 0, as the plain-text test
    // checks.
    EXPECT_NE(pText->GetControlFlags() & FLAG_SETCURSOR, 0u);
    const RECT rc = pText->GetPos();
    // Masks off the alpha to compare with painted RGB. Before any mouse move, no link is drawn in
    // the hover colour.
    const DWORD dwHover = window.manager.GetDefaultLinkHoverFontColor() & 0x00FFFFFF;
    EXPECT_EQ(CountRgb(rc, dwHover), 0);

    // The leftmost text pixel belongs to "MMMM", the first link, because it starts the text.
    const POINT ptFirst = TextPixel(rc, false);
    ASSERT_GE(ptFirst.x, 0);
    Send(WM_MOUSEMOVE, 0, ptFirst.x, ptFirst.y);
    window.Settle();
    EXPECT_GT(CountRgb(rc, dwHover), 0);
    // The text rectangle spans 10..410 by 10..50, so (500, 150) is outside it and the hover colour
    // must disappear.
    Send(WM_MOUSEMOVE, 0, 500, 150);
    window.Settle();
    EXPECT_EQ(CountRgb(rc, dwHover), 0);

    // The rightmost pixel lies in "WWWW", the last word and the second link, and must be right of
    // the first.
    const POINT ptSecond = TextPixel(rc, true);
    ASSERT_GT(ptSecond.x, ptFirst.x);
    // The move comes before the press so the second link is the tracked one when the button goes
    // down and up.
    Send(WM_MOUSEMOVE, 0, ptSecond.x, ptSecond.y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, ptSecond.x, ptSecond.y);
    Send(WM_LBUTTONUP, 0, ptSecond.x, ptSecond.y);
    // One press-release pair gives exactly one link notification. Its wParam carries the link
    // index, here 1.
    ASSERT_EQ(recorder.Count(NOTIFY_LINK), 1);
    for (const auto& r : recorder.records) {
        if (r.type == NOTIFY_LINK) {
            EXPECT_EQ(r.wParam, 1u);
        }
    }
}

TEST_F(TextTest, PlainTextHasNoLinks)
{
    // Markup is not rendered without showhtml, so the tag stays literal text.
    auto* pText = Place(new CTextUI, 10, 10, 400, 40);
    pText->SetText(L"<a first>MMMM</a>");
    window.Settle();
    EXPECT_EQ(pText->GetLinkContent(0), nullptr);
    EXPECT_EQ(pText->GetControlFlags(), 0u);
}

}  // namespace
