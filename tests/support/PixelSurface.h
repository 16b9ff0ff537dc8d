// A 32-bit top-down DIB selected into a memory DC, for drawing into and reading the pixels back.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace TestSupport {

class CPixelSurface {
public:
    CPixelSurface(int cx, int cy, DWORD fill = 0) : m_cx(cx), m_cy(cy), m_dc(::CreateCompatibleDC(nullptr))
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        m_bitmap.Reset(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_bits = static_cast<DWORD*>(bits);
        std::fill(m_bits, m_bits + cx * cy, fill);
        m_old = ::SelectObject(m_dc.Get(), m_bitmap.Get());
    }
    CPixelSurface(const CPixelSurface&) = delete;
    CPixelSurface& operator=(const CPixelSurface&) = delete;
    ~CPixelSurface() { ::SelectObject(m_dc.Get(), m_old); }

    HDC DC() const { return m_dc.Get(); }
    DWORD At(int x, int y) const
    {
        ::GdiFlush();
        return m_bits[y * m_cx + x];
    }
    // The colour alone: copying (not blending) leaves the alpha byte to the platform.
    DWORD Rgb(int x, int y) const { return At(x, y) & 0xFFFFFF; }
    std::vector<DWORD> Pixels() const
    {
        ::GdiFlush();
        return std::vector<DWORD>(m_bits, m_bits + m_cx * m_cy);
    }

private:
    int m_cx;
    int m_cy;
    SkinUI::CMemoryDCHandle m_dc;
    SkinUI::CBitmapHandle m_bitmap;
    DWORD* m_bits = nullptr;
    HGDIOBJ m_old = nullptr;
};

}  // namespace TestSupport
