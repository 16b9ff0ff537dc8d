// The window shadow on real windows: its settings, the computed picture read back from its bitmap, its
// size and place around the parent, and how it follows the parent through moves, resizes, maximising
// and destruction without leaking windows, GDI objects or kernel handles.
#include "../support/ProcessUsage.h"
#include "PaintTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using PaintTest::CHostWindow;
using SkinUI::CContainerUI;
using SkinUI::CShadowUI;
using TestSupport::KernelHandles;
using TestSupport::LiveGdiObjects;

namespace {

constexpr DWORD kGrey = 0xCCCCCC;

// The installer's shadow: size 5, sharpness 5 (the skin's 150 is refused), darkness 122, grey.
void ConfigureInstallerShadow(CShadowUI* pShadow)
{
    pShadow->ShowShadow(true);
    pShadow->SetSize(5);
    pShadow->SetSharpness(5);
    pShadow->SetDarkness(122);
    pShadow->SetColor(kGrey);
}

// A parent window with a shown shadow; the picture is drawn by its first paint.
class CShadowedWindow {
public:
    explicit CShadowedWindow(int cx = 650, int cy = 416, int x = 100, int y = 100,
                             const std::function<void(CShadowUI*)>& configure = ConfigureInstallerShadow)
        : host(cx, cy, x, y)
    {
        configure(host.manager.GetShadow());
        host.manager.AttachDialog(new CContainerUI);
        host.Show();
        host.Settle();
    }
    CShadowUI* Shadow() { return host.manager.GetShadow(); }
    HWND ShadowWindow() { return Shadow()->GetShadowWindow(); }
    RECT ShadowRect()
    {
        RECT rc = {};
        ::GetWindowRect(ShadowWindow(), &rc);
        return rc;
    }

    CHostWindow host;
};

// The bitmap's pixels, addressed top-down.
class CShadowPixels {
public:
    explicit CShadowPixels(HBITMAP hBitmap)
    {
        ::GdiFlush();
        if (hBitmap != nullptr) ::GetObjectW(hBitmap, sizeof(m_dib), &m_dib);
    }
    int Width() const { return m_dib.dsBm.bmWidth; }
    int Height() const { return m_dib.dsBm.bmHeight; }
    DWORD& At(int x, int y) const
    {
        auto* pBits = static_cast<DWORD*>(m_dib.dsBm.bmBits);
        return pBits[(Height() - 1 - y) * Width() + x];
    }

private:
    DIBSECTION m_dib = {};
};

DWORD Premultiplied(BYTE alpha, DWORD rgb)
{
    const DWORD r = ((rgb >> 16) & 0xFF) * alpha / 255;
    const DWORD g = ((rgb >> 8) & 0xFF) * alpha / 255;
    const DWORD b = (rgb & 0xFF) * alpha / 255;
    return (static_cast<DWORD>(alpha) << 24) | (r << 16) | (g << 8) | b;
}

bool RectIs(const RECT& rc, int left, int top, int right, int bottom)
{
    return rc.left == left && rc.top == top && rc.right == right && rc.bottom == bottom;
}

}  // namespace

TEST(Shadow, SettersRejectOutOfRangeValuesAndKeepTheOldOne)
{
    CShadowUI shadow;
    struct TCase {
        const char* what;
        std::function<bool(CShadowUI&)> set;
        bool accepted;
    };
    const TCase cases[] = {
        {"sharpness 150", [](CShadowUI& s) { return s.SetSharpness(150); }, false},
        {"sharpness 36", [](CShadowUI& s) { return s.SetSharpness(36); }, false},
        {"sharpness 35", [](CShadowUI& s) { return s.SetSharpness(35); }, true},
        {"size -36", [](CShadowUI& s) { return s.SetSize(-36); }, false},
        {"size 36", [](CShadowUI& s) { return s.SetSize(36); }, false},
        {"size -35", [](CShadowUI& s) { return s.SetSize(-35); }, true},
        {"position (36, 0)", [](CShadowUI& s) { return s.SetPosition(36, 0); }, false},
        {"position (0, -36)", [](CShadowUI& s) { return s.SetPosition(0, -36); }, false},
        {"position (-35, 35)", [](CShadowUI& s) { return s.SetPosition(-35, 35); }, true},
        {"darkness 256", [](CShadowUI& s) { return s.SetDarkness(256); }, false},
        {"darkness 255", [](CShadowUI& s) { return s.SetDarkness(255); }, true},
        {"corner with -1",
         [](CShadowUI& s) {
             return s.SetShadowCorner({0, -1, 0, 0});
         },
         false},
        {"corner 5,5,5,5",
         [](CShadowUI& s) {
             return s.SetShadowCorner({5, 5, 5, 5});
         },
         true},
        {"null image", [](CShadowUI& s) { return s.SetImage(nullptr); }, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.set(shadow), c.accepted) << c.what;
    EXPECT_EQ(shadow.GetSharpness(), 35u);
    EXPECT_EQ(shadow.GetSize(), -35);
    EXPECT_EQ(shadow.GetDarkness(), 255u);
    EXPECT_FALSE(shadow.IsImageMode());
    EXPECT_TRUE(shadow.SetColor(0xFF123456));
    EXPECT_EQ(shadow.GetColor(), 0x123456u);

    CShadowUI copy;
    shadow.ShowShadow(true);
    EXPECT_TRUE(shadow.CopyShadow(&copy));
    EXPECT_EQ(copy.GetSize(), -35);
    EXPECT_EQ(copy.GetSharpness(), 35u);
    EXPECT_EQ(copy.GetColor(), 0x123456u);
    EXPECT_TRUE(copy.IsShowShadow());
}

TEST(Shadow, InstallerWindowGetsAShadowFivePixelsBeyondEachSide)
{
    CShadowedWindow window;
    ASSERT_NE(window.ShadowWindow(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(window.ShadowWindow()));
    EXPECT_TRUE(RectIs(window.ShadowRect(), 95, 95, 95 + 660, 95 + 426));
    const CShadowPixels pixels(window.Shadow()->GetShadowBitmap());
    EXPECT_EQ(pixels.Width(), 660);
    EXPECT_EQ(pixels.Height(), 426);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(window.ShadowWindow(), GWL_EXSTYLE);
    EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EXPECT_EQ(::GetWindow(window.ShadowWindow(), GW_OWNER), window.host.Handle());
}

// Size 5, sharpness 5, darkness 122: the kernel's radius is 5 with no solid centre, so a pixel d away
// from the parent's edge has alpha floor((1 - d / 6) * 122); the parent itself is cut out.
TEST(Shadow, ComputedPictureFollowsTheKernelAndLeavesTheParentClear)
{
    CShadowedWindow window;
    const CShadowPixels pixels(window.Shadow()->GetShadowBitmap());
    ASSERT_EQ(pixels.Width(), 660);
    const int y = 213;
    struct TCase {
        int x;
        BYTE alpha;
    };
    const TCase leftEdge[] = {{0, 20}, {1, 40}, {2, 61}, {3, 81}, {4, 101}, {5, 0}, {330, 0}, {654, 0}};
    for (const TCase& c : leftEdge)
        EXPECT_EQ(pixels.At(c.x, y), Premultiplied(c.alpha, kGrey)) << "x " << c.x;
    // Right and bottom edges mirror the left one; the corner is 3 + 3 pixels off both edges.
    EXPECT_EQ(pixels.At(657, y), Premultiplied(61, kGrey));
    EXPECT_EQ(pixels.At(330, 423), Premultiplied(61, kGrey));
    EXPECT_EQ(pixels.At(2, 2), Premultiplied(35, kGrey));  // sqrt(18) away: floor((1 - 4.243 / 6) * 122)
}

// Moved 3 pixels right, the shadow shows its solid body (the kernel's centre value) beside the parent.
TEST(Shadow, OffsetShadowShowsTheKernelCentreBesideTheParent)
{
    CShadowedWindow window(650, 416, 100, 100, [](CShadowUI* pShadow) {
        ConfigureInstallerShadow(pShadow);
        pShadow->SetPosition(3, 0);
    });
    EXPECT_TRUE(RectIs(window.ShadowRect(), 98, 95, 98 + 660, 95 + 426));
    const CShadowPixels pixels(window.Shadow()->GetShadowBitmap());
    const int y = 200;
    EXPECT_EQ(pixels.At(651, y), 0u);  // the parent's last column
    EXPECT_EQ(pixels.At(652, y), Premultiplied(122, kGrey));
    EXPECT_EQ(pixels.At(654, y), Premultiplied(122, kGrey));  // the kernel's centre
    EXPECT_EQ(pixels.At(655, y), Premultiplied(101, kGrey));
    EXPECT_EQ(pixels.At(657, y), Premultiplied(61, kGrey));  // distance 3
    EXPECT_EQ(pixels.At(1, y), Premultiplied(40, kGrey));
    EXPECT_EQ(pixels.At(2, y), 0u);  // the parent's first column
}

TEST(Shadow, SizeZeroDrawsNothingAndAWindowRegionShapesThePicture)
{
    CShadowedWindow none(200, 100, 50, 50, [](CShadowUI* pShadow) { pShadow->ShowShadow(true); });
    EXPECT_EQ(none.Shadow()->GetShadowBitmap(), nullptr);

    CShadowedWindow round(200, 100, 50, 50, [](CShadowUI* pShadow) { ConfigureInstallerShadow(pShadow); });
    // Only the middle rows remain: the shadow's rows above and below them are edge, not cut-out.
    ::SetWindowRgn(round.host.Handle(), ::CreateRectRgn(0, 40, 200, 60), FALSE);
    round.Shadow()->SetDarkness(122);
    const CShadowPixels pixels(round.Shadow()->GetShadowBitmap());
    EXPECT_EQ(pixels.At(100, 50), 0u);                        // inside the region
    EXPECT_EQ(pixels.At(100, 42), Premultiplied(61, kGrey));  // 3 above the region's first row
    EXPECT_EQ(pixels.At(100, 20), 0u);                        // far from the region
}

TEST(Shadow, MaximisedParentHasNoShadowAndRestoringDrawsAFreshOne)
{
    CShadowedWindow window(300, 200, 100, 100);
    const HWND hShadow = window.ShadowWindow();
    ::ShowWindow(window.host.Handle(), SW_MAXIMIZE);
    CHostWindow::Pump();
    EXPECT_TRUE(::IsZoomed(window.host.Handle()));
    EXPECT_FALSE(::IsWindowVisible(hShadow));

    // Spoil the old picture: only a new computation puts the edge back.
    CShadowPixels(window.Shadow()->GetShadowBitmap()).At(2, 100) = 0;
    ::ShowWindow(window.host.Handle(), SW_RESTORE);
    window.host.Settle();
    EXPECT_TRUE(::IsWindowVisible(hShadow));
    EXPECT_TRUE(RectIs(window.ShadowRect(), 95, 95, 95 + 310, 95 + 210));
    const CShadowPixels pixels(window.Shadow()->GetShadowBitmap());
    ASSERT_EQ(pixels.Width(), 310);
    EXPECT_EQ(pixels.At(2, 100), Premultiplied(61, kGrey));
}

TEST(Shadow, FollowsAMovedResizedHiddenAndShownParent)
{
    CShadowedWindow window(300, 200, 100, 100);
    const HWND hParent = window.host.Handle();
    ::SetWindowPos(hParent, nullptr, 220, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(RectIs(window.ShadowRect(), 215, 125, 215 + 310, 125 + 210));

    // Shrinking redraws at once.
    ::SetWindowPos(hParent, nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(RectIs(window.ShadowRect(), 215, 125, 215 + 260, 125 + 160));
    EXPECT_EQ(CShadowPixels(window.Shadow()->GetShadowBitmap()).Width(), 260);

    // Growing waits for the parent's paint.
    ::SetWindowPos(hParent, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(CShadowPixels(window.Shadow()->GetShadowBitmap()).Width(), 260);
    window.host.Settle();
    EXPECT_TRUE(RectIs(window.ShadowRect(), 215, 125, 215 + 410, 125 + 310));
    EXPECT_EQ(CShadowPixels(window.Shadow()->GetShadowBitmap()).Height(), 310);

    ::ShowWindow(hParent, SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(window.ShadowWindow()));
    window.host.Show();
    window.host.Settle();
    EXPECT_TRUE(::IsWindowVisible(window.ShadowWindow()));

    window.Shadow()->DisableShadow(true);
    EXPECT_FALSE(::IsWindowVisible(window.ShadowWindow()));
    ::SetWindowPos(hParent, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(RectIs(window.ShadowRect(), 215, 125, 215 + 410, 125 + 310));
    window.Shadow()->DisableShadow(false);
    EXPECT_TRUE(::IsWindowVisible(window.ShadowWindow()));
    EXPECT_TRUE(RectIs(window.ShadowRect(), 295, 195, 295 + 410, 195 + 310));
}

TEST(Shadow, ASecondTreeKeepsOneShadowAndTheParentWorking)
{
    CShadowedWindow window(300, 200, 100, 100);
    const HWND hShadow = window.ShadowWindow();
    window.host.manager.AttachDialog(new CContainerUI);
    window.host.Settle();
    EXPECT_EQ(window.ShadowWindow(), hShadow);
    // The parent's own procedure still runs once per message.
    const int before = window.host.messagesSeen[WM_USER + 7];
    ::SendMessageW(window.host.Handle(), WM_USER + 7, 0, 0);
    EXPECT_EQ(window.host.messagesSeen[WM_USER + 7], before + 1);
}

namespace {

int ShadowWindowCount()
{
    int count = 0;
    HWND hWnd = nullptr;
    while ((hWnd = ::FindWindowExW(nullptr, hWnd, L"KelboShadowWnd", nullptr)) != nullptr)
        ++count;
    return count;
}

}  // namespace

TEST(Shadow, HundredShadowedWindowsLeaveNoWindowsGdiObjectsOrHandles)
{
    {
        CShadowedWindow warmUp(200, 120, 40, 40);
    }
    CHostWindow::Pump();
    const int gdiBefore = LiveGdiObjects();
    {
        // The probe must see objects, or it proves nothing here.
        const SkinUI::CBrushHandle probe(::CreateSolidBrush(RGB(1, 2, 3)));
        ASSERT_EQ(LiveGdiObjects(), gdiBefore + 1);
    }
    const int handlesBefore = KernelHandles();
    for (int i = 0; i < 100; ++i) {
        CShadowedWindow window(200 + i, 120, 40, 40);
        ASSERT_NE(window.Shadow()->GetShadowBitmap(), nullptr);
        ASSERT_EQ(ShadowWindowCount(), 1);
    }
    CHostWindow::Pump();
    EXPECT_EQ(ShadowWindowCount(), 0);
    EXPECT_EQ(LiveGdiObjects(), gdiBefore);
    EXPECT_EQ(KernelHandles(), handlesBefore);
}
