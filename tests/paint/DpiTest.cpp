// DPI scaling: the scale object's conversions and awareness rules, and a whole window (layouts, fixed
// sizes, paddings, a font, an SVG image) laid out and painted at 96, 120, 144 and 192 DPI, switched by
// the manager's own SetDPI and by the system's WM_DPICHANGED. Screenshots of the window at 96 and 144 DPI
// are written into the working directory as dpi_window_96.png and dpi_window_144.png.
#include "PaintTestSupport.h"

#include "base/Handles.h"
#include "control/HorizontalLayoutUI.h"
#include "control/VerticalLayoutUI.h"
#include "render/RenderEngine.h"

// gdiplus.h needs IStream, which WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using PaintTest::CHostWindow;
using SkinUI::CControlUI;
using SkinUI::CDPI;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CPaintManagerUI;
using SkinUI::CVerticalLayoutUI;

namespace {

bool RectIs(const RECT& rc, int left, int top, int right, int bottom)
{
    return rc.left == left && rc.top == top && rc.right == right && rc.bottom == bottom;
}

TEST(DpiConversion, ScalesRoundToNearestAndRectanglesScaleTheirSize)
{
    CDPI dpi;
    EXPECT_EQ(dpi.GetScale(), 100);
    EXPECT_EQ(dpi.GetDPI(), 96);
    EXPECT_EQ(dpi.Scale(37), 37);

    struct TCase {
        UINT dpi;
        int scale;
        int value;
        int scaled;
    };
    const TCase cases[] = {
        {96, 100, 37, 37}, {120, 125, 10, 13}, {144, 150, 10, 15}, {144, 150, 3, 5}, {192, 200, 7, 14}};
    for (const TCase& c : cases) {
        dpi.SetScale(c.dpi);
        EXPECT_EQ(dpi.GetScale(), c.scale) << c.dpi;
        EXPECT_EQ(dpi.GetDPI(), static_cast<int>(c.dpi)) << c.dpi;
        EXPECT_EQ(dpi.Scale(c.value), c.scaled) << c.dpi << " " << c.value;
        EXPECT_EQ(dpi.ScaleBack(c.scaled), c.value) << c.dpi << " " << c.scaled;
    }

    dpi.SetScale(144);
    EXPECT_TRUE(RectIs(dpi.Scale(RECT{1, 1, 4, 4}), 2, 2, 7, 7));
    RECT rc = {2, 2, 7, 7};
    dpi.ScaleBack(&rc);
    EXPECT_TRUE(RectIs(rc, 1, 1, 4, 4));
    const SIZE sz = dpi.Scale(SIZE{10, 3});
    EXPECT_EQ(sz.cx, 15);
    EXPECT_EQ(sz.cy, 5);
}

// A window made under a thread awareness: the system keeps that awareness with the window, and the
// window's manager takes it over.
class CAwareWindow {
public:
    explicit CAwareWindow(DPI_AWARENESS_CONTEXT context)
    {
        const DPI_AWARENESS_CONTEXT old = ::SetThreadDpiAwarenessContext(context);
        window = std::make_unique<CHostWindow>(300, 200);
        ::SetThreadDpiAwarenessContext(old);
    }
    std::unique_ptr<CHostWindow> window;
};

TEST(DpiAwareness, UnawareWindowsNeverScaleAndSystemAwareOnesKeepTheFirstScale)
{
    CAwareWindow perMonitor(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    CDPI* pPerMonitor = perMonitor.window->manager.GetDPIObj();
    EXPECT_EQ(pPerMonitor->GetScale(), ::MulDiv(CDPI::GetMainMonitorDPI(), 100, 96));
    pPerMonitor->SetScale(144);
    EXPECT_EQ(pPerMonitor->Scale(10), 15);

    CAwareWindow unaware(DPI_AWARENESS_CONTEXT_UNAWARE);
    if (::GetAwarenessFromDpiAwarenessContext(::GetWindowDpiAwarenessContext(unaware.window->Handle())) !=
        DPI_AWARENESS_UNAWARE) {
        GTEST_SKIP() << "the system keeps no awareness per window";
    }
    unaware.window->manager.SetDPI(144);
    CDPI* pUnaware = unaware.window->manager.GetDPIObj();
    EXPECT_EQ(pUnaware->GetScale(), 100);
    EXPECT_EQ(pUnaware->GetDPI(), 96);
    EXPECT_EQ(pUnaware->Scale(37), 37);
    EXPECT_EQ(pUnaware->ScaleBack(37), 37);
    EXPECT_TRUE(RectIs(pUnaware->Scale(RECT{1, 1, 4, 4}), 1, 1, 4, 4));
    RECT rcWnd = {};
    ::GetWindowRect(unaware.window->Handle(), &rcWnd);
    EXPECT_EQ(rcWnd.right - rcWnd.left, 300);

    CAwareWindow systemAware(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE);
    CDPI* pSystem = systemAware.window->manager.GetDPIObj();
    pSystem->SetScale(144);
    EXPECT_EQ(pSystem->GetScale(), 100);
    EXPECT_EQ(pSystem->Scale(10), 10);
}

TEST(DpiAwareness, MonitorQueriesAnswerTheSystemDpi)
{
    const SkinUI::CWindowDC screen(nullptr);
    const int iSystemDPI = ::GetDeviceCaps(screen.Get(), LOGPIXELSX);
    EXPECT_EQ(CDPI::GetMainMonitorDPI(), iSystemDPI);
    EXPECT_EQ(CDPI::GetDPIOfMonitorNearestToPoint(POINT{-5000, -5000}), iSystemDPI);
    EXPECT_EQ(CDPI::GetDPIOfMonitor(nullptr), 96);
}

// Paints its text with font 0, vertically centred.
class CTextControl : public CControlUI {
public:
    void PaintText(HDC hDC) override
    {
        RECT rc = m_rcItem;
        SkinUI::CRenderEngine::DrawTextW(hDC, m_pManager, rc, GetText().GetData(), 0xFF202020, 0,
                                         DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
};

const char kSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
    "<rect width='16' height='16' fill='#2060c0'/><circle cx='8' cy='8' r='5' fill='#ffffff'/></svg>";

// A folder holding dpi.svg, made the resource folder.
void UseSvgFolder()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"paint_dpi_test\\";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    const SkinUI::CFileHandle file(
        ::CreateFileW((dir + L"dpi.svg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ::WriteFile(file.Get(), kSvg, sizeof(kSvg) - 1, &written, nullptr);
    CPaintManagerUI::SetResourcePath(dir.c_str());
}

// A 24-bit BMP of cx x cy pixels in the resource folder (the one UseSvgFolder made): colour left of
// xSplit, colour right from it on.
void WriteSplitBmp(const wchar_t* pstrName, int cx, int cy, int xSplit, COLORREF left, COLORREF right)
{
    const int stride = (cx * 3 + 3) & ~3;
    std::vector<BYTE> bytes(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * cy);
    auto* pFile = reinterpret_cast<BITMAPFILEHEADER*>(bytes.data());
    pFile->bfType = 0x4D42;
    pFile->bfSize = static_cast<DWORD>(bytes.size());
    pFile->bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    auto* pInfo = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data() + sizeof(BITMAPFILEHEADER));
    *pInfo = {sizeof(BITMAPINFOHEADER), cx, cy, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x) {
            const COLORREF c = x < xSplit ? left : right;
            BYTE* p = bytes.data() + pFile->bfOffBits + static_cast<size_t>(y) * stride + x * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    const std::wstring path = CPaintManagerUI::GetResourcePath().GetData() + std::wstring(pstrName);
    const SkinUI::CFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// A 300 x 200 (at 96 DPI) window built in code:
//   root: vertical layout, inset 10, child padding 5, white
//     bar: horizontal layout, height 40
//       box: width 100, padding left 4, text "Vexmora" in font 0 (size 12)
//       rest: stretches
//     icon: height 30, width 60, background dpi.svg (16 x 16 at 100 %)
class CDpiWindow {
public:
    CDpiWindow() : host(300, 200, 10, 10)
    {
        UseSvgFolder();
        host.manager.AddFont(0, L"", 12, false, false, false);
        pRoot = new CVerticalLayoutUI;
        pRoot->SetInset(RECT{10, 10, 10, 10});
        pRoot->SetChildPadding(5);
        pRoot->SetBkColor(0xFFFFFFFF);
        pBar = new CHorizontalLayoutUI;
        pBar->SetFixedHeight(40);
        pBar->SetBkColor(0xFFE0E0E0);
        pBox = new CTextControl;
        pBox->SetFixedWidth(100);
        pBox->SetPadding(RECT{4, 0, 0, 0});
        pBox->SetText(L"Vexmora");
        pBox->SetBkColor(0xFFFFD080);
        pRest = new CControlUI;
        pRest->SetBkColor(0xFF80C080);
        pBar->Add(pBox);
        pBar->Add(pRest);
        pIcon = new CControlUI;
        pIcon->SetFixedHeight(30);
        pIcon->SetFixedWidth(60);
        pIcon->SetBkImage(L"file='dpi.svg' dest='0,0,16,16'");
        pRoot->Add(pBar);
        pRoot->Add(pIcon);
        host.manager.AttachDialog(pRoot);
        host.Show();
        host.Settle();
    }

    // Writes the painted window as a PNG.
    bool SavePng(const wchar_t* pstrFile) const
    {
        DIBSECTION dib = {};
        ::GetObjectW(host.manager.GetOffscreenBitmap(), sizeof(dib), &dib);
        ::GdiFlush();
        const int cx = dib.dsBm.bmWidth;
        const int cy = dib.dsBm.bmHeight;
        auto* pLastRow = static_cast<BYTE*>(dib.dsBm.bmBits) + static_cast<size_t>(cy - 1) * cx * 4;
        // The off-screen rows are bottom-up: start at the last one with a negative stride.
        if (!SkinUI::CGdiplusSession::Start()) return false;
        Gdiplus::Bitmap image(cx, cy, -cx * 4, PixelFormat32bppRGB, pLastRow);
        const CLSID pngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
        return image.Save(pstrFile, &pngEncoder, nullptr) == Gdiplus::Ok;
    }

    CHostWindow host;
    CVerticalLayoutUI* pRoot = nullptr;
    CHorizontalLayoutUI* pBar = nullptr;
    CTextControl* pBox = nullptr;
    CControlUI* pRest = nullptr;
    CControlUI* pIcon = nullptr;
};

int FontHeight(HFONT hFont)
{
    LOGFONTW lf = {};
    ::GetObjectW(hFont, sizeof(lf), &lf);
    return lf.lfHeight;
}

// Every rectangle of the window as the layouts must place it at the scale.
void ExpectLayoutAtScale(const CDpiWindow& w, int dpi)
{
    auto s = [dpi](int v) { return ::MulDiv(v, ::MulDiv(dpi, 100, 96), 100); };
    const SIZE client = w.host.manager.GetClientSize();
    EXPECT_EQ(client.cx, 300 * ::MulDiv(dpi, 100, 96) / 100) << dpi;
    EXPECT_EQ(client.cy, 200 * ::MulDiv(dpi, 100, 96) / 100) << dpi;
    EXPECT_TRUE(RectIs(w.pRoot->GetPos(), 0, 0, client.cx, client.cy)) << dpi;
    const int top = s(10);
    EXPECT_TRUE(RectIs(w.pBar->GetPos(), s(10), top, client.cx - s(10), top + s(40))) << dpi;
    const int boxLeft = s(10) + s(4);
    EXPECT_TRUE(RectIs(w.pBox->GetPos(), boxLeft, top, boxLeft + s(100), top + s(40))) << dpi;
    EXPECT_TRUE(RectIs(w.pRest->GetPos(), boxLeft + s(100), top, client.cx - s(10), top + s(40))) << dpi;
    const int iconTop = top + s(40) + s(5);
    EXPECT_TRUE(RectIs(w.pIcon->GetPos(), s(10), iconTop, s(10) + s(60), iconTop + s(30))) << dpi;
}

TEST(DpiWindow, LayoutFontsAndSvgImagesScaleWithEveryDpi)
{
    for (const int dpi : {96, 120, 144, 192}) {
        CDpiWindow w;
        w.host.manager.SetDPI(dpi);
        w.host.Settle();
        const int scale = ::MulDiv(dpi, 100, 96);
        EXPECT_EQ(w.host.manager.GetDPIObj()->GetScale(), scale);
        ExpectLayoutAtScale(w, dpi);

        // Fonts are made again at the scaled height.
        EXPECT_EQ(FontHeight(w.host.manager.GetFont(0)), -::MulDiv(12, scale, 100)) << dpi;
        EXPECT_EQ(w.host.manager.GetFontInfo(0)->iSize, 12);

        // The SVG is rasterised anew at the scale and drawn at its scaled place.
        const SkinUI::TImageInfo* pSvg = w.host.manager.GetImage(L"dpi.svg");
        ASSERT_NE(pSvg, nullptr) << dpi;
        EXPECT_EQ(pSvg->nX, ::MulDiv(16, scale, 100)) << dpi;
        const RECT rcIcon = w.pIcon->GetPos();
        const int inner = ::MulDiv(8, scale, 100);
        EXPECT_EQ(w.host.Pixel(rcIcon.left + inner, rcIcon.top + inner) & 0xFFFFFF, 0xFFFFFFu) << dpi;
        EXPECT_EQ(w.host.Pixel(rcIcon.left + 1, rcIcon.top + 1) & 0xFFFFFF, 0x2060C0u) << dpi;
        // Past the scaled image only the white root shows.
        EXPECT_EQ(w.host.Pixel(rcIcon.left + ::MulDiv(16, scale, 100) + 1, rcIcon.top + 1) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(DpiWindow, SystemDpiChangeReLaysOutAtTheSuggestedRectangleAndNotifiesTheWindow)
{
    CDpiWindow w;
    EXPECT_EQ(w.host.manager.GetImage(L"dpi.svg")->nX, 16);
    RECT suggested = {40, 30, 40 + 450, 30 + 300};
    ::SendMessageW(w.host.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    w.host.Settle();
    RECT rcWnd = {};
    ::GetWindowRect(w.host.Handle(), &rcWnd);
    EXPECT_TRUE(RectIs(rcWnd, 40, 30, 490, 330));
    ExpectLayoutAtScale(w, 144);
    EXPECT_EQ(w.host.manager.GetImage(L"dpi.svg")->nX, 24);
    EXPECT_EQ(FontHeight(w.host.manager.GetFont(0)), -18);
    EXPECT_EQ(w.host.messagesSeen[SkinUI::UIMSG_SET_DPI], 1);
}

TEST(DpiWindow, ScreenshotsAt96And144Dpi)
{
    for (const int dpi : {96, 144}) {
        CDpiWindow w;
        w.host.manager.SetDPI(dpi);
        w.host.Settle();
        const std::wstring file = L"dpi_window_" + std::to_wstring(dpi) + L".png";
        ASSERT_TRUE(w.SavePng(file.c_str())) << dpi;
        Gdiplus::Bitmap saved(file.c_str());
        EXPECT_EQ(static_cast<int>(saved.GetWidth()), 300 * dpi / 96);
        EXPECT_EQ(static_cast<int>(saved.GetHeight()), 200 * dpi / 96);
    }
}

TEST(DpiWindow, ScaledImageVariantsReplaceTheImageWithTheirSourceScaled)
{
    // variant.bmp is red, 16 x 16; variant@150.bmp is 24 x 24, blue up to x 12 and green from there. The
    // descriptor takes the right half at 100 %, so at 150 % the variant's source must be scaled to land
    // on green; a variant used with the unscaled source would show blue and green.
    UseSvgFolder();
    WriteSplitBmp(L"variant.bmp", 16, 16, 16, RGB(255, 0, 0), RGB(255, 0, 0));
    WriteSplitBmp(L"variant@150.bmp", 24, 24, 12, RGB(0, 0, 255), RGB(0, 255, 0));
    struct TCase {
        int dpi;
        DWORD dwExpected;
    } cases[] = {{96, 0xFF0000}, {120, 0xFF0000}, {144, 0x00FF00}};
    for (const TCase& c : cases) {
        CHostWindow host(100, 100);
        auto* pImage = new CControlUI;
        pImage->SetBkImage(L"file='variant.bmp' source='8,0,16,16'");
        host.manager.AttachDialog(pImage);
        host.manager.SetDPI(c.dpi);
        host.Show();
        host.Settle();
        const SIZE size = host.manager.GetClientSize();
        for (const POINT pt : {POINT{2, 2}, POINT{size.cx / 2, size.cy / 2}, POINT{size.cx - 3, size.cy - 3}}) {
            EXPECT_EQ(host.Pixel(pt.x, pt.y) & 0xFFFFFF, c.dwExpected) << c.dpi << " DPI at " << pt.x << "," << pt.y;
        }
    }
}

}  // namespace
