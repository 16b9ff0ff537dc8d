#include "render/ImageLoader.h"
#include "render/PixelTarget.h"

#include "base/Handles.h"
#include "base/StdPtrArray.h"
#include "render/FontImageInfo.h"
#include "skin/ResourceFile.h"
#include "skin/ResourceSettings.h"

#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <nanosvg.h>
#include <nanosvgrast.h>

namespace SkinUI {

namespace {

LONG g_nDecodeCount = 0;

struct TStbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};
struct TImageInfoFree {
    void operator()(TImageInfo* p) const { CImageLoader::FreeImage(p, true); }
};
struct TStbDelaysFree {
    void operator()(int* p) const { stbi_image_free(p); }
};
struct TSvgImageFree {
    void operator()(NSVGimage* p) const { nsvgDelete(p); }
};
struct TSvgRasterizerFree {
    void operator()(NSVGrasterizer* p) const { nsvgDeleteRasterizer(p); }
};

// RGBA pixels of one decoded image.
struct TRgbaImage {
    std::unique_ptr<stbi_uc, TStbFree> stb;  // pixels from the raster decoder
    std::vector<BYTE> svg;                   // or from the SVG rasteriser
    int cx = 0;
    int cy = 0;
    const BYTE* Pixels() const { return stb ? stb.get() : svg.data(); }
};

// Copies bytes into a new buffer with room for a terminating zero.
DWORD CopyToBuffer(const BYTE* pSrc, DWORD dwSize, LPBYTE& data)
{
    if (dwSize == 0 || dwSize == MAXDWORD) return 0;
    data = new (std::nothrow) BYTE[dwSize + 1];
    if (!data) return 0;
    std::memcpy(data, pSrc, dwSize);
    data[dwSize] = 0;
    return dwSize;
}

DWORD ReadResource(const STRINGorID& bitmap, LPCTSTR type, LPBYTE& data, HINSTANCE module)
{
    const HINSTANCE hModule = module ? module : CResourceSettings::GetResourceDll();
    const BYTE* pSrc = nullptr;
    DWORD dwSize = 0;
    return CResourceFile::FindModuleResource(hModule, bitmap.m_lpstr, type, pSrc, dwSize)
               ? CopyToBuffer(pSrc, dwSize, data)
               : 0;
}

DWORD ReadPlainFile(LPCTSTR pstrPath, LPBYTE& data)
{
    const CFileHandle hFile(
        ::CreateFileW(pstrPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile) return 0;
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(hFile.Get(), &size) || size.QuadPart <= 0 || size.QuadPart >= MAXDWORD) return 0;
    const DWORD dwSize = static_cast<DWORD>(size.QuadPart);
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[dwSize + 1]);
    DWORD dwRead = 0;
    if (!buffer || !::ReadFile(hFile.Get(), buffer.get(), dwSize, &dwRead, nullptr) || dwRead != dwSize) return 0;
    buffer[dwSize] = 0;
    data = buffer.release();
    return dwSize;
}

bool DecodeRaster(const BYTE* pData, DWORD dwSize, TRgbaImage& image)
{
    if (dwSize > static_cast<DWORD>(INT_MAX)) return false;
    int channels = 0;
    image.stb.reset(stbi_load_from_memory(pData, static_cast<int>(dwSize), &image.cx, &image.cy, &channels, 4));
    return image.stb != nullptr;
}

// nanosvg keeps colours as 0xAABBGGRR.
unsigned int ToSvgColor(DWORD argb)
{
    return 0xFF000000u | ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

bool IsAcceptableSize(double cx, double cy)
{
    return cx >= 1 && cy >= 1 && cx <= CImageLoader::kMaxSide && cy <= CImageLoader::kMaxSide;
}

// The rasteriser walks a dashed stroke dash by dash; a shape that would take more dashes than this is
// stroked solid, so that an outsized path or a tiny pattern cannot keep it busy for hours.
constexpr double kMaxDashes = 65536;

// The length of the control polygon, at least that of the outline it describes.
double OutlineBound(const NSVGshape& shape)
{
    double length = 0;
    for (const NSVGpath* path = shape.paths; path; path = path->next) {
        for (int i = 0; i + 1 < path->npts; ++i)
            length += std::hypot(path->pts[2 * i + 2] - path->pts[2 * i], path->pts[2 * i + 3] - path->pts[2 * i + 1]);
    }
    return length;
}

void LimitDashes(NSVGimage& svg)
{
    for (NSVGshape* shape = svg.shapes; shape; shape = shape->next) {
        double pattern = 0;
        for (int i = 0; i < shape->strokeDashCount; ++i)
            pattern += std::fabs(shape->strokeDashArray[i]);
        // Written so that an infinite or undefined count drops the dashes too.
        if (shape->strokeDashCount > 0 && !(OutlineBound(*shape) / pattern * shape->strokeDashCount <= kMaxDashes))
            shape->strokeDashCount = 0;
    }
}

bool DecodeSvg(const BYTE* pData, DWORD dwSize, int width, int height, DWORD fillColor, int nScale, TRgbaImage& image)
{
    // The parser writes into its input and needs a terminating zero.
    std::vector<char> text(pData, pData + dwSize);
    text.push_back('\0');
    const std::unique_ptr<NSVGimage, TSvgImageFree> svg(nsvgParse(text.data(), "px", 96.0f));
    if (!svg || !std::isfinite(svg->width) || !std::isfinite(svg->height)) return false;
    if (svg->width <= 0 || svg->height <= 0) return false;
    LimitDashes(*svg);
    if (fillColor != 0) {
        for (NSVGshape* shape = svg->shapes; shape; shape = shape->next) {
            if (shape->fill.type == NSVG_PAINT_COLOR && shape->fill.color != 0)
                shape->fill.color = ToSvgColor(fillColor);
        }
    }
    double scale = 1.0;
    double cx = svg->width;
    double cy = svg->height;
    if (width > 0 && height > 0) {
        scale = static_cast<double>(width) / svg->width;
        cx = width;
        cy = std::trunc(svg->height * scale);
        if (cy != svg->height * scale) {
            scale = cy / svg->height;
            cx = std::trunc(svg->width * scale);
        }
    } else {
        scale = nScale / 100.0;
        cx = std::round(svg->width * scale);
        cy = std::round(svg->height * scale);
    }
    if (!IsAcceptableSize(cx, cy)) return false;
    image.cx = static_cast<int>(cx);
    image.cy = static_cast<int>(cy);
    const std::unique_ptr<NSVGrasterizer, TSvgRasterizerFree> rasterizer(nsvgCreateRasterizer());
    if (!rasterizer) return false;
    image.svg.assign(static_cast<size_t>(image.cx) * static_cast<size_t>(image.cy) * 4, 0);
    nsvgRasterize(rasterizer.get(), svg.get(), 0, 0, static_cast<float>(scale), image.svg.data(), image.cx, image.cy,
                  image.cx * 4);
    return true;
}

// A top-down 32-bit DIB section filled from RGBA pixels: premultiplied, then the mask applied.
TImageInfo* Convert(const TRgbaImage& image, DWORD dwMask)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = image.cx;
    bmi.bmiHeader.biHeight = -image.cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pvBits = nullptr;
    CBitmapHandle hBitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pvBits, nullptr, 0));
    if (!hBitmap || !pvBits) return nullptr;
    auto* pDest = static_cast<DWORD*>(pvBits);
    const BYTE* pSrc = image.Pixels();
    bool bAlpha = false;
    const size_t count = static_cast<size_t>(image.cx) * static_cast<size_t>(image.cy);
    for (size_t i = 0; i < count; ++i, pSrc += 4) {
        const DWORD a = pSrc[3];
        DWORD r = pSrc[0];
        DWORD g = pSrc[1];
        DWORD b = pSrc[2];
        if (a != 255) {
            r = r * a / 255;
            g = g * a / 255;
            b = b * a / 255;
            bAlpha = true;
        }
        DWORD pixel = (a << 24) | (r << 16) | (g << 8) | b;
        if (pixel == dwMask) {
            pixel = 0;
            bAlpha = true;
        }
        pDest[i] = pixel;
    }
    // Known top-down, so a manager's surface can take its pixels directly.
    CPixelTarget::Register(hBitmap.Get(), pDest, SIZE{image.cx, image.cy}, true);
    auto* pInfo = new TImageInfo;
    pInfo->hBitmap = hBitmap.Release();
    pInfo->nX = image.cx;
    pInfo->nY = image.cy;
    pInfo->bAlpha = bAlpha;
    return pInfo;
}

// Every frame of an animated GIF is decoded at the canvas size and becomes a bitmap of its own, so the
// number of frames and their pixels together are bounded before anything is decoded.
constexpr int kMaxGifFrames = 1000;
constexpr size_t kMaxGifPixels = size_t(CImageLoader::kMaxSide) * CImageLoader::kMaxSide / 4;

// Walks a GIF's blocks (after the signature checked by the caller); the number of images in it, stopping
// one past kMaxGifFrames, or -1 when a block is unknown or cut short.
int CountGifImages(const BYTE* p, size_t n)
{
    size_t i = 13;
    if (n < i) return -1;
    if (p[10] & 0x80) i += size_t(3) << ((p[10] & 7) + 1);
    const auto skipSubBlocks = [&] {
        while (i < n) {
            const BYTE nLength = p[i++];
            if (nLength == 0) return true;
            i += nLength;
        }
        return false;
    };
    int nImages = 0;
    while (i < n && nImages <= kMaxGifFrames) {
        const BYTE introducer = p[i++];
        if (introducer == 0x3B) break;
        if (introducer == 0x21) {
            // The extension's label, then its data.
            if (++i > n || !skipSubBlocks()) return -1;
        } else if (introducer == 0x2C) {
            if (i + 9 > n) return -1;
            const BYTE flags = p[i + 8];
            i += 9;
            if (flags & 0x80) i += size_t(3) << ((flags & 7) + 1);
            // The LZW code size, then the compressed data.
            if (++i > n || !skipSubBlocks()) return -1;
            ++nImages;
        } else {
            return -1;
        }
    }
    return nImages;
}

}  // namespace

DWORD CImageLoader::LoadImage2Memory(const STRINGorID& bitmap, LPCTSTR type, LPBYTE& data, HINSTANCE module)
{
    data = nullptr;
    if (!bitmap.m_lpstr) return 0;
    if (type && *type) return ReadResource(bitmap, type, data, module);
    if (bitmap.IsId() || !*bitmap.m_lpstr) return 0;
    CResourceFile file;
    if (file.Load(bitmap.m_lpstr) == CResourceFile::EResult::Ok) {
        const DWORD dwSize = CopyToBuffer(file.GetData(), file.GetSize(), data);
        if (dwSize) return dwSize;
    }
    // A skin read from an archive never looks on disk: the name would be taken relative to the working
    // folder, which a user (usually the downloads folder) controls.
    if (!CResourceSettings::GetResourceZip().IsEmpty()) return 0;
    return ReadPlainFile(bitmap.m_lpstr, data);
}

void CImageLoader::FreeMemory(LPBYTE& data)
{
    delete[] data;
    data = nullptr;
}

TImageInfo* CImageLoader::LoadFromMemory(const BYTE* pData, DWORD dwSize, DWORD dwMask, int width, int height,
                                         DWORD fillColor, int nScale)
{
    if (!pData || dwSize == 0) return nullptr;
    TRgbaImage image;
    if (!DecodeRaster(pData, dwSize, image) &&
        !DecodeSvg(pData, dwSize, width, height, fillColor, nScale > 0 ? nScale : 100, image)) {
        return nullptr;
    }
    TImageInfo* pInfo = Convert(image, dwMask);
    if (pInfo) ::InterlockedIncrement(&g_nDecodeCount);
    return pInfo;
}

bool CImageLoader::LoadGifFrames(const BYTE* pData, DWORD dwSize, CStdPtrArray& aFrames)
{
    static const BYTE kGif87[] = {'G', 'I', 'F', '8', '7', 'a'};
    static const BYTE kGif89[] = {'G', 'I', 'F', '8', '9', 'a'};
    if (!pData || dwSize < sizeof(kGif89) || dwSize > static_cast<DWORD>(INT_MAX)) return false;
    if (std::memcmp(pData, kGif87, sizeof(kGif87)) != 0 && std::memcmp(pData, kGif89, sizeof(kGif89)) != 0) {
        return false;
    }
    const int nImages = CountGifImages(pData, dwSize);
    if (nImages < 0 || nImages > kMaxGifFrames) return false;
    const size_t nCanvas = size_t(pData[6] | (pData[7] << 8)) * size_t(pData[8] | (pData[9] << 8));
    if (nCanvas * size_t(nImages) > kMaxGifPixels) return false;
    int* pDelays = nullptr;
    int cx = 0;
    int cy = 0;
    int nFrames = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, TStbFree> pixels(
        stbi_load_gif_from_memory(pData, static_cast<int>(dwSize), &pDelays, &cx, &cy, &nFrames, &channels, 4));
    const std::unique_ptr<int, TStbDelaysFree> delays(pDelays);
    if (!pixels || cx <= 0 || cy <= 0 || nFrames <= 0) return false;
    const size_t nFrameBytes = static_cast<size_t>(cx) * static_cast<size_t>(cy) * 4;
    std::vector<std::unique_ptr<TImageInfo, TImageInfoFree>> frames;
    for (int i = 0; i < nFrames; ++i) {
        // The frame's pixels go into the image's own buffer; Convert reads them from there.
        TRgbaImage frame;
        frame.cx = cx;
        frame.cy = cy;
        const stbi_uc* pFrame = pixels.get() + nFrameBytes * static_cast<size_t>(i);
        frame.svg.assign(pFrame, pFrame + nFrameBytes);
        std::unique_ptr<TImageInfo, TImageInfoFree> pInfo(Convert(frame, 0));
        if (!pInfo) return false;
        pInfo->delay = delays ? delays.get()[i] : 0;
        frames.push_back(std::move(pInfo));
    }
    for (auto& pFrame : frames) {
        if (!aFrames.Add(pFrame.get())) return false;
        pFrame.release();
        ::InterlockedIncrement(&g_nDecodeCount);
    }
    return true;
}

void CImageLoader::FreeImage(TImageInfo* pInfo, bool bDelete)
{
    if (!pInfo) return;
    const CBitmapHandle hBitmap(std::exchange(pInfo->hBitmap, nullptr));
    CPixelTarget::Unregister(hBitmap.Get());
    delete[] pInfo->pBits;
    delete[] pInfo->pSrcBits;
    pInfo->pBits = nullptr;
    pInfo->pSrcBits = nullptr;
    pInfo->nX = 0;
    pInfo->nY = 0;
    pInfo->bAlpha = false;
    if (bDelete) delete pInfo;
}

LONG CImageLoader::GetDecodeCount()
{
    return g_nDecodeCount;
}

}  // namespace SkinUI
