// The records of the font and image tables that windows and the process keep, as drawing reads them.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"

namespace SkinUI {

// A font of the window's or the process's font table.
struct SKINUI_API TFontInfo {
    int id = -1;            // -1 for a default font
    HFONT hFont = nullptr;  // owned by the table
    CSkinString sFontName;  // as the font was created (the system face when none was given)
    int iSize = 0;          // pixels at 100 %
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    bool bDefault = false;  // made by SetDefaultFont
    TEXTMETRICW tm = {};    // tmHeight 0: not measured yet
};

// An image of the window's or the process's image table. The table owns the record, the bitmap and
// the pixel buffers (allocated with new[]); CRenderEngine::FreeImage frees them.
struct SKINUI_API TImageInfo {
    HBITMAP hBitmap = nullptr;  // 32-bit DIB section, premultiplied alpha
    LPBYTE pBits = nullptr;     // separate pixel memory when the loader provides it
    LPBYTE pSrcBits = nullptr;  // untouched copy of pBits for images under colour adjustment
    int nX = 0;                 // width
    int nY = 0;                 // height
    bool bAlpha = false;        // some pixel is not fully opaque
    bool bUseHSL = false;       // follows the global hue/saturation/lightness adjustment
    CSkinString sResType;       // non-empty for images read from an executable resource of that type
    DWORD dwMask = 0;           // colour made transparent when loading, 0 for none
    int delay = 0;              // milliseconds, for frames of animated images
};

}  // namespace SkinUI
