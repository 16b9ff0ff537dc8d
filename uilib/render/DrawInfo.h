// The parsed form of an image descriptor.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"

namespace SkinUI {

class CRenderHost;

// An image descriptor such as "file='btn.png' source='0,0,160,40' corner='5,5,5,5'" parsed once.
// Grammar: pairs key='value' separated by one space; parsing stops at the first malformed pair and
// keeps what it had (a value without its closing quote is dropped; after two pairs without a space
// between them only the first counts). A text without pairs is the image name itself. The modifier is
// parsed after the descriptor, so its keys win. Rectangles are "left,top,right,bottom"; colours are
// hexadecimal 0xAARRGGBB with an optional "#" or "0x". Without a manager the scale is 100 %.
struct SKINUI_API TDrawInfo {
    // Alignment flags of "align" and "valign".
    enum : UINT {
        ALIGN_CENTER = 0x1,
        ALIGN_RIGHT = 0x2,
        ALIGN_VCENTER = 0x4,
        ALIGN_BOTTOM = 0x8,
    };
    // Numbers are limited to this magnitude so that placement arithmetic cannot overflow.
    static const int kMaxNumber = 1000000;

    TDrawInfo();
    void Parse(LPCTSTR pStrImage, LPCTSTR pStrModify, CRenderHost* pManager);
    // Empties the texts (the resource type stays) and resets every other field.
    void Clear();

    CSkinString sDrawString;
    CSkinString sDrawModify;
    CSkinString sImageName;  // "file" or "res"
    CSkinString sResType;    // "restype": executable-resource type, empty for files
    RECT rcDest;             // relative to the control, scaled
    RECT rcSource;           // image pixels; all zero for the whole image
    RECT rcCorner;           // unstretched border widths
    DWORD dwMask;            // colour made transparent when the image is loaded
    BYTE uFade;              // constant opacity, 255 opaque
    bool bHole;              // leave the middle part out
    bool bTiledX;
    bool bTiledY;
    bool bHSL;
    RECT rcPadding;  // moves the placed image
    UINT uAlign;     // ALIGN_* flags
    int width;       // requested raster size of scalable images, scaled
    int height;
    DWORD dwFillColor;  // fill colour of scalable images

private:
    void ParsePairs(LPCTSTR pstr, CRenderHost* pManager);
    void ApplyPair(const CSkinString& key, const CSkinString& value, CRenderHost* pManager);
    // At a display scale other than 100 % a skin may ship "name@150.png" with 100 % coordinates.
    void UseScaledVariant(CRenderHost* pManager);
};

}  // namespace SkinUI
