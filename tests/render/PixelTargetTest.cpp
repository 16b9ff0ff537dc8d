// The fills written straight into a registered off-screen surface against the system path they replace:
// the same pixels, alpha included, over a table of colours, rectangles, clips and origins.
#include "../paint/PaintTestSupport.h"

#include "base/Handles.h"
#include "render/PixelTarget.h"
#include "render/RenderEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using SkinUI::CBitmapHandle;
using SkinUI::CMemoryDCHandle;
using SkinUI::CPixelTarget;
using SkinUI::CRegionHandle;
using SkinUI::CRenderEngine;

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// A bottom-up 32-bit DIB section like the paint manager's, in a memory DC, seeded with premultiplied
// pixels of every kind of alpha so that blending shows in every channel.
class CSurface {
public:
    explicit CSurface(bool bRegister) : m_dc(::CreateCompatibleDC(nullptr))
    {
        BYTE* pBits = nullptr;
        m_bitmap.Reset(CRenderEngine::CreateARGB32Bitmap(m_dc.Get(), kWidth, kHeight, &pBits));
        m_pBits = reinterpret_cast<DWORD*>(pBits);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            static const DWORD aAlpha[] = {0, 70, 160, 255};
            const DWORD a = aAlpha[(i + i / kWidth) % 4];
            const auto channel = [a](int v) { return static_cast<DWORD>(v % 256) * a / 255; };
            m_pBits[i] = (a << 24) | (channel(i * 37) << 16) | (channel(i * 11 + 90) << 8) | channel(i * 5 + 200);
        }
        m_old = ::SelectObject(m_dc.Get(), m_bitmap.Get());
        if (bRegister) CPixelTarget::Register(m_bitmap.Get(), m_pBits, SIZE{kWidth, kHeight});
    }
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;
    ~CSurface()
    {
        CPixelTarget::Unregister(m_bitmap.Get());
        ::SelectObject(m_dc.Get(), m_old);
    }

    HDC DC() const { return m_dc.Get(); }
    std::vector<DWORD> Pixels() const
    {
        ::GdiFlush();
        return std::vector<DWORD>(m_pBits, m_pBits + kWidth * kHeight);
    }

private:
    CMemoryDCHandle m_dc;
    CBitmapHandle m_bitmap;
    DWORD* m_pBits = nullptr;
    HGDIOBJ m_old = nullptr;
};

// How the context is set up before the fill: a clip (device coordinates) and an origin.
struct TContext {
    const char* pszName;
    std::function<void(HDC)> setUp;
};

void ClipTo(HDC hDC, HRGN hRgn)
{
    ::SelectClipRgn(hDC, hRgn);
}

const std::vector<TContext>& Contexts()
{
    static const std::vector<TContext> s_contexts = {
        {"no clip", [](HDC) {}},
        {"rectangular clip",
         [](HDC hDC) {
             const CRegionHandle hRgn(::CreateRectRgn(8, 4, 30, 25));
             ClipTo(hDC, hRgn.Get());
         }},
        {"two-rectangle clip",
         [](HDC hDC) {
             const CRegionHandle hRgn(::CreateRectRgn(0, 0, 12, 10));
             const CRegionHandle hOther(::CreateRectRgn(20, 14, 38, 29));
             ::CombineRgn(hRgn.Get(), hRgn.Get(), hOther.Get(), RGN_OR);
             ClipTo(hDC, hRgn.Get());
         }},
        {"rounded clip",
         [](HDC hDC) {
             const CRegionHandle hRgn(::CreateRoundRectRgn(2, 2, 36, 27, 14, 14));
             ClipTo(hDC, hRgn.Get());
         }},
        {"window origin (3, 2) with a clip",
         [](HDC hDC) {
             const CRegionHandle hRgn(::CreateRectRgn(5, 1, 33, 26));
             ClipTo(hDC, hRgn.Get());
             ::SetWindowOrgEx(hDC, 3, 2, nullptr);
         }},
        {"viewport origin (-4, 5)", [](HDC hDC) { ::SetViewportOrgEx(hDC, -4, 5, nullptr); }},
    };
    return s_contexts;
}

const RECT kRects[] = {
    {5, 5, 20, 15}, {-5, -3, 10, 8},  {30, 20, 60, 50}, {0, 0, kWidth, kHeight},
    {7, 7, 8, 8},   {10, 10, 10, 20}, {20, 20, 10, 10}, {-50, -50, -10, -10},
};

std::string Describe(const RECT& rc)
{
    return "{" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " + std::to_string(rc.right) + ", " +
           std::to_string(rc.bottom) + "}";
}

// The first few pixels that differ between the direct and the system path, each a failure.
void ExpectSamePixels(const std::string& what, const CSurface& direct, const CSurface& system)
{
    const std::vector<DWORD> aDirect = direct.Pixels();
    const std::vector<DWORD> aSystem = system.Pixels();
    int nDiffer = 0;
    for (int i = 0; i < kWidth * kHeight && nDiffer < 3; ++i) {
        if (aDirect[i] == aSystem[i]) continue;
        ++nDiffer;
        ADD_FAILURE() << what << ": pixel (" << i % kWidth << ", " << kHeight - 1 - i / kWidth << ") direct 0x"
                      << std::hex << aDirect[i] << ", system 0x" << aSystem[i];
    }
}

// Draws the same thing through both paths under every context and rectangle; the pixels must be equal.
void ExpectBothPathsEqual(const std::string& what, const std::function<void(HDC, const RECT&)>& draw)
{
    for (const TContext& context : Contexts()) {
        for (const RECT& rc : kRects) {
            const CSurface direct(true);
            const CSurface system(false);
            context.setUp(direct.DC());
            context.setUp(system.DC());
            CPixelTarget target;
            ASSERT_TRUE(target.Open(direct.DC())) << context.pszName;
            ASSERT_FALSE(target.Open(system.DC())) << context.pszName;
            draw(direct.DC(), rc);
            draw(system.DC(), rc);
            ExpectSamePixels(what + ", " + context.pszName + ", rect " + Describe(rc), direct, system);
        }
    }
}

std::string Hex(DWORD value)
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "0x%08lX", static_cast<unsigned long>(value));
    return sz;
}

TEST(PixelTarget, SolidFillsEqualTheSystemPath)
{
    const DWORD aColors[] = {0xFF336699, 0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0x01FFFFFF, 0xFE102030, 0x7F00FF80};
    for (const DWORD color : aColors) {
        ExpectBothPathsEqual("colour " + Hex(color),
                             [color](HDC hDC, const RECT& rc) { CRenderEngine::DrawColor(hDC, rc, color); });
    }
}

TEST(PixelTarget, GradientsEqualTheSystemPath)
{
    const DWORD aPairs[][2] = {{0xFF0000FF, 0xFFFF0000},
                               {0xFF102030, 0xFFF0E0D0},
                               {0x80FFFFFF, 0x80000000},
                               {0xFF00FF00, 0x01FF00FF},
                               {0x40203040, 0xC0808080}};
    for (const auto& pair : aPairs) {
        for (const bool bVertical : {true, false}) {
            ExpectBothPathsEqual(
                "gradient " + Hex(pair[0]) + " to " + Hex(pair[1]) + (bVertical ? " vertical" : " horizontal"),
                [&](HDC hDC, const RECT& rc) {
                    CRenderEngine::DrawGradient(hDC, rc, pair[0], pair[1], bVertical, 64);
                });
        }
    }
}

TEST(PixelTarget, FramesEqualTheSystemPath)
{
    const DWORD aColors[] = {0xFFD1D1D1, 0x80FF0000, 0x01FFFFFF, 0x7F00FF80};
    for (const DWORD color : aColors) {
        for (const int nSize : {1, 2, 3}) {
            ExpectBothPathsEqual("frame " + Hex(color) + " width " + std::to_string(nSize),
                                 [&](HDC hDC, const RECT& rc) { CRenderEngine::DrawRect(hDC, rc, nSize, color, 0); });
        }
    }
}

// The direct path is taken only where it can write what the system would: a transformed context, a
// surface no longer registered, or one of another size than registered goes the system way.
TEST(PixelTarget, OpensOnlyARegisteredPlainSurface)
{
    CSurface surface(true);
    CPixelTarget target;
    EXPECT_TRUE(target.Open(surface.DC()));
    ::SetGraphicsMode(surface.DC(), GM_ADVANCED);
    const XFORM scale = {2, 0, 0, 2, 0, 0};
    ::SetWorldTransform(surface.DC(), &scale);
    EXPECT_FALSE(target.Open(surface.DC()));
    ::ModifyWorldTransform(surface.DC(), nullptr, MWT_IDENTITY);
    ::SetGraphicsMode(surface.DC(), GM_COMPATIBLE);
    ::SetMapMode(surface.DC(), MM_LOMETRIC);
    EXPECT_FALSE(target.Open(surface.DC()));
    ::SetMapMode(surface.DC(), MM_TEXT);
    EXPECT_TRUE(target.Open(surface.DC()));
    const HBITMAP hBitmap = static_cast<HBITMAP>(::GetCurrentObject(surface.DC(), OBJ_BITMAP));
    CPixelTarget::Unregister(hBitmap);
    EXPECT_FALSE(target.Open(surface.DC()));
}

// A window's paints take the direct path: its off-screen surface is registered once painted, and
// what the tree drew is there.
TEST(PixelTarget, TheManagersSurfaceIsRegistered)
{
    PaintTest::CHostWindow window(120, 80);
    auto* pRoot = new SkinUI::CControlUI;
    pRoot->SetBkColor(0xFF123456);
    window.manager.AttachDialog(pRoot);
    window.Show();
    window.Paint();
    const HBITMAP hOffscreen = window.manager.GetOffscreenBitmap();
    ASSERT_NE(hOffscreen, nullptr);
    const CMemoryDCHandle hDC(::CreateCompatibleDC(nullptr));
    const SkinUI::CSelectObject select(hDC.Get(), hOffscreen);
    CPixelTarget target;
    EXPECT_TRUE(target.Open(hDC.Get()));
    EXPECT_EQ(::GetPixel(hDC.Get(), 60, 40), RGB(0x12, 0x34, 0x56));
}

// Draws a 24 x 18 image made by pixel(i) through the manager (into a registered surface) and through the
// system path (an unregistered one) over a table of sources, corners, tiles, holes, fades and paint
// areas: the pixels must be equal.
void ExpectImageDrawsEqualTheSystemPath(const wchar_t* pszName, bool bAlpha, DWORD (*pixel)(DWORD))
{
    PaintTest::CHostWindow window(kWidth, kHeight);
    window.manager.SetLayered(true);
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 24, -18, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pvBits = nullptr;
    const HBITMAP hImage = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pvBits, nullptr, 0);
    ASSERT_NE(hImage, nullptr);
    for (DWORD i = 0; i < 24 * 18; ++i)
        static_cast<DWORD*>(pvBits)[i] = pixel(i);
    // Registered as the decoder registers what it makes, so the surface can take its pixels directly.
    CPixelTarget::Register(hImage, static_cast<DWORD*>(pvBits), SIZE{24, 18}, true);
    const SkinUI::TImageInfo* pImage = window.manager.AddImage(pszName, hImage, 24, 18, bAlpha);
    ASSERT_NE(pImage, nullptr);
    ASSERT_EQ(pImage->bAlpha, bAlpha);
    struct TCase {
        const wchar_t* pszAttributes;
        RECT rcItem;
        RECT rcPaint;
    };
    const RECT kAll = {0, 0, kWidth, kHeight};
    const TCase aCases[] = {
        {L"", {4, 3, 28, 21}, kAll},
        {L"", {4, 3, 28, 21}, {10, 5, 20, 15}},
        {L"", {-6, -4, 18, 14}, kAll},
        {L"source='2,2,14,12'", {5, 5, 17, 15}, kAll},
        {L"corner='4,4,4,4'", {2, 2, 38, 28}, kAll},
        {L"corner='4,3,5,2'", {1, 2, 39, 27}, {6, 0, 30, 20}},
        {L"corner='3,3,3,3' xtiled='true' ytiled='true'", {0, 0, 40, 30}, kAll},
        {L"corner='4,4,4,4' hole='true'", {2, 2, 38, 28}, kAll},
        {L"fade='128'", {4, 3, 28, 21}, kAll},
        {L"corner='4,4,4,4' fade='200'", {2, 2, 38, 28}, kAll},
    };
    for (const TCase& test : aCases) {
        const std::wstring image = std::wstring(L"file='") + pszName + L"' " + test.pszAttributes;
        const CSurface drawn(true);
        const CSurface blended(false);
        // Painting is clipped to the invalid area, as the controls clip it; outside it nothing is promised.
        const CRegionHandle hPaint(::CreateRectRgnIndirect(&test.rcPaint));
        ClipTo(drawn.DC(), hPaint.Get());
        ClipTo(blended.DC(), hPaint.Get());
        ASSERT_TRUE(
            CRenderEngine::DrawImageString(drawn.DC(), &window.manager, test.rcItem, test.rcPaint, image.c_str()));
        const SkinUI::TDrawInfo* pInfo = window.manager.GetDrawInfo(image.c_str(), nullptr);
        const RECT rcSource = ::IsRectEmpty(&pInfo->rcSource) ? RECT{0, 0, 24, 18} : pInfo->rcSource;
        CRenderEngine::DrawImage(blended.DC(), pImage->hBitmap, CRenderEngine::PlaceImage(test.rcItem, *pInfo),
                                 test.rcPaint, rcSource, pInfo->rcCorner, true, pInfo->uFade, pInfo->bHole,
                                 pInfo->bTiledX, pInfo->bTiledY);
        ExpectSamePixels("case " + std::to_string(&test - aCases), drawn, blended);
    }
}

// An opaque image is copied where it is drawn at its own size, also in a layered window, where every
// image used to be blended: the pixels must be what blending it writes, stretched and faded pieces included.
TEST(OpaqueImage, CopiesEqualTheBlend)
{
    ExpectImageDrawsEqualTheSystemPath(L"opaque", false,
                                       [](DWORD i) -> DWORD { return 0xFF000000 | (i * 2654435761u >> 8 & 0xFFFFFF); });
}

// A translucent image's pieces drawn at their own size are blended straight into the surface: every
// alpha from clear to opaque, premultiplied, as the system blends them.
TEST(TranslucentImage, PiecesBlendedIntoTheSurfaceEqualTheSystemBlend)
{
    ExpectImageDrawsEqualTheSystemPath(L"translucent", true, [](DWORD i) -> DWORD {
        static const DWORD aAlpha[] = {0, 1, 90, 128, 254, 255};
        const DWORD a = aAlpha[i % 6];
        const DWORD rgb = i * 2654435761u >> 8;
        const auto channel = [a](DWORD v) { return (v & 0xFF) * a / 255; };
        return (a << 24) | (channel(rgb >> 16) << 16) | (channel(rgb >> 8) << 8) | channel(rgb);
    });
}

}  // namespace
