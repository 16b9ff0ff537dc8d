/*
 * Implements the point, size and rectangle records. Their constructors either copy Win32 records
 * or parse comma-separated texts, and the rectangle helpers edit the four edges in place. Each
 * text constructor calls FromString, and each FromString calls one shared parser that zeroes its
 * fields first, so a record built from a bad text is all zeros. Union, IntersectRect, Offset,
 * Inflate, Deflate and ResetOffset pass the work to the matching Win32 rectangle calls. Join,
 * Normalize and AlignRect use plain comparisons and arithmetic.
 */
#include "base/SkinGeometry.h"

#include <cwchar>
#include <utility>

namespace SkinUI {

namespace {

// Zeroes the fields, then reads up to nCount base-10 integers, skipping exactly one character of any
// kind after each; stops at the terminator so that a short text never leads past it.
bool ParseLongs(LPCTSTR pstrValue, LONG* pFields[], int nCount)
{
    // Fields are zeroed before the null test, so even a failed parse leaves defined values.
    for (int i = 0; i < nCount; ++i) {
        *pFields[i] = 0;
    }
    if (pstrValue == nullptr || pstrValue[0] == L'\0') {
        return false;
    }
    LPCTSTR p = pstrValue;
    for (int i = 0; i < nCount; ++i) {
        LPTSTR pEnd = nullptr;
        *pFields[i] = wcstol(p, &pEnd, 10);
        if (*pEnd == L'\0') {
            break;
        }
        // When wcstol reads no digits, pEnd equals p, so this step still moves one character
        // forward and the loop cannot stall.
        p = pEnd + 1;
    }
    return true;
}

}  // namespace

CSkinPoint::CSkinPoint()
{
    x = y = 0;
}

CSkinPoint::CSkinPoint(const POINT& src)
{
    x = src.x;
    y = src.y;
}

CSkinPoint::CSkinPoint(long ix, long iy)
{
    x = ix;
    y = iy;
}

CSkinPoint::CSkinPoint(LPARAM lParam)
{
    // The casts to short sign-extend each word, so coordinates left of or above the origin stay
    // negative; a low word of 65526 gives x = -10.
    x = static_cast<short>(LOWORD(lParam));
    y = static_cast<short>(HIWORD(lParam));
}

CSkinPoint::CSkinPoint(LPCTSTR pstrValue)
{
    FromString(pstrValue);
}

bool CSkinPoint::FromString(LPCTSTR pstrValue)
{
    LONG* fields[] = {&x, &y};
    return ParseLongs(pstrValue, fields, 2);
}

CSkinString CSkinPoint::ToString() const
{
    CSkinString str;
    str.SmallFormat(L"%ld,%ld", x, y);
    return str;
}

CSkinSize::CSkinSize()
{
    cx = cy = 0;
}

CSkinSize::CSkinSize(const SIZE& src)
{
    cx = src.cx;
    cy = src.cy;
}

CSkinSize::CSkinSize(const RECT& rc)
{
    // A reversed rectangle gives a negative width or height here.
    cx = rc.right - rc.left;
    cy = rc.bottom - rc.top;
}

CSkinSize::CSkinSize(long icx, long icy)
{
    cx = icx;
    cy = icy;
}

CSkinSize::CSkinSize(LPCTSTR pstrValue)
{
    FromString(pstrValue);
}

bool CSkinSize::FromString(LPCTSTR pstrValue)
{
    LONG* fields[] = {&cx, &cy};
    return ParseLongs(pstrValue, fields, 2);
}

CSkinString CSkinSize::ToString() const
{
    CSkinString str;
    str.SmallFormat(L"%ld,%ld", cx, cy);
    return str;
}

CSkinRect::CSkinRect()
{
    left = top = right = bottom = 0;
}

CSkinRect::CSkinRect(const RECT& src)
{
    left = src.left;
    top = src.top;
    right = src.right;
    bottom = src.bottom;
}

CSkinRect::CSkinRect(long iLeft, long iTop, long iRight, long iBottom)
{
    left = iLeft;
    top = iTop;
    right = iRight;
    bottom = iBottom;
}

CSkinRect::CSkinRect(LPCTSTR pstrValue)
{
    FromString(pstrValue);
}

bool CSkinRect::FromString(LPCTSTR pstrValue)
{
    LONG* fields[] = {&left, &top, &right, &bottom};
    return ParseLongs(pstrValue, fields, 4);
}

CSkinString CSkinRect::ToString() const
{
    CSkinString str;
    str.SmallFormat(L"%ld,%ld,%ld,%ld", left, top, right, bottom);
    return str;
}

int CSkinRect::GetWidth() const
{
    return right - left;
}

int CSkinRect::GetHeight() const
{
    return bottom - top;
}

void CSkinRect::Empty()
{
    left = top = right = bottom = 0;
}

bool CSkinRect::IsNull() const
{
    return left == 0 && top == 0 && right == 0 && bottom == 0;
}

void CSkinRect::Join(const RECT& rc)
{
    // Unlike Union, a zero rectangle is not skipped: joining (10,10,20,20) into a default
    // rectangle gives (0,0,20,20).
    if (rc.left < left) {
        left = rc.left;
    }
    if (rc.top < top) {
        top = rc.top;
    }
    if (rc.right > right) {
        right = rc.right;
    }
    if (rc.bottom > bottom) {
        bottom = rc.bottom;
    }
}

void CSkinRect::Union(const RECT& rc)
{
    // Copies keep the destination written through this apart from the sources, including when rc
    // is this rectangle itself.
    const RECT rcThis = *this;
    const RECT rcOther = rc;
    ::UnionRect(this, &rcThis, &rcOther);
}

BOOL CSkinRect::IntersectRect(const RECT& a, const RECT& b)
{
    const RECT rcA = a;
    const RECT rcB = b;
    return ::IntersectRect(this, &rcA, &rcB);
}

void CSkinRect::Offset(int cx, int cy)
{
    ::OffsetRect(this, cx, cy);
}

void CSkinRect::Inflate(int cx, int cy)
{
    ::InflateRect(this, cx, cy);
}

void CSkinRect::Deflate(int cx, int cy)
{
    ::InflateRect(this, -cx, -cy);
}

void CSkinRect::ResetOffset()
{
    ::OffsetRect(this, -left, -top);
}

void CSkinRect::Normalize()
{
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
}

CSkinPoint CSkinRect::CenterPoint() const
{
    // The integer division truncates, so the rectangle (0,0,5,5) has centre (2,2).
    return CSkinPoint((left + right) / 2, (top + bottom) / 2);
}

void CSkinRect::AlignRect(const RECT& rcParent, UINT uFlags)
{
    // The extents are read before any edge is overwritten, because GetWidth and GetHeight are
    // computed from those edges.
    const LONG cx = GetWidth();
    const LONG cy = GetHeight();
    if ((uFlags & DT_CENTER) != 0) {
        const LONG xCenter = (rcParent.left + rcParent.right) / 2;
        // With a parent of (0,0,100,100) and a width of 11, xCenter is 50 and cx / 2 is 5, so the
        // edges become 45 and 55.
        left = xCenter - cx / 2;
        right = xCenter + cx / 2;
    } else {
        left = rcParent.left;
        right = rcParent.left + cx;
    }
    if ((uFlags & DT_VCENTER) != 0) {
        const LONG yCenter = (rcParent.top + rcParent.bottom) / 2;
        top = yCenter - cy / 2;
        bottom = yCenter + cy / 2;
    } else {
        top = rcParent.top;
        bottom = rcParent.top + cy;
    }
}

}  // namespace SkinUI
