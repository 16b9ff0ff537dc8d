// How skin attribute values are read: names, booleans, integers and colours.
#pragma once

#include "base/UIDefines.h"

namespace SkinUI {

// Compares an attribute name with a keyword, ignoring case; a null name matches nothing.
SKINUI_API bool IsAttributeName(LPCTSTR pstrName, LPCTSTR pstrKeyword);
// True exactly for "true" in any letter case.
SKINUI_API bool ParseAttributeBool(LPCTSTR pstrValue);
// Leading white space, an optional sign and decimal digits up to the first other character; 0 when there
// are no digits.
SKINUI_API int ParseAttributeInt(LPCTSTR pstrValue);
// 0xAARRGGBB written in hexadecimal after an optional "#" (and optional "0x"); 0 when nothing is readable,
// 0xFFFFFFFF beyond 32 bits. Fewer than eight digits give alpha 0. bSkipControls first passes over
// characters with codes up to 32.
SKINUI_API DWORD ParseAttributeColor(LPCTSTR pstrValue, bool bSkipControls = false);

}  // namespace SkinUI
