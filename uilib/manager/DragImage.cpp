// Pictures for drag and drop: the metafile offered with a dragged picture and the bitmap of dropped data.
#include "manager/DragImage.h"

#include "base/Handles.h"
#include "manager/WindowSurface.h"

#include <shellapi.h>

namespace SkinUI {

namespace {

// A bitmap of a packed device-independent bitmap, checked against the size of the block holding it.
HBITMAP BitmapFromDib(HGLOBAL hGlobal)
{
    // GlobalSize is read before locking because it is the bound for every later check: the header,
    // the colour table and all pixel rows must fit inside this many bytes.
    const SIZE_T nSize = ::GlobalSize(hGlobal);
    const auto* pInfo = static_cast<const BITMAPINFO*>(::GlobalLock(hGlobal));
    // A block that cannot be locked gives null; nothing is locked, so there is nothing to unlock.
    if (pInfo == nullptr) return nullptr;
    HBITMAP hBitmap = nullptr;
    const BITMAPINFOHEADER& header = pInfo->bmiHeader;
    // Only uncompressed (BI_RGB), single-plane bitmaps with a positive width and a non-zero height
    // are drawn. A negative height marks a top-down bitmap and is accepted.
    if (nSize >= sizeof(BITMAPINFOHEADER) && header.biSize >= sizeof(BITMAPINFOHEADER) && header.biSize <= nSize &&
        header.biWidth > 0 && header.biHeight != 0 && header.biPlanes == 1 && header.biCompression == BI_RGB &&
        header.biBitCount >= 1 && header.biBitCount <= 32) {
        // Colour-table entries: biClrUsed when set, otherwise 2^bits for 8 bits or fewer (8 bits
        // gives 256 entries, 1024 bytes), and none above 8 bits.
        const ULONGLONG nColors =
            header.biClrUsed != 0 ? header.biClrUsed : (header.biBitCount <= 8 ? 1ULL << header.biBitCount : 0);
        // Each row is padded to a 4-byte boundary. For example, width 3 at 24 bits is 72 bits, and
        // (72+31)/32*4 gives 12 bytes. The 64-bit arithmetic keeps a huge width from wrapping.
        const ULONGLONG nStride = (static_cast<ULONGLONG>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
        const ULONGLONG nRows = static_cast<ULONGLONG>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
        // The pixels are taken to start right after the colour table. For a 40-byte header, 8
        // bits, width 3 and height 2, the offset is 40+1024=1064, the stride is 4 and the total is
        // 1072 bytes, which must not exceed nSize.
        const ULONGLONG nOffset = header.biSize + nColors * sizeof(RGBQUAD);
        if (nOffset + nStride * nRows <= nSize) {
            const BYTE* pBits = reinterpret_cast<const BYTE*>(pInfo) + nOffset;
            // All rows are copied at the origin. The sign of biHeight in pInfo tells
            // SetDIBitsToDevice which way up the rows are stored.
            hBitmap = CWindowSurface::DrawIntoBitmap(header.biWidth, static_cast<int>(nRows), [&](HDC hDC) {
                ::SetDIBitsToDevice(hDC, 0, 0, static_cast<DWORD>(header.biWidth), static_cast<DWORD>(nRows), 0, 0, 0,
                                    static_cast<UINT>(nRows), pBits, pInfo, DIB_RGB_COLORS);
            });
        }
    }
    ::GlobalUnlock(hGlobal);
    // Null when any check failed. The block is unlocked on both paths.
    return hBitmap;
}

HBITMAP BitmapFromMetafile(HENHMETAFILE hMetafile)
{
    ENHMETAHEADER header = {};
    // A handle whose header cannot be read gives null.
    if (::GetEnhMetaFileHeader(hMetafile, sizeof(header), &header) == 0) return nullptr;
    // rclBounds is inclusive, hence the +1. Bounds from 10 to 109 give a width of 100. The
    // rectangle is moved to the origin so the picture fills the new bitmap.
    const RECT rc = {0, 0, header.rclBounds.right - header.rclBounds.left + 1,
                     header.rclBounds.bottom - header.rclBounds.top + 1};
    return CWindowSurface::DrawIntoBitmap(rc.right, rc.bottom,
                                          [&](HDC hDC) { ::PlayEnhMetaFile(hDC, hMetafile, &rc); });
}

// The first dropped file, when it is a bitmap file.
HBITMAP BitmapFromFiles(HGLOBAL hGlobal)
{
    wchar_t szFile[MAX_PATH] = {};
    // Zero means there is no first file or its name could not be read. LoadImageW returns null for
    // a file that is not a bitmap.
    if (::DragQueryFileW(static_cast<HDROP>(hGlobal), 0, szFile, MAX_PATH) == 0) return nullptr;
    return static_cast<HBITMAP>(
        ::LoadImageW(nullptr, szFile, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

}  // namespace

HENHMETAFILE CDragImage::MetafileOfBitmap(HBITMAP hBitmap)
{
    BITMAP bm = {};
    // A handle that is not a GDI bitmap gives null before any metafile is started.
    if (::GetObjectW(hBitmap, sizeof(bm), &bm) == 0) return nullptr;
    // With no reference DC and no frame, the metafile takes its size from what is recorded into
    // it.
    const HDC hMetaDC = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (hMetaDC == nullptr) return nullptr;
    // A memory DC is needed because a bitmap can only be the source of BitBlt while it is selected
    // into a DC.
    const CMemoryDCHandle hMemDC(::CreateCompatibleDC(hMetaDC));
    if (hMemDC) {
        const CSelectObject select(hMemDC.Get(), hBitmap);
        ::BitBlt(hMetaDC, 0, 0, bm.bmWidth, bm.bmHeight, hMemDC.Get(), 0, 0, SRCCOPY);
    }
    // The metafile is closed and returned even when the memory DC could not be made; in that case
    // it records no drawing.
    return ::CloseEnhMetaFile(hMetaDC);
}

HBITMAP CDragImage::FromMedium(const FORMATETC& fmt, const STGMEDIUM& medium)
{
    HBITMAP hBitmap = nullptr;
    // A branch is taken only when both the clipboard format and the medium type match. Any other
    // pairing, such as CF_DIB in a stream, gives null.
    if (fmt.cfFormat == CF_BITMAP && medium.tymed == TYMED_GDI) {
        // A copy is made, so the returned bitmap belongs to the caller and the medium can be
        // released independently.
        hBitmap = static_cast<HBITMAP>(::CopyImage(medium.hBitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    } else if (fmt.cfFormat == CF_DIB && medium.tymed == TYMED_HGLOBAL) {
        hBitmap = BitmapFromDib(medium.hGlobal);
    } else if (fmt.cfFormat == CF_ENHMETAFILE && medium.tymed == TYMED_ENHMF) {
        hBitmap = BitmapFromMetafile(medium.hEnhMetaFile);
    } else if (fmt.cfFormat == CF_HDROP && medium.tymed == TYMED_HGLOBAL) {
        hBitmap = BitmapFromFiles(medium.hGlobal);
    }
    return hBitmap;
}

}  // namespace SkinUI
