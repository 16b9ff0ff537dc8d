// Snapshots of controls, colour adjustment of kept pixels, icons, animated GIF frames, GDI+ images, images
// read from the current folder and icon-font glyphs in plain text, read back from 32-bit pixel buffers.
#include "../paint/PaintTestSupport.h"
#include "../support/PixelSurface.h"

#include "base/Handles.h"
#include "base/StdPtrArray.h"
#include "control/LabelUI.h"
#include "render/GdiplusSession.h"
#include "render/RenderEngine.h"

// gdiplus.h needs IStream, which WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <memory>
#include <string>
#include <vector>

using PaintTest::CHostWindow;
using SkinUI::CBitmapHandle;
using SkinUI::CMemoryDCHandle;
using SkinUI::CPaintManagerUI;
using SkinUI::CRenderEngine;
using SkinUI::TImageInfo;

namespace {

using TBytes = std::vector<BYTE>;

// Callback for stbi_write_png_to_func: it appends each chunk stb hands over to the vector passed
// as context, so the PNG builds up in order.
void Collect(void* context, void* data, int size)
{
    auto* out = static_cast<TBytes*>(context);
    out->insert(out->end(), static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
}

// An opaque PNG of one colour (0xRRGGBB).
TBytes Png(int cx, int cy, DWORD rgb)
{
    // Each pixel is laid out as R, G, B, A bytes with alpha 0xFF, row after row: 0x00FF00 gives
    // the bytes 0x00, 0xFF, 0x00, 0xFF.
    std::vector<BYTE> pixels;
    for (int i = 0; i < cx * cy; ++i)
        pixels.insert(pixels.end(), {BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb), 0xFF});
    TBytes out;
    // Four components and a stride of cx * 4 bytes match that layout; the returned vector stays
    // empty if stb hands over nothing.
    stbi_write_png_to_func(Collect, &out, cx, cy, 4, pixels.data(), cx * 4);
    return out;
}

bool WriteFile(const std::wstring& path, const TBytes& bytes)
{
    // CREATE_ALWAYS replaces any file already at the path, and share mode 0 keeps others from
    // opening it while it is written.
    const SkinUI::CFileHandle hFile(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD dwWritten = 0;
    // True only when the handle opened, the write succeeded and every byte was written; a short
    // write counts as failure.
    return hFile && ::WriteFile(hFile.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, nullptr) &&
           dwWritten == bytes.size();
}

// A fresh folder under the temporary folder, removed with its files.
class CTempFolder {
public:
    // The process id plus a counter shared by every instance in the process give each folder its
    // own name, so two folders in one test, or tests in parallel processes, do not share files.
    CTempFolder()
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        static int s_nFolders = 0;
        m_path = std::wstring(szTemp) + L"vexmora-render-api-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++s_nFolders);
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    // Only files recorded by Add are deleted, and RemoveDirectoryW fails while anything else
    // remains, so a test that puts more in the folder must remove it itself.
    ~CTempFolder()
    {
        for (const std::wstring& file : m_files)
            ::DeleteFileW(file.c_str());
        ::RemoveDirectoryW(m_path.c_str());
    }
    // Returns the full path, or an empty string when the write fails; in that case the file is not
    // recorded for deletion.
    std::wstring Add(const wchar_t* name, const TBytes& bytes)
    {
        const std::wstring file = m_path + L"\\" + name;
        if (!WriteFile(file, bytes)) return std::wstring();
        m_files.push_back(file);
        return file;
    }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    std::vector<std::wstring> m_files;
};

// Pixels of a 32-bit DIB section as 0xAARRGGBB, addressed top-down whatever its row order.
class CBitmapPixels {
public:
    // GetObjectW fills the whole DIBSECTION only for a DIB section; for any other bitmap, or null,
    // the reader keeps size 0 and no bits. GdiFlush before reading makes drawing that GDI still
    // holds in its batch land in the bits.
    explicit CBitmapPixels(HBITMAP hBitmap)
    {
        DIBSECTION dib = {};
        if (hBitmap == nullptr || ::GetObjectW(hBitmap, sizeof(dib), &dib) != sizeof(dib)) return;
        ::GdiFlush();
        m_cx = dib.dsBm.bmWidth;
        m_cy = dib.dsBm.bmHeight;
        m_bTopDown = dib.dsBmih.biHeight < 0;
        m_pBits = static_cast<const DWORD*>(dib.dsBm.bmBits);
    }
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }
    // Bottom-up rows store the top row last: in a 4-row bottom-up bitmap, At(x, 0) reads memory
    // row 3. Callers keep x and y inside Width() and Height().
    DWORD At(int x, int y) const { return m_pBits[(m_bTopDown ? y : m_cy - 1 - y) * m_cx + x]; }

private:
    int m_cx = 0;
    int m_cy = 0;
    bool m_bTopDown = false;
    const DWORD* m_pBits = nullptr;
};

using TestSupport::CPixelSurface;

// Lets unique_ptr give images back through CRenderEngine::FreeImage instead of delete, for the
// frames and loaded images the engine hands out.
struct TImageFree {
    void operator()(TImageInfo* p) const { CRenderEngine::FreeImage(p, true); }
};
using TImagePtr = std::unique_ptr<TImageInfo, TImageFree>;

// A 4 x 4 opaque red bitmap filed in the manager's image table under "icon.png".
void AddRedIcon(CPaintManagerUI& pm)
{
    BYTE* pBits = nullptr;
    const HBITMAP hBitmap = CRenderEngine::CreateARGB32Bitmap(pm.GetPaintDC(), 4, 4, &pBits);
    // An ASSERT in a void helper leaves only the helper; the calling test goes on, and its drawing
    // checks then fail.
    ASSERT_NE(hBitmap, nullptr);
    // 16 DWORDs cover the 4 x 4 pixels, each set to 0xFFFF0000, opaque red in 0xAARRGGBB.
    std::fill(reinterpret_cast<DWORD*>(pBits), reinterpret_cast<DWORD*>(pBits) + 16, 0xFFFF0000);
    // Later image strings name this entry "icon.png", so no file on disk is needed.
    ASSERT_NE(pm.AddImage(L"icon.png", hBitmap, 4, 4, false), nullptr);
}

}  // namespace

TEST(GenerateBitmap, SnapshotsAControlOrTheTreeUpToAStopControl)
{
    CHostWindow window(100, 80);
    window.Show();
    auto* pRoot = new SkinUI::CContainerUI;
    pRoot->SetBkColor(0xFFFFFFFF);
    auto* pChild = PaintTest::MakeFloat(pRoot, 10, 10, 20, 20, 0xFFFF0000);
    PaintTest::MakeFloat(pRoot, 50, 10, 20, 20, 0xFF00FF00);
    window.manager.AttachDialog(pRoot);
    window.Settle();
    // Checked first because the cases below reuse rcChild as the snapshot rectangle, so a layout
    // other than 10, 10 would shift every expectation.
    const RECT rcChild = pChild->GetPos();
    ASSERT_EQ(rcChild.left, 10);

    // Each case picks one of two overloads: the control form takes the control and then the
    // rectangle, and the tree form takes the rectangle and then a stop control. pt is in snapshot
    // coordinates, so {5, 5} with rcChild is window point 15, 15, and {0, 0} in the last case is
    // window point 50, 10, inside the green child.
    const struct {
        bool bTree;
        RECT rc;
        SkinUI::CControlUI* pControl;  // the control, or the stop control of the tree form
        DWORD dwFilter;
        POINT pt;  // in the snapshot
        DWORD dwExpected;
        const char* what;
    } cases[] = {
        {false, rcChild, pChild, 0, {5, 5}, 0xFFFF0000, "the control alone"},
        {false, RECT{0, 0, 40, 40}, pChild, 0, {5, 5}, 0, "only the control is painted, not the root around it"},
        {false, rcChild, pChild, 0xFF0000FF, {5, 5}, 0xFF0000FF, "an opaque filter covers it"},
        {false, rcChild, pChild, 0x000000FF, {5, 5}, 0xFFFF0000, "a filter with alpha 0 is not drawn"},
        {true, RECT{0, 0, 80, 40}, nullptr, 0, {15, 15}, 0xFFFF0000, "the tree: the child"},
        {true, RECT{0, 0, 80, 40}, nullptr, 0, {2, 2}, 0xFFFFFFFF, "the tree: the root's background"},
        {true, RECT{0, 0, 80, 40}, nullptr, 0, {55, 15}, 0xFF00FF00, "the tree: the second child"},
        {true, RECT{0, 0, 80, 40}, pChild, 0, {15, 15}, 0xFFFFFFFF, "painting stops at the stop control"},
        {true, RECT{0, 0, 80, 40}, pChild, 0, {55, 15}, 0xFFFFFFFF, "and paints nothing after it"},
        {true, RECT{50, 10, 70, 30}, nullptr, 0, {0, 0}, 0xFF00FF00, "a part away from the origin"},
    };
    for (const auto& t : cases) {
        const CBitmapHandle hBitmap(t.bTree
                                        ? CRenderEngine::GenerateBitmap(&window.manager, t.rc, t.pControl, t.dwFilter)
                                        : CRenderEngine::GenerateBitmap(&window.manager, t.pControl, t.rc, t.dwFilter));
        ASSERT_TRUE(hBitmap) << t.what;
        const CBitmapPixels pixels(hBitmap.Get());
        // The snapshot has exactly the rectangle's size: 80 x 40 for the tree cases and 20 x 20
        // for rcChild.
        EXPECT_EQ(pixels.Width(), t.rc.right - t.rc.left) << t.what;
        EXPECT_EQ(pixels.Height(), t.rc.bottom - t.rc.top) << t.what;
        // A point the drawing never reaches reads 0, a fully clear pixel, as in the 40 x 40
        // control case where the white root is not painted.
        EXPECT_EQ(pixels.At(t.pt.x, t.pt.y), t.dwExpected) << t.what;
    }

    // A null manager, a null control, a zero-width rectangle, a rectangle with a negative left
    // edge and a manager with no root each give no bitmap.
    EXPECT_EQ(CRenderEngine::GenerateBitmap(nullptr, pChild, rcChild), nullptr);
    EXPECT_EQ(CRenderEngine::GenerateBitmap(&window.manager, nullptr, rcChild), nullptr);
    EXPECT_EQ(CRenderEngine::GenerateBitmap(&window.manager, pChild, RECT{10, 10, 10, 30}), nullptr);
    EXPECT_EQ(CRenderEngine::GenerateBitmap(&window.manager, RECT{-5, 0, 20, 20}), nullptr);
    CPaintManagerUI noRoot;
    EXPECT_EQ(CRenderEngine::GenerateBitmap(&noRoot, RECT{0, 0, 20, 20}), nullptr);
}

TEST(AdjustImage, RecomputesOnlyImagesUnderAdjustmentFromTheirKeptPixels)
{
    const DWORD kSource[2] = {0xFFFF0000, 0x80404040};
    const DWORD kStale = 0x12345678;
    // H 180, S 100 and L 100 are the neutral values. H 60 turns the hue by 60 - 180 = -120, taking
    // red to blue while a grey with no saturation stays grey. L 0 makes every colour black but
    // keeps each pixel's own alpha, 0xFF and 0x80.
    const struct {
        bool bUseHSL;
        bool bImageUsesHSL;
        bool bKeptPixels;
        short H, S, L;
        DWORD expected[2];
        const char* what;
    } cases[] = {
        {true, true, true, 180, 100, 100, {0xFFFF0000, 0x80404040}, "neutral values give the source back"},
        {true, true, true, 180, 100, 0, {0xFF000000, 0x80000000}, "no lightness: black, alpha kept"},
        {true, true, true, 60, 100, 100, {0xFF0000FF, 0x80404040}, "hue -120: red to blue, grey stays"},
        {false, true, true, 180, 100, 0, {0xFFFF0000, 0x80404040}, "adjustment off copies the source back"},
        {true, false, true, 180, 100, 0, {kStale, kStale}, "an image not under adjustment is left alone"},
        {true, true, false, 180, 100, 0, {kStale, kStale}, "without kept pixels nothing happens"},
    };
    for (const auto& t : cases) {
        TImageInfo info;
        info.nX = 2;
        info.nY = 1;
        info.bUseHSL = t.bImageUsesHSL;
        // Both output pixels start as kStale, so a case that must not touch them shows it by
        // leaving that value.
        std::vector<DWORD> pixels = {kStale, kStale};
        std::vector<DWORD> source(kSource, kSource + 2);
        info.pBits = reinterpret_cast<LPBYTE>(pixels.data());
        info.pSrcBits = t.bKeptPixels ? reinterpret_cast<LPBYTE>(source.data()) : nullptr;
        // Reads from pSrcBits and writes into pBits; the source check after the call shows that
        // the kept pixels are not changed.
        CRenderEngine::AdjustImage(t.bUseHSL, &info, t.H, t.S, t.L);
        EXPECT_EQ(pixels[0], t.expected[0]) << t.what;
        EXPECT_EQ(pixels[1], t.expected[1]) << t.what;
        EXPECT_EQ(source[0], kSource[0]) << t.what;
        // The buffers are the test's own.
        info.pBits = nullptr;
        info.pSrcBits = nullptr;
    }
    // A null image must be ignored without a crash.
    CRenderEngine::AdjustImage(true, nullptr, 180, 100, 0);
}

TEST(IconPlacement, MakeFitIconDestTable)
{
    const RECT rcControl = {10, 20, 110, 70};  // 100 x 50
    // Results are relative to the control's top-left corner, not to its place in the window:
    // center for 20 x 10 is ((100 - 20) / 2, (50 - 10) / 2) = (40, 20). Null, unknown and "left"
    // all fall back to the top-left corner, and align names match regardless of case.
    const struct {
        SIZE szIcon;
        LPCTSTR pstrAlign;
        RECT expected;
    } cases[] = {
        {{20, 10}, L"left", {0, 0, 20, 10}},     {{20, 10}, nullptr, {0, 0, 20, 10}},
        {{20, 10}, L"bogus", {0, 0, 20, 10}},    {{20, 10}, L"center", {40, 20, 60, 30}},
        {{20, 10}, L"CENTER", {40, 20, 60, 30}}, {{20, 10}, L"vcenter", {0, 20, 20, 30}},
        {{20, 10}, L"hcenter", {40, 0, 60, 10}}, {{21, 11}, L"center", {39, 19, 60, 30}},
        {{200, 80}, L"center", {0, 0, 100, 50}}, {{-5, 10}, L"left", {0, 0, 0, 10}},
    };
    // 21 x 11 rounds down to (79 / 2, 39 / 2) = (39, 19). An icon larger than the control is cut
    // to 100 x 50, and a negative width ends as zero width.
    for (const auto& t : cases) {
        const RECT rc = CRenderEngine::MakeFitIconDest(rcControl, t.szIcon, t.pstrAlign);
        EXPECT_TRUE(::EqualRect(&rc, &t.expected)) << (t.pstrAlign ? "align set" : "no align") << " got " << rc.left
                                                   << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

TEST(IconPlacement, DrawIconImageStringDrawsAtTheImagesOwnSize)
{
    CHostWindow window(60, 60);
    AddRedIcon(window.manager);
    // A 40 x 40 item: the 4 x 4 icon centred lands at 10 + (40 - 4) / 2 = 28, giving {28, 28, 32,
    // 32}.
    const RECT rcItem = {10, 10, 50, 50};
    // A 2 x 2 source draws 2 x 2 pixels, so vcenter puts it at 10 + (40 - 2) / 2 = 29. In the last
    // case the dest and align written in the string do not move the icon; the align argument
    // decides.
    const struct {
        LPCTSTR pstrImage;
        LPCTSTR pstrAlign;
        RECT rcRed;  // where the icon lands; white elsewhere
    } cases[] = {
        {L"icon.png", L"center", {28, 28, 32, 32}},
        {L"icon.png", L"left", {10, 10, 14, 14}},
        {L"icon.png", L"hcenter", {28, 10, 32, 14}},
        {L"file='icon.png' source='0,0,2,2'", L"vcenter", {10, 29, 12, 31}},
        {L"file='icon.png' dest='0,0,40,40' align='right'", L"center", {28, 28, 32, 32}},
    };
    for (const auto& t : cases) {
        CPixelSurface surface(60, 60, 0xFFFFFFFF);
        ASSERT_TRUE(CRenderEngine::DrawIconImageString(surface.DC(), &window.manager, rcItem, rcItem, t.pstrImage,
                                                       t.pstrAlign));
        // Every pixel is checked, so an icon drawn stretched or one pixel off fails, not only a
        // wrong colour at one point.
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                const POINT pt = {x, y};
                const DWORD dwExpected = ::PtInRect(&t.rcRed, pt) ? 0xFF0000 : 0xFFFFFF;
                ASSERT_EQ(surface.Rgb(x, y), dwExpected) << "at " << x << "," << y << " align " << t.pstrAlign;
            }
        }
    }
    // The plain form stretches the same image over the whole control.
    CPixelSurface stretched(60, 60, 0xFFFFFFFF);
    ASSERT_TRUE(CRenderEngine::DrawImageString(stretched.DC(), &window.manager, rcItem, rcItem, L"icon.png"));
    // Pixel 11, 11 lies outside the centred icon's place, so red there shows the stretch.
    EXPECT_EQ(stretched.Rgb(11, 11), 0xFF0000u);

    CPixelSurface surface(60, 60, 0xFFFFFFFF);
    // A null manager, a null context, an unknown image name and an empty string each return false.
    EXPECT_FALSE(CRenderEngine::DrawIconImageString(surface.DC(), nullptr, rcItem, rcItem, L"icon.png", L"center"));
    EXPECT_FALSE(CRenderEngine::DrawIconImageString(nullptr, &window.manager, rcItem, rcItem, L"icon.png", L"left"));
    EXPECT_FALSE(
        CRenderEngine::DrawIconImageString(surface.DC(), &window.manager, rcItem, rcItem, L"missing.png", L"left"));
    EXPECT_FALSE(CRenderEngine::DrawIconImageString(surface.DC(), &window.manager, rcItem, rcItem, L"", L"left"));
}

TEST(GifFrames, EveryFrameComesWithItsDelay)
{
    // 1 x 1 with a two-colour table (red, blue); each frame is a graphic control block with its delay in
    // hundredths of a second, then a one-pixel image of the colour the compressed code gives.
    TBytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF};
    // Appends one frame: the delay goes into the graphic control block and the code into the image
    // data, as the comment above sets out.
    const auto addFrame = [&gif](BYTE delay, BYTE code) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, delay, 0, 0, 0});
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, code, 0x01, 0});
    };
    addFrame(10, 0x44);  // red, 100 ms
    addFrame(25, 0x4C);  // blue, 250 ms
    // The trailer byte ends the stream after both frames.
    gif.push_back(0x3B);
    SkinUI::CStdPtrArray frames;
    ASSERT_TRUE(CRenderEngine::LoadGifImageFromMemory(gif.data(), static_cast<DWORD>(gif.size()), frames));
    ASSERT_EQ(frames.GetSize(), 2);
    const struct {
        DWORD dwPixel;
        int nDelay;
    } expected[] = {{0xFFFF0000, 100}, {0xFF0000FF, 250}};
    for (int i = 0; i < 2; ++i) {
        // TImagePtr takes each frame from the array so it is freed when the loop step ends; the
        // array itself only holds the pointers.
        TImagePtr pFrame(static_cast<TImageInfo*>(frames.GetAt(i)));
        ASSERT_NE(pFrame->hBitmap, nullptr);
        EXPECT_EQ(pFrame->nX, 1);
        EXPECT_EQ(pFrame->nY, 1);
        EXPECT_FALSE(pFrame->bAlpha);
        EXPECT_EQ(CBitmapPixels(pFrame->hBitmap).At(0, 0), expected[i].dwPixel) << "frame " << i;
        // The delay is stored in milliseconds: 10 hundredths become 100, and 25 become 250.
        EXPECT_EQ(pFrame->delay, expected[i].nDelay) << "frame " << i;
    }

    // Frames are appended after what the array holds; other bytes append nothing.
    SkinUI::CStdPtrArray others;
    // The marker entry shows that a failed load neither clears the array nor leaves a partial
    // frame in it: the size must stay 1.
    int nMarker = 0;
    others.Add(&nMarker);
    const TBytes png = Png(2, 2, 0xFF0000);
    TBytes truncated(gif.begin(), gif.begin() + 12);
    const struct {
        const TBytes* pBytes;
        const char* what;
    } bad[] = {{&png, "a PNG"}, {&truncated, "a GIF cut inside its colour table"}};
    for (const auto& t : bad) {
        EXPECT_FALSE(CRenderEngine::LoadGifImageFromMemory(const_cast<BYTE*>(t.pBytes->data()),
                                                           static_cast<DWORD>(t.pBytes->size()), others))
            << t.what;
        EXPECT_EQ(others.GetSize(), 1) << t.what;
    }
    // A null buffer and a zero length are refused the same way.
    EXPECT_FALSE(CRenderEngine::LoadGifImageFromMemory(nullptr, 10, others));
    EXPECT_FALSE(CRenderEngine::LoadGifImageFromMemory(gif.data(), 0, others));
}

TEST(GifFrames, FrameCountAndCanvasAreBoundedTogetherBeforeDecoding)
{
    // Every frame becomes a bitmap of the canvas size, so the count (at most 1000) and the canvas times
    // the count (at most a quarter of the largest image side squared) are each bounded, before anything
    // is decoded. Each row is a small file of one-pixel frames on a canvas of the given size.
    const auto gifOf = [](int cx, int cy, int nFrames) {
        // Width and height are each written as two little-endian bytes, so 8193 becomes 0x01,
        // 0x20.
        TBytes bytes = {'G',
                        'I',
                        'F',
                        '8',
                        '9',
                        'a',
                        static_cast<BYTE>(cx & 0xFF),
                        static_cast<BYTE>(cx >> 8),
                        static_cast<BYTE>(cy & 0xFF),
                        static_cast<BYTE>(cy >> 8),
                        0x80,
                        0,
                        0,
                        0xFF,
                        0,
                        0,
                        0,
                        0,
                        0xFF};
        // Every frame is the same one-pixel image; only the count and the canvas change between
        // rows.
        for (int i = 0; i < nFrames; ++i)
            bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0});
        bytes.push_back(0x3B);
        return bytes;
    };
    // Both refused rows exceed the joint limit: one 8193 x 8193 frame is 67,125,249 pixels, and
    // 1000 frames of 260 x 260 are 67,600,000, though a single 260 x 260 frame is only 67,600.
    const struct {
        const char* pszWhat;
        int cx, cy, nFrames;
        bool bLoads;
    } aCases[] = {
        {"1000 frames, the most there may be", 1, 1, 1000, true},
        {"1001 frames", 1, 1, 1001, false},
        {"one frame larger than all frames together may be", 8193, 8193, 1, false},
        {"1000 frames of a canvas each within the limit, together over it", 260, 260, 1000, false},
    };
    for (const auto& c : aCases) {
        const TBytes gif = gifOf(c.cx, c.cy, c.nFrames);
        SkinUI::CStdPtrArray frames;
        EXPECT_EQ(CRenderEngine::LoadGifImageFromMemory(const_cast<BYTE*>(gif.data()), static_cast<DWORD>(gif.size()),
                                                        frames),
                  c.bLoads)
            << c.pszWhat;
        // A refused file yields no frames at all, not the frames before the limit.
        EXPECT_EQ(frames.GetSize(), c.bLoads ? c.nFrames : 0) << c.pszWhat;
        for (int i = 0; i < frames.GetSize(); ++i) {
            // Frees every frame of a loaded row as the loop goes.
            const TImagePtr pFrame(static_cast<TImageInfo*>(frames.GetAt(i)));
            EXPECT_NE(pFrame->hBitmap, nullptr) << c.pszWhat << ", frame " << i;
        }
    }
}

TEST(GdiplusImages, FromBytesAndFromAName)
{
    CPaintManagerUI pm;  // keeps GDI+ running
    CTempFolder folder;
    TBytes png = Png(3, 2, 0x00FF00);
    // The same bytes go to disk, so both overloads read one image.
    const std::wstring path = folder.Add(L"gdiplus.png", png);
    ASSERT_FALSE(path.empty());

    std::unique_ptr<Gdiplus::Image> fromBytes(
        CRenderEngine::GdiplusLoadImage(png.data(), static_cast<UINT>(png.size())));
    // The image holds its own copy: the caller's buffer may change at once.
    std::fill(png.begin(), png.end(), 0);
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_EQ(fromBytes->GetWidth(), 3u);
    EXPECT_EQ(fromBytes->GetHeight(), 2u);
    Gdiplus::Color colour;
    // The loaded PNG is a GDI+ Bitmap, which GetPixel needs; pixel 1, 1 is green, 0xFF00FF00 in
    // GDI+'s ARGB order.
    ASSERT_EQ(static_cast<Gdiplus::Bitmap*>(fromBytes.get())->GetPixel(1, 1, &colour), Gdiplus::Ok);
    EXPECT_EQ(colour.GetValue(), 0xFF00FF00u);

    std::unique_ptr<Gdiplus::Image> fromName(CRenderEngine::GdiplusLoadImage(path.c_str()));
    ASSERT_NE(fromName, nullptr);
    EXPECT_EQ(fromName->GetWidth(), 3u);

    TBytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // Bytes that are not an image, a null buffer, a zero length, a missing file and a null name
    // each give nullptr.
    EXPECT_EQ(CRenderEngine::GdiplusLoadImage(garbage.data(), static_cast<UINT>(garbage.size())), nullptr);
    EXPECT_EQ(CRenderEngine::GdiplusLoadImage(nullptr, 10), nullptr);
    EXPECT_EQ(CRenderEngine::GdiplusLoadImage(garbage.data(), 0), nullptr);
    EXPECT_EQ(CRenderEngine::GdiplusLoadImage((folder.Path() + L"\\missing.png").c_str()), nullptr);
    // The cast selects the overload that takes a name.
    EXPECT_EQ(CRenderEngine::GdiplusLoadImage(static_cast<LPCTSTR>(nullptr)), nullptr);
}

// A window whose pictures are fills, text and frames on its own surface never loads GDI+; the first
// drawing that needs it starts it, and the last manager to go stops it.
TEST(GdiplusSession, StartsAtTheFirstDrawingThatNeedsItAndStopsWithTheLastManager)
{
    // Starts from GDI+ stopped, which holds only when every manager from earlier tests has been
    // destroyed.
    ASSERT_FALSE(SkinUI::CGdiplusSession::IsStarted()) << "a manager of an earlier test still runs GDI+";
    {
        CHostWindow host(200, 100);
        auto* pRoot = new SkinUI::CLabelUI;
        pRoot->SetBkColor(0xFF336699);
        pRoot->SetBorderSize(1);
        pRoot->SetBorderColor(0xFFD1D1D1);
        pRoot->SetText(L"text");
        host.manager.AttachDialog(pRoot);
        host.Show();
        host.Settle();
        // After the label with its fill, border and text is shown and settled, GDI+ is still not
        // running.
        EXPECT_FALSE(SkinUI::CGdiplusSession::IsStarted());

        // A frame on a context that is no manager's surface goes through GDI+ (the positive control).
        const CPixelSurface plain(20, 20);
        CRenderEngine::DrawRect(plain.DC(), RECT{0, 0, 20, 20}, 1, 0xFF000000, 0);
        EXPECT_TRUE(SkinUI::CGdiplusSession::IsStarted());
        // A black 1-pixel frame covers the left column, so pixel 0, 10 is black.
        EXPECT_EQ(plain.At(0, 10), 0xFF000000u);
    }
    // The host's manager was the last one, so leaving the block stops GDI+.
    EXPECT_FALSE(SkinUI::CGdiplusSession::IsStarted());
}

TEST(ImageLookup, ANameFoundNowhereElseIsReadFromTheCurrentFolder)
{
    CTempFolder skin;
    CTempFolder work;
    // The current folder holds the image; the resource folder does not.
    const std::wstring sWork = work.Path() + L"\\cwd";
    ::CreateDirectoryW(sWork.c_str(), nullptr);
    const std::wstring sImage = sWork + L"\\cwd_probe.png";
    ASSERT_TRUE(WriteFile(sImage, Png(5, 3, 0x0000FF)));
    // The old folder and resource path are saved so they can be put back.
    wchar_t szOld[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szOld);
    const SkinUI::CSkinString sOldResourcePath = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath(skin.Path().c_str());
    ASSERT_TRUE(::SetCurrentDirectoryW(sWork.c_str()));

    // Both the engine's loader and the manager's cache are tried while the current folder points
    // at sWork.
    const TImagePtr pDirect(CRenderEngine::LoadImageW(L"cwd_probe.png"));
    CHostWindow window(20, 20);
    // The cached image belongs to the manager and is not freed here; the window lives until the
    // test ends.
    const TImageInfo* pCached = window.manager.GetImageEx(L"cwd_probe.png");
    const TImagePtr pMissing(CRenderEngine::LoadImageW(L"cwd_missing.png"));

    ::SetCurrentDirectoryW(szOld);
    CPaintManagerUI::SetResourcePath(sOldResourcePath);
    ::DeleteFileW(sImage.c_str());
    ::RemoveDirectoryW(sWork.c_str());

    ASSERT_NE(pDirect, nullptr);
    EXPECT_EQ(pDirect->nX, 5);
    EXPECT_EQ(pDirect->nY, 3);
    // The bottom-right pixel, (4, 2), read top-down, is blue 0xFF0000FF.
    EXPECT_EQ(CBitmapPixels(pDirect->hBitmap).At(4, 2), 0xFF0000FFu);
    ASSERT_NE(pCached, nullptr);
    EXPECT_EQ(pCached->nX, 5);
    // A name found in neither folder gives nothing.
    EXPECT_EQ(pMissing, nullptr);
}

TEST(IconFontText, AGlyphReferenceDrawsThatOneCodeUnit)
{
    CHostWindow window(120, 40);
    const struct {
        LPCTSTR pstrText;
        LPCTSTR pstrSame;
        const char* what;
    } cases[] = {
        {L"&#x41;", L"A", "a reference with its semicolon"},
        {L"&#x0042", L"B", "four digits, no semicolon"},
        {L"&#x43; ", L"C", "a trailing space, then the semicolon, are dropped"},
        {L"xyz&#x44;", L"D", "text before the reference is not drawn"},
        {L"&#x45;FGH", L"E", "nor text after it"},
    };
    // Draws with font index -1 on a fresh white surface and returns every pixel, so two texts
    // compare as whole images.
    auto draw = [&](LPCTSTR pstrText) {
        CPixelSurface surface(120, 40, 0xFFFFFFFF);
        RECT rc = {0, 0, 120, 40};
        CRenderEngine::DrawTextW(surface.DC(), &window.manager, rc, pstrText, 0xFF000000, -1, DT_SINGLELINE | DT_LEFT);
        return surface.Pixels();
    };
    // Empty text gives the blank image that each case must differ from.
    const std::vector<DWORD> blank = draw(L"");
    for (const auto& t : cases) {
        const std::vector<DWORD> drawn = draw(t.pstrText);
        EXPECT_NE(drawn, blank) << t.what;
        // Each reference must draw exactly as its one letter does.
        EXPECT_EQ(drawn, draw(t.pstrSame)) << t.what;
    }
    // The glyph is not the text as written.
    EXPECT_NE(draw(L"&#x41;"), draw(L"&"));
}
