// A shown window with a floating-layout root for the control tests that drive real messages and read
// the painted pixels back from the paint manager's off-screen buffer.
#pragma once

#include "../paint/PaintTestSupport.h"

#include "control/ContainerUI.h"
#include "render/RenderEngine.h"

#include <gtest/gtest.h>

namespace WidgetTest {

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.manager.AddNotifier(&recorder);
        window.Show();
        pRoot = new SkinUI::CContainerUI;
        pRoot->SetBkColor(0xFFFFFFFF);
        window.manager.AttachDialog(pRoot);
        ::SetCursorPos(1000, 760);
    }
    void TearDown() override { window.manager.RemoveNotifier(&recorder); }

    // Places a control as a floating child of the root.
    template <class T>
    T* Place(T* pControl, int x, int y, int cx, int cy)
    {
        pControl->SetFloat(true);
        pControl->SetFixedXY(SIZE{x, y});
        pControl->SetFixedWidth(cx);
        pControl->SetFixedHeight(cy);
        pRoot->Add(pControl);
        return pControl;
    }
    // Paints and handles what follows; the first paint's automatic focus is taken away again.
    void Settle(bool bClearFocus = false)
    {
        window.Settle();
        if (bClearFocus) {
            window.manager.SetFocus(nullptr);
            window.Settle();
        }
        recorder.records.clear();
    }
    LRESULT Send(UINT uMsg, WPARAM wParam, int x, int y)
    {
        return ::SendMessageW(window.Handle(), uMsg, wParam, MAKELPARAM(x, y));
    }
    // The colour of a client pixel without its alpha byte.
    DWORD Rgb(int x, int y) const { return window.Pixel(x, y) & 0x00FFFFFF; }
    // How many pixels of rc have that colour (alpha ignored).
    int CountRgb(RECT rc, DWORD dwRgb) const
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = rc.left; x < rc.right; ++x) {
                if (Rgb(x, y) == dwRgb) ++n;
            }
        }
        return n;
    }
    // Files a bitmap of vertical colour bands, each cxBand wide, under the name.
    void AddBandImage(LPCTSTR pstrName, std::initializer_list<DWORD> bands, int cxBand, int cy)
    {
        const int cx = cxBand * static_cast<int>(bands.size());
        BYTE* pBits = nullptr;
        HBITMAP hBitmap = SkinUI::CRenderEngine::CreateARGB32Bitmap(window.manager.GetPaintDC(), cx, cy, &pBits);
        auto* pPixels = reinterpret_cast<DWORD*>(pBits);
        for (int y = 0; y < cy; ++y) {
            int x = 0;
            for (DWORD dwColor : bands) {
                for (int i = 0; i < cxBand; ++i)
                    pPixels[y * cx + x++] = dwColor;
            }
        }
        window.manager.AddImage(pstrName, hBitmap, cx, cy, false);
    }

    PaintTest::CHostWindow window{600, 200};
    PaintTest::CRecorder recorder;
    SkinUI::CContainerUI* pRoot = nullptr;
};

}  // namespace WidgetTest
