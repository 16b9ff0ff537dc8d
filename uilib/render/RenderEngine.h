// Static drawing routines: images, colours, gradients, lines, rectangles and texts into a device context.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"
#include "render/DrawInfo.h"
#include "skin/StringOrId.h"

namespace Gdiplus {
class Image;
}

namespace SkinUI {

class CControlUI;
class CPaintManagerUI;
class CRenderHost;
class CStdPtrArray;
struct TImageInfo;

// Colours are 0xAARRGGBB. DrawColor and DrawRect blend with the colour's alpha through GDI+ (DrawColor
// and DrawGradient write the same pixels directly on a surface registered with CPixelTarget) and draw
// nothing for alpha 0 (so "0x444444" is invisible); DrawLine and DrawRoundRect use plain GDI pens, which
// ignore alpha. Targets are usually the paint manager's 32-bit off-screen buffer, whose pixels hold
// premultiplied alpha: images are blended with per-pixel alpha, so transparency survives.
class SKINUI_API CRenderEngine {
public:
    // Image loading; the records belong to the caller (normally the manager's image cache).
    // Reads and decodes a named image (an alias of the resource index replaces the name when no type
    // is given). SVG images are rasterised at the manager's scale unless width and height are asked for.
    static TImageInfo* LoadImageW(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0, int width = 0, int height = 0,
                                  DWORD fillColor = 0, CRenderHost* pManager = nullptr, HINSTANCE instance = nullptr);
    static TImageInfo* LoadImageW(STRINGorID bitmap, LPCTSTR type = nullptr, DWORD mask = 0, int width = 0,
                                  int height = 0, DWORD fillColor = 0, CRenderHost* pManager = nullptr,
                                  HINSTANCE instance = nullptr);
    static TImageInfo* LoadImageW(UINT id, LPCTSTR type = nullptr, DWORD mask = 0, int width = 0, int height = 0,
                                  DWORD fillColor = 0, CRenderHost* pManager = nullptr, HINSTANCE instance = nullptr);
    // Null when the bytes are neither a supported raster image nor a usable SVG.
    static TImageInfo* LoadImageFromMemory(LPBYTE pData, DWORD dwSize, DWORD mask, int width, int height,
                                           DWORD fillColor, CRenderHost* pManager);
    // The bytes only (0 and a null buffer when not found); free them with FreeMemory.
    static DWORD LoadImage2Memory(const STRINGorID& bitmap, LPCTSTR type, LPBYTE& pData, HINSTANCE instance);
    static void FreeMemory(LPBYTE& pData);
    static void FreeImage(TImageInfo* pInfo, bool bDelete = true);
    // Every frame of a GIF, in order, appended to aFrames as new records (premultiplied, no mask) with
    // their delays in milliseconds; the caller frees each with FreeImage. False, with nothing appended,
    // when the bytes are not a GIF.
    static bool LoadGifImageFromMemory(LPBYTE pData, DWORD dwSize, CStdPtrArray& aFrames);
    // A GDI+ image over a private copy of the bytes, read by name like LoadImage2Memory, or given. Null
    // when nothing was read or GDI+ cannot decode it; the caller deletes the image. GDI+ must be
    // running, as it is while any paint manager exists.
    static Gdiplus::Image* GdiplusLoadImage(LPCTSTR pstrPath);
    static Gdiplus::Image* GdiplusLoadImage(LPVOID pData, UINT nSize);

    // Draws an image descriptor in rcItem where it meets rcPaint; false when the manager, the context or
    // the image is missing. True also when nothing was visible.
    static bool DrawImageString(HDC hDC, CRenderHost* pManager, const RECT& rcItem, const RECT& rcPaint,
                                LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr, HINSTANCE instance = nullptr);
    static bool DrawImageInfo(HDC hDC, CRenderHost* pManager, const RECT& rcItem, const RECT& rcPaint,
                              const TDrawInfo* pDrawInfo, HINSTANCE instance = nullptr);
    // Draws a descriptor's image as an icon: at its own size (the source part, or the whole image)
    // placed in rcItem by MakeFitIconDest with pstrAlign, where DrawImageString would stretch it. The
    // descriptor's own "dest" and alignment are replaced. Fails as DrawImageString does.
    static bool DrawIconImageString(HDC hDC, CRenderHost* pManager, const RECT& rcItem, const RECT& rcPaint,
                                    LPCTSTR pStrImage, LPCTSTR pstrAlign, LPCTSTR pStrModify = nullptr,
                                    HINSTANCE instance = nullptr);
    // Where an icon of szIcon goes in rcControl, relative to its top-left corner (as a "dest"):
    // "center" centred both ways, "vcenter" on the left edge centred vertically, "hcenter" on the top
    // edge centred horizontally, "left" or anything else in the top-left corner. A larger icon is cut
    // to the control; a negative size counts as 0.
    static RECT MakeFitIconDest(const RECT& rcControl, SIZE szIcon, LPCTSTR pstrAlign);
    // Where a descriptor's image goes inside rcItem: destination, alignment and padding applied, cut at
    // rcItem's right and bottom edges.
    static RECT PlaceImage(const RECT& rcItem, const TDrawInfo& drawInfo);
    // Draws rcSource of the bitmap into rcDest with rcCorners kept unstretched (nine-part scaling); the
    // middle is stretched or tiled, or left out with bHole. Blends (per-pixel alpha, constant alpha
    // uFade) when bAlpha is set or uFade is below 255, else copies. Only pieces meeting rcPaint are drawn.
    static void DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rcDest, const RECT& rcPaint, const RECT& rcSource,
                          const RECT& rcCorners, bool bAlpha, BYTE uFade = 255, bool bHole = false,
                          bool bTiledX = false, bool bTiledY = false);

    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    // A two-colour linear gradient, dwFirst at the top (vertical) or left. The two alphas are averaged:
    // 0 draws nothing (nor does an empty or inverted rc), below 255 the gradient is blended with that
    // constant alpha. nSteps is used only where the system cannot draw gradients itself.
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps);
    // A line from (left, top) to (right, bottom) with a pen of the given width, colour and Win32 pen style.
    static void DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
    // A frame of width nSize drawn inside rc (its right and bottom edges included); nStyle is not used.
    static void DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
    // An unfilled rounded rectangle with corner ellipse width x height.
    static void DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor,
                              int nStyle = PS_SOLID);

    // Plain text in the manager's font iFont (the default font for an unknown id), with DrawText format
    // flags. Layered windows and managers set to GDI+ text draw through GDI+ (alpha kept); DT_CALCRECT
    // then only measures into rc. Otherwise GDI draws it; a text holding "&#xHHHH;" draws that one glyph.
    static void DrawTextW(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor, int iFont,
                          UINT uStyle);
    // The same over a background filled with DrawColor.
    static void DrawTextW(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor, int iFont,
                          UINT uStyle, DWORD dwTextBKColor);
    // The text's size as one line in the font; 0 x 0 without a text or a manager. uStyle is not used.
    static SIZE GetTextSize(HDC hDC, CRenderHost* pManager, LPCTSTR pstrText, int iFont, UINT uStyle);
    // Markup text (see CMarkupText). nLinkRects gives the capacity of the link arrays and receives the
    // number of links found; with DT_CALCRECT nothing is drawn and rc receives the size needed.
    static void DrawHtmlText(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor,
                             RECT* pLinks, CSkinString* sLinks, int& nLinkRects, int iFont, UINT uStyle);

    // Makes pure black 0x..000001 (for code that treats black as transparent).
    static void CheckAlphaColor(DWORD& dwColor);

    // A cx x cy 32-bit bottom-up DIB section; *pBits receives its pixels.
    static HBITMAP CreateARGB32Bitmap(HDC hDC, int cx, int cy, BYTE** pBits);
    // A snapshot of rc (client coordinates, rc.left and rc.top at least 0) as a new 32-bit DIB section
    // of rc's size: the control, or the manager's whole tree up to but not including pStopControl,
    // painted off-screen, then covered with dwFilterColor when its alpha is not 0. The caller deletes
    // the bitmap. Null without a manager, control or root, or for an empty rc.
    static HBITMAP GenerateBitmap(CPaintManagerUI* pManager, CControlUI* pControl, RECT rc, DWORD dwFilterColor = 0);
    static HBITMAP GenerateBitmap(CPaintManagerUI* pManager, RECT rc, CControlUI* pStopControl = nullptr,
                                  DWORD dwFilterColor = 0);

    // Moves the hue by H - 180 degrees and multiplies saturation by S / 100 and lightness by L / 100;
    // (180, 100, 100) returns the colour unchanged. Alpha is kept.
    static DWORD AdjustColor(DWORD dwColor, short H, short S, short L);
    // Recomputes an image under colour adjustment (bUseHSL set on the record, both its pixel buffers
    // present) from its kept source pixels: adjusted with AdjustColor when bUseHSL is true, copied back
    // unchanged when false. Other images, including every decoded one, are left alone.
    static void AdjustImage(bool bUseHSL, TImageInfo* pInfo, short H, short S, short L);
};

}  // namespace SkinUI
