// Point, size and rectangle records with the helpers layout code needs.
#pragma once

#include "base/SkinString.h"

namespace SkinUI {

// A POINT (usable wherever one is expected) that can be built from a mouse-message LPARAM or a
// "x,y" text.
class SKINUI_API CSkinPoint : public tagPOINT {
public:
    CSkinPoint();
    CSkinPoint(const POINT& src);
    CSkinPoint(long x, long y);
    // x and y from the signed low and high words, as in mouse messages.
    explicit CSkinPoint(LPARAM lParam);
    explicit CSkinPoint(LPCTSTR pstrValue);

    // Reads two integers, each followed by one separator of any kind; missing numbers stay 0.
    // False for a null or empty text (the point is then zero).
    bool FromString(LPCTSTR pstrValue);
    // "x,y"
    CSkinString ToString() const;
};

// A SIZE (usable wherever one is expected) that can be built from a rectangle or a "cx,cy" text.
class SKINUI_API CSkinSize : public tagSIZE {
public:
    CSkinSize();
    CSkinSize(const SIZE& src);
    // The rectangle's width and height.
    CSkinSize(const RECT& rc);
    CSkinSize(long cx, long cy);
    explicit CSkinSize(LPCTSTR pstrValue);

    // Parsed like CSkinPoint::FromString.
    bool FromString(LPCTSTR pstrValue);
    // "cx,cy"
    CSkinString ToString() const;
};

// A RECT (usable wherever one is expected) with layout helpers. Nothing normalises implicitly.
class SKINUI_API CSkinRect : public tagRECT {
public:
    CSkinRect();
    CSkinRect(const RECT& src);
    CSkinRect(long iLeft, long iTop, long iRight, long iBottom);
    explicit CSkinRect(LPCTSTR pstrValue);

    // Reads four integers "left,top,right,bottom" like CSkinPoint::FromString.
    bool FromString(LPCTSTR pstrValue);
    // "left,top,right,bottom"
    CSkinString ToString() const;

    int GetWidth() const;
    int GetHeight() const;
    // Zeroes all four edges.
    void Empty();
    // True when all four edges are zero.
    bool IsNull() const;
    // Grows to cover rc: field-wise minimum of left/top, maximum of right/bottom.
    void Join(const RECT& rc);
    // Win32 union: an empty rectangle on either side is ignored.
    void Union(const RECT& rc);
    // Becomes the intersection of a and b; non-zero when it is not empty.
    BOOL IntersectRect(const RECT& a, const RECT& b);
    void Offset(int cx, int cy);
    // Grows by cx and cy on every side; Deflate shrinks.
    void Inflate(int cx, int cy);
    void Deflate(int cx, int cy);
    // Moves the rectangle so that left and top are 0.
    void ResetOffset();
    // Swaps reversed edges.
    void Normalize();
    CSkinPoint CenterPoint() const;
    // Keeps the size and places the rectangle in rcParent: the DT_CENTER bit (0x1) centres it
    // horizontally (else the left edges meet), the DT_VCENTER bit (0x4) vertically (else the top edges
    // meet). Both halves of a centred extent are rounded down, so an odd extent ends up one unit smaller.
    void AlignRect(const RECT& rcParent, UINT uFlags);
};

}  // namespace SkinUI
