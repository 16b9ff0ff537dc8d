#include "render/RenderEngine.h"

#include "core/Handles.h"

// gdiplus.h needs IStream, which WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>

namespace SkinUI {

namespace {

BYTE AlphaOf(DWORD color)
{
    return static_cast<BYTE>(color >> 24);
}

BYTE RedOf(DWORD color)
{
    return static_cast<BYTE>(color >> 16);
}

BYTE GreenOf(DWORD color)
{
    return static_cast<BYTE>(color >> 8);
}

BYTE BlueOf(DWORD color)
{
    return static_cast<BYTE>(color);
}

// The GDI colour of an ARGB value; GDI has no alpha.
COLORREF ToColorRef(DWORD color)
{
    return RGB(RedOf(color), GreenOf(color), BlueOf(color));
}

// Per channel (second * (n - i) + first * i) / n: band i of n, from the second colour towards the first.
COLORREF BandColor(DWORD dwFirst, DWORD dwSecond, int i, int n)
{
    const auto mix = [&](BYTE first, BYTE second) { return static_cast<BYTE>((second * (n - i) + first * i) / n); };
    return RGB(mix(RedOf(dwFirst), RedOf(dwSecond)), mix(GreenOf(dwFirst), GreenOf(dwSecond)),
               mix(BlueOf(dwFirst), BlueOf(dwSecond)));
}

// Solid bands for a device that cannot fill gradients: 64, 32, 16, 8 or 4 of them (the most not above
// nSteps; 2 below 4), laid from the bottom (vertical) or the right edge so that dwFirst ends at the top
// or the left.
void DrawGradientBands(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps)
{
    int n = 2;
    for (const int steps : {64, 32, 16, 8, 4}) {
        if (steps <= nSteps) {
            n = steps;
            break;
        }
    }
    const int extent = bVertical ? rc.bottom - rc.top : rc.right - rc.left;
    for (int i = 0; i < n; ++i) {
        RECT rcBand = rc;
        if (bVertical) {
            rcBand.bottom = rc.bottom - extent * i / n;
            rcBand.top = rc.bottom - extent * (i + 1) / n;
        } else {
            rcBand.right = rc.right - extent * i / n;
            rcBand.left = rc.right - extent * (i + 1) / n;
        }
        const CBrushHandle hBrush(::CreateSolidBrush(BandColor(dwFirst, dwSecond, i, n)));
        ::FillRect(hDC, &rcBand, hBrush.Get());
    }
}

// An opaque gradient over rc.
void DrawOpaqueGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps)
{
    const auto vertex = [](LONG x, LONG y, DWORD color) {
        TRIVERTEX v = {};
        v.x = x;
        v.y = y;
        v.Red = static_cast<COLOR16>(RedOf(color) << 8);
        v.Green = static_cast<COLOR16>(GreenOf(color) << 8);
        v.Blue = static_cast<COLOR16>(BlueOf(color) << 8);
        v.Alpha = 0xFF00;
        return v;
    };
    TRIVERTEX vertices[] = {vertex(rc.left, rc.top, dwFirst), vertex(rc.right, rc.bottom, dwSecond)};
    GRADIENT_RECT gradient = {0, 1};
    if (!::GradientFill(hDC, vertices, 2, &gradient, 1, bVertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H)) {
        DrawGradientBands(hDC, rc, dwFirst, dwSecond, bVertical, nSteps);
    }
}

// Hue in degrees [0, 360), saturation and lightness in [0, 1].
struct THsl {
    double h;
    double s;
    double l;
};

THsl RgbToHsl(double r, double g, double b)
{
    const double cmax = std::max({r, g, b});
    const double cmin = std::min({r, g, b});
    const double delta = cmax - cmin;
    THsl hsl = {0.0, 0.0, (cmax + cmin) / 2.0};
    if (delta <= 0.0) return hsl;
    hsl.s = hsl.l <= 0.5 ? delta / (cmax + cmin) : delta / (2.0 - cmax - cmin);
    if (cmax == r) {
        hsl.h = 60.0 * std::fmod((g - b) / delta + 6.0, 6.0);
    } else if (cmax == g) {
        hsl.h = 60.0 * ((b - r) / delta + 2.0);
    } else {
        hsl.h = 60.0 * ((r - g) / delta + 4.0);
    }
    return hsl;
}

double HueToChannel(double p, double q, double t)
{
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

BYTE ToByte(double v)
{
    return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

bool CRenderEngine::DrawImageString(HDC, CPaintManagerUI*, const RECT&, const RECT&, LPCTSTR, LPCTSTR, HINSTANCE)
{
    return false;
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color)
{
    if (AlphaOf(color) == 0) return;
    Gdiplus::Graphics graphics(hDC);
    const Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps)
{
    const BYTE alpha = static_cast<BYTE>((AlphaOf(dwFirst) + AlphaOf(dwSecond)) / 2);
    if (alpha == 0) return;
    if (alpha == 0xFF) {
        DrawOpaqueGradient(hDC, rc, dwFirst, dwSecond, bVertical, nSteps);
        return;
    }
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
    if (cx <= 0 || cy <= 0) return;
    const CMemoryDCHandle hMemDC(::CreateCompatibleDC(hDC));
    BYTE* pBits = nullptr;
    const CBitmapHandle hBitmap(CreateARGB32Bitmap(hDC, cx, cy, &pBits));
    if (!hMemDC || !hBitmap) return;
    const CSelectObject select(hMemDC.Get(), hBitmap.Get());
    DrawOpaqueGradient(hMemDC.Get(), RECT{0, 0, cx, cy}, dwFirst, dwSecond, bVertical, nSteps);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
    ::AlphaBlend(hDC, rc.left, rc.top, cx, cy, hMemDC.Get(), 0, 0, cx, cy, blend);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle)
{
    const CPenHandle hPen(::CreatePen(nStyle, nSize, ToColorRef(dwPenColor)));
    const CSelectObject select(hDC, hPen.Get());
    ::MoveToEx(hDC, rc.left, rc.top, nullptr);
    ::LineTo(hDC, rc.right, rc.bottom);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int)
{
    if (AlphaOf(dwPenColor) == 0 || nSize <= 0) return;
    Gdiplus::Graphics graphics(hDC);
    const Gdiplus::Pen pen(Gdiplus::Color(dwPenColor), static_cast<Gdiplus::REAL>(nSize));
    // The frame lies inside rc: the pen's centre line runs half a pen width (less half a pixel) inside
    // the outline from (left, top) to (right - 1, bottom - 1). This is what inset pen alignment draws,
    // done explicitly because not every GDI+ implementation honours that alignment.
    const Gdiplus::REAL inset = static_cast<Gdiplus::REAL>(nSize - 1) / 2;
    graphics.DrawRectangle(
        &pen, static_cast<Gdiplus::REAL>(rc.left) + inset, static_cast<Gdiplus::REAL>(rc.top) + inset,
        static_cast<Gdiplus::REAL>(rc.right - rc.left - nSize), static_cast<Gdiplus::REAL>(rc.bottom - rc.top - nSize));
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor,
                                  int nStyle)
{
    const CPenHandle hPen(::CreatePen(nStyle, nSize, ToColorRef(dwPenColor)));
    const CSelectObject selectPen(hDC, hPen.Get());
    const CSelectObject selectBrush(hDC, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(hDC, rc.left, rc.top, rc.right, rc.bottom, width, height);
}

HBITMAP CRenderEngine::CreateARGB32Bitmap(HDC hDC, int cx, int cy, BYTE** pBits)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(cx) * static_cast<DWORD>(cy) * 4;
    return ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(pBits), nullptr, 0);
}

DWORD CRenderEngine::AdjustColor(DWORD dwColor, short H, short S, short L)
{
    if (H == 180 && S == 100 && L == 100) return dwColor;
    THsl hsl = RgbToHsl(RedOf(dwColor) / 255.0, GreenOf(dwColor) / 255.0, BlueOf(dwColor) / 255.0);
    hsl.h += H - 180;
    if (hsl.h <= 0.0) hsl.h += 360.0;
    hsl.h = std::fmod(hsl.h, 360.0) / 360.0;
    hsl.s = std::min(hsl.s * S / 100.0, 1.0);
    hsl.l = std::min(hsl.l * L / 100.0, 1.0);
    double r = hsl.l;
    double g = hsl.l;
    double b = hsl.l;
    if (hsl.s > 0.0) {
        const double q = hsl.l < 0.5 ? hsl.l * (1.0 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
        const double p = 2.0 * hsl.l - q;
        r = HueToChannel(p, q, hsl.h + 1.0 / 3.0);
        g = HueToChannel(p, q, hsl.h);
        b = HueToChannel(p, q, hsl.h - 1.0 / 3.0);
    }
    return (dwColor & 0xFF000000) | (static_cast<DWORD>(ToByte(r)) << 16) | (static_cast<DWORD>(ToByte(g)) << 8) |
           ToByte(b);
}

}  // namespace SkinUI
