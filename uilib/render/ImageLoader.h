// Decoding skin images into the bitmaps the drawing routines take.
#pragma once

#include "base/UIDefines.h"
#include "skin/StringOrId.h"

namespace SkinUI {

class CStdPtrArray;
struct TImageInfo;

// Reads image bytes by name and decodes them into a 32-bit top-down DIB section with premultiplied
// alpha (blue, green, red, alpha byte order). Raster formats (PNG, JPEG, BMP, GIF's first frame, TGA,
// PSD, HDR, PIC) go through stb_image; anything it rejects is tried as SVG and rasterised. Every
// failure gives null (or 0 bytes); nothing is kept between calls except the decode counter.
class SKINUI_API CImageLoader {
public:
    // Widest or tallest image accepted, so that a damaged header cannot ask for gigabytes.
    static const int kMaxSide = 16384;

    // The bytes of an image: the executable resource of that type (in module, else the resource
    // module) when a type is given, else the resource file of that name (folder or ZIP), else the name
    // as a plain file path. Returns the byte count; 0 with a null buffer when nothing (or nothing but an
    // empty file) was found. Resource bytes get one extra zero byte at the end. Free with FreeMemory.
    static DWORD LoadImage2Memory(const STRINGorID& bitmap, LPCTSTR type, LPBYTE& data, HINSTANCE module);
    static void FreeMemory(LPBYTE& data);

    // Decodes and converts; pixels that equal dwMask (0xAARRGGBB, after premultiplication) become
    // transparent. For SVG: a non-zero fill colour repaints every solid-filled shape opaque; a positive
    // width and height ask for that width with the aspect ratio kept, else the image's own size scaled
    // by nScale percent. The record is new and belongs to the caller (FreeImage(info, true)).
    static TImageInfo* LoadFromMemory(const BYTE* pData, DWORD dwSize, DWORD dwMask, int width, int height,
                                      DWORD fillColor, int nScale);
    // Every frame of a GIF as a new record (converted like LoadFromMemory, without mask) with its delay
    // in milliseconds, appended in order. False, with nothing appended, for bytes that are not a GIF or
    // a frame that cannot be converted.
    static bool LoadGifFrames(const BYTE* pData, DWORD dwSize, CStdPtrArray& aFrames);
    // Deletes the bitmap and pixel buffers and clears the fields; with bDelete also the record.
    static void FreeImage(TImageInfo* pInfo, bool bDelete);

    // How many images were decoded successfully since the process started.
    static LONG GetDecodeCount();
};

}  // namespace SkinUI
