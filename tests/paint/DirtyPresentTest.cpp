// What reaches the screen when only a small part of a window changed: the repaint of the invalidated
// area alone must leave the same pixels on the screen and in the off-screen buffer as a repaint of the
// whole window, for normal and for layered windows. Pixels are read back from the screen. A layered
// window's presenter passes the whole picture exactly where the system keeps none.
#include "PaintTestSupport.h"

#include "base/Handles.h"
#include "control/HorizontalLayoutUI.h"
#include "control/VerticalLayoutUI.h"
#include "manager/LayeredPresenter.h"

#include "../support/PixelSurface.h"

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

TEST(LayeredPresenter, PassesTheWholePictureWhereTheSystemKeepsNoneAndTheDirtyPartElsewhere)
{
    // The system keeps a layered window's picture only while the window keeps its size and stays shown:
    // the first presentation, one at another size, one while hidden and the first after showing again
    // must pass the whole surface; the others the dirty rectangle alone, clipped to the surface.
    const SkinUI::CWindowHandle window(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, kX,
                                                         kY, 100, 80, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window);
    const TestSupport::CPixelSurface surface(120, 90, 0xFF3B7DD8);
    const HDC hdcScreen = ::GetDC(nullptr);
    SkinUI::CLayeredPresenter presenter;
    enum class EBefore { Nothing, Hide, Show, Reset };
    const struct {
        const char* pszWhat;
        EBefore before;
        SIZE szClient;
        RECT rcDirty;
        RECT rcExpected;
    } aSteps[] = {
        {"the first presentation", EBefore::Show, {100, 80}, {10, 10, 20, 20}, {0, 0, 100, 80}},
        {"a small change", EBefore::Nothing, {100, 80}, {10, 10, 20, 20}, {10, 10, 20, 20}},
        {"a change over the edge", EBefore::Nothing, {100, 80}, {90, 70, 130, 100}, {90, 70, 100, 80}},
        {"no change", EBefore::Nothing, {100, 80}, {0, 0, 0, 0}, {90, 70, 100, 80}},
        {"another size", EBefore::Nothing, {120, 90}, {10, 10, 20, 20}, {0, 0, 120, 90}},
        {"a change at the new size", EBefore::Nothing, {120, 90}, {30, 40, 35, 45}, {30, 40, 35, 45}},
        {"a change while hidden", EBefore::Hide, {120, 90}, {10, 10, 20, 20}, {0, 0, 120, 90}},
        {"the first change shown again", EBefore::Show, {120, 90}, {10, 10, 20, 20}, {0, 0, 120, 90}},
        {"a change after that", EBefore::Nothing, {120, 90}, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {"a change on a surface made anew", EBefore::Reset, {120, 90}, {5, 6, 7, 8}, {0, 0, 120, 90}},
    };
    for (const auto& step : aSteps) {
        if (step.before == EBefore::Hide) ::ShowWindow(window.Get(), SW_HIDE);
        if (step.before == EBefore::Show) ::ShowWindow(window.Get(), SW_SHOWNOACTIVATE);
        if (step.before == EBefore::Reset) presenter.Reset();
        EXPECT_TRUE(presenter.Present(window.Get(), hdcScreen, surface.DC(), step.szClient, step.rcDirty, 255))
            << step.pszWhat;
        const RECT& rcPresented = presenter.GetLastPresented();
        EXPECT_TRUE(::EqualRect(&rcPresented, &step.rcExpected))
            << step.pszWhat << ": " << rcPresented.left << "," << rcPresented.top << "," << rcPresented.right << ","
            << rcPresented.bottom;
    }
    ::ReleaseDC(nullptr, hdcScreen);
}

}  // namespace
