/*
 * Binds the shared box layout to the horizontal axis. Construction and the attribute table both
 * pass BoxAxis::Horizontal, and the separator width maps onto the separator size, which does not
 * depend on the axis.
 */
#include "control/HorizontalLayoutUI.h"

#include "control/AttributeValue.h"

namespace SkinUI {

CHorizontalLayoutUI::CHorizontalLayoutUI() : CBoxLayoutUI(BoxAxis::Horizontal) {}

SKINUI_CONTROL_IDENTITY(CHorizontalLayoutUI, CBoxLayoutUI, L"HorizontalLayoutUI", L"HorizontalLayout")

const TAttributeTable& CHorizontalLayoutUI::GetAttributeTable()
{
    return CBoxLayoutUI::GetAttributeTable(BoxAxis::Horizontal);
}

void CHorizontalLayoutUI::SetSepWidth(int iWidth)
{
    SetSepSize(iWidth);
}

int CHorizontalLayoutUI::GetSepWidth() const
{
    return GetSepSize();
}

}  // namespace SkinUI
