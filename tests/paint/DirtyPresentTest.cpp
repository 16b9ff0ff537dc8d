// What reaches the screen when only a small part of a window changed: the repaint of the invalidated
// area alone must leave the same pixels on the screen and in the off-screen buffer as a repaint of the
// whole window, for normal and for layered windows. Pixels are read back from the screen.
#include "PaintTestSupport.h"

#include "base/Handles.h"
#include "control/HorizontalLayoutUI.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using PaintTest::CHostWindow;
using PaintTest::CProbeControl;
using PaintTest::MakeFloat;

namespace {

constexpr int kX = 40;
constexpr int kY = 30;
constexpr int kWidth = 220;
constexpr int kHeight = 140;
constexpr DWORD kLimitMs = 3000;

using TPicture = std::vector<DWORD>;

// The screen's pixels over the window's place, as 0x00RRGGBB.
TPicture CaptureScreen()
{
    TPicture picture(static_cast<size_t>(kWidth) * kHeight);
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    const SkinUI::CBitmapHandle bitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
    const SkinUI::CMemoryDCHandle dc(::CreateCompatibleDC(nullptr));
    const HGDIOBJ hOld = ::SelectObject(dc.Get(), bitmap.Get());
    const HDC hdcScreen = ::GetDC(nullptr);
    ::BitBlt(dc.Get(), 0, 0, kWidth, kHeight, hdcScreen, kX, kY, SRCCOPY);
    ::ReleaseDC(nullptr, hdcScreen);
    ::GdiFlush();
    const auto* pPixels = static_cast<const DWORD*>(pBits);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = pPixels[i] & 0x00FFFFFF;
    ::SelectObject(dc.Get(), hOld);
    return picture;
}

DWORD At(const TPicture& picture, int x, int y)
{
    return picture[static_cast<size_t>(y) * kWidth + x];
}

// The off-screen buffer, every byte of it.
TPicture CaptureOffscreen(const CHostWindow& window)
{
    TPicture picture(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            picture[static_cast<size_t>(y) * kWidth + x] = window.Pixel(x, y);
    }
    return picture;
}

// Captures the screen until the picture passes the check, for at most kLimitMs; the last capture. The
// window system may show what the window presented a little later.
template <class Check>
TPicture CaptureWhen(Check check)
{
    TPicture picture = CaptureScreen();
    CHostWindow::PumpUntil(
        [&] {
            picture = CaptureScreen();
            return check(picture);
        },
        kLimitMs);
    return picture;
}

// Where the first difference lies, for the failure message.
std::string FirstDifference(const TPicture& a, const TPicture& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            char szText[96];
            std::snprintf(szText, sizeof(szText), "first difference at %d,%d: %06lx instead of %06lx",
                          static_cast<int>(i % kWidth), static_cast<int>(i / kWidth), static_cast<unsigned long>(a[i]),
                          static_cast<unsigned long>(b[i]));
            return szText;
        }
    }
    return "same pixels";
}

// A scene like a wizard page: a gradient caption, framed rows, a rounded button, and a 14 x 14 close
// button that changes colour as on hover.
CProbeControl* BuildScene(CHostWindow& window)
{
    auto* pRoot = new SkinUI::CVerticalLayoutUI;
    pRoot->SetBkColor(0xFFF4F6FA);
    auto* pCaption = new SkinUI::CHorizontalLayoutUI;
    pCaption->SetFixedHeight(30);
    pCaption->SetBkColor(0xFF2A5CAA);
    pCaption->SetBkColor2(0xFF3B7DD8);
    pRoot->Add(pCaption);
    for (int i = 0; i < 4; ++i) {
        auto* pRow = new SkinUI::CControlUI;
        pRow->SetFixedHeight(20);
        pRow->SetBkColor(i % 2 == 0 ? 0xFFFFFFFF : 0xFFE0E6EE);
        pRow->SetBorderColor(0xFF8090A0);
        pRow->SetBorderSize(1);
        pRoot->Add(pRow);
    }
    auto* pButton = new SkinUI::CControlUI;
    pButton->SetFixedHeight(26);
    pButton->SetBkColor(0xFF3B7DD8);
    pButton->SetBorderRound(SIZE{6, 6});
    pRoot->Add(pButton);
    window.manager.AttachDialog(pRoot);
    // Floats over the caption and the first row, so its repaint covers parts of both.
    return MakeFloat(pRoot, 196, 24, 14, 14, 0xFF20C040);
}

class DirtyPresent : public ::testing::TestWithParam<bool> {};

TEST_P(DirtyPresent, RepaintOfTheHoveredButtonAloneShowsWhatAFullRepaintShows)
{
    CHostWindow window(kWidth, kHeight, kX, kY);
    CProbeControl* pClose = BuildScene(window);
    window.manager.SetLayered(GetParam());
    window.Show();
    window.Settle();
    const auto closeShows = [](DWORD dwColor) {
        return [dwColor](const TPicture& picture) {
            return At(picture, 200, 28) == dwColor && At(picture, 209, 37) == dwColor;
        };
    };
    ASSERT_TRUE(closeShows(0x20C040)(CaptureWhen(closeShows(0x20C040))));

    // The hover: only the button is invalid, and only it is painted and presented.
    pClose->SetBkColor(0xFFE04040);
    const int nPaintsBefore = pClose->nPaints;
    window.Paint();
    ASSERT_EQ(pClose->nPaints, nPaintsBefore + 1);
    EXPECT_TRUE(::EqualRect(&pClose->lastPaint, &pClose->GetPos()));
    const TPicture dirtyScreen = CaptureWhen(closeShows(0xE04040));
    ASSERT_TRUE(closeShows(0xE04040)(dirtyScreen)) << "the repainted button did not reach the screen";
    const TPicture dirtyBuffer = CaptureOffscreen(window);

    window.manager.Invalidate();
    window.Paint();
    const TPicture fullBuffer = CaptureOffscreen(window);
    const TPicture fullScreen = CaptureWhen([&](const TPicture& picture) { return picture == dirtyScreen; });
    EXPECT_TRUE(fullBuffer == dirtyBuffer) << FirstDifference(dirtyBuffer, fullBuffer);
    EXPECT_TRUE(fullScreen == dirtyScreen) << FirstDifference(dirtyScreen, fullScreen);
    // The full repaint is a real picture of the scene, not an empty screen.
    EXPECT_EQ(At(fullScreen, 5, kHeight - 2), 0xF4F6FAu);
    EXPECT_NE(At(fullScreen, 5, 5), At(fullScreen, 5, kHeight - 2));
}

INSTANTIATE_TEST_SUITE_P(NormalAndLayered, DirtyPresent, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Layered" : "Normal"; });

}  // namespace
