// A resource name given either as text or as a 16-bit integer identifier.
#pragma once

#include "base/UIDefines.h"

namespace SkinUI {

// One pointer-sized value: a text pointer, or an identifier in the Win32 integer-resource form (below
// 0x10000), so it can be handed to FindResourceW as it is. The text is not copied.
class SKINUI_API STRINGorID {
public:
    STRINGorID(LPCTSTR text) : m_lpstr(text) {}
    STRINGorID(UINT id) : m_lpstr(MAKEINTRESOURCEW(LOWORD(id))) {}

    bool IsId() const { return IS_INTRESOURCE(m_lpstr); }

    LPCTSTR m_lpstr;
};

}  // namespace SkinUI
