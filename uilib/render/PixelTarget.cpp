/*
 * Keeps a process-wide list of registered 32-bit bitmaps and, through CPixelTarget, writes fills,
 * gradients and bitmap copies straight into the pixels of a registered bottom-up surface selected
 * into a memory context. Open must succeed before any fill: it matches the context's bitmap
 * against the list, records the logical-to-device offset and the clip as device rectangles, and
 * flushes GDI. Each fill then converts its rectangle with ToDevice, walks the clipped spans with
 * ForEachSpan and finds rows through Row, blending with integer arithmetic that rounds each
 * channel to nearest. A slim reader/writer lock guards the list, and lookups copy a record out
 * before checking the live bitmap.
 */
#include "render/PixelTarget.h"

#include "base/Handles.h"

#include <algorithm>
#include <memory>

namespace SkinUI {

namespace {

// One registration: the bitmap handle, its first pixel, its size in pixels and its row order.
// Lookups match on the handle alone; the other fields are then checked against the live bitmap.
struct TSurface {
    HBITMAP hBitmap;
    DWORD* pBits;
    SIZE size;
    bool bTopDown;
};

// Managers on several threads may register surfaces; the list is short (one per window).
SRWLOCK g_lock = SRWLOCK_INIT;
// Can hold a handle more than once if it is registered twice; FindSurface takes the first record
// and Unregister removes them all.
std::vector<TSurface> g_aSurfaces;

// The registration of hBitmap, when the handle still names the 32-bit bitmap registered rather than a
// later one that reused it.
bool FindSurface(HBITMAP hBitmap, TSurface& surface)
{
    ::AcquireSRWLockShared(&g_lock);
    // The record is copied under the shared lock, and the comparison with the live bitmap below
    // runs on that copy after the lock is released.
    const auto it = std::find_if(g_aSurfaces.begin(), g_aSurfaces.end(),
                                 [hBitmap](const TSurface& s) { return s.hBitmap == hBitmap; });
    const bool bFound = it != g_aSurfaces.end();
    if (bFound) surface = *it;
    ::ReleaseSRWLockShared(&g_lock);
    DIBSECTION dib = {};
    // A handle that no longer names the registered bitmap fails here, because GetObjectW then does
    // not fill a whole DIBSECTION or reports other bits, depth, width or height.
    return bFound && ::GetObjectW(hBitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits == surface.pBits &&
           dib.dsBm.bmBitsPixel == 32 && dib.dsBm.bmWidth == surface.size.cx &&
           dib.dsBm.bmHeight == surface.size.cy;
}

// (value * alpha) / 255 rounded to nearest, as the system's blending rounds.
DWORD Scale(DWORD value, DWORD alpha)
{
    // Adding 127 rounds to nearest: Scale(255, 128) is (32640 + 127) / 255 = 128, and Scale(200,
    // 128) is 100.
    return (value * alpha + 127) / 255;
}

// Premultiplied source over the destination, each of the four channels.
DWORD BlendOver(DWORD dst, DWORD src)
{
    // The destination keeps the share that the source's alpha leaves. Example: source alpha 128
    // with channel 64 over destination 200 gives 64 + Scale(200, 127) = 64 + 100 = 164.
    const DWORD inverse = 255 - (src >> 24);
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD channel = ((src >> shift) & 0xFF) + Scale((dst >> shift) & 0xFF, inverse);
        // The alpha byte goes through the same loop; the cap stops a channel larger than its alpha
        // from carrying into the next byte.
        result |= std::min<DWORD>(channel, 255) << shift;
    }
    return result;
}

// A 0xAARRGGBB colour premultiplied by its own alpha.
DWORD Premultiply(DWORD color)
{
    // Example: 0x80FF0000 becomes 0x80800000, because red is Scale(255, 128) = 128.
    const DWORD alpha = color >> 24;
    return (alpha << 24) | (Scale((color >> 16) & 0xFF, alpha) << 16) | (Scale((color >> 8) & 0xFF, alpha) << 8) |
           Scale(color & 0xFF, alpha);
}

// The source pixel (its own alpha ignored, taken as opaque) over the destination with a constant alpha:
// each channel (source * alpha + destination * (255 - alpha)) / 255, rounded once.
DWORD BlendConstant(DWORD dst, DWORD src, DWORD alpha)
{
    // Forcing alpha 255 makes the result's alpha byte the constant alpha blended over the
    // destination's alpha, in the same way as the colour channels.
    src |= 0xFF000000;
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD channel = (((src >> shift) & 0xFF) * alpha + ((dst >> shift) & 0xFF) * (255 - alpha) + 127) / 255;
        result |= channel << shift;
    }
    return result;
}

// Position pos of len along a gradient from first to second, as the system's gradient fill computes it
// from 16-bit vertex channels (in 64 bits, so a very long gradient cannot overflow); alpha 255.
DWORD GradientPixel(DWORD dwFirst, DWORD dwSecond, unsigned pos, unsigned len)
{
    // Only the three colour channels are interpolated; the alpha byte stays 0xFF.
    DWORD pixel = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const ULONGLONG first = ((dwFirst >> shift) & 0xFF) << 8;
        const ULONGLONG second = ((dwSecond >> shift) & 0xFF) << 8;
        // len must not be zero. Example: 0 to 255 over len 4 at pos 2 is 65280 * 2 / 4 / 256 =
        // 127; pos runs from 0 to len - 1, so the second colour itself is never reached.
        pixel |= static_cast<DWORD>((first * (len - pos) + second * pos) / len / 256) << shift;
    }
    return pixel;
}

}  // namespace

void CPixelTarget::Register(HBITMAP hBitmap, DWORD* pBits, SIZE size, bool bTopDown)
{
    // Null handles, null bits and empty sizes are ignored and nothing is registered.
    if (hBitmap == nullptr || pBits == nullptr || size.cx <= 0 || size.cy <= 0) return;
    ::AcquireSRWLockExclusive(&g_lock);
    g_aSurfaces.push_back(TSurface{hBitmap, pBits, size, bTopDown});
    ::ReleaseSRWLockExclusive(&g_lock);
}

void CPixelTarget::Unregister(HBITMAP hBitmap)
{
    ::AcquireSRWLockExclusive(&g_lock);
    // Removes every record of the handle, so a handle registered twice leaves none.
    g_aSurfaces.erase(std::remove_if(g_aSurfaces.begin(), g_aSurfaces.end(),
                                     [hBitmap](const TSurface& s) { return s.hBitmap == hBitmap; }),
                      g_aSurfaces.end());
    ::ReleaseSRWLockExclusive(&g_lock);
}

bool CPixelTarget::Open(HDC hDC)
{
    // Only a memory context holds a selected bitmap whose pixels can be written.
    if (hDC == nullptr || ::GetObjectType(hDC) != OBJ_MEMDC) return false;
    TSurface surface = {};
    const auto hBitmap = static_cast<HBITMAP>(::GetCurrentObject(hDC, OBJ_BITMAP));
    // Row assumes bottom-up rows, so a top-down image cannot be opened as a surface.
    if (!FindSurface(hBitmap, surface) || surface.bTopDown) return false;
    // With MM_TEXT and no world transform, logical to device is a pure translation, which is kept
    // as m_ptOffset.
    if (::GetMapMode(hDC) != MM_TEXT || ::GetGraphicsMode(hDC) != GM_COMPATIBLE) return false;
    POINT ptViewport = {};
    POINT ptWindow = {};
    ::GetViewportOrgEx(hDC, &ptViewport);
    ::GetWindowOrgEx(hDC, &ptWindow);
    // Example: viewport origin (10, 0) and window origin (0, 5) give the offset (10, -5).
    m_ptOffset = POINT{ptViewport.x - ptWindow.x, ptViewport.y - ptWindow.y};
    m_pBits = surface.pBits;
    m_size = surface.size;
    m_aClip.clear();
    const CRegionHandle hRgn(::CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 1 with a clip, 0 without one and -1 on failure; the region it fills is in
    // device coordinates, which is what m_aClip holds.
    const int iClip = ::GetClipRgn(hDC, hRgn.Get());
    if (iClip < 0) return false;
    if (iClip == 0) {
        m_aClip.push_back(RECT{0, 0, m_size.cx, m_size.cy});
    } else {
        RECT rcBox = {};
        if (::GetRgnBox(hRgn.Get(), &rcBox) == SIMPLEREGION) {
            m_aClip.push_back(rcBox);
        } else {
            // A first call with no buffer returns the size that the region data needs.
            const DWORD cbData = ::GetRegionData(hRgn.Get(), 0, nullptr);
            if (cbData < sizeof(RGNDATAHEADER)) return false;
            const std::unique_ptr<BYTE[]> data(new BYTE[cbData]);
            auto* pData = reinterpret_cast<RGNDATA*>(data.get());
            if (::GetRegionData(hRgn.Get(), cbData, pData) == 0) return false;
            const auto* pRects = reinterpret_cast<const RECT*>(pData->Buffer);
            // The rectangles of a GDI region do not overlap, so ForEachSpan visits each pixel once
            // and no pixel is blended twice.
            m_aClip.assign(pRects, pRects + pData->rdh.nCount);
        }
    }
    // What GDI has queued for this surface lands before the pixels are written.
    ::GdiFlush();
    return true;
}

RECT CPixelTarget::ToDevice(const RECT& rc) const
{
    RECT rcDevice = rc;
    ::OffsetRect(&rcDevice, m_ptOffset.x, m_ptOffset.y);
    // Clamping can leave left >= right or top >= bottom; ForEachSpan's IntersectRect then yields
    // nothing.
    rcDevice.left = std::max<LONG>(rcDevice.left, 0);
    rcDevice.top = std::max<LONG>(rcDevice.top, 0);
    rcDevice.right = std::min<LONG>(rcDevice.right, m_size.cx);
    rcDevice.bottom = std::min<LONG>(rcDevice.bottom, m_size.cy);
    return rcDevice;
}

DWORD* CPixelTarget::Row(int y) const
{
    // In bottom-up storage the first row in memory is the bottom one. Example: with height 100,
    // row 0 starts 99 strides in.
    return m_pBits + static_cast<size_t>(m_size.cy - 1 - y) * static_cast<size_t>(m_size.cx);
}

template <class Fill>
void CPixelTarget::ForEachSpan(const RECT& rcDevice, Fill fill) const
{
    for (const RECT& rcClip : m_aClip) {
        RECT rcSpan = {};
        if (!::IntersectRect(&rcSpan, &rcDevice, &rcClip)) continue;
        for (LONG y = rcSpan.top; y < rcSpan.bottom; ++y) {
            fill(Row(y), rcSpan.left, rcSpan.right, y);
        }
    }
}

void CPixelTarget::FillSolid(const RECT& rc, DWORD color) const
{
    const DWORD alpha = color >> 24;
    // Fully transparent colours write nothing; opaque ones replace the pixels, and translucent
    // ones are premultiplied once and blended over each pixel.
    if (alpha == 0) return;
    const RECT rcDevice = ToDevice(rc);
    const DWORD pixel = Premultiply(color);
    if (alpha == 255) {
        ForEachSpan(rcDevice,
                    [pixel](DWORD* pRow, LONG left, LONG right, LONG) { std::fill(pRow + left, pRow + right, pixel); });
        return;
    }
    ForEachSpan(rcDevice, [pixel](DWORD* pRow, LONG left, LONG right, LONG) {
        for (LONG x = left; x < right; ++x)
            pRow[x] = BlendOver(pRow[x], pixel);
    });
}

void CPixelTarget::FillGradient(const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, BYTE alpha) const
{
    if (alpha == 0 || rc.right <= rc.left || rc.bottom <= rc.top) return;
    RECT rcWhole = rc;
    ::OffsetRect(&rcWhole, m_ptOffset.x, m_ptOffset.y);
    const RECT rcDevice = ToDevice(rc);
    const LONG origin = bVertical ? rcWhole.top : rcWhole.left;
    const unsigned len = static_cast<unsigned>(bVertical ? rcWhole.bottom - rcWhole.top : rcWhole.right - rcWhole.left);
    const auto at = [&](LONG x, LONG y) {
        return GradientPixel(dwFirst, dwSecond, static_cast<unsigned>((bVertical ? y : x) - origin), len);
    };
    ForEachSpan(rcDevice, [&](DWORD* pRow, LONG left, LONG right, LONG y) {
        for (LONG x = left; x < right; ++x)
            pRow[x] = alpha == 255 ? at(x, y) : BlendConstant(pRow[x], at(x, y), alpha);
    });
}

bool CPixelTarget::DrawBitmap(int xDest, int yDest, HBITMAP hSource, int x, int y, int cx, int cy, bool bBlend) const
{
    TSurface source = {};
    if (hSource == nullptr || !FindSurface(hSource, source) || x < 0 || y < 0 || cx <= 0 || cy <= 0 ||
        x + cx > source.size.cx || y + cy > source.size.cy)
        return false;
    const DWORD* pSource = source.pBits;
    const size_t nStride = static_cast<size_t>(source.size.cx);
    const bool bTopDown = source.bTopDown;
    const LONG nHeight = source.size.cy;
    // Device position of the source's (x, y).
    const LONG left = xDest + m_ptOffset.x;
    const LONG top = yDest + m_ptOffset.y;
    const RECT rcDevice = ToDevice(RECT{xDest, yDest, xDest + cx, yDest + cy});
    ForEachSpan(rcDevice, [&](DWORD* pRow, LONG from, LONG to, LONG yRow) {
        // ySource is the source row counted from the top; for a bottom-up source it is flipped to
        // find the row in memory.
        const LONG ySource = y + yRow - top;
        const DWORD* pFrom = pSource + static_cast<size_t>(bTopDown ? ySource : nHeight - 1 - ySource) * nStride +
                             static_cast<size_t>(x + from - left);
        if (!bBlend) {
            std::copy(pFrom, pFrom + (to - from), pRow + from);
            return;
        }
        for (LONG i = from; i < to; ++i, ++pFrom) {
            const DWORD src = *pFrom;
            // Pixels with alpha 255 replace the destination, pixels that are all zero leave it as
            // it is, and all others are blended over it.
            if (src >= 0xFF000000) {
                pRow[i] = src;
            } else if (src != 0) {
                pRow[i] = BlendOver(pRow[i], src);
            }
        }
    });
    return true;
}

}  // namespace SkinUI
