// Static drawing routines: colours, gradients, lines and rectangles into a device context.
#pragma once

#include "core/UIDefines.h"

namespace SkinUI {

class CPaintManagerUI;

// Colours are 0xAARRGGBB. DrawColor and DrawRect blend with the colour's alpha through GDI+ and draw
// nothing for alpha 0 (so "0x444444" is invisible); DrawLine and DrawRoundRect use plain GDI pens, which
// ignore alpha. Targets are usually the paint manager's 32-bit off-screen buffer.
class SKINUI_API CRenderEngine {
public:
    // Draws an image descriptor in rcItem, clipped to rcPaint; false when nothing was drawn.
    // Filled in with image drawing.
    static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                                LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr, HINSTANCE instance = nullptr);

    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    // A two-colour linear gradient, dwFirst at the top (vertical) or left. The two alphas are averaged:
    // 0 draws nothing, below 255 the gradient is blended with that constant alpha. nSteps is used only
    // where the system cannot draw gradients itself.
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps);
    // A line from (left, top) to (right, bottom) with a pen of the given width, colour and Win32 pen style.
    static void DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
    // A frame of width nSize drawn inside rc (its right and bottom edges included); nStyle is not used.
    static void DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
    // An unfilled rounded rectangle with corner ellipse width x height.
    static void DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor,
                              int nStyle = PS_SOLID);

    // A cx x cy 32-bit bottom-up DIB section; *pBits receives its pixels.
    static HBITMAP CreateARGB32Bitmap(HDC hDC, int cx, int cy, BYTE** pBits);

    // Moves the hue by H - 180 degrees and multiplies saturation by S / 100 and lightness by L / 100;
    // (180, 100, 100) returns the colour unchanged. Alpha is kept.
    static DWORD AdjustColor(DWORD dwColor, short H, short S, short L);
};

}  // namespace SkinUI
