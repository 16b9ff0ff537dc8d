// What controls paint into a 32-bit buffer: background colours and gradients, borders, the clipping of
// containers and rounded corners, and the colour routines of the render engine underneath.
#include "ControlTestSupport.h"

#include "base/Handles.h"
#include "control/ContainerUI.h"
#include "render/RenderEngine.h"

#include <gtest/gtest.h>

#include <memory>

using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using SkinUI::CPaintManagerUI;
using SkinUI::CRenderEngine;

namespace {

// A memory DC over a zeroed 32-bit bottom-up DIB; pixels read back as 0xAARRGGBB.
class CCanvas {
public:
    // The DC comes from the member initialiser list; the body then creates a 32-bit bitmap for it
    // and receives a pointer to the pixel bits in m_pBits, which At() reads from.
    CCanvas(int cx, int cy) : m_cx(cx), m_cy(cy), m_hDC(::CreateCompatibleDC(nullptr))
    {
        m_hBitmap.Reset(CRenderEngine::CreateARGB32Bitmap(m_hDC.Get(), cx, cy, &m_pBits));
        // Drawing only reaches the bitmap while it is selected into the DC. The previously
        // selected object is kept so the destructor can put it back.
        m_hOld = ::SelectObject(m_hDC.Get(), m_hBitmap.Get());
    }
    // Restoring the old object means the bitmap is no longer selected into the DC when the handle
    // members are destroyed after this body.
    ~CCanvas() { ::SelectObject(m_hDC.Get(), m_hOld); }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    HDC DC() const { return m_hDC.Get(); }
    DWORD At(int x, int y) const
    {
        ::GdiFlush();
        // Rows are stored bottom-up, so row y sits at row m_cy-1-y; on the 100x60 canvas At(0,0)
        // reads index 59*100 = 5900. GdiFlush makes pending GDI drawing reach the bits first.
        // There is no bounds check, so x and y must lie inside the canvas.
        return reinterpret_cast<const DWORD*>(m_pBits)[(m_cy - 1 - y) * m_cx + x];
    }
    // Masks off the alpha byte, for checks that care only about the colour whatever alpha the
    // drawing left behind.
    DWORD Rgb(int x, int y) const { return At(x, y) & 0x00FFFFFF; }

private:
    int m_cx;
    int m_cy;
    SkinUI::CMemoryDCHandle m_hDC;
    SkinUI::CBitmapHandle m_hBitmap;
    BYTE* m_pBits = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

// The shift moves the wanted channel into the low byte and the cast drops the rest: 0xFFFF0000 >>
// 16 is 0xFFFF, which becomes 0xFF.
BYTE Red(DWORD c)
{
    return static_cast<BYTE>(c >> 16);
}

BYTE Green(DWORD c)
{
    return static_cast<BYTE>(c >> 8);
}

BYTE Blue(DWORD c)
{
    return static_cast<BYTE>(c);
}

// GDI+ runs while a paint manager exists.
class PaintTest : public ::testing::Test {
protected:
    // Paints a control made from an attribute list at rcItem, limited to rcPaint.
    void PaintControl(LPCTSTR attributes, RECT rcItem, RECT rcPaint)
    {
        CControlUI control;
        control.ApplyAttributeList(attributes);
        control.SetPos(rcItem, false);
        control.Paint(canvas.DC(), rcPaint, nullptr);
    }

    // The manager is declared before the canvas, so it exists before any painting and is destroyed
    // after the canvas.
    CPaintManagerUI manager;
    CCanvas canvas{100, 60};
};

TEST_F(PaintTest, OpaqueBackgroundFillsOnlyThePaintArea)
{
    // The paint rectangle excludes its right and bottom edges, so (39,39) is filled and (40,40) is
    // not. (15,15) lies inside the item but outside the paint area, so it stays empty.
    PaintControl(L"bkcolor=\"#FFFF0000\"", RECT{10, 10, 60, 50}, RECT{20, 20, 40, 40});
    EXPECT_EQ(canvas.At(25, 25), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(15, 15), 0u);
    EXPECT_EQ(canvas.At(39, 39), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(40, 40), 0u);
}

TEST_F(PaintTest, TranslucentBackgroundCoversTheWholeItem)
{
    // Although rcPaint is only 20..40, the pixel (15,15) is filled. White at alpha 0x80 over the
    // zeroed buffer leaves red at about 0x80.
    PaintControl(L"bkcolor=\"#80FFFFFF\"", RECT{10, 10, 60, 50}, RECT{20, 20, 40, 40});
    EXPECT_NE(canvas.Rgb(15, 15), 0u);
    EXPECT_NEAR(Red(canvas.At(15, 15)), 0x80, 2);
    EXPECT_EQ(canvas.At(5, 5), 0u);
}

TEST_F(PaintTest, BackgroundWithoutAlphaPaintsNothing)
{
    // This value carries no alpha byte, so its alpha is zero and nothing is drawn even with the
    // whole canvas as the paint area.
    PaintControl(L"bkcolor=\"0xcccccc\"", RECT{10, 10, 60, 50}, RECT{0, 0, 100, 60});
    EXPECT_EQ(canvas.At(25, 25), 0u);
}

TEST_F(PaintTest, ThreeBackgroundColoursSplitAtTheMiddleEvenWhenHorizontal)
{
    // The expected pixels show each half running left to right: red to green on top, green to blue
    // below.
    PaintControl(L"bkcolor=\"#FFFF0000\" bkcolor2=\"#FF00FF00\" bkcolor3=\"#FF0000FF\" gradient=\"hor\"",
                 RECT{0, 0, 40, 40}, RECT{0, 0, 40, 40});
    const DWORD topLeft = canvas.At(0, 5);
    const DWORD topRight = canvas.At(39, 5);
    const DWORD bottomLeft = canvas.At(0, 35);
    const DWORD bottomRight = canvas.At(39, 35);
    EXPECT_GT(Red(topLeft), 200);
    EXPECT_GT(Green(topRight), 200);
    EXPECT_GT(Green(bottomLeft), 200);
    EXPECT_GT(Blue(bottomRight), 200);
}

TEST_F(PaintTest, TwoBackgroundColoursMakeOneVerticalGradient)
{
    // A vertical gradient makes each row one colour, so pixels at x=1 and x=38 on the same row are
    // equal.
    PaintControl(L"bkcolor=\"#FF000000\" bkcolor2=\"#FFFFFFFF\"", RECT{0, 0, 40, 40}, RECT{0, 0, 40, 40});
    EXPECT_LT(Red(canvas.At(20, 1)), 30);
    EXPECT_GT(Red(canvas.At(20, 38)), 220);
    EXPECT_EQ(canvas.At(1, 20), canvas.At(38, 20));
}

TEST_F(PaintTest, Borders)
{
    // An x of -1 in drawn marks an unused slot; the loop skips it.
    struct {
        LPCTSTR attributes;
        bool focused;
        POINT drawn[2];      // pixels expected in the border colour (blue)
        POINT untouched[2];  // pixels expected untouched
    } const cases[] = {
        {L"bordercolor=\"#FF0000FF\"", false, {{-1, -1}, {-1, -1}}, {{10, 10}, {59, 49}}},  // no size: no border
        {L"bordercolor=\"#FF0000FF\" bordersize=\"1\"", false, {{10, 10}, {59, 49}}, {{11, 11}, {30, 30}}},
        {L"bordercolor=\"#FF0000FF\" bordersize=\"2\"", false, {{11, 11}, {58, 48}}, {{12, 12}, {30, 30}}},
        // Per-side lines use the normal colour even while focused.
        {L"bordercolor=\"#FF0000FF\" focusbordercolor=\"#FFFF0000\" bordersize=\"1,0,0,1\"",
         true,
         {{10, 30}, {30, 49}},
         {{59, 30}, {30, 10}}},
        {L"bordercolor=\"#FF00FF00\" focusbordercolor=\"#FF0000FF\" bordersize=\"1\"",
         true,
         {{10, 10}, {59, 49}},
         {{30, 30}, {11, 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A fresh canvas per case keeps one case's border out of the next case's checks.
        CCanvas target(100, 60);
        CControlUI control;
        control.ApplyAttributeList(c.attributes);
        control.SetPos(RECT{10, 10, 60, 50}, false);
        // The focus event is sent straight to the control, which has no manager.
        if (c.focused) {
            SkinUI::TEventUI event;
            event.nType = SkinUI::EVENT_SETFOCUS;
            control.Event(event);
        }
        control.Paint(target.DC(), RECT{0, 0, 100, 60}, nullptr);
        for (const POINT& pt : c.drawn) {
            if (pt.x >= 0) {
                EXPECT_EQ(target.Rgb(pt.x, pt.y), 0x0000FFu) << pt.x << "," << pt.y;
            }
        }
        for (const POINT& pt : c.untouched) {
            EXPECT_EQ(target.Rgb(pt.x, pt.y), 0u) << pt.x << "," << pt.y;
        }
    }
}

TEST_F(PaintTest, RoundedCornersClipTheBackground)
{
    // (10,10) lies outside the 20x20 corner arc, and the centre (35,30) is filled.
    PaintControl(L"bkcolor=\"#FFFF0000\" borderround=\"20,20\"", RECT{10, 10, 60, 50}, RECT{0, 0, 100, 60});
    EXPECT_EQ(canvas.Rgb(10, 10), 0u);
    EXPECT_EQ(canvas.Rgb(35, 30), 0xFF0000u);
    // The clip is gone afterwards.
    CRenderEngine::DrawColor(canvas.DC(), RECT{0, 0, 100, 60}, 0xFF00FF00);
    EXPECT_EQ(canvas.Rgb(10, 10), 0x00FF00u);
}

TEST_F(PaintTest, ContainersClipChildrenToTheChildAreaButNotFloatingOnes)
{
    CContainerUI container;
    container.SetAttribute(L"inset", L"10,10,10,10");
    // Children are created with new and not deleted here; the container holds them once added.
    auto* pChild = new CControlUI;
    pChild->ApplyAttributeList(L"bkcolor=\"#FFFF0000\" minwidth=\"100\"");
    auto* pFloating = new CControlUI;
    pFloating->ApplyAttributeList(L"bkcolor=\"#FF0000FF\" float=\"true\" pos=\"0,0,60,10\"");
    container.Add(pChild);
    container.Add(pFloating);
    // An inset of 10 leaves the child area 10..50. The child's minimum width of 100 spills past
    // 50, and x=55 shows that it is cut there.
    container.SetPos(RECT{0, 0, 60, 60}, false);
    // Paint returns true when the whole tree has been painted, and false once it reaches the given
    // stop control.
    EXPECT_TRUE(container.Paint(canvas.DC(), RECT{0, 0, 100, 60}, nullptr));
    EXPECT_EQ(canvas.Rgb(45, 20), 0xFF0000u);
    EXPECT_EQ(canvas.Rgb(55, 20), 0u);  // the child overflows into the inset: clipped
    EXPECT_EQ(canvas.Rgb(70, 20), 0u);
    EXPECT_EQ(canvas.Rgb(30, 5), 0x0000FFu);  // the floating child covers the inset

    // Painting stops at the stop control.
    EXPECT_FALSE(container.Paint(canvas.DC(), RECT{0, 0, 100, 60}, pFloating));
}

TEST_F(PaintTest, RenderEngineColours)
{
    // A colour with zero alpha leaves the buffer untouched.
    CRenderEngine::DrawColor(canvas.DC(), RECT{0, 0, 10, 10}, 0x00444444);
    EXPECT_EQ(canvas.At(5, 5), 0u);
    CRenderEngine::DrawColor(canvas.DC(), RECT{0, 0, 10, 10}, 0xFF444444);
    EXPECT_EQ(canvas.At(5, 5), 0xFF444444u);

    // An opaque and a transparent colour blend at the mean alpha, 127.
    CRenderEngine::DrawGradient(canvas.DC(), RECT{20, 0, 40, 20}, 0xFFFFFFFF, 0x00FFFFFF, true, 16);
    EXPECT_NEAR(Red(canvas.At(30, 10)), 127, 2);
    // With both ends fully transparent, the gradient draws nothing.
    CRenderEngine::DrawGradient(canvas.DC(), RECT{50, 0, 60, 20}, 0x00FFFFFF, 0x00FFFFFF, true, 16);
    EXPECT_EQ(canvas.At(55, 10), 0u);

    // A hue argument of 180 with 100 saturation and 100 lightness returns the input unchanged,
    // alpha included. The lines below move the hue from that point, and in every case the alpha
    // byte is kept.
    EXPECT_EQ(CRenderEngine::AdjustColor(0x80123456, 180, 100, 100), 0x80123456u);
    EXPECT_EQ(CRenderEngine::AdjustColor(0xFFFF0000, 300, 100, 100), 0xFF00FF00u);  // hue +120 degrees
    EXPECT_EQ(CRenderEngine::AdjustColor(0x40FF0000, 60, 100, 100), 0x400000FFu);   // hue -120 degrees
    EXPECT_EQ(CRenderEngine::AdjustColor(0xFFFF0000, 180, 0, 100), 0xFF808080u);    // no saturation
    EXPECT_EQ(CRenderEngine::AdjustColor(0xFFFF0000, 180, 100, 0), 0xFF000000u);    // no lightness
}

}  // namespace
