/*
 * Drawing and image-loading entry points for the skin: images loaded through the image loader and
 * drawn as nine-part pieces, plain and markup text, solid fills, gradients, frames and lines, and
 * HSL colour adjustment. Fills and frames first try CPixelTarget on a registered surface and fall
 * back to GDI+ or GDI. Image pieces go through CPieceDrawer, which writes unscaled, unfaded pieces
 * straight into the surface and otherwise draws from one memory context shared by all pieces of a
 * call. Text goes through GDI+ on layered windows or when the manager asks for it, and through GDI
 * otherwise.
 */
#include "render/RenderEngine.h"

#include "base/Handles.h"
#include "render/GdiplusSession.h"
#include "render/ImageLoader.h"
#include "render/MarkupText.h"
#include "render/PixelTarget.h"
#include "render/RenderHost.h"
#include "skin/ResourceManager.h"

// gdiplus.h needs IStream, which WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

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
    // i = 0 gives the second colour, and as i nears n the result nears the first. Example: n = 4,
    // i = 1, red 255 in the first colour and 0 in the second gives (0 * 3 + 255) / 4 = 63.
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
    // The first listed count not above nSteps wins: nSteps 100 gives 64, 5 gives 4, and 3 or less
    // gives 2.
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
            // Edges come from extent * i / n, so adjacent bands share an edge and together cover
            // rc exactly. Example: extent 100 and n 4 make band 0 the bottom 25 pixels, in the
            // second colour.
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
        // TRIVERTEX channels are 16-bit; shifting the byte up puts it in the high byte.
        v.Red = static_cast<COLOR16>(RedOf(color) << 8);
        v.Green = static_cast<COLOR16>(GreenOf(color) << 8);
        v.Blue = static_cast<COLOR16>(BlueOf(color) << 8);
        v.Alpha = 0xFF00;
        return v;
    };
    TRIVERTEX vertices[] = {vertex(rc.left, rc.top, dwFirst), vertex(rc.right, rc.bottom, dwSecond)};
    GRADIENT_RECT gradient = {0, 1};
    // When GradientFill fails, solid bands stand in for the gradient.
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
    // HSL saturation divides the channel spread by the distance of the lightness from its nearer
    // end.
    hsl.s = hsl.l <= 0.5 ? delta / (cmax + cmin) : delta / (2.0 - cmax - cmin);
    if (cmax == r) {
        // Adding 6 before fmod keeps the hue non-negative when red is the maximum and blue exceeds
        // green.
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
    // t is wrapped only once; callers pass a hue in [0, 1) plus or minus a third, which stays
    // within one turn of that range.
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

BYTE ToByte(double v)
{
    // Clamping before rounding stops a slight floating-point overshoot from wrapping the byte.
    return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

bool IsZero(const RECT& rc)
{
    // An all-zero rectangle stands for an unset rcDest, rcSource or set of corners.
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

bool Meets(const RECT& rc, const RECT& rcOther)
{
    RECT rcTemp;
    return ::IntersectRect(&rcTemp, &rc, &rcOther) != FALSE;
}

// Draws pieces of one bitmap.
class CPieceDrawer {
public:
    // bOpaque: every source pixel has alpha 255 and there is no fade, so a piece drawn at its own size
    // is copied, which is what blending it would write. On a manager's own surface a piece drawn at its
    // own size without a fade is written straight into the pixels; the others go through a memory
    // context holding the bitmap, made for the first of them.
    CPieceDrawer(HDC hDC, HBITMAP hBitmap, const RECT& rcPaint, bool bBlend, BYTE uFade, bool bOpaque)
        : m_hDC(hDC),
          m_hBitmap(hBitmap),
          m_rcPaint(rcPaint),
          m_bBlend(bBlend),
          m_bOpaque(bOpaque && uFade == 255),
          m_bDirect(uFade == 255 && m_target.Open(hDC))
    {
        // uFade becomes the constant alpha; AC_SRC_ALPHA makes AlphaBlend also use each source
        // pixel's premultiplied alpha.
        m_blend = BLENDFUNCTION{AC_SRC_OVER, 0, uFade, AC_SRC_ALPHA};
    }
    CPieceDrawer(const CPieceDrawer&) = delete;
    CPieceDrawer& operator=(const CPieceDrawer&) = delete;
    ~CPieceDrawer()
    {
        // Selects the memory context's original bitmap back, so hBitmap is not left selected
        // there.
        if (m_hMemDC) ::SelectObject(m_hMemDC.Get(), m_hOldBitmap);
    }

    // Source (x, y, cx, cy) into rcDest, only when rcDest meets the paint rectangle.
    void Draw(const RECT& rcDest, int x, int y, int cx, int cy) const
    {
        const int dx = rcDest.right - rcDest.left;
        const int dy = rcDest.bottom - rcDest.top;
        // Empty pieces and pieces outside the paint rectangle are skipped, so the memory context
        // is not made for them.
        if (dx <= 0 || dy <= 0 || cx <= 0 || cy <= 0 || !Meets(rcDest, m_rcPaint)) return;
        const bool bSameSize = dx == cx && dy == cy;
        // The direct write can still fail when hBitmap is not registered or the source area is not
        // inside it; the memory-context path below then draws the piece.
        if (bSameSize && m_bDirect &&
            m_target.DrawBitmap(rcDest.left, rcDest.top, m_hBitmap, x, y, cx, cy, m_bBlend && !m_bOpaque)) {
            return;
        }
        const HDC hMemDC = MemoryDC();
        if (hMemDC == nullptr) return;
        // While blending, scaled opaque pieces still go through AlphaBlend and only unscaled
        // opaque pieces are copied. Without blending, unscaled pieces use BitBlt and scaled ones
        // use StretchBlt.
        if (m_bBlend && !(m_bOpaque && bSameSize)) {
            ::AlphaBlend(m_hDC, rcDest.left, rcDest.top, dx, dy, hMemDC, x, y, cx, cy, m_blend);
        } else if (bSameSize) {
            ::BitBlt(m_hDC, rcDest.left, rcDest.top, dx, dy, hMemDC, x, y, SRCCOPY);
        } else {
            ::StretchBlt(m_hDC, rcDest.left, rcDest.top, dx, dy, hMemDC, x, y, cx, cy, SRCCOPY);
        }
    }

private:
    HDC MemoryDC() const
    {
        // Made on first need and reused by every later piece; HALFTONE is set on the destination
        // context for StretchBlt and stays set there.
        if (!m_hMemDC) {
            m_hMemDC.Reset(::CreateCompatibleDC(m_hDC));
            if (!m_hMemDC) return nullptr;
            m_hOldBitmap = ::SelectObject(m_hMemDC.Get(), m_hBitmap);
            ::SetStretchBltMode(m_hDC, HALFTONE);
        }
        return m_hMemDC.Get();
    }

    HDC m_hDC;
    mutable CMemoryDCHandle m_hMemDC;
    mutable HGDIOBJ m_hOldBitmap = nullptr;
    HBITMAP m_hBitmap;
    RECT m_rcPaint;
    bool m_bBlend;
    bool m_bOpaque;
    // Declared before m_bDirect because members are initialised in declaration order and the
    // initialiser of m_bDirect calls m_target.Open.
    CPixelTarget m_target;
    bool m_bDirect;
    BLENDFUNCTION m_blend;
};

// The middle of a nine-part image: stretched, or tiled in bands, columns or tiles drawn at source size;
// the last band, column or tile is cut at the edge and takes only that much of the source.
void DrawMiddle(const CPieceDrawer& drawer, const RECT& rcMid, int sx, int sy, int sw, int sh, bool bTiledX,
                bool bTiledY)
{
    // When neither axis is tiled, the whole middle of the source is stretched over rcMid.
    if (!bTiledX && !bTiledY) {
        drawer.Draw(rcMid, sx, sy, sw, sh);
        return;
    }
    if (sw <= 0 || sh <= 0) return;
    // On an axis that is not tiled the step is the whole extent, so that axis has a single cell
    // stretched from the full source size.
    const int stepX = bTiledX ? sw : rcMid.right - rcMid.left;
    const int stepY = bTiledY ? sh : rcMid.bottom - rcMid.top;
    if (stepX <= 0 || stepY <= 0) return;
    for (LONG y = rcMid.top; y < rcMid.bottom; y += stepY) {
        const LONG bottom = std::min<LONG>(y + stepY, rcMid.bottom);
        const int cy = bTiledY ? bottom - y : sh;
        for (LONG x = rcMid.left; x < rcMid.right; x += stepX) {
            const LONG right = std::min<LONG>(x + stepX, rcMid.right);
            // Example: a middle 25 wide tiled with sw 10 gets columns at 0, 10 and 20, and the
            // last, 5 wide, takes 5 source pixels.
            const int cx = bTiledX ? right - x : sw;
            drawer.Draw(RECT{x, y, right, bottom}, sx, sy, cx, cy);
        }
    }
}

// The single UTF-16 code unit of an icon-font reference "&#xHHHH;" (up to four digits).
WCHAR IconGlyph(LPCTSTR pstrRef)
{
    WCHAR digits[5] = {};
    int n = 0;
    // pstrRef points at "&#x", and up to four characters after it are copied. Example: "&#x41; "
    // copies "41; ", drops the space and the semicolon and yields 0x41; wcstoul also stops at the
    // first character that is not hex.
    for (LPCTSTR p = pstrRef + 3; n < 4 && *p; ++p)
        digits[n++] = *p;
    if (n > 0 && digits[n - 1] == L' ') digits[--n] = 0;
    if (n > 0 && digits[n - 1] == L';') digits[--n] = 0;
    return static_cast<WCHAR>(std::wcstoul(digits, nullptr, 16));
}

void DrawGdiplusText(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor, int iFont,
                     UINT uStyle)
{
    // Without a GDI+ session nothing is drawn and rc is left unchanged, DT_CALCRECT included.
    if (!CGdiplusSession::Start()) return;
    Gdiplus::Graphics graphics(hDC);
    const Gdiplus::Font font(hDC, pManager->GetFont(iFont));
    const int trh = pManager->GetGdiplusTextRenderingHint();
    // Hints outside 1 to 5 fall back to 0, the system default.
    graphics.SetTextRenderingHint(static_cast<Gdiplus::TextRenderingHint>(trh >= 1 && trh <= 5 ? trh : 0));
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const Gdiplus::RectF rcLayout(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.top),
                                  static_cast<Gdiplus::REAL>(rc.right - rc.left),
                                  static_cast<Gdiplus::REAL>(rc.bottom - rc.top));
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    if (uStyle & DT_END_ELLIPSIS) format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    INT formatFlags = format.GetFormatFlags();
    if (uStyle & DT_NOCLIP) formatFlags |= Gdiplus::StringFormatFlagsNoClip;
    if (uStyle & DT_SINGLELINE) formatFlags |= Gdiplus::StringFormatFlagsNoWrap;
    format.SetFormatFlags(formatFlags);
    format.SetAlignment((uStyle & DT_CENTER)  ? Gdiplus::StringAlignmentCenter
                        : (uStyle & DT_RIGHT) ? Gdiplus::StringAlignmentFar
                                              : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment((uStyle & DT_VCENTER)  ? Gdiplus::StringAlignmentCenter
                            : (uStyle & DT_BOTTOM) ? Gdiplus::StringAlignmentFar
                                                   : Gdiplus::StringAlignmentNear);
    // DT_CALCRECT measures within the layout rectangle and writes the extent into rc without
    // drawing; the + 1 makes up for the fractional size that the cast truncates.
    if (uStyle & DT_CALCRECT) {
        Gdiplus::RectF bounds;
        graphics.MeasureString(pstrText, -1, &font, rcLayout, &format, &bounds);
        rc.right = rc.left + static_cast<LONG>(bounds.Width) + 1;
        rc.bottom = rc.top + static_cast<LONG>(bounds.Height) + 1;
        return;
    }
    const Gdiplus::SolidBrush brush(
        Gdiplus::Color(0xFE, RedOf(dwTextColor), GreenOf(dwTextColor), BlueOf(dwTextColor)));
    graphics.DrawString(pstrText, -1, &font, rcLayout, &format, &brush);
}

// DrawImage, told whether every pixel of the bitmap is opaque.
void DrawImagePieces(HDC hDC, HBITMAP hBitmap, const RECT& rcDest, const RECT& rcPaint, const RECT& rcSource,
                     const RECT& rcCorners, bool bAlpha, BYTE uFade, bool bHole, bool bTiledX, bool bTiledY,
                     bool bOpaque)
{
    if (!hDC || !hBitmap) return;
    // Any fade needs blending, even for an opaque bitmap; bCopy holds when the pixels written
    // would equal a plain copy.
    const bool bBlend = bAlpha || uFade != 255;
    const RECT& c = rcCorners;
    const int srcW = rcSource.right - rcSource.left;
    const int srcH = rcSource.bottom - rcSource.top;
    const bool bCopy = !bBlend || (bOpaque && uFade == 255);
    const CPieceDrawer drawer(hDC, hBitmap, rcPaint, bBlend, uFade, bOpaque);
    // Fast path: an unscaled whole image without corners draws only its part inside rcPaint.
    // Example: rcDest (10, 10, 110, 60) and rcPaint (50, 0, 200, 200) draw (50, 10, 110, 60),
    // starting 40 pixels into the source.
    if (bCopy && rcDest.right - rcDest.left == srcW && rcDest.bottom - rcDest.top == srcH && IsZero(c)) {
        RECT rcPart;
        if (::IntersectRect(&rcPart, &rcDest, &rcPaint)) {
            drawer.Draw(rcPart, rcSource.left + rcPart.left - rcDest.left, rcSource.top + rcPart.top - rcDest.top,
                        rcPart.right - rcPart.left, rcPart.bottom - rcPart.top);
        }
        return;
    }
    // sw and sh are the size of the source's middle; each corner keeps its source size and each
    // edge is stretched along its length over what is left of rcDest.
    const int sw = srcW - c.left - c.right;
    const int sh = srcH - c.top - c.bottom;
    const RECT rcMid = {rcDest.left + c.left, rcDest.top + c.top, rcDest.right - c.right, rcDest.bottom - c.bottom};
    // bHole leaves the middle undrawn; testing rcMid here skips the tiling loop when the middle
    // lies outside the paint area.
    if (!bHole && Meets(rcMid, rcPaint)) {
        DrawMiddle(drawer, rcMid, rcSource.left + c.left, rcSource.top + c.top, sw, sh, bTiledX, bTiledY);
    }
    const LONG midL = rcDest.left + c.left;
    const LONG midR = rcDest.right - c.right;
    const LONG midT = rcDest.top + c.top;
    const LONG midB = rcDest.bottom - c.bottom;
    const LONG srcR = rcSource.right - c.right;
    const LONG srcB = rcSource.bottom - c.bottom;
    // A side whose corner size is zero draws neither its edge nor the corners on it.
    if (c.left > 0 && c.top > 0) {
        drawer.Draw(RECT{rcDest.left, rcDest.top, midL, midT}, rcSource.left, rcSource.top, c.left, c.top);
    }
    if (c.top > 0) drawer.Draw(RECT{midL, rcDest.top, midR, midT}, rcSource.left + c.left, rcSource.top, sw, c.top);
    if (c.right > 0 && c.top > 0) {
        drawer.Draw(RECT{midR, rcDest.top, rcDest.right, midT}, srcR, rcSource.top, c.right, c.top);
    }
    if (c.left > 0) drawer.Draw(RECT{rcDest.left, midT, midL, midB}, rcSource.left, rcSource.top + c.top, c.left, sh);
    if (c.right > 0) drawer.Draw(RECT{midR, midT, rcDest.right, midB}, srcR, rcSource.top + c.top, c.right, sh);
    if (c.left > 0 && c.bottom > 0) {
        drawer.Draw(RECT{rcDest.left, midB, midL, rcDest.bottom}, rcSource.left, srcB, c.left, c.bottom);
    }
    if (c.bottom > 0) drawer.Draw(RECT{midL, midB, midR, rcDest.bottom}, rcSource.left + c.left, srcB, sw, c.bottom);
    if (c.right > 0 && c.bottom > 0) {
        drawer.Draw(RECT{midR, midB, rcDest.right, rcDest.bottom}, srcR, srcB, c.right, c.bottom);
    }
}

}  // namespace

TImageInfo* CRenderEngine::LoadImageW(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height, DWORD fillColor,
                                      CRenderHost* pManager, HINSTANCE instance)
{
    if (!bitmap) return nullptr;
    // Aliases from the resource manager are looked up only for a name given without a type; a
    // missing or empty alias keeps the name.
    if (!type || !*type) {
        const LPCTSTR pstrAlias = CResourceManager::GetInstance()->GetImagePath(bitmap);
        if (pstrAlias && *pstrAlias) bitmap = pstrAlias;
    }
    return LoadImageW(STRINGorID(bitmap), type, mask, width, height, fillColor, pManager, instance);
}

TImageInfo* CRenderEngine::LoadImageW(STRINGorID bitmap, LPCTSTR type, DWORD mask, int width, int height,
                                      DWORD fillColor, CRenderHost* pManager, HINSTANCE instance)
{
    LPBYTE pData = nullptr;
    // The raw buffer is freed right after decoding, whatever the result.
    const DWORD dwSize = CImageLoader::LoadImage2Memory(bitmap, type, pData, instance);
    TImageInfo* pInfo = LoadImageFromMemory(pData, dwSize, mask, width, height, fillColor, pManager);
    CImageLoader::FreeMemory(pData);
    return pInfo;
}

TImageInfo* CRenderEngine::LoadImageW(UINT id, LPCTSTR type, DWORD mask, int width, int height, DWORD fillColor,
                                      CRenderHost* pManager, HINSTANCE instance)
{
    return LoadImageW(STRINGorID(id), type, mask, width, height, fillColor, pManager, instance);
}

TImageInfo* CRenderEngine::LoadImageFromMemory(LPBYTE pData, DWORD dwSize, DWORD mask, int width, int height,
                                               DWORD fillColor, CRenderHost* pManager)
{
    // Without a manager, images load at 100 percent scale.
    const int nScale = pManager ? pManager->GetDPIObj()->GetScale() : 100;
    return CImageLoader::LoadFromMemory(pData, dwSize, mask, width, height, fillColor, nScale);
}

DWORD CRenderEngine::LoadImage2Memory(const STRINGorID& bitmap, LPCTSTR type, LPBYTE& pData, HINSTANCE instance)
{
    return CImageLoader::LoadImage2Memory(bitmap, type, pData, instance);
}

void CRenderEngine::FreeMemory(LPBYTE& pData)
{
    CImageLoader::FreeMemory(pData);
}

void CRenderEngine::FreeImage(TImageInfo* pInfo, bool bDelete)
{
    CImageLoader::FreeImage(pInfo, bDelete);
}

bool CRenderEngine::LoadGifImageFromMemory(LPBYTE pData, DWORD dwSize, CStdPtrArray& aFrames)
{
    return CImageLoader::LoadGifFrames(pData, dwSize, aFrames);
}

Gdiplus::Image* CRenderEngine::GdiplusLoadImage(LPCTSTR pstrPath)
{
    LPBYTE pData = nullptr;
    const DWORD dwSize = LoadImage2Memory(STRINGorID(pstrPath), nullptr, pData, nullptr);
    Gdiplus::Image* pImage = GdiplusLoadImage(pData, dwSize);
    FreeMemory(pData);
    return pImage;
}

Gdiplus::Image* CRenderEngine::GdiplusLoadImage(LPVOID pData, UINT nSize)
{
    if (!pData || nSize == 0) return nullptr;
    // The stream holds its own copy, so the caller's buffer may go at once; the image keeps a reference
    // to the stream for as long as it lives.
    const CComPointer<IStream> stream(::SHCreateMemStream(static_cast<const BYTE*>(pData), nSize));
    if (!stream) return nullptr;
    if (!CGdiplusSession::Start()) return nullptr;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream.Get()));
    if (!image || image->GetLastStatus() != Gdiplus::Ok) return nullptr;
    // The caller owns the image from here on and deletes it.
    return image.release();
}

bool CRenderEngine::DrawImageString(HDC hDC, CRenderHost* pManager, const RECT& rcItem, const RECT& rcPaint,
                                    LPCTSTR pStrImage, LPCTSTR pStrModify, HINSTANCE instance)
{
    if (!hDC || !pManager) return false;
    // Descriptors are parsed once and kept by the manager.
    return DrawImageInfo(hDC, pManager, rcItem, rcPaint, pManager->GetDrawInfo(pStrImage, pStrModify), instance);
}

RECT CRenderEngine::PlaceImage(const RECT& rcItem, const TDrawInfo& drawInfo)
{
    RECT rc = rcItem;
    const RECT& rcDest = drawInfo.rcDest;
    // An all-zero rcDest makes the image fill rcItem; otherwise rcDest is a rectangle relative to
    // rcItem, with its right and bottom capped at the item's.
    const bool bDest = !IsZero(rcDest);
    if (bDest) {
        rc.left = rcItem.left + rcDest.left;
        rc.top = rcItem.top + rcDest.top;
        rc.right = std::min(rcItem.left + rcDest.right, rcItem.right);
        rc.bottom = std::min(rcItem.top + rcDest.bottom, rcItem.bottom);
    }
    const LONG cx = bDest ? rcDest.right - rcDest.left : 0;
    const LONG cy = bDest ? rcDest.bottom - rcDest.top : 0;
    // Alignment uses the size of rcDest, which is zero when it is unset. Example: item (0, 0, 100,
    // 40) and rcDest (0, 0, 16, 16), centred both ways, give (42, 12, 58, 28).
    if (drawInfo.uAlign & TDrawInfo::ALIGN_RIGHT) {
        rc.right = rcItem.right;
        rc.left = rcItem.right - cx;
    } else if (drawInfo.uAlign & TDrawInfo::ALIGN_CENTER) {
        rc.left = rcItem.left + (rcItem.right - rcItem.left - cx) / 2;
        rc.right = rc.left + cx;
    }
    if (drawInfo.uAlign & TDrawInfo::ALIGN_BOTTOM) {
        rc.bottom = rcItem.bottom;
        rc.top = rcItem.bottom - cy;
    } else if (drawInfo.uAlign & TDrawInfo::ALIGN_VCENTER) {
        rc.top = rcItem.top + (rcItem.bottom - rcItem.top - cy) / 2;
        rc.bottom = rc.top + cy;
    }
    const RECT& rcPadding = drawInfo.rcPadding;
    ::OffsetRect(&rc, rcPadding.left - rcPadding.right, rcPadding.top - rcPadding.bottom);
    rc.right = std::min(rc.right, rcItem.right);
    rc.bottom = std::min(rc.bottom, rcItem.bottom);
    return rc;
}

bool CRenderEngine::DrawImageInfo(HDC hDC, CRenderHost* pManager, const RECT& rcItem, const RECT& rcPaint,
                                  const TDrawInfo* pDrawInfo, HINSTANCE instance)
{
    // Returns false when nothing can be drawn for lack of a context, manager, descriptor, image
    // name or image.
    if (!hDC || !pManager || !pDrawInfo || pDrawInfo->sImageName.IsEmpty()) return false;
    const RECT rcDest = PlaceImage(rcItem, *pDrawInfo);
    const TImageInfo* pImage = pManager->GetImageEx(
        pDrawInfo->sImageName, pDrawInfo->sResType.IsEmpty() ? nullptr : pDrawInfo->sResType.GetData(),
        pDrawInfo->dwMask, pDrawInfo->width, pDrawInfo->height, pDrawInfo->dwFillColor, false, instance);
    if (!pImage || !pImage->hBitmap) return false;
    // An unset rcSource takes the whole image; in both cases it is then cut to the image size.
    RECT rcSource = IsZero(pDrawInfo->rcSource) ? RECT{0, 0, pImage->nX, pImage->nY} : pDrawInfo->rcSource;
    rcSource.right = std::min<LONG>(rcSource.right, pImage->nX);
    rcSource.bottom = std::min<LONG>(rcSource.bottom, pImage->nY);
    // An image placed outside the item or the paint area counts as drawn: the result is true with
    // nothing painted.
    if (!Meets(rcDest, rcItem) || !Meets(rcDest, rcPaint)) return true;
    // Layered windows blend every image; bOpaque tells the piece drawer that the bitmap has no
    // alpha.
    DrawImagePieces(hDC, pImage->hBitmap, rcDest, rcPaint, rcSource, pDrawInfo->rcCorner,
                    pManager->IsLayered() || pImage->bAlpha, pDrawInfo->uFade, pDrawInfo->bHole, pDrawInfo->bTiledX,
                    pDrawInfo->bTiledY, !pImage->bAlpha);
    return true;
}

void CRenderEngine::DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rcDest, const RECT& rcPaint, const RECT& rcSource,
                              const RECT& rcCorners, bool bAlpha, BYTE uFade, bool bHole, bool bTiledX, bool bTiledY)
{
    // This entry gives no opacity information, so its pieces are never taken as opaque.
    DrawImagePieces(hDC, hBitmap, rcDest, rcPaint, rcSource, rcCorners, bAlpha, uFade, bHole, bTiledX, bTiledY, false);
}

void CRenderEngine::DrawTextW(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor, int iFont,
                              UINT uStyle)
{
    if (!hDC || !pManager || !pstrText) return;
    // Layered windows and managers set for GDI+ text draw through GDI+; all others draw through
    // GDI's DrawTextW with a transparent background.
    if (pManager->IsLayered() || pManager->IsUseGdiplusText()) {
        DrawGdiplusText(hDC, pManager, rc, pstrText, dwTextColor, iFont, uStyle);
        return;
    }
    ::SetBkMode(hDC, TRANSPARENT);
    ::SetTextColor(hDC, ToColorRef(dwTextColor));
    const CSelectObject select(hDC, pManager->GetFont(iFont));
    // A "&#x" reference anywhere in the text draws its single glyph alone; none of the rest of the
    // text is drawn.
    if (const LPCTSTR pstrRef = std::wcsstr(pstrText, L"&#x")) {
        WCHAR glyph = IconGlyph(pstrRef);
        ::DrawTextW(hDC, &glyph, 1, &rc, uStyle);
        return;
    }
    ::DrawTextW(hDC, pstrText, -1, &rc, uStyle);
}

void CRenderEngine::DrawTextW(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor, int iFont,
                              UINT uStyle, DWORD dwTextBKColor)
{
    // The background fills rc as given, before DrawTextW can change rc under DT_CALCRECT.
    DrawColor(hDC, rc, dwTextBKColor);
    DrawTextW(hDC, pManager, rc, pstrText, dwTextColor, iFont, uStyle);
}

SIZE CRenderEngine::GetTextSize(HDC hDC, CRenderHost* pManager, LPCTSTR pstrText, int iFont, UINT)
{
    // uStyle is ignored, and the result is the extent of a single unwrapped line in the selected
    // font.
    SIZE size = {};
    if (!hDC || !pManager || !pstrText) return size;
    const CSelectObject select(hDC, pManager->GetFont(iFont));
    ::GetTextExtentPoint32W(hDC, pstrText, static_cast<int>(std::wcslen(pstrText)), &size);
    return size;
}

void CRenderEngine::DrawHtmlText(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor,
                                 RECT* pLinks, CSkinString* sLinks, int& nLinkRects, int iFont, UINT uStyle)
{
    CMarkupText::Draw(hDC, pManager, rc, pstrText, dwTextColor, pLinks, sLinks, nLinkRects, iFont, uStyle);
}

void CRenderEngine::CheckAlphaColor(DWORD& dwColor)
{
    // Black colours of any alpha get blue 1, so 0xFF000000 becomes 0xFF000001; other colours are
    // unchanged.
    if ((dwColor & 0x00FFFFFF) == 0) dwColor += 1;
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color)
{
    // Alpha 0 draws nothing on either path.
    if (AlphaOf(color) == 0) return;
    CPixelTarget target;
    if (target.Open(hDC)) {
        target.FillSolid(rc, color);
        return;
    }
    if (!CGdiplusSession::Start()) return;
    Gdiplus::Graphics graphics(hDC);
    // GDI+ takes the 0xAARRGGBB value as it is and blends it when it is translucent.
    const Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps)
{
    // The gradient's alpha is the average of the two colours' alphas, so 0xFF and 0x80 give 191;
    // the alpha of each colour plays no other part.
    const BYTE alpha = static_cast<BYTE>((AlphaOf(dwFirst) + AlphaOf(dwSecond)) / 2);
    // An empty or inverted rectangle draws nothing, opaque or not.
    if (alpha == 0 || rc.right <= rc.left || rc.bottom <= rc.top) return;
    CPixelTarget target;
    if (target.Open(hDC)) {
        target.FillGradient(rc, dwFirst, dwSecond, bVertical, alpha);
        return;
    }
    // Opaque gradients go straight to GradientFill, or to bands where that fails.
    if (alpha == 0xFF) {
        DrawOpaqueGradient(hDC, rc, dwFirst, dwSecond, bVertical, nSteps);
        return;
    }
    // A translucent gradient is drawn opaque into a temporary 32-bit bitmap and blended with the
    // constant alpha; without AC_SRC_ALPHA the temporary's own alpha bytes play no part.
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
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
    // A GDI pen drops the colour's alpha. rc serves as two points: the line runs from its top-left
    // corner to its bottom-right corner.
    const CPenHandle hPen(::CreatePen(nStyle, nSize, ToColorRef(dwPenColor)));
    const CSelectObject select(hDC, hPen.Get());
    ::MoveToEx(hDC, rc.left, rc.top, nullptr);
    ::LineTo(hDC, rc.right, rc.bottom);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int)
{
    // The style argument is unused; a transparent colour or a width that is not positive draws
    // nothing.
    if (AlphaOf(dwPenColor) == 0 || nSize <= 0) return;
    CPixelTarget target;
    // A frame with room inside it is four bands of the pen's width, the pixels the pen below writes.
    if (rc.right - rc.left > 2 * nSize && rc.bottom - rc.top > 2 * nSize && target.Open(hDC)) {
        // Top and bottom bands span the full width and the sides fill only the space between them,
        // so no pixel is covered twice. Example: rc (0, 0, 10, 10) with nSize 2 gives (0, 0, 10,
        // 2), (0, 8, 10, 10), (0, 2, 2, 8) and (8, 2, 10, 8).
        target.FillSolid({rc.left, rc.top, rc.right, rc.top + nSize}, dwPenColor);
        target.FillSolid({rc.left, rc.bottom - nSize, rc.right, rc.bottom}, dwPenColor);
        target.FillSolid({rc.left, rc.top + nSize, rc.left + nSize, rc.bottom - nSize}, dwPenColor);
        target.FillSolid({rc.right - nSize, rc.top + nSize, rc.right, rc.bottom - nSize}, dwPenColor);
        return;
    }
    if (!CGdiplusSession::Start()) return;
    Gdiplus::Graphics graphics(hDC);
    const Gdiplus::Pen pen(Gdiplus::Color(dwPenColor), static_cast<Gdiplus::REAL>(nSize));
    // The frame lies inside rc: the pen's centre line runs half a pen width (less half a pixel) inside
    // the outline from (left, top) to (right - 1, bottom - 1). This is what inset pen alignment draws,
    // done explicitly because not every GDI+ implementation honours that alignment.
    const Gdiplus::REAL inset = static_cast<Gdiplus::REAL>(nSize - 1) / 2;
    // Example: nSize 1 gives inset 0 and a rectangle from left to right - 1; nSize 3 puts the
    // centre line one pixel inside the outline.
    graphics.DrawRectangle(
        &pen, static_cast<Gdiplus::REAL>(rc.left) + inset, static_cast<Gdiplus::REAL>(rc.top) + inset,
        static_cast<Gdiplus::REAL>(rc.right - rc.left - nSize), static_cast<Gdiplus::REAL>(rc.bottom - rc.top - nSize));
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor,
                                  int nStyle)
{
    const CPenHandle hPen(::CreatePen(nStyle, nSize, ToColorRef(dwPenColor)));
    const CSelectObject selectPen(hDC, hPen.Get());
    // The null brush leaves the inside unfilled; the colour's alpha is dropped, since GDI has
    // none.
    const CSelectObject selectBrush(hDC, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(hDC, rc.left, rc.top, rc.right, rc.bottom, width, height);
}

HBITMAP CRenderEngine::CreateARGB32Bitmap(HDC hDC, int cx, int cy, BYTE** pBits)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A positive height makes the DIB bottom-up, the row order CPixelTarget expects of a surface.
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(cx) * static_cast<DWORD>(cy) * 4;
    // pBits receives the pointer to the pixels; the caller owns the returned bitmap.
    return ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(pBits), nullptr, 0);
}

DWORD CRenderEngine::AdjustColor(DWORD dwColor, short H, short S, short L)
{
    // H 180, S 100 and L 100 are neutral: the hue moves by H - 180 degrees, and saturation and
    // lightness are scaled by S and L percent.
    if (H == 180 && S == 100 && L == 100) return dwColor;
    THsl hsl = RgbToHsl(RedOf(dwColor) / 255.0, GreenOf(dwColor) / 255.0, BlueOf(dwColor) / 255.0);
    hsl.h += H - 180;
    // Wraps the shifted hue into [0, 360) and turns it into a fraction of a turn. Example: hue 10
    // with H 0 becomes -170, then 190, then 190 / 360.
    if (hsl.h <= 0.0) hsl.h += 360.0;
    hsl.h = std::fmod(hsl.h, 360.0) / 360.0;
    hsl.s = std::min(hsl.s * S / 100.0, 1.0);
    hsl.l = std::min(hsl.l * L / 100.0, 1.0);
    // With no saturation the colour is grey, and every channel equals the lightness.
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
    // The original alpha byte is kept.
    return (dwColor & 0xFF000000) | (static_cast<DWORD>(ToByte(r)) << 16) | (static_cast<DWORD>(ToByte(g)) << 8) |
           ToByte(b);
}

}  // namespace SkinUI
