// The keywords of a skin's root "Window" element as one table: the builder applies window settings from
// it and the skin-format reference is written from it.
#pragma once

#include "base/UIDefines.h"
#include "control/AttributeTable.h"
#include "skin/XmlDocumentUI.h"

#include <cstddef>

namespace SkinUI {

class CPaintManagerUI;

// One keyword of the Window element. Values are read by the XML wrappers (CXmlAttributeUI).
struct SKINUI_API TWindowAttribute {
    LPCTSTR pstrKeyword;
    AttributeKind kind;
    unsigned uFlags;  // ATTR_EXACT_NAME: matches only as written
    void (*pApply)(CPaintManagerUI& manager, const CXmlAttributeUI& attr);
    LPCTSTR pstrDescription;

    bool Matches(LPCTSTR pstrName) const;
};

// The keywords in the order of the reference.
SKINUI_API const TWindowAttribute* GetWindowAttributes(size_t& nCount);
// Applies the window setting the attribute names; unknown names are ignored.
SKINUI_API void ApplyWindowAttribute(CPaintManagerUI& manager, const CXmlAttributeUI& attr);

}  // namespace SkinUI
