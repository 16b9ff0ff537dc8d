// Plain and markup text: measuring, tags, colours and links, read back from 32-bit pixel buffers.
#include "../support/MutationWatch.h"
#include "../support/Mutator.h"
#include "../support/PixelSurface.h"
#include "base/Handles.h"
#include "manager/PaintManagerUI.h"
#include "render/MarkupText.h"
#include "render/RenderEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace SkinUI;

namespace {

// Every surface and rectangle in these tests uses this 300 x 60 size.
const int kWidth = 300;
const int kHeight = 60;

// A white surface of the test's size.
class CSurface : public TestSupport::CPixelSurface {
public:
    CSurface() : CPixelSurface(kWidth, kHeight, 0xFFFFFFFFu) {}
    // How many pixels have exactly this RGB colour (alpha ignored).
    int Count(DWORD rgb) const
    {
        // Counts exact matches only, so edge pixels blended with the white background are not
        // counted; a count above a few pixels means solid strokes of that colour.
        int n = 0;
        for (const DWORD pixel : Pixels())
            n += (pixel & 0xFFFFFF) == rgb;
        return n;
    }
    // One character per pixel, non-zero where something was drawn.
    std::string Ink() const
    {
        // Two images give equal strings only when the same pixels are inked, which is how the
        // tests compare drawings.
        std::string out;
        for (const DWORD pixel : Pixels())
            out += static_cast<char>((pixel & 0xFFFFFF) != 0xFFFFFF);
        return out;
    }
};

class TextRender : public testing::Test {
protected:
    // Font 1 is the font index passed to every draw and measure call below.
    void SetUp() override { m_manager.AddFont(1, L"Tahoma", 14, false, false, false); }

    // With DT_CALCRECT nothing needs to be recorded, so the link arrays are null and the count is
    // 0; the returned rectangle's right and bottom give the size.
    RECT Measure(const wchar_t* text, UINT format = DT_SINGLELINE, LONG width = kWidth)
    {
        RECT rc = {0, 0, width, kHeight};
        int links = 0;
        CRenderEngine::DrawHtmlText(m_surface.DC(), &m_manager, rc, text, 0xFF000000, nullptr, nullptr, links, 1,
                                    format | DT_CALCRECT);
        return rc;
    }

    std::string Draw(const wchar_t* text, DWORD color = 0xFF000000, UINT format = DT_SINGLELINE)
    {
        CSurface surface;
        RECT rc = {0, 0, kWidth, kHeight};
        // The count is reset to the array capacity before each draw, because the call writes back
        // how many links it recorded.
        m_links = 4;
        CRenderEngine::DrawHtmlText(surface.DC(), &m_manager, rc, text, color, m_rects, m_texts, m_links, 1, format);
        return surface.Ink();
    }

    CPaintManagerUI m_manager;
    CSurface m_surface;
    RECT m_rects[4] = {};
    CSkinString m_texts[4];
    int m_links = 0;
};

}  // namespace

TEST_F(TextRender, PlainTextMeasuresAndDraws)
{
    RECT rc = {0, 0, kWidth, kHeight};
    // After DT_CALCRECT, rc.right holds the measured width, which must equal GetTextSize's width
    // for the same font.
    CRenderEngine::DrawTextW(m_surface.DC(), &m_manager, rc, L"Install", 0xFF000000, 1, DT_SINGLELINE | DT_CALCRECT);
    const SIZE size = CRenderEngine::GetTextSize(m_surface.DC(), &m_manager, L"Install", 1, 0);
    EXPECT_GT(size.cx, 10);
    EXPECT_EQ(rc.right, size.cx);
    // Without a manager the width is 0.
    EXPECT_EQ(CRenderEngine::GetTextSize(m_surface.DC(), nullptr, L"x", 1, 0).cx, 0);

    CSurface red;
    RECT rcDraw = {0, 0, kWidth, kHeight};
    CRenderEngine::DrawTextW(red.DC(), &m_manager, rcDraw, L"Red", 0xFFFF0000, 1, DT_SINGLELINE);
    EXPECT_GT(red.Count(0xFF0000), 5);
}

TEST_F(TextRender, MarkupTagsMeasure)
{
    const LONG plain = Measure(L"bold").right;
    EXPECT_EQ(Measure(L"bold").right, CRenderEngine::GetTextSize(m_surface.DC(), &m_manager, L"bold", 1, 0).cx);
    // Bold glyphs are wider, so a bold tag must widen the text.
    EXPECT_GT(Measure(L"<b>bold</b>").right, plain);
    // Braces work as tag brackets the same as angle brackets.
    EXPECT_EQ(Measure(L"{b}bold{/b}").right, Measure(L"<b>bold</b>").right);
    // "<" followed by "<" is text.
    EXPECT_EQ(Measure(L"<<b>x</b>").right, Measure(L"{<}<b>x</b>").right);
    EXPECT_EQ(Measure(L"<User License Agreement>").right, Measure(L"{<}User License Agreement{>}").right);
    // The tag adds 20 pixels of space between a and b.
    EXPECT_EQ(Measure(L"a<x 20>b").right, Measure(L"ab").right + 20);
    // Never wider than the rectangle; new lines add height.
    EXPECT_EQ(Measure(L"a very long text that does not fit", DT_SINGLELINE, 40).right, 40);
    const RECT one = Measure(L"line", 0);
    const RECT two = Measure(L"line<n>line", 0);
    // Two lines measure exactly twice the height of one.
    EXPECT_EQ(two.bottom, 2 * one.bottom);
    EXPECT_EQ(Measure(L"word word word word", DT_WORDBREAK, 60).bottom > one.bottom, true);
}

TEST_F(TextRender, MarkupColoursAndEllipsis)
{
    EXPECT_EQ(Draw(L"{c #FFFF0000}red{/c}"), Draw(L"<c #FFFF0000>red</c>"));
    EXPECT_EQ(Draw(L"plain"), Draw(L"plain", 0xFF000000));
    CSurface surface;
    RECT rc = {0, 0, kWidth, kHeight};
    int links = 0;
    // Red tag text and green default text both appear, so a tag colour overrides the default
    // colour for its span only.
    CRenderEngine::DrawHtmlText(surface.DC(), &m_manager, rc, L"<c #FFFF0000>r</c>g", 0xFF00FF00, nullptr, nullptr,
                                links, 1, DT_SINGLELINE);
    EXPECT_GT(surface.Count(0xFF0000), 3);
    EXPECT_GT(surface.Count(0x00FF00), 3);
    // The ellipsis replaces what does not fit.
    const RECT cut = Measure(L"abcdefghijklmnopqrstuvwxyz", DT_SINGLELINE | DT_END_ELLIPSIS, 60);
    EXPECT_LE(cut.right, 60);
    EXPECT_GT(cut.right, 0);
}

TEST_F(TextRender, LinksAreRecordedAndHotTracked)
{
    m_manager.SetDefaultLinkFontColor(0xFF0000FF);
    m_manager.SetDefaultLinkHoverFontColor(0xFFFF0000);
    CSurface surface;
    RECT rc = {0, 0, kWidth, kHeight};
    // The text colour passed is 0, yet the link is drawn in the manager's default link colour,
    // blue; with no mouse over it, the red hover colour does not appear.
    m_links = 4;
    CRenderEngine::DrawHtmlText(surface.DC(), &m_manager, rc, L"see <a licence>licence</a> now", 0, m_rects, m_texts,
                                m_links, 1, DT_SINGLELINE);
    ASSERT_EQ(m_links, 1);
    EXPECT_STREQ(m_texts[0].GetData(), L"licence");
    // The link rectangle starts where "see " ends.
    EXPECT_EQ(m_rects[0].left, Measure(L"see ").right);
    EXPECT_GT(m_rects[0].right, m_rects[0].left);
    EXPECT_GT(m_rects[0].bottom, 0);
    EXPECT_GT(surface.Count(0x0000FF), 3);
    EXPECT_EQ(surface.Count(0xFF0000), 0);
    // Over capacity: drawn, not recorded.
    int none = 0;
    // A count of 0 is a capacity of none: the link is drawn, but nothing is written to the arrays
    // and the count stays 0.
    CRenderEngine::DrawHtmlText(surface.DC(), &m_manager, rc, L"<a x>x</a>", 0, m_rects, m_texts, none, 1, 0);
    EXPECT_EQ(none, 0);
}

TEST_F(TextRender, MalformedMarkupNeverCrashes)
{
    const std::wstring seeds[] = {L"<b>bold<i>it</b></i> <c #FF00ff00>c</c>", L"{a x}link{/a}<f Arial 12 bold>f</f>",
                                  L"<i nope.png 3 1><p 5>para</p><r><b></r><s>sel</s><y 40>"};
    std::vector<std::string> tokens = mutation::MarkupTokens();
    for (const char* token : {"<b>",
                              "</b>",
                              "<i>",
                              "</i>",
                              "<u>",
                              "<s>",
                              "</s>",
                              "<n>",
                              "<p>",
                              "<p 5>",
                              "</p>",
                              "<r>",
                              "</r>",
                              "<y 40>",
                              "<x 10>",
                              "<c #FF00ff00>",
                              "</c>",
                              "<f Arial 12 bold>",
                              "<f 2>",
                              "</f>",
                              "{a x}",
                              "{/a}",
                              "<a>",
                              "</a>",
                              "<i nope.png 3 1>",
                              "{",
                              "}",
                              " ",
                              "\n",
                              "#"})
        tokens.push_back(token);
    const unsigned seed = mutation::BaseSeed(11);
    mutation::CMutationWatch watch("markup", seed);
    for (int i = 0, n = mutation::InputCount(3000); i < n; ++i) {
        watch.Begin(i);
        mutation::CMutator mutator(seed, static_cast<unsigned>(i));
        const std::wstring& pristine = seeds[i % 3];
        // The seeds are plain ASCII, so narrowing each wchar_t keeps them whole.
        std::string narrow(pristine.begin(), pristine.end());
        mutator.MutateText(narrow, tokens);
        std::wstring text;
        // Widening through unsigned char keeps bytes 0x80 to 0xFF as U+0080 to U+00FF instead of
        // sign-extended values.
        for (const char c : narrow)
            text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        // The width varies per input, so wrapping and the ellipsis fall at different places.
        RECT rc = {0, 0, 40 + static_cast<LONG>(mutator.Below(200)), kHeight};
        int links = 4;
        CRenderEngine::DrawHtmlText(
            m_surface.DC(), &m_manager, rc, text.c_str(), 0xFF000000, m_rects, m_texts, links, 1,
            static_cast<UINT>(mutator.Below(2) ? DT_WORDBREAK : DT_SINGLELINE | DT_END_ELLIPSIS));
        // Recorded links never exceed the capacity of four.
        EXPECT_LE(links, 4);
        // The markup reader has no refusal: every text is drawn, what it does not know as plain text.
        watch.Decoded();
    }
}

TEST(MarkupLinks, LinkUnderTheMouseIsDrawnInTheHoverColour)
{
    // A hidden popup window gives the manager a window to initialise on; it is never shown.
    const HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hWnd, nullptr);
    {
        // The manager lives in an inner block so that it is destroyed before its window.
        CPaintManagerUI manager;
        manager.Init(hWnd);
        manager.AddFont(1, L"Tahoma", 14, false, false, false);
        manager.SetDefaultLinkFontColor(0xFF0000FF);
        manager.SetDefaultLinkHoverFontColor(0xFFFF0000);
        RECT rects[2] = {};
        CSkinString texts[2];
        // Draws with the links of the previous paint, as a control does; returns the pixel counts of the
        // normal and the hover colour.
        auto paint = [&](POINT ptMouse) {
            // The mouse move is sent before drawing, so the hot link is decided from the rects
            // filled by the previous paint.
            LRESULT lRes = 0;
            manager.MessageHandler(WM_MOUSEMOVE, 0, MAKELPARAM(ptMouse.x, ptMouse.y), lRes);
            CSurface surface;
            RECT rc = {0, 0, kWidth, kHeight};
            int links = 2;
            CRenderEngine::DrawHtmlText(surface.DC(), &manager, rc, L"read <a eula>licence</a> or <a faq>help</a>", 0,
                                        rects, texts, links, 1, DT_SINGLELINE);
            EXPECT_EQ(links, 2);
            return std::make_pair(surface.Count(0x0000FF), surface.Count(0xFF0000));
        };
        // The first paint, far from both links, also fills rects for the later calls.
        const auto away = paint({kWidth - 1, kHeight - 1});
        EXPECT_GT(away.first, 10);
        EXPECT_EQ(away.second, 0);
        ASSERT_GT(rects[1].left, rects[0].right);

        // Over the first link: it alone turns to the hover colour.
        const POINT overFirst = {(rects[0].left + rects[0].right) / 2, (rects[0].top + rects[0].bottom) / 2};
        const auto first = paint(overFirst);
        EXPECT_GT(first.first, 5);
        EXPECT_GT(first.second, 5);
        // The first link's pixels only change colour, so blue and red together equal the blue
        // count with no link hot.
        EXPECT_EQ(first.first + first.second, away.first);
        // A point just inside the bottom-left corner of the second link.
        const auto second = paint({rects[1].left + 1, rects[1].bottom - 1});
        EXPECT_GT(second.second, 5);
        // Different red counts show that a different link turned red.
        EXPECT_NE(second.second, first.second);
        // Between the links and then off the text: no link is hot any more.
        EXPECT_EQ(paint({(rects[0].right + rects[1].left) / 2, overFirst.y}), away);
        EXPECT_EQ(paint({rects[1].right + 2, overFirst.y}), away);
    }
    ::DestroyWindow(hWnd);
}
