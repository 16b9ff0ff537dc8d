// A container that lines its children up from left to right.
#pragma once

#include "control/BoxLayoutUI.h"

namespace SkinUI {

// A box layout along the horizontal axis (see CBoxLayoutUI): fixed widths, width percents and
// stretchable children share the width; heights default to the full height. "childvalign" centres
// children vertically or puts them at the bottom; when no child is stretchable, "childalign" moves the
// whole row to the middle or the right. A separator ("sepwidth") lets the user drag the right edge
// (positive) or the left edge (negative); the new width becomes the fixed width.
class SKINUI_API CHorizontalLayoutUI : public CBoxLayoutUI {
public:
    CHorizontalLayoutUI();

    static CControlUI* CreateControl();

    // Overridden from CControlUI:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    static const TAttributeTable& GetAttributeTable();

    // Width of the draggable strip: positive along the right edge, negative along the left, 0 none.
    void SetSepWidth(int iWidth);
    int GetSepWidth() const;
};

}  // namespace SkinUI
