// Pictures for drag and drop, apart from the routing that starts a drag or takes a drop.
#pragma once

#include <windows.h>

#include <objidl.h>

namespace SkinUI {

// Converts between a bitmap and the data formats of OLE drag and drop.
class CDragImage {
public:
    // An enhanced metafile that draws the bitmap at its size; null when it cannot be made.
    static HENHMETAFILE MetafileOfBitmap(HBITMAP hBitmap);
    // A new bitmap of dropped data: a bitmap, a packed device-independent bitmap (checked against the
    // size of its block), an enhanced metafile or a bitmap file named first in a file list; null for
    // other data or data that cannot be read.
    static HBITMAP FromMedium(const FORMATETC& fmt, const STGMEDIUM& medium);
};

}  // namespace SkinUI
