// Progress bars on a real window: the filled share read back from the off-screen buffer, dropped values,
// repaints, range correction, stretched and cut fore images, vertical bars and the percentage text.
#include "WidgetTestSupport.h"

#include "control/ProgressUI.h"

using SkinUI::CProgressUI;
using namespace SkinUI;

namespace {

// Colours as Rgb reads them back from the buffer: the attribute strings below carry the same
// values with an FF alpha byte in front, which the readback does not include.
constexpr DWORD kFore = 0x2050A0;
constexpr DWORD kBack = 0xFFFFFF;

class ProgressTest : public WidgetTest::WidgetTest {
protected:
    // A 570 x 10 bar at (10, 10) with a white background.
    CProgressUI* AddBar(LPCTSTR pstrAttributes)
    {
        auto* pBar = Place(new CProgressUI, 10, 10, 570, 10);
        pBar->ApplyAttributeList(pstrAttributes);
        // Settling lays the bar out and paints it, so FilledColumns sees the new state as soon as
        // AddBar returns.
        window.Settle();
        return pBar;
    }
    // The number of filled columns in the bar's middle row.
    int FilledColumns(DWORD dwRgb) const
    {
        int n = 0;
        // Columns 10 to 579 are exactly the bar's 570 columns, and row 15 lies inside its rows 10
        // to 19.
        for (int x = 10; x < 580; ++x) {
            if (Rgb(x, 15) == dwRgb) ++n;
        }
        return n;
    }
    // With a null rectangle, GetUpdateRect only reports whether any part of the window is invalid,
    // so TRUE means a paint is still due.
    bool RepaintPending() const { return ::GetUpdateRect(window.Handle(), nullptr, FALSE) != FALSE; }
};

struct TFillCase {
    int nMin;
    int nMax;
    int nValue;
    int nFilled;
};

TEST_F(ProgressTest, TheForeColourFillsTheTruncatedShareOfTheBar)
{
    // The filled width is 570 times the share, truncated: 570 * 33 / 100 = 188.1 gives 188, and
    // 570 * 1 / 100 = 5.7 gives 5. Value 100 in 50..150 is half, so 285, and 1 in 0..3 gives 570 /
    // 3 = 190.
    const TFillCase cases[] = {
        {0, 100, 33, 188}, {0, 100, 100, 570}, {0, 100, 0, 0}, {0, 100, 1, 5}, {50, 150, 100, 285}, {0, 3, 1, 190},
    };
    CProgressUI* pBar = AddBar(L"bkcolor=\"#FFFFFFFF\" forecolor=\"#FF2050A0\"");
    for (const TFillCase& c : cases) {
        pBar->SetMaxValue(c.nMax);
        pBar->SetMinValue(c.nMin);
        pBar->SetValue(c.nValue);
        window.Settle();
        EXPECT_EQ(FilledColumns(kFore), c.nFilled) << c.nValue << " of " << c.nMin << ".." << c.nMax;
        // Filled and empty columns add up to exactly 570, so no column is blended or left in
        // another colour.
        EXPECT_EQ(FilledColumns(kBack), 570 - c.nFilled) << c.nValue << " of " << c.nMin << ".." << c.nMax;
        if (c.nFilled > 0) {
            // The rightmost filled column is 10 + nFilled - 1, for example 197 for 188 columns, so
            // the fill starts at the bar's left edge.
            EXPECT_EQ(Rgb(10 + c.nFilled - 1, 15), kFore);
        }
    }
}

TEST_F(ProgressTest, OutOfRangeAndUnchangedValuesAreDroppedWithoutRepaint)
{
    CProgressUI* pBar = AddBar(L"bkcolor=\"#FFFFFFFF\" forecolor=\"#FF2050A0\" value=\"40\"");
    ASSERT_EQ(pBar->GetValue(), 40);
    // The Settle in AddBar has already validated the window, so any later pending update can only
    // come from SetValue.
    ASSERT_FALSE(RepaintPending());
    // 101 is above the maximum of 100, -1 is below the minimum of 0, and 40 equals the current
    // value. Each is dropped without invalidating anything.
    for (int nValue : {101, -1, 40}) {
        pBar->SetValue(nValue);
        EXPECT_EQ(pBar->GetValue(), 40) << nValue;
        EXPECT_FALSE(RepaintPending()) << nValue;
    }
    pBar->SetValue(41);
    // A real change invalidates the bar, and the repaint fills 570 * 41 / 100 = 233 columns.
    EXPECT_TRUE(RepaintPending());
    window.Settle();
    EXPECT_EQ(FilledColumns(kFore), 570 * 41 / 100);
    EXPECT_EQ(pBar->GetText(), L"");
}

TEST_F(ProgressTest, AnEmptyRangeIsRaisedByOneAtTheFirstPaint)
{
    // min equals max, which is an empty range. After the paint in AddBar the maximum reads one
    // higher, and the value stays at the minimum.
    CProgressUI* pBar = AddBar(L"forecolor=\"#FF2050A0\" min=\"50\" max=\"50\"");
    EXPECT_EQ(pBar->GetMinValue(), 50);
    EXPECT_EQ(pBar->GetMaxValue(), 51);
    EXPECT_EQ(pBar->GetValue(), 50);
}

TEST_F(ProgressTest, ForeImageIsSqueezedIntoTheFilledPartOrCutToIt)
{
    // Left half red, right half green, as wide as the bar.
    AddBandImage(L"fore", {0xFFFF0000, 0xFF00FF00}, 285, 10);
    // With value 33 the filled part is 188 columns wide. Cut, it shows the image's first 188
    // columns, all of them in the red half. Squeezed, the whole image fits into those 188 columns,
    // about 94 per colour. A tolerance of 2 allows for the scaled band edge.
    struct {
        const wchar_t* attributes;
        int nRed;
        int nGreen;
    } const cases[] = {
        {L"isstretchfore=\"false\"", 188, 0},
        {L"isstretchfore=\"true\"", 94, 94},
    };
    for (const auto& c : cases) {
        CProgressUI* pBar = AddBar(L"bkcolor=\"#FFFFFFFF\" foreimage=\"file='fore'\" value=\"33\"");
        pBar->ApplyAttributeList(c.attributes);
        window.Settle();
        EXPECT_NEAR(FilledColumns(0xFF0000), c.nRed, 2) << std::wstring(c.attributes).c_str();
        EXPECT_NEAR(FilledColumns(0x00FF00), c.nGreen, 2) << std::wstring(c.attributes).c_str();
        // The unfilled 382 columns stay background in both modes, so the image never spills past
        // the filled share.
        EXPECT_EQ(FilledColumns(kBack), 570 - 188) << std::wstring(c.attributes).c_str();
        // The bar is removed so the next case's bar is placed alone in the same spot.
        pRoot->Remove(pBar);
    }
}

TEST_F(ProgressTest, AVerticalBarFillsItsLowerPart)
{
    AddBandImage(L"vfore", {0xFF00FF00}, 10, 100);
    // Both bars are 10 wide and 100 tall, spanning rows 50 to 149. Value 25 fills the bottom 25
    // rows, 125 to 149, and leaves row 124 as background.
    auto* pColour = Place(new CProgressUI, 10, 50, 10, 100);
    pColour->ApplyAttributeList(L"hor=\"false\" bkcolor=\"#FFFFFFFF\" forecolor=\"#FF2050A0\" value=\"25\"");
    auto* pImage = Place(new CProgressUI, 30, 50, 10, 100);
    pImage->ApplyAttributeList(L"hor=\"false\" bkcolor=\"#FFFFFFFF\" foreimage=\"file='vfore'\" value=\"25\"");
    window.Settle();
    // x 15 lies in the colour bar (columns 10 to 19) and x 35 in the image bar (columns 30 to 39).
    EXPECT_EQ(Rgb(15, 50 + 74), kBack);
    EXPECT_EQ(Rgb(15, 50 + 75), kFore);
    EXPECT_EQ(Rgb(15, 50 + 99), kFore);
    EXPECT_EQ(Rgb(35, 50 + 74), kBack);
    EXPECT_EQ(Rgb(35, 50 + 75), 0x00FF00u);
    EXPECT_EQ(Rgb(35, 50 + 99), 0x00FF00u);
}

TEST_F(ProgressTest, ShowTextSetsThePercentage)
{
    // With max 3, value 1 gives 100 / 3 truncated to 33%, and 3 gives 100%. Turning the text off
    // empties it again.
    CProgressUI* pBar = AddBar(L"max=\"3\"");
    pBar->SetShowText(true);
    pBar->SetValue(1);
    EXPECT_EQ(pBar->GetText(), L"33%");
    pBar->SetValue(3);
    EXPECT_EQ(pBar->GetText(), L"100%");
    pBar->SetShowText(false);
    EXPECT_EQ(pBar->GetText(), L"");
}

}  // namespace
