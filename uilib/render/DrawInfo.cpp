/*
 * Turns an image descriptor of key='value' pairs into a TDrawInfo: the image string is parsed
 * first, then a modifier string whose pairs override it. Destination, padding, width and height
 * are scaled by the host's DPI while parsing. A string with no pairs stays whole as the image
 * name. UseScaledVariant then switches to a DPI-named file when one loads, and only then scales
 * source and corner.
 */
#include "render/DrawInfo.h"

#include "render/ImageLoader.h"
#include "render/RenderHost.h"

#include <algorithm>
#include <cwchar>

namespace SkinUI {

namespace {

// Control characters and space are blank, but the terminator is not, so the scanning loops stop at
// the end.
bool IsBlank(TCHAR ch)
{
    return ch != 0 && ch <= 32;
}

LPCTSTR SkipBlanks(LPCTSTR p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

// Every parsed number is limited to plus or minus kMaxNumber, including wcstol's overflow results.
long ClampNumber(long value)
{
    return std::clamp(value, -static_cast<long>(TDrawInfo::kMaxNumber), static_cast<long>(TDrawInfo::kMaxNumber));
}

int ReadInt(LPCTSTR pstr)
{
    return static_cast<int>(ClampNumber(std::wcstol(pstr, nullptr, 10)));
}

// Four decimal numbers, one separator character after each; missing numbers are 0.
RECT ReadRect(LPCTSTR p)
{
    // Any single character after a number is a separator, so '1,2,3,4' and '1 2 3 4' both give
    // {1,2,3,4}. A field that is not a number reads as 0, and only one character is skipped past
    // it.
    LONG values[4] = {};
    for (LONG& value : values) {
        if (!*p) break;
        LPTSTR end = nullptr;
        value = ClampNumber(std::wcstol(p, &end, 10));
        p = end;
        if (*p) ++p;
    }
    return RECT{values[0], values[1], values[2], values[3]};
}

DWORD ReadColor(LPCTSTR p)
{
    // Hexadecimal with an optional '#', e.g. '#FF0000' gives 0xFF0000.
    if (*p == L'#') ++p;
    return static_cast<DWORD>(std::wcstoul(p, nullptr, 16));
}

bool ReadBool(LPCTSTR p)
{
    // Only 'true', in any case, is true; '1' or 'yes' read as false.
    return ::lstrcmpiW(p, L"true") == 0;
}

CDPI* DpiOf(CRenderHost* pManager)
{
    return pManager ? pManager->GetDPIObj() : nullptr;
}

}  // namespace

TDrawInfo::TDrawInfo()
{
    Clear();
}

void TDrawInfo::Clear()
{
    sDrawString.Empty();
    sDrawModify.Empty();
    sImageName.Empty();
    rcDest = RECT{};
    rcSource = RECT{};
    rcCorner = RECT{};
    dwMask = 0;
    uFade = 255;
    bHole = false;
    bTiledX = false;
    bTiledY = false;
    bHSL = false;
    rcPadding = RECT{};
    uAlign = 0;
    width = 0;
    height = 0;
    dwFillColor = 0;
}

void TDrawInfo::Parse(LPCTSTR pStrImage, LPCTSTR pStrModify, CRenderHost* pManager)
{
    // Null strings become empty. The whole image string is the name until a file or res pair
    // replaces it.
    sDrawString = pStrImage ? pStrImage : L"";
    sDrawModify = pStrModify ? pStrModify : L"";
    sImageName = sDrawString;
    ParsePairs(sDrawString.GetData(), pManager);
    // Modifier pairs come second, so a key found in both strings keeps the modifier's value.
    ParsePairs(sDrawModify.GetData(), pManager);
    UseScaledVariant(pManager);
}

// Pairs are applied one by one, and parsing stops silently at the first malformed one. The
// character after each closing quote must be a space, so file='a.png',dest='1,2,3,4' applies only
// file.
void TDrawInfo::ParsePairs(LPCTSTR p, CRenderHost* pManager)
{
    while (*p) {
        p = SkipBlanks(p);
        LPCTSTR pKey = p;
        while (*p && *p != L'=' && !IsBlank(*p))
            ++p;
        const CSkinString key(pKey, static_cast<int>(p - pKey));
        p = SkipBlanks(p);
        if (*p != L'=') return;
        p = SkipBlanks(p + 1);
        if (*p != L'\'') return;
        LPCTSTR pValue = ++p;
        while (*p && *p != L'\'')
            ++p;
        if (*p != L'\'') return;
        const CSkinString value(pValue, static_cast<int>(p - pValue));
        ApplyPair(key, value, pManager);
        if (*++p != L' ') return;
        ++p;
    }
}

void TDrawInfo::ApplyPair(const CSkinString& key, const CSkinString& value, CRenderHost* pManager)
{
    // Empty values are ignored, so dest='' keeps the earlier dest. Unknown keys fall through every
    // branch.
    if (value.IsEmpty()) return;
    LPCTSTR v = value.GetData();
    CDPI* pDPI = DpiOf(pManager);
    if (key == L"file" || key == L"res") {
        sImageName = value;
    } else if (key == L"restype") {
        sResType = value;
    } else if (key == L"dest") {
        rcDest = ReadRect(v);
        // Source and corner are scaled only in UseScaledVariant, when a DPI-named file replaces
        // the image.
        if (pDPI) pDPI->Scale(&rcDest);
    } else if (key == L"source") {
        rcSource = ReadRect(v);
    } else if (key == L"corner") {
        rcCorner = ReadRect(v);
    } else if (key == L"mask") {
        dwMask = ReadColor(v);
    } else if (key == L"fade") {
        // Only the low byte is kept, so fade='300' gives 44.
        uFade = static_cast<BYTE>(std::wcstol(v, nullptr, 10) & 0xFF);
    } else if (key == L"hole") {
        bHole = ReadBool(v);
    } else if (key == L"xtiled") {
        bTiledX = ReadBool(v);
    } else if (key == L"ytiled") {
        bTiledY = ReadBool(v);
    } else if (key == L"hsl") {
        bHSL = ReadBool(v);
    } else if (key == L"padding") {
        rcPadding = ReadRect(v);
        if (pDPI) pDPI->Scale(&rcPadding);
    } else if (key == L"align") {
        // Both alignment keys share uAlign. Each clears only its own axis bits, and an unknown
        // word leaves uAlign as it was.
        if (value.CompareNoCase(L"left") == 0) {
            uAlign &= ~(ALIGN_CENTER | ALIGN_RIGHT);
        } else if (value.CompareNoCase(L"right") == 0) {
            uAlign = (uAlign & ~ALIGN_CENTER) | ALIGN_RIGHT;
        } else if (value.CompareNoCase(L"center") == 0) {
            uAlign = (uAlign & ~ALIGN_RIGHT) | ALIGN_CENTER;
        }
    } else if (key == L"valign") {
        if (value.CompareNoCase(L"top") == 0) {
            uAlign &= ~(ALIGN_VCENTER | ALIGN_BOTTOM);
        } else if (value.CompareNoCase(L"bottom") == 0) {
            uAlign = (uAlign & ~ALIGN_VCENTER) | ALIGN_BOTTOM;
        } else if (value.CompareNoCase(L"vcenter") == 0) {
            uAlign = (uAlign & ~ALIGN_BOTTOM) | ALIGN_VCENTER;
        }
    } else if (key == L"width") {
        // ReadInt clamps before the DPI scaling.
        width = pDPI ? pDPI->Scale(ReadInt(v)) : ReadInt(v);
    } else if (key == L"height") {
        height = pDPI ? pDPI->Scale(ReadInt(v)) : ReadInt(v);
    } else if (key == L"fillcolor") {
        dwFillColor = ReadColor(v);
    }
}

void TDrawInfo::UseScaledVariant(CRenderHost* pManager)
{
    CDPI* pDPI = DpiOf(pManager);
    // Nothing changes at 100 percent, without a host or without an image name.
    if (!pDPI || pDPI->GetScale() == 100 || sImageName.IsEmpty()) return;
    CSkinString sDot;
    sDot.SmallFormat(L"@%d.", pDPI->GetScale());
    CSkinString sVariant = sImageName;
    sVariant.Replace(L".", sDot);
    LPBYTE pData = nullptr;
    // The variant is loaded only to learn whether it exists; the data is freed at once, and a size
    // of 0 keeps the original name and rectangles.
    const DWORD dwSize = CImageLoader::LoadImage2Memory(sVariant.GetData(), nullptr, pData, nullptr);
    CImageLoader::FreeMemory(pData);
    if (dwSize == 0) return;
    pDPI->Scale(&rcSource);
    pDPI->Scale(&rcCorner);
    sImageName = sVariant;
}

}  // namespace SkinUI
