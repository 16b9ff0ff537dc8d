// Fills written straight into the pixels of a registered 32-bit off-screen surface.
#pragma once

#include "base/UIDefines.h"

#include <vector>

namespace SkinUI {

// A paint manager's off-screen surface is a 32-bit bottom-up DIB section of premultiplied pixels. Going
// through GDI+ or GDI for a single rectangle costs far more than the pixels it writes, so a surface whose
// bitmap is registered here is filled directly, with the same pixels the system path writes: an opaque
// colour or gradient replaces the pixels (alpha 255), a translucent one is blended over them (source
// over, premultiplied). The device context's clip region and its origin are honoured; a context with any
// other mapping mode or a world transform is left to the system path. Decoded images are registered too
// (top-down), so that they can be drawn into a surface pixel by pixel: the system does not tell a
// bitmap's row order reliably.
class SKINUI_API CPixelTarget {
public:
    // Registers the bitmap whose cx x cy pixels start at pBits, rows from the bottom up (a surface) or
    // from the top down (an image); it must stay registered only while it lives. Unregistering one never
    // registered does nothing.
    static void Register(HBITMAP hBitmap, DWORD* pBits, SIZE size, bool bTopDown = false);
    static void Unregister(HBITMAP hBitmap);

    // Opens the surface selected into hDC; false (use the system path) when there is none, it is not
    // registered or the context maps coordinates other than by an offset.
    bool Open(HDC hDC);

    // Fills rc (logical coordinates) with a 0xAARRGGBB colour.
    void FillSolid(const RECT& rc, DWORD color) const;
    // A two-colour linear gradient over rc, dwFirst at the top (vertical) or the left, blended with the
    // constant alpha (255 replaces the pixels).
    void FillGradient(const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, BYTE alpha) const;
    // The cx x cy pixels at (x, y) of hSource, a registered bitmap, at (xDest, yDest) unscaled: copied, or
    // with bBlend blended as premultiplied pixels over the surface. False, drawing nothing, when hSource
    // is not registered or the area is not all inside it.
    bool DrawBitmap(int xDest, int yDest, HBITMAP hSource, int x, int y, int cx, int cy, bool bBlend) const;

private:
    // rc in device coordinates, cut to the surface.
    RECT ToDevice(const RECT& rc) const;
    // Calls fill(row, left, right, y) for every span of rcDevice inside the clip.
    template <class Fill>
    void ForEachSpan(const RECT& rcDevice, Fill fill) const;
    // The start of surface row y (0 at the top).
    DWORD* Row(int y) const;

    DWORD* m_pBits = nullptr;
    SIZE m_size = {};
    POINT m_ptOffset = {};      // device = logical + offset
    std::vector<RECT> m_aClip;  // the clip's rectangles, device coordinates; one spans all without a clip
};

}  // namespace SkinUI
