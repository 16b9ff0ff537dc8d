// Image decoding, descriptor parsing and image drawing, checked on 32-bit pixel buffers.
#include "../support/MutationWatch.h"
#include "../support/Mutator.h"
#include "../support/PixelSurface.h"
#include "../support/ProcessUsage.h"
#include "base/Handles.h"
#include "manager/PaintManagerUI.h"
#include "render/DrawInfo.h"
#include "render/ImageLoader.h"
#include "render/RenderEngine.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace SkinUI;

namespace {

using TBytes = std::vector<BYTE>;

// Deleter for TImagePtr: it hands each decoded image back through CImageLoader::FreeImage when the
// pointer leaves scope, including when an ASSERT ends a test early. unique_ptr never calls it for
// a null pointer, so a failed decode needs no special case.
struct TImageFree {
    void operator()(TImageInfo* p) const { CImageLoader::FreeImage(p, true); }
};
using TImagePtr = std::unique_ptr<TImageInfo, TImageFree>;

// Output callback for the stb writers. It appends each chunk the encoder hands over to the TBytes
// behind the context pointer, so one encoding may arrive in several calls and still end up as one
// contiguous buffer.
void Collect(void* context, void* data, int size)
{
    auto* out = static_cast<TBytes*>(context);
    out->insert(out->end(), static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
}

// RGBA pixels given as 0xAARRGGBB values, row by row.
std::vector<BYTE> Rgba(const std::vector<DWORD>& argb)
{
    // Turns each 0xAARRGGBB value into the R, G, B, A byte order the stb writers expect. For
    // example, 0x8000FF00 becomes 00 FF 00 80.
    std::vector<BYTE> out;
    for (const DWORD c : argb) {
        out.push_back(static_cast<BYTE>(c >> 16));
        out.push_back(static_cast<BYTE>(c >> 8));
        out.push_back(static_cast<BYTE>(c));
        out.push_back(static_cast<BYTE>(c >> 24));
    }
    return out;
}

TBytes Png(int cx, int cy, const std::vector<DWORD>& argb)
{
    // Four channels with a stride of cx * 4 bytes and no padding. The writer's result is not
    // checked, so a failed encoding shows up as an empty buffer.
    TBytes out;
    const auto pixels = Rgba(argb);
    stbi_write_png_to_func(Collect, &out, cx, cy, 4, pixels.data(), cx * 4);
    return out;
}

TBytes Encoded(char kind, int cx, int cy, const std::vector<DWORD>& argb)
{
    // Quality 95 keeps JPEG error small enough for the 3-per-channel tolerance in FormatsTable.
    // Any kind other than 'j', 'b' or 't' gives an empty buffer.
    TBytes out;
    const auto pixels = Rgba(argb);
    if (kind == 'j') stbi_write_jpg_to_func(Collect, &out, cx, cy, 4, pixels.data(), 95);
    if (kind == 'b') stbi_write_bmp_to_func(Collect, &out, cx, cy, 4, pixels.data());
    if (kind == 't') stbi_write_tga_to_func(Collect, &out, cx, cy, 4, pixels.data());
    return out;
}

TBytes Text(const char* text)
{
    // Only the characters are kept, with no terminating NUL, so the decoder sees exactly the
    // markup's length.
    return TBytes(text, text + std::strlen(text));
}

// Two 1 x 1 frames: red, then blue.
TBytes TwoFrameGif()
{
    return {'G',  'I',  'F',  '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,    0xFF, 0,    0,    0,
            0,    0xFF, 0x2C, 0,   0,   0,   0, 1, 0, 1, 0,    0, 2,    2,    0x44, 0x01, 0,
            0x2C, 0,    0,    0,   0,   1,   0, 1, 0, 0, 2,    2, 0x4C, 0x01, 0,    0x3B};
}

TImagePtr Decode(const TBytes& bytes, DWORD mask = 0, int width = 0, int height = 0, DWORD fill = 0, int scale = 100)
{
    // The defaults ask for no mask, the image's own size, no fill and 100 percent scale. With
    // scale 150, a 16 x 8 SVG comes back as 24 x 12 (see SvgSizeScaleAndFill). A null result
    // becomes an empty TImagePtr, which compares equal to nullptr.
    return TImagePtr(
        CImageLoader::LoadFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()), mask, width, height, fill, scale));
}

DWORD PixelOf(const TImageInfo& info, int x, int y)
{
    // The pixel is read straight from the DIB section's bits as 32-bit values. Row y is taken to
    // start at y * nX, so the first row in memory counts as row 0. Rows of 32-bit pixels never
    // need padding.
    DIBSECTION dib = {};
    ::GetObjectW(info.hBitmap, sizeof(dib), &dib);
    return static_cast<const DWORD*>(dib.dsBm.bmBits)[y * info.nX + x];
}

using TestSupport::CPixelSurface;

// Opaque colours as 0xAARRGGBB, used both to build PNGs and as expected BGRA pixels. Their alpha
// is 0xFF, so premultiplying leaves them unchanged.
const DWORD R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF;

// 4 x 4: red corners, green edges, blue middle.
TImagePtr NineSliceImage()
{
    return Decode(Png(4, 4, {R, G, G, R, G, B, B, G, G, B, B, G, R, G, G, R}));
}

}  // namespace

TEST(ImageDecode, FormatsTable)
{
    // Each case gives the bytes of one format, the size the loader must report, its first pixel,
    // whether the image keeps an alpha channel, and how far each channel may stray.
    struct TCase {
        const char* name;
        TBytes bytes;
        int cx, cy;
        DWORD first;  // BGRA pixel (0, 0) as 0xAARRGGBB, premultiplied
        bool alpha;
        int tolerance;
    } cases[] = {
        {"png with alpha", Png(2, 1, {R, 0x8000FF00}), 2, 1, R, true, 0},
        {"png opaque", Png(1, 1, {G}), 1, 1, G, false, 0},
        {"jpeg", Encoded('j', 8, 8, std::vector<DWORD>(64, 0xFF808080)), 8, 8, 0xFF808080, false, 3},
        {"bmp", Encoded('b', 2, 2, {B, B, B, B}), 2, 2, B, false, 0},
        {"gif first frame", TwoFrameGif(), 1, 1, R, false, 0},
        {"tga", Encoded('t', 1, 2, {R, G}), 1, 2, R, false, 0},
        {"svg",
         Text("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='5'>"
              "<rect width='10' height='5' fill='#0000ff'/></svg>"),
         10, 5, B, false, 0},
    };
    // SCOPED_TRACE tags every failure inside the loop with the case's name, since the same EXPECTs
    // run for all formats.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TImagePtr info = Decode(c.bytes);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->nX, c.cx);
        EXPECT_EQ(info->nY, c.cy);
        EXPECT_EQ(info->bAlpha, c.alpha);
        const DWORD px = PixelOf(*info, 0, 0);
        // The four bytes of the pixel are compared one at a time, so a lossy format may be off by
        // the tolerance in each channel. For example, JPEG grey 0x80 may come back as 0x7F or
        // 0x83.
        for (int shift = 0; shift < 32; shift += 8) {
            EXPECT_NEAR(static_cast<int>((px >> shift) & 0xFF), static_cast<int>((c.first >> shift) & 0xFF),
                        c.tolerance);
        }
    }
    // The half-transparent green pixel is premultiplied.
    EXPECT_EQ(PixelOf(*Decode(Png(2, 1, {R, 0x8000FF00})), 1, 0), 0x80008000u);
}

TEST(ImageDecode, BadBytesGiveNull)
{
    // The truncated cases below are cut from this valid 4 x 4 PNG, so only the missing bytes make
    // them fail.
    const TBytes png = Png(4, 4, std::vector<DWORD>(16, R));
    // Cases in order: empty input, plain text, half a PNG, only the PNG's 8-byte signature, an SVG
    // with no size, and an SVG whose width is far beyond any bitmap.
    const TBytes cases[] = {
        {},
        Text("not an image at all"),
        TBytes(png.begin(), png.begin() + png.size() / 2),
        TBytes(png.begin(), png.begin() + 8),
        Text("<svg xmlns='http://www.w3.org/2000/svg'></svg>"),
        Text("<svg width='100000000' height='10'><rect width='1' height='1'/></svg>"),
    };
    // The size is streamed on failure because the bytes themselves are not printable.
    for (const auto& bytes : cases)
        EXPECT_EQ(Decode(bytes), nullptr) << bytes.size();
}

TEST(ImageDecode, MaskNeedsAlphaToHitOpaquePixels)
{
    // Pixel 0 is opaque magenta, so a mask only hits it when the mask's alpha byte matches too.
    const TBytes png = Png(2, 1, {0xFFFF00FF, G});
    // A mask with a zero alpha byte matches nothing here. The magenta pixel stays as it was and
    // the image is not marked as having alpha.
    const TImagePtr sixDigits = Decode(png, 0x00FF00FF);
    EXPECT_EQ(PixelOf(*sixDigits, 0, 0), 0xFFFF00FFu);
    EXPECT_FALSE(sixDigits->bAlpha);
    // The full eight-digit mask clears the matching pixel to 0 and leaves the green one unchanged.
    // The image is then flagged as having alpha, so it will be blended when drawn.
    const TImagePtr eightDigits = Decode(png, 0xFFFF00FF);
    EXPECT_EQ(PixelOf(*eightDigits, 0, 0), 0u);
    EXPECT_EQ(PixelOf(*eightDigits, 1, 0), G);
    EXPECT_TRUE(eightDigits->bAlpha);
}

TEST(ImageDecode, SvgSizeScaleAndFill)
{
    const TBytes svg = Text(
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='8'>"
        "<rect width='16' height='8' fill='#ff0000'/></svg>");
    // The requested width wins and the height follows the SVG's 2:1 ratio: 32 wide gives 16 high,
    // not the requested 1.
    const TImagePtr requested = Decode(svg, 0, 32, 1);
    EXPECT_EQ(requested->nX, 32);
    EXPECT_EQ(requested->nY, 16);
    // Scale 150 on the SVG's own 16 x 8 gives 24 x 12.
    const TImagePtr scaled = Decode(svg, 0, 0, 0, 0, 150);
    EXPECT_EQ(scaled->nX, 24);
    EXPECT_EQ(scaled->nY, 12);
    // The fill's RGB replaces the rectangle's red. The centre pixel comes back as opaque green,
    // not with the fill's 0x80 alpha.
    const TImagePtr filled = Decode(svg, 0, 0, 0, 0x8000FF00);
    EXPECT_EQ(PixelOf(*filled, 8, 4), G);
}

// A dashed stroke along a path billions of units long once took the rasteriser hours, dash by dash;
// such a stroke is drawn solid now.
TEST(ImageDecode, SvgDashedStrokeOfAnOutsizedPathIsDrawnSolid)
{
    // The last point lies at 4294967296 on y, which makes the second segment enormous while the
    // first stays inside the 20 x 20 picture.
    const TBytes svg = Text(
        "<svg width='20' height='20'><polyline points='0,10 20,10 20,4294967296' stroke='#00ff00' stroke-width='4'"
        " fill='none' stroke-dasharray='2 1'/></svg>");
    const TImagePtr image = Decode(svg);
    ASSERT_NE(image, nullptr);
    // Both probes sit on the first segment. Pixel 2 would fall in a gap of the '2 1' dash pattern
    // if dashes were drawn, so green there shows the stroke was drawn solid.
    EXPECT_EQ(PixelOf(*image, 2, 10), G);
    EXPECT_EQ(PixelOf(*image, 10, 10), G);
}

std::string AsString(const TBytes& bytes)
{
    // Converts bytes to std::string, the type the mutator works on; embedded zero bytes are kept.
    return std::string(bytes.begin(), bytes.end());
}

// Decodes every mutated input of a format; returns how many decoded.
int DecodeMutated(const char* pszFormat, unsigned seed, const std::vector<std::string>& samples, bool bText)
{
    // General markup tokens, plus SVG fragments with huge, negative or degenerate values, for the
    // text mutator to splice in.
    std::vector<std::string> tokens = mutation::MarkupTokens();
    for (const char* token : {"<svg width='9999999' height='1'>", "<g transform='scale(1e30)'>", "</g>",
                              "stroke-width='-5'", "<path d='M0 0 C1e9 1e9 -1e9 1 0 0 Z'/>", "<circle r='-1'/>",
                              "fill='url(#g)'", "viewBox='0 0 0 0'", "d='", "L", "Q", "A 1 1 0 1 1", "Z", "#g"})
        tokens.push_back(token);
    mutation::CMutationWatch watch(pszFormat, seed);
    int decoded = 0;
    // The caller's count is a base passed through mutation::InputCount, which decides how many
    // inputs actually run.
    for (int i = 0, n = mutation::InputCount(2000); i < n; ++i) {
        watch.Begin(i);
        mutation::CMutator mutator(seed, static_cast<unsigned>(i));
        // Samples are used in turn, so each one seeds an equal share of the inputs.
        std::string bytes = samples[static_cast<size_t>(i) % samples.size()];
        // Text mutation splices tokens into the markup; byte mutation works on the raw encoding.
        // Both may also draw on the other samples.
        if (bText)
            mutator.MutateText(bytes, tokens, samples);
        else
            mutator.MutateBytes(bytes, samples);
        // Every 7th input also asks for width 40 and every 5th for scale 250, so resizing paths
        // see mutated data too. Input 0 gets both.
        const TImagePtr image =
            Decode(TBytes(bytes.begin(), bytes.end()), 0, i % 7 == 0 ? 40 : 0, 0, 0, i % 5 == 0 ? 250 : 100);
        // The count is returned so the caller can insist that some inputs still decode. Without
        // that, a mutator that breaks every input would pass without testing the decoder's inner
        // paths.
        decoded += image != nullptr;
        if (image) watch.Decoded();
    }
    return decoded;
}

TEST(ImageDecode, MutatedPngNeverCrashes)
{
    // Multiplying by 0x01030507 wraps around 32 bits, so colour and alpha vary from pixel to
    // pixel. ORing in 0x40000000 keeps every alpha non-zero. For example, i = 1 gives 0x41030507.
    std::vector<DWORD> gradient(16 * 12);
    for (size_t i = 0; i < gradient.size(); ++i)
        gradient[i] = 0x01030507u * static_cast<DWORD>(i) | 0x40000000u;
    // Three shapes as starting points: a small half-transparent square, a 16 x 12 gradient and a 1
    // x 40 column.
    const std::vector<std::string> samples = {AsString(Png(3, 3, std::vector<DWORD>(9, 0x80FF8040))),
                                              AsString(Png(16, 12, gradient)),
                                              AsString(Png(1, 40, std::vector<DWORD>(40, R)))};
    EXPECT_GT(DecodeMutated("png", mutation::BaseSeed(7), samples, false), 0);
}

TEST(ImageDecode, MutatedSvgNeverCrashes)
{
    const std::vector<std::string> samples = {
        "<svg width='20' height='20'><path d='M0 0 L20 0 L10 20 Z' fill='red'/></svg>",
        "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='16' viewBox='0 0 64 32'>\n"
        "<defs><linearGradient id='g'><stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='blue'/>"
        "</linearGradient></defs>\n<g transform='translate(2,2) rotate(10)'>\n"
        "<rect x='1' y='1' width='40' height='20' rx='4' fill='url(#g)' stroke='#000' stroke-width='2'/>\n"
        "<circle cx='50' cy='16' r='10' fill-opacity='0.5'/>\n"
        "<polyline points='0,0 10,30 20,0 30,30' stroke='green' fill='none' stroke-dasharray='2 1'/>\n"
        "<path d='M5 5 C 10 30 30 -10 60 28 Q 40 40 5 5 A 5 5 0 0 1 20 20 z'/>\n</g></svg>",
    };
    EXPECT_GT(DecodeMutated("svg", mutation::BaseSeed(8), samples, true), 0);
}

// A GIF of 4-colour frames with its logical screen, each frame given by its place, palette indices and
// the extras a decoder must skip or apply: delay and disposal, a transparent index, interlacing, a
// palette of its own. The picture data is LZW with a clear code before every two pixels, so the code
// width stays 3 bits and no compressor is needed.
struct TGifFrame {
    // Place and size of the frame on the logical screen, in pixels.
    int left, top, cx, cy;
    // One palette index per pixel, row by row. Only the low two bits are written.
    std::vector<BYTE> indices;
    // A transparent index of -1 means the frame has none; Gif() then leaves the transparency flag
    // clear and writes index 0.
    int delay = 10, disposal = 0, transparent = -1;
    bool interlaced = false, ownPalette = false;
};

std::string Gif(int cx, int cy, const std::vector<TGifFrame>& frames)
{
    // Writes a 16-bit value low byte first, as GIF stores every word.
    const auto word = [](std::string& out, int v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    const std::string palette = std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12);
    std::string out = "GIF89a";
    word(out, cx);
    word(out, cy);
    out += std::string("\xA1\0\0", 3) + palette;  // global palette of 4 colours
    // A fixed application extension block. It carries no picture data, so decoders must step over
    // it.
    out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
    for (const TGifFrame& f : frames) {
        // A graphic control extension before each frame. Its packed byte holds the disposal method
        // in bits 2 and up and the transparency flag in bit 0, followed by the delay, the
        // transparent index and a block terminator.
        out += std::string("\x21\xF9\x04", 3);
        out += static_cast<char>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0));
        word(out, f.delay);
        out += static_cast<char>(f.transparent >= 0 ? f.transparent : 0);
        out += '\0';
        // Image descriptor: separator, the frame's left, top, width and height, then a packed byte
        // built from ownPalette and interlaced.
        out += '\x2C';
        word(out, f.left);
        word(out, f.top);
        word(out, f.cx);
        word(out, f.cy);
        out += static_cast<char>((f.ownPalette ? 0x81 : 0) | (f.interlaced ? 0x40 : 0));
        // The frame's own palette is the global one with its last two entries moved to the front,
        // so the same index gives a different colour than under the global palette.
        if (f.ownPalette) out += palette.substr(6) + palette.substr(0, 6);
        std::string codes;
        unsigned bits = 0, count = 0;
        // Packs 3-bit codes least significant bit first and flushes each full byte. For example,
        // put(4) then put(1) leave bits = 4 | 1 << 3 = 12 with count 6, and nothing is written
        // until the next code passes 8 bits.
        const auto put = [&](unsigned code) {
            bits |= code << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8)
                codes += static_cast<char>(bits & 0xFF);
        };
        for (size_t i = 0; i < f.indices.size(); ++i) {
            // A clear code (4 with a minimum code size of 2) before every pair of pixels resets
            // the dictionary, which is what keeps every code at 3 bits.
            if (i % 2 == 0) put(4);
            put(f.indices[i] & 3);
        }
        // The end-of-information code, 5, then any partial byte is flushed so no bits are lost.
        put(5);
        if (count > 0) codes += static_cast<char>(bits & 0xFF);
        // The LZW minimum code size of 2 that makes codes 4 and 5 the clear and end codes.
        out += '\x02';
        // Picture data goes out as sub-blocks of at most 255 bytes, each preceded by its length.
        // The zero written after the loop ends the sequence.
        for (size_t at = 0; at < codes.size(); at += 255) {
            const std::string block = codes.substr(at, 255);
            out += static_cast<char>(block.size()) + block;
        }
        out += '\0';
    }
    return out + ';';
}

// Each frame of a GIF as a GIF of its own (screen, global palette, the frame's extensions and picture),
// so that every frame's data goes through the decoder. The walk stops at the first block that does not
// fit: the input is a mutated one.
std::vector<std::string> GifFrames(const std::string& gif)
{
    std::vector<std::string> frames;
    // Anything shorter than the 13-byte header and screen descriptor cannot hold a frame.
    if (gif.size() < 13) return frames;
    // Reads past the end return 0, so a truncated or mutated input never reads outside the string.
    // A 0 also ends any sub-block walk.
    const auto at = [&](size_t i) { return i < gif.size() ? static_cast<BYTE>(gif[i]) : 0; };
    // The 13 header bytes plus, when bit 0x80 of byte 10 is set, a global palette of 3 << (size +
    // 1) bytes. A size field of 1 gives 3 << 2 = 12 bytes, the length Gif() writes.
    const size_t screen = 13 + (at(10) & 0x80 ? 3u << ((at(10) & 7) + 1) : 0);
    // Steps over length-prefixed sub-blocks and returns the index just past the zero terminator.
    // Without a terminator, the result lies beyond the end of the input.
    const auto skipBlocks = [&](size_t i) {
        while (i < gif.size() && at(i) != 0)
            i += at(i) + 1;
        return i + 1;
    };
    // i walks the blocks; extensions marks where the bytes since the last frame began, so each
    // frame carries the extensions that came before it.
    size_t i = screen, extensions = screen;
    while (i < gif.size()) {
        if (at(i) == 0x21) {
            // An extension: skip the introducer and its label, then its sub-blocks.
            i = skipBlocks(i + 2);
        } else if (at(i) == 0x2C) {
            // The image descriptor is 10 bytes. Its last byte may announce a local palette sized
            // the same way as the global one, and one more byte (the LZW minimum code size) comes
            // before the data sub-blocks.
            const size_t image = i + 10 + (at(i + 9) & 0x80 ? 3u << ((at(i + 9) & 7) + 1) : 0);
            i = skipBlocks(image + 1);
            // Stops at a frame whose data runs past the end, so no truncated frame is emitted.
            if (i > gif.size()) break;
            // Header and global palette, this frame's extensions and picture, and a trailer: a
            // complete one-frame GIF.
            frames.push_back(gif.substr(0, screen) + gif.substr(extensions, i - extensions) + ";");
            extensions = i;
        } else {
            // Any other byte, including the ';' trailer, ends the walk.
            break;
        }
    }
    return frames;
}

// A 4 x 2 picture of 8 bits a pixel with a palette of its own, bottom-up, rows padded to 4 bytes.
std::string PaletteBmp()
{
    // Writes a 32-bit value low byte first, as BMP stores it.
    const auto dword = [](std::string& out, DWORD v) {
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>(v >> shift);
    };
    std::string out = "BM";
    // File size: 14-byte file header, 40-byte info header, 4 palette entries of 4 bytes, and 8
    // bytes of pixels.
    dword(out, 14 + 40 + 16 + 8);
    dword(out, 0);
    // Offset from the file's start to the pixel data, just past the palette.
    dword(out, 14 + 40 + 16);
    // Info header: its size, width 4, height 2 (positive, so rows run bottom-up), one dword
    // packing 1 plane and 8 bits per pixel, no compression, an 8-byte image, the resolutions, and
    // 4 colours used.
    for (const DWORD v : {40u, 4u, 2u, 0x00080001u, 0u, 8u, 2835u, 2835u, 4u, 0u})
        dword(out, v);
    // Four palette entries of 4 bytes each, one for each index used in the pixel rows.
    for (const DWORD v : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu})
        dword(out, v);
    // Two rows of four one-byte indices. Four bytes is already a multiple of 4, so the rows need
    // no padding.
    return out + std::string("\0\1\2\3\3\2\1\0", 8);
}

// The valid samples each raster format's mutation starts from: several encodings of each format where
// the encoder gives a choice.
std::vector<std::string> RasterSamples(const std::string& format)
{
    std::vector<DWORD> gradient(16 * 12);
    // The same wrapping gradient as in MutatedPngNeverCrashes but fully opaque, so dropping
    // channels loses no information about transparency.
    for (size_t i = 0; i < gradient.size(); ++i)
        gradient[i] = 0x01030507u * static_cast<DWORD>(i) | 0xFF000000u;
    const auto pixels = Rgba(gradient);
    // Keeps the first comp bytes of each RGBA pixel (1 keeps only red as grey, 3 drops alpha) and
    // passes any extra arguments, such as JPEG quality, to the writer.
    const auto encode = [&](auto writer, int comp, auto... extra) {
        std::vector<BYTE> packed;
        for (size_t i = 0; i < pixels.size(); i += 4)
            packed.insert(packed.end(), pixels.begin() + i, pixels.begin() + i + comp);
        TBytes out;
        writer(Collect, &out, 16, 12, comp, packed.data(), extra...);
        return AsString(out);
    };
    // JPEG in colour at quality 90, in grey at quality 50, and the 8 x 8 grey image FormatsTable
    // uses.
    if (format == "jpeg")
        return {encode(stbi_write_jpg_to_func, 3, 90), encode(stbi_write_jpg_to_func, 1, 50),
                AsString(Encoded('j', 8, 8, std::vector<DWORD>(64, 0xFF808080)))};
    // BMP at 24 and 32 bits per pixel, plus the hand-built 8-bit palette file.
    if (format == "bmp") return {encode(stbi_write_bmp_to_func, 3), encode(stbi_write_bmp_to_func, 4), PaletteBmp()};
    if (format == "tga") {
        std::vector<std::string> samples = {encode(stbi_write_tga_to_func, 4), encode(stbi_write_tga_to_func, 1)};
        // stb's TGA writer reads this global, which is 1 by default. The uncompressed sample needs
        // it off, and it is switched back on right after so later Encoded('t') calls still produce
        // RLE output.
        stbi_write_tga_with_rle = 0;
        samples.push_back(encode(stbi_write_tga_to_func, 3));
        stbi_write_tga_with_rle = 1;
        return samples;
    }
    // Palette indices for the first 4 x 3 frame, row by row.
    const std::vector<BYTE> checks = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
    // The first GIF holds three frames: a full one; a 2 x 2 frame at (1, 1) with delay 5, disposal
    // 2, transparent index 0 and its own palette; and a full interlaced frame with delay 0,
    // disposal 3 and transparent index 3. The second GIF holds one frame with delay 100 and
    // disposal 1.
    return {Gif(4, 3,
                {{0, 0, 4, 3, checks},
                 {1, 1, 2, 2, {3, 3, 0, 1}, 5, 2, 0, false, true},
                 {0, 0, 4, 3, {2, 2, 2, 1, 1, 1, 0, 0, 0, 3, 3, 3}, 0, 3, 3, true}}),
            Gif(2, 2, {{0, 0, 2, 2, {1, 2, 3, 0}, 100, 1}}), AsString(TwoFrameGif())};
}

// Every frame of every mutated GIF decodes or fails cleanly, and so does the whole mutated file.
class RasterMutation : public testing::TestWithParam<const char*> {};

TEST_P(RasterMutation, NeverCrashes)
{
    const std::string format = GetParam();
    const std::vector<std::string> samples = RasterSamples(format);
    // Every unmutated sample must decode first, or mutation would start from inputs that already
    // fail.
    for (const std::string& sample : samples)
        ASSERT_NE(Decode(TBytes(sample.begin(), sample.end())), nullptr) << format << " sample does not decode";
    // Each format gets its own seed, taken from its first letter, so the formats do not share
    // mutation sequences.
    const unsigned seed = mutation::BaseSeed(31 + static_cast<unsigned>(format[0]));
    mutation::CMutationWatch watch(format.c_str(), seed);
    int decoded = 0;
    for (int i = 0, n = mutation::InputCount(1000); i < n; ++i) {
        watch.Begin(i);
        mutation::CMutator mutator(seed, static_cast<unsigned>(i));
        std::string bytes = samples[static_cast<size_t>(i) % samples.size()];
        mutator.MutateBytes(bytes, samples);
        std::vector<std::string> inputs = {bytes};
        // A mutated GIF is also split into one-frame files, so frames after the first reach the
        // decoder even if the loader only decodes the first.
        if (format == "gif") {
            const std::vector<std::string> frames = GifFrames(bytes);
            inputs.insert(inputs.end(), frames.begin(), frames.end());
        }
        for (const std::string& input : inputs) {
            // The same size and scale variations as in DecodeMutated: width 40 on every 7th input
            // and scale 250 on every 5th.
            if (Decode(TBytes(input.begin(), input.end()), 0, i % 7 == 0 ? 40 : 0, 0, 0, i % 5 == 0 ? 250 : 100) ==
                nullptr)
                continue;
            ++decoded;
            watch.Decoded();
        }
    }
    EXPECT_GT(decoded, 0);
}

// Tests are named after the format string, e.g. ImageDecode/RasterMutation.NeverCrashes/gif.
INSTANTIATE_TEST_SUITE_P(ImageDecode, RasterMutation, testing::Values("jpeg", "bmp", "gif", "tga"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(ImageDecode, GifFramesSplitsEveryFrame)
{
    // The three-frame sample built in RasterSamples.
    const std::string gif = RasterSamples("gif").front();
    const std::vector<std::string> frames = GifFrames(gif);
    // Three frames show that GifFrames steps over extensions, a local palette and interlaced data
    // correctly.
    ASSERT_EQ(frames.size(), 3u);
    // A pixel inside each frame: red from the global palette, green from the frame's own palette,
    // blue from the first row of the interlaced frame.
    const struct {
        int x, y;
        DWORD rgb;
    } probes[] = {{0, 0, 0xFF0000}, {1, 1, 0x00FF00}, {0, 0, 0x0000FF}};
    for (size_t f = 0; f < frames.size(); ++f) {
        const TImagePtr image = Decode(TBytes(frames[f].begin(), frames[f].end()));
        ASSERT_NE(image, nullptr) << f;
        EXPECT_EQ(image->nX, 4);
        // Alpha is masked off so only the colour is compared.
        EXPECT_EQ(PixelOf(*image, probes[f].x, probes[f].y) & 0xFFFFFF, probes[f].rgb) << f;
    }
}

TEST(DrawInfo, ParseTable)
{
    // Each case gives a descriptor, an optional modify string, and every field Parse should set.
    // Fields the text leaves out must keep their defaults: fade 255, no align, no hole.
    struct TCase {
        const wchar_t* text;
        const wchar_t* modify;
        const wchar_t* name;
        RECT source, corner, dest;
        BYTE fade;
        UINT align;
        bool hole;
    } cases[] = {
        {L"file='btn.png' source='0,0,14,14' corner='5,5,5,5'",
         nullptr,
         L"btn.png",
         {0, 0, 14, 14},
         {5, 5, 5, 5},
         {},
         255,
         0,
         false},
        {L"pro_bk.png", nullptr, L"pro_bk.png", {}, {}, {}, 255, 0, false},
        {L"file='a.png' corner='5,5,5,5", nullptr, L"a.png", {}, {}, {}, 255, 0, false},
        {L"file='a.png'source='1,2,3,4'", nullptr, L"a.png", {}, {}, {}, 255, 0, false},
        {L"file = 'a.png' fade='300' hole='TRUE'", nullptr, L"a.png", {}, {}, {}, 44, 0, true},
        {L"file='a.png' dest='1,2' align='right' valign='vcenter'",
         nullptr,
         L"a.png",
         {},
         {},
         {1, 2, 0, 0},
         255,
         0x6,
         false},
        {L"file='a.png' source='99999999999,-5,x,4'", nullptr, L"a.png", {1000000, -5, 0, 0}, {}, {}, 255, 0, false},
        {L"file='a.png' fade='10'", L"fade='20' file='b.png' res=''", L"b.png", {}, {}, {}, 20, 0, false},
        {L"file=", nullptr, L"file=", {}, {}, {}, 255, 0, false},
        {L"", nullptr, L"", {}, {}, {}, 255, 0, false},
    };
    for (const auto& c : cases) {
        // A failing case is identified by its length, since the wide text is not streamed itself.
        SCOPED_TRACE(testing::Message() << std::wstring(c.text).size() << " chars");
        TDrawInfo info;
        // The cases show how Parse handles rough input. An unclosed quote drops that attribute, an
        // attribute with no space before it is not read, fade 300 wraps to 44 as one byte, a huge
        // number is capped at 1000000 and a non-number stops the list. Text with no quoted file
        // becomes the whole name.
        info.Parse(c.text, c.modify, nullptr);
        EXPECT_STREQ(info.sImageName.GetData(), c.name);
        EXPECT_TRUE(::EqualRect(&info.rcSource, &c.source));
        EXPECT_TRUE(::EqualRect(&info.rcCorner, &c.corner));
        EXPECT_TRUE(::EqualRect(&info.rcDest, &c.dest));
        EXPECT_EQ(info.uFade, c.fade);
        // In the align case, right and vcenter are combined into one value, 0x6.
        EXPECT_EQ(info.uAlign, c.align);
        EXPECT_EQ(info.bHole, c.hole);
    }
    TDrawInfo colors;
    // The mask keeps its eight hex digits including alpha. The fill colour written with six digits
    // comes back with a zero alpha byte.
    colors.Parse(L"mask='#FFFF00FF' fillcolor='0x444444' width='32' restype='PNG'", nullptr, nullptr);
    EXPECT_EQ(colors.dwMask, 0xFFFF00FFu);
    EXPECT_EQ(colors.dwFillColor, 0x00444444u);
    EXPECT_EQ(colors.width, 32);
    // Clear empties the name and mask but keeps the resource type, as the next checks show.
    colors.Clear();
    EXPECT_TRUE(colors.sImageName.IsEmpty());
    EXPECT_STREQ(colors.sResType.GetData(), L"PNG");
    EXPECT_EQ(colors.dwMask, 0u);
}

TEST(DrawInfo, PlacementClipsOnlyRightAndBottom)
{
    // The item is 100 x 50 at (10, 10). Dest values are relative to its top-left corner.
    const RECT item = {10, 10, 110, 60};
    struct TCase {
        const wchar_t* text;
        RECT placed;
    } cases[] = {
        {L"a.png", {10, 10, 110, 60}},
        {L"file='a.png' dest='-5,-5,500,500'", {5, 5, 110, 60}},
        {L"file='a.png' dest='0,0,20,10' align='right' valign='bottom'", {90, 50, 110, 60}},
        {L"file='a.png' dest='0,0,20,10' align='center' valign='vcenter'", {50, 30, 70, 40}},
        {L"file='a.png' align='right'", {110, 10, 110, 60}},
        {L"file='a.png' dest='0,0,20,10' padding='3,4,1,1'", {12, 13, 32, 23}},
    };
    for (const auto& c : cases) {
        TDrawInfo info;
        info.Parse(c.text, nullptr, nullptr);
        // dest -5,-5,500,500 becomes 5,5,110,60: it is offset from the item's corner, only its
        // right and bottom are cut to the item, and its left and top may lie outside. align right
        // on a 20-wide dest gives 90..110; centring gives (100 - 20) / 2 = 40, so 50..70.
        const RECT rc = CRenderEngine::PlaceImage(item, info);
        EXPECT_TRUE(::EqualRect(&rc, &c.placed)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

TEST(DrawImage, NineSliceStretchHoleAndLargeCorners)
{
    // The 4 x 4 picture with red corners, green edges and a blue middle, used for nine-slice
    // drawing.
    const TImagePtr img = NineSliceImage();
    const RECT src = {0, 0, 4, 4};
    const RECT corners = {1, 1, 1, 1};
    {
        CPixelSurface s(10, 10);
        // Corners of 1 stay at 1 pixel on a 10 x 10 destination, edges stretch along one axis and
        // the middle in both, so each region's colour appears where the checks look.
        CRenderEngine::DrawImage(s.DC(), img->hBitmap, {0, 0, 10, 10}, {0, 0, 10, 10}, src, corners, false);
        EXPECT_EQ(s.Rgb(0, 0), R & 0xFFFFFF);
        EXPECT_EQ(s.Rgb(9, 9), R & 0xFFFFFF);
        EXPECT_EQ(s.Rgb(5, 0), G & 0xFFFFFF);
        EXPECT_EQ(s.Rgb(0, 5), G & 0xFFFFFF);
        EXPECT_EQ(s.Rgb(5, 5), B & 0xFFFFFF);
    }
    {
        CPixelSurface s(10, 10);
        // With the hole flag, the middle piece is skipped and the target keeps its zero pixels
        // there, while the corners are still drawn.
        CRenderEngine::DrawImage(s.DC(), img->hBitmap, {0, 0, 10, 10}, {0, 0, 10, 10}, src, corners, true, 255, true);
        EXPECT_EQ(s.At(5, 5), 0u);
        EXPECT_EQ(s.At(9, 0), R);
    }
    {
        // Corners 2 on a 3 x 3 destination: only the corners, overlapping, at full size.
        CPixelSurface s(4, 4);
        // The corners are 2 + 2 wide on a destination only 3 wide, so they overlap by one pixel.
        // The pixel at (1, 1) ends up blue, and nothing is drawn outside the 3 x 3 area.
        CRenderEngine::DrawImage(s.DC(), img->hBitmap, {0, 0, 3, 3}, {0, 0, 4, 4}, src, {2, 2, 2, 2}, true);
        EXPECT_EQ(s.At(0, 0), R);
        EXPECT_EQ(s.At(1, 1), B);
        EXPECT_EQ(s.At(2, 2), R);
        EXPECT_EQ(s.At(3, 3), 0u);
    }
    {
        // Only pieces meeting the paint rectangle are drawn.
        CPixelSurface s(10, 10);
        // The paint rectangle covers only pixel (0, 0), so only the top-left corner piece is drawn
        // and the far corner stays empty.
        CRenderEngine::DrawImage(s.DC(), img->hBitmap, {0, 0, 10, 10}, {0, 0, 1, 1}, src, corners, true);
        EXPECT_EQ(s.At(0, 0), R);
        EXPECT_EQ(s.At(9, 9), 0u);
    }
}

TEST(DrawImage, SourceCutTilingAndFade)
{
    const TImagePtr img = NineSliceImage();
    {
        CPixelSurface s(6, 6);
        // A one-pixel source, the red top-left corner, stretched over the whole 6 x 6 target.
        CRenderEngine::DrawImage(s.DC(), img->hBitmap, {0, 0, 6, 6}, {0, 0, 6, 6}, {0, 0, 1, 1}, {}, false);
        EXPECT_EQ(s.Rgb(0, 0), R & 0xFFFFFF);
        EXPECT_EQ(s.Rgb(5, 5), R & 0xFFFFFF);
    }
    const TImagePtr strip = Decode(Png(2, 1, {R, G}));
    {
        CPixelSurface s(5, 3);
        // With both tiling flags set, the 2 x 1 strip repeats instead of stretching: R, G, R, G, R
        // across 5 columns, and the same row again down all 3 rows.
        CRenderEngine::DrawImage(s.DC(), strip->hBitmap, {0, 0, 5, 3}, {0, 0, 5, 3}, {0, 0, 2, 1}, {}, true, 255, false,
                                 true, true);
        const DWORD expected[] = {R, G, R, G, R};
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(s.At(x, 0), expected[x]) << x;
            EXPECT_EQ(s.At(x, 2), expected[x]) << x;
        }
    }
    {
        CPixelSurface s(2, 1);
        // Fade 128 scales the opaque red pixel to alpha about 128 and, premultiplied, red about
        // 255 * 128 / 255 = 128.
        CRenderEngine::DrawImage(s.DC(), strip->hBitmap, {0, 0, 2, 1}, {0, 0, 2, 1}, {0, 0, 2, 1}, {}, false, 128);
        const DWORD px = s.At(0, 0);
        EXPECT_NEAR(static_cast<int>(px >> 24), 128, 1);
        EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 128, 1);
        CPixelSurface none(2, 1);
        // Fade 0 leaves the target untouched.
        CRenderEngine::DrawImage(none.DC(), strip->hBitmap, {0, 0, 2, 1}, {0, 0, 2, 1}, {0, 0, 2, 1}, {}, false, 0);
        EXPECT_EQ(none.At(0, 0), 0u);
    }
}

TEST(DrawImage, PremultipliedAlphaBlendsOverBackground)
{
    // The first pixel is half-transparent red and the second fully transparent, drawn with the
    // alpha flag the decoder reported.
    const TImagePtr img = Decode(Png(2, 1, {0x80FF0000, 0x00000000}));
    CPixelSurface s(2, 1, W);
    CRenderEngine::DrawImage(s.DC(), img->hBitmap, {0, 0, 2, 1}, {0, 0, 2, 1}, {0, 0, 2, 1}, {}, img->bAlpha);
    const DWORD px = s.At(0, 0);
    // Over white, red stays 255 while green becomes about 255 * (1 - 128 / 255), i.e. 127. The
    // transparent pixel leaves the white unchanged.
    EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 255, 1);
    EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), 127, 2);
    EXPECT_EQ(s.At(1, 0), W);
}

TEST(DrawImage, ManagerDrawsDescriptorsAndDecodesOnce)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    std::wstring dir = std::wstring(folder) + L"render_images_test\\";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    const TBytes png = Png(4, 4, {R, G, G, R, G, B, B, G, G, B, B, G, R, G, G, R});
    {
        // The handle is closed when its scope ends, so the file is complete before the manager
        // loads it.
        const CFileHandle file(
            ::CreateFileW((dir + L"nine.png").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        ::WriteFile(file.Get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr);
    }
    // Files named in descriptors are looked up under this folder.
    CPaintManagerUI::SetResourcePath(dir.c_str());

    CPaintManagerUI manager;
    CPixelSurface s(20, 20);
    const LONG before = CImageLoader::GetDecodeCount();
    // Three draws of the same descriptor on one manager must decode the file only once, since
    // later draws reuse the manager's cached image.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(CRenderEngine::DrawImageString(s.DC(), &manager, {0, 0, 20, 20}, {0, 0, 20, 20},
                                                   L"file='nine.png' corner='1,1,1,1'"));
    }
    EXPECT_EQ(CImageLoader::GetDecodeCount() - before, 1);
    EXPECT_EQ(s.At(0, 0), R);
    EXPECT_EQ(s.Rgb(10, 10), B & 0xFFFFFF);
    // A file that does not exist, and a draw with no manager to load through, both make
    // DrawImageString return false.
    EXPECT_FALSE(CRenderEngine::DrawImageString(s.DC(), &manager, {0, 0, 20, 20}, {0, 0, 20, 20}, L"missing.png"));
    EXPECT_FALSE(CRenderEngine::DrawImageString(s.DC(), nullptr, {0, 0, 20, 20}, {0, 0, 20, 20}, L"nine.png"));
}

TEST(DrawColor, AlphaZeroDrawsNothingAndGradientBlendsAt127)
{
    CPixelSurface s(4, 4);
    // A colour with zero alpha draws nothing; an opaque one is written exactly.
    CRenderEngine::DrawColor(s.DC(), {0, 0, 4, 4}, 0x00444444);
    EXPECT_EQ(s.At(1, 1), 0u);
    CRenderEngine::DrawColor(s.DC(), {0, 0, 4, 4}, 0xFF444444);
    EXPECT_EQ(s.At(1, 1), 0xFF444444u);
    CPixelSurface g(4, 4);
    // A gradient from opaque white to transparent white, with 64 steps; the pixel at (1, 1) is
    // expected to come out at about half alpha.
    CRenderEngine::DrawGradient(g.DC(), {0, 0, 4, 4}, 0xFFFFFFFF, 0x00FFFFFF, true, 64);
    EXPECT_NEAR(static_cast<int>(g.At(1, 1) >> 24), 127, 1);
}

namespace {

// A fresh folder under the temporary directory holding the given files; ends with a backslash.
std::wstring SkinFolder(const wchar_t* name, const std::vector<std::pair<std::wstring, TBytes>>& files)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // Creating a folder that already exists fails without harm. CREATE_ALWAYS then overwrites any
    // files left from an earlier run.
    const std::wstring dir = std::wstring(temp) + name + L"\\";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    for (const auto& file : files) {
        const CFileHandle handle(
            ::CreateFileW((dir + file.first).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ::WriteFile(handle.Get(), file.second.data(), static_cast<DWORD>(file.second.size()), &written, nullptr);
    }
    return dir;
}

}  // namespace

// Every bitmap and font the tables made is gone once released, and no other GDI object is left over
// (counted by probing the handle table, as Wine reports no count).
TEST(ImageRelease, LoadingAndReleasingAHundredTimesLeavesNoGdiObjects)
{
    const std::wstring dir = SkinFolder(
        L"render_release_test", {{L"page.png", Png(4, 4, {R, G, G, R, G, B, B, G, G, B, B, G, R, G, G, R})},
                                 {L"strip.png", Png(4, 1, {R, G, B, W})},
                                 {L"icon.svg", Text("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                                                    "<rect width='8' height='8' fill='#00ff00'/></svg>")}});
    CPaintManagerUI::SetResourcePath(dir.c_str());
    // Counted from the second round on: what the first makes once for the process is no leak.
    int gdiBefore = 0;
    const LONG decodesBefore = CImageLoader::GetDecodeCount();
    for (int i = 0; i < 100; ++i) {
        // The baseline is taken at the start of the second round. Objects the first round creates
        // once for the whole process would otherwise count as a leak.
        if (i == 1) gdiBefore = TestSupport::LiveGdiObjects();
        std::vector<HGDIOBJ> handles;
        {
            CPaintManagerUI manager;
            CPixelSurface s(20, 20);
            ASSERT_TRUE(CRenderEngine::DrawImageString(s.DC(), &manager, {0, 0, 20, 20}, {0, 0, 20, 20},
                                                       L"file='page.png' corner='1,1,1,1'"));
            ASSERT_TRUE(CRenderEngine::DrawImageString(s.DC(), &manager, {0, 0, 20, 20}, {0, 0, 20, 20},
                                                       L"file='strip.png' source='1,0,2,1'"));
            // The SVG is rendered at 16 x 16 through the manager's image table.
            const TImageInfo* svg = manager.GetImageEx(L"icon.svg", nullptr, 0, 16, 16);
            const TImageInfo* shared = manager.AddImage(L"strip.png", nullptr, 0, 0, 0, 0, false, true);
            ASSERT_NE(svg, nullptr);
            ASSERT_NE(shared, nullptr);
            // The handles are taken while the manager still owns them, so the checks below can ask
            // Windows whether each one still exists.
            handles = {manager.GetImageString(L"file='page.png'")->hBitmap,
                       manager.GetImageString(L"file='strip.png'")->hBitmap, svg->hBitmap, shared->hBitmap};
            ASSERT_NE(manager.AddFont(1, L"Tahoma", 14, false, false, false), nullptr);
            RECT rc = {0, 0, 20, 20};
            int links = 0;
            // Bold, italic and underline runs make the text renderer create further fonts, which
            // are collected below with the custom one.
            CRenderEngine::DrawHtmlText(s.DC(), &manager, rc, L"<b>b</b><i>i</i><u>u</u>", 0xFF000000, nullptr, nullptr,
                                        links, 1, DT_SINGLELINE);
            for (int f = 0; f < manager.GetCustomFontCount(); ++f)
                handles.push_back(manager.GetFontInfo(f, false)->hFont);
            // Four bitmaps plus at least two fonts must have been collected, or the release checks
            // below would cover too little.
            ASSERT_GE(handles.size(), 6u);
            manager.RemoveAllImages(true);
            // Even rounds empty both tables on a live manager and check right away. Odd rounds
            // rely on the manager's destruction alone.
            if (i % 2 == 0) {
                // Emptied tables, not only a dying manager, release what they hold.
                manager.RemoveAllImages();
                manager.RemoveAllFonts();
                for (const HGDIOBJ h : handles)
                    ASSERT_EQ(::GetObjectType(h), 0u) << "iteration " << i;
            }
        }
        // GetObjectType returns 0 for a handle that no longer names a GDI object.
        for (const HGDIOBJ h : handles)
            ASSERT_EQ(::GetObjectType(h), 0u) << "iteration " << i;
    }
    // Each manager decoded its own three images and the shared one, each once.
    EXPECT_EQ(CImageLoader::GetDecodeCount() - decodesBefore, 400);
    EXPECT_EQ(TestSupport::LiveGdiObjects(), gdiBefore);
}

TEST(DrawInfo, MutatedDescriptorsNeverCrash)
{
    const std::wstring dir = SkinFolder(L"render_mutation_test",
                                        {{L"nine.png", Png(4, 4, {R, G, G, R, G, B, B, G, G, B, B, G, R, G, G, R})}});
    CPaintManagerUI::SetResourcePath(dir.c_str());
    // Three valid descriptors that together touch every attribute the tokens below name. Each
    // input mutates one of them in turn.
    const std::wstring seeds[] = {
        L"file='nine.png' source='0,0,4,4' corner='1,1,1,1' dest='2,2,18,18' fade='200' hole='true'",
        L"file='nine.png' xtiled='true' ytiled='true' align='center' valign='bottom' padding='1,2,3,4'",
        L"res='nine.png' mask='#FFFF0000' dest='0,0,30,30' align='right' valign='vcenter' fade='0'",
    };
    std::vector<std::string> tokens = mutation::MarkupTokens();
    for (const char* token :
         {"file=", "res=", "restype=", "source=", "corner=", "dest=", "fade=", "hole=", "mask=", "xtiled=", "ytiled=",
          "align=", "valign=", "padding=", "'nine.png'", "'", "\\", "nine.png"})
        tokens.push_back(token);
    const unsigned seed = mutation::BaseSeed(23);
    mutation::CMutationWatch watch("descriptor", seed);
    CPaintManagerUI manager;
    CPixelSurface s(24, 24);
    int drawn = 0;
    for (int i = 0, n = mutation::InputCount(3000); i < n; ++i) {
        watch.Begin(i);
        mutation::CMutator mutator(seed, static_cast<unsigned>(i));
        // The seeds are ASCII, so narrowing them one char per character loses nothing.
        std::string narrow(seeds[i % 3].begin(), seeds[i % 3].end());
        mutator.MutateText(narrow, tokens);
        // Each byte as one unit, so that every value below 256 (and the NUL) reaches the parser.
        std::wstring text;
        for (const char c : narrow)
            text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        // Every 5th input also passes the tail of the next seed, cut at a random point, as the
        // modify string, so half-written attributes reach the modify path.
        const size_t cut = mutator.Below(seeds[(i + 1) % 3].size());
        const std::wstring modify = i % 5 == 0 ? seeds[(i + 1) % 3].substr(cut) : L"";
        TDrawInfo info;
        info.Parse(text.c_str(), modify.c_str(), &manager);
        // Whatever the descriptor says, the placed rectangle must not pass the item's right or
        // bottom edge at 22.
        const RECT placed = CRenderEngine::PlaceImage({2, 2, 22, 22}, info);
        EXPECT_LE(placed.right, 22);
        EXPECT_LE(placed.bottom, 22);
        // Many mutated descriptors name no loadable file or fail to parse. Those are skipped, and
        // only successful draws are counted.
        if (!CRenderEngine::DrawImageString(s.DC(), &manager, {2, 2, 22, 22}, {0, 0, 24, 24}, text.c_str(),
                                            modify.c_str()))
            continue;
        ++drawn;
        watch.Decoded();
    }
    // At least one input in 30 must still draw, so the mutation keeps reaching the drawing code
    // and not just the parser's failure paths.
    EXPECT_GT(drawn, mutation::InputCount(3000) / 30);
}
