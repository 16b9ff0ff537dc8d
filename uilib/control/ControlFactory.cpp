#include "control/ControlFactory.h"

#include "control/ButtonUI.h"
#include "control/CheckBoxUI.h"
#include "control/ContainerUI.h"
#include "control/ControlUI.h"
#include "control/ExtraControlsUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/LabelUI.h"
#include "control/OptionUI.h"
#include "control/ProgressUI.h"
#include "control/RichEditUI.h"
#include "control/ScrollBarUI.h"
#include "control/TabLayoutUI.h"
#include "control/TextUI.h"
#include "control/VerticalLayoutUI.h"

#include <mutex>

namespace SkinUI {

namespace {

struct TControlClass {
    LPCTSTR pstrClassName;
    CreateClass pCreate;
};

// The library's classes, registered in this order.
const TControlClass kControlClasses[] = {
    {L"CControlUI", &CControlUI::CreateControl},
    {L"CContainerUI", &CContainerUI::CreateControl},
    {L"CButtonUI", &CButtonUI::CreateControl},
    {L"CButtonLayoutUI", &CButtonLayoutUI::CreateControl},
    {L"CComboUI", &CComboUI::CreateControl},
    {L"CDateTimeUI", &CDateTimeUI::CreateControl},
    {L"CEditUI", &CEditUI::CreateControl},
    {L"CActiveXUI", &CActiveXUI::CreateControl},
    {L"CFlashUI", &CFlashUI::CreateControl},
    {L"CGifAnimUI", &CGifAnimUI::CreateControl},
    {L"CGroupBoxUI", &CGroupBoxUI::CreateControl},
    {L"CIPAddressUI", &CIPAddressUI::CreateControl},
    {L"CIPAddressExUI", &CIPAddressExUI::CreateControl},
    {L"CLabelUI", &CLabelUI::CreateControl},
    {L"CLabelLayoutUI", &CLabelLayoutUI::CreateControl},
    {L"CListUI", &CListUI::CreateControl},
    {L"CListHeaderUI", &CListHeaderUI::CreateControl},
    {L"CListHeaderItemUI", &CListHeaderItemUI::CreateControl},
    {L"CListLabelElementUI", &CListLabelElementUI::CreateControl},
    {L"CListTextElementUI", &CListTextElementUI::CreateControl},
    {L"CListContainerElementUI", &CListContainerElementUI::CreateControl},
    {L"CMenuUI", &CMenuUI::CreateControl},
    {L"CMenuElementUI", &CMenuElementUI::CreateControl},
    {L"COptionUI", &COptionUI::CreateControl},
    {L"COptionLayoutUI", &COptionLayoutUI::CreateControl},
    {L"CCheckBoxUI", &CCheckBoxUI::CreateControl},
    {L"CProgressUI", &CProgressUI::CreateControl},
    {L"CRichEditUI", &CRichEditUI::CreateControl},
    {L"CScrollBarUI", &CScrollBarUI::CreateControl},
    {L"CSliderUI", &CSliderUI::CreateControl},
    {L"CTextUI", &CTextUI::CreateControl},
    {L"CTreeNodeUI", &CTreeNodeUI::CreateControl},
    {L"CTreeViewUI", &CTreeViewUI::CreateControl},
    {L"CWebBrowserUI", &CWebBrowserUI::CreateControl},
    {L"CAnimationTabLayoutUI", &CAnimationTabLayoutUI::CreateControl},
    {L"CChildLayoutUI", &CChildLayoutUI::CreateControl},
    {L"CHorizontalLayoutUI", &CHorizontalLayoutUI::CreateControl},
    {L"CTabLayoutUI", &CTabLayoutUI::CreateControl},
    {L"CTileLayoutUI", &CTileLayoutUI::CreateControl},
    {L"CVerticalLayoutUI", &CVerticalLayoutUI::CreateControl},
    {L"CDynamicLayoutUI", &CDynamicLayoutUI::CreateControl},
    {L"CRollTextUI", &CRollTextUI::CreateControl},
    {L"CColorPaletteUI", &CColorPaletteUI::CreateControl},
    {L"CHotKeyUI", &CHotKeyUI::CreateControl},
    {L"CFadeButtonUI", &CFadeButtonUI::CreateControl},
    {L"CRingUI", &CRingUI::CreateControl},
    {L"CTabCtrlUI", &CTabCtrlUI::CreateControl},
    {L"CChildWindowUI", &CChildWindowUI::CreateControl},
    {L"CMsgWndUI", &CMsgWndUI::CreateControl},
    {L"CComboExUI", &CComboExUI::CreateControl},
    {L"CIconButtonUI", &CIconButtonUI::CreateControl},
    {L"CDateTimeExUI", &CDateTimeExUI::CreateControl},
    {L"CImageBoxExUI", &CImageBoxExUI::CreateControl},
    {L"CRollTextExUI", &CRollTextExUI::CreateControl},
    {L"CPictureUI", &CPictureUI::CreateControl},
    {L"CPictureBoxUI", &CPictureBoxUI::CreateControl},
    {L"CGridHeaderUI", &CGridHeaderUI::CreateControl},
    {L"CGridBodyUI", &CGridBodyUI::CreateControl},
    {L"CGridRowUI", &CGridRowUI::CreateControl},
    {L"CGridCellUI", &CGridCellUI::CreateControl},
    {L"CGridUI", &CGridUI::CreateControl},
    {L"CTreeUI", &CTreeUI::CreateControl},
    {L"CTreeItemUI", &CTreeItemUI::CreateControl},
    {L"CTableLayoutUI", &CTableLayoutUI::CreateControl},
    {L"CTRUI", &CTRUI::CreateControl},
    {L"CTDUI", &CTDUI::CreateControl},
};

std::mutex s_lockInstance;
CControlFactory* s_pInstance = nullptr;

}  // namespace

CControlFactory::CControlFactory()
{
    for (const TControlClass& cls : kControlClasses)
        RegistControl(cls.pstrClassName, cls.pCreate);
}

CControlFactory::~CControlFactory() = default;

CControlFactory* CControlFactory::GetInstance()
{
    const std::lock_guard<std::mutex> lock(s_lockInstance);
    if (s_pInstance == nullptr) s_pInstance = new CControlFactory;
    return s_pInstance;
}

void CControlFactory::Release()
{
    {
        const std::lock_guard<std::mutex> lock(s_lockInstance);
        if (s_pInstance == this) s_pInstance = nullptr;
    }
    delete this;
}

CControlUI* CControlFactory::CreateControl(CSkinString strClassName)
{
    strClassName.MakeLower();
    const auto it = m_mapControl.find(strClassName);
    return it != m_mapControl.end() ? it->second() : nullptr;
}

void CControlFactory::RegistControl(CSkinString strClassName, CreateClass pFunc)
{
    if (pFunc == nullptr) return;
    strClassName.MakeLower();
    m_mapControl.emplace(strClassName, pFunc);
}

}  // namespace SkinUI
