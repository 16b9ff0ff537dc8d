/*
 * A box layout fixed to the vertical axis; its separator size is read and written under
 * height-named accessors, and the layout work is done by CBoxLayoutUI.
 */
#include "control/VerticalLayoutUI.h"

#include "control/AttributeValue.h"

namespace SkinUI {

CVerticalLayoutUI::CVerticalLayoutUI() : CBoxLayoutUI(BoxAxis::Vertical) {}

SKINUI_CONTROL_IDENTITY(CVerticalLayoutUI, CBoxLayoutUI, L"VerticalLayoutUI", L"VerticalLayout")

const TAttributeTable& CVerticalLayoutUI::GetAttributeTable()
{
    // The attribute table CBoxLayoutUI builds for the vertical axis.
    return CBoxLayoutUI::GetAttributeTable(BoxAxis::Vertical);
}

void CVerticalLayoutUI::SetSepHeight(int iHeight)
{
    SetSepSize(iHeight);
}

int CVerticalLayoutUI::GetSepHeight() const
{
    return GetSepSize();
}

}  // namespace SkinUI
