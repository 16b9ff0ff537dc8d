// A container that stacks its children from top to bottom.
#pragma once

#include "control/BoxLayoutUI.h"

namespace SkinUI {

// A box layout along the vertical axis (see CBoxLayoutUI): fixed heights, height percents and
// stretchable children share the height; widths default to the full width. "childalign" centres or
// right-aligns children; when no child is stretchable, "childvalign" moves the whole block down to the
// middle or the bottom. A separator ("sepheight") lets the user drag the bottom edge (positive) or the
// top edge (negative); the new height becomes the fixed height.
class SKINUI_API CVerticalLayoutUI : public CBoxLayoutUI {
public:
    CVerticalLayoutUI();

    static CControlUI* CreateControl();

    // Overridden from CControlUI:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    static const TAttributeTable& GetAttributeTable();

    // Height of the draggable strip: positive along the bottom edge, negative along the top, 0 none.
    void SetSepHeight(int iHeight);
    int GetSepHeight() const;
};

}  // namespace SkinUI
