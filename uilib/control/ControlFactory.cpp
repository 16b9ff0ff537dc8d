/*
 * Keeps the process-wide registry that turns a class name from a skin into a new control.
 * GetInstance creates the single instance lazily under a mutex, and its constructor registers the
 * library's table of class names and creators; applications can add more through RegistControl
 * afterwards. Names are lower-cased both when registered and when looked up, so matching ignores
 * case even though the map compares ordinally. Release detaches and deletes the instance, and the
 * next GetInstance builds a new one holding only the library's classes.
 */
#include "control/ControlFactory.h"

#include "control/AttributeTable.h"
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

// The library's classes, registered in this order.
const TControlClass kControlClasses[] = {
    {L"CControlUI", &CControlUI::CreateControl, &CControlUI::GetAttributeTable},
    {L"CContainerUI", &CContainerUI::CreateControl, &CContainerUI::GetAttributeTable},
    {L"CButtonUI", &CButtonUI::CreateControl, &CButtonUI::GetAttributeTable},
    {L"CButtonLayoutUI", &CButtonLayoutUI::CreateControl, &CButtonLayoutUI::GetAttributeTable},
    {L"CComboUI", &CComboUI::CreateControl, &CComboUI::GetAttributeTable},
    {L"CDateTimeUI", &CDateTimeUI::CreateControl, &CDateTimeUI::GetAttributeTable},
    {L"CEditUI", &CEditUI::CreateControl, &CEditUI::GetAttributeTable},
    {L"CActiveXUI", &CActiveXUI::CreateControl, &CActiveXUI::GetAttributeTable},
    {L"CFlashUI", &CFlashUI::CreateControl, &CFlashUI::GetAttributeTable},
    {L"CGifAnimUI", &CGifAnimUI::CreateControl, &CGifAnimUI::GetAttributeTable},
    {L"CGroupBoxUI", &CGroupBoxUI::CreateControl, &CGroupBoxUI::GetAttributeTable},
    {L"CIPAddressUI", &CIPAddressUI::CreateControl, &CIPAddressUI::GetAttributeTable},
    {L"CIPAddressExUI", &CIPAddressExUI::CreateControl, &CIPAddressExUI::GetAttributeTable},
    {L"CLabelUI", &CLabelUI::CreateControl, &CLabelUI::GetAttributeTable},
    {L"CLabelLayoutUI", &CLabelLayoutUI::CreateControl, &CLabelLayoutUI::GetAttributeTable},
    {L"CListUI", &CListUI::CreateControl, &CListUI::GetAttributeTable},
    {L"CListHeaderUI", &CListHeaderUI::CreateControl, &CListHeaderUI::GetAttributeTable},
    {L"CListHeaderItemUI", &CListHeaderItemUI::CreateControl, &CListHeaderItemUI::GetAttributeTable},
    {L"CListLabelElementUI", &CListLabelElementUI::CreateControl, &CListLabelElementUI::GetAttributeTable},
    {L"CListTextElementUI", &CListTextElementUI::CreateControl, &CListTextElementUI::GetAttributeTable},
    {L"CListContainerElementUI", &CListContainerElementUI::CreateControl, &CListContainerElementUI::GetAttributeTable},
    {L"CMenuUI", &CMenuUI::CreateControl, &CMenuUI::GetAttributeTable},
    {L"CMenuElementUI", &CMenuElementUI::CreateControl, &CMenuElementUI::GetAttributeTable},
    {L"COptionUI", &COptionUI::CreateControl, &COptionUI::GetAttributeTable},
    {L"COptionLayoutUI", &COptionLayoutUI::CreateControl, &COptionLayoutUI::GetAttributeTable},
    {L"CCheckBoxUI", &CCheckBoxUI::CreateControl, &CCheckBoxUI::GetAttributeTable},
    {L"CProgressUI", &CProgressUI::CreateControl, &CProgressUI::GetAttributeTable},
    {L"CRichEditUI", &CRichEditUI::CreateControl, &CRichEditUI::GetAttributeTable},
    {L"CScrollBarUI", &CScrollBarUI::CreateControl, &CScrollBarUI::GetAttributeTable},
    {L"CSliderUI", &CSliderUI::CreateControl, &CSliderUI::GetAttributeTable},
    {L"CTextUI", &CTextUI::CreateControl, &CTextUI::GetAttributeTable},
    {L"CTreeNodeUI", &CTreeNodeUI::CreateControl, &CTreeNodeUI::GetAttributeTable},
    {L"CTreeViewUI", &CTreeViewUI::CreateControl, &CTreeViewUI::GetAttributeTable},
    {L"CWebBrowserUI", &CWebBrowserUI::CreateControl, &CWebBrowserUI::GetAttributeTable},
    {L"CAnimationTabLayoutUI", &CAnimationTabLayoutUI::CreateControl, &CAnimationTabLayoutUI::GetAttributeTable},
    {L"CChildLayoutUI", &CChildLayoutUI::CreateControl, &CChildLayoutUI::GetAttributeTable},
    {L"CHorizontalLayoutUI", &CHorizontalLayoutUI::CreateControl, &CHorizontalLayoutUI::GetAttributeTable},
    {L"CTabLayoutUI", &CTabLayoutUI::CreateControl, &CTabLayoutUI::GetAttributeTable},
    {L"CTileLayoutUI", &CTileLayoutUI::CreateControl, &CTileLayoutUI::GetAttributeTable},
    {L"CVerticalLayoutUI", &CVerticalLayoutUI::CreateControl, &CVerticalLayoutUI::GetAttributeTable},
    {L"CDynamicLayoutUI", &CDynamicLayoutUI::CreateControl, &CDynamicLayoutUI::GetAttributeTable},
    {L"CRollTextUI", &CRollTextUI::CreateControl, &CRollTextUI::GetAttributeTable},
    {L"CColorPaletteUI", &CColorPaletteUI::CreateControl, &CColorPaletteUI::GetAttributeTable},
    {L"CHotKeyUI", &CHotKeyUI::CreateControl, &CHotKeyUI::GetAttributeTable},
    {L"CFadeButtonUI", &CFadeButtonUI::CreateControl, &CFadeButtonUI::GetAttributeTable},
    {L"CRingUI", &CRingUI::CreateControl, &CRingUI::GetAttributeTable},
    {L"CTabCtrlUI", &CTabCtrlUI::CreateControl, &CTabCtrlUI::GetAttributeTable},
    {L"CChildWindowUI", &CChildWindowUI::CreateControl, &CChildWindowUI::GetAttributeTable},
    {L"CMsgWndUI", &CMsgWndUI::CreateControl, &CMsgWndUI::GetAttributeTable},
    {L"CComboExUI", &CComboExUI::CreateControl, &CComboExUI::GetAttributeTable},
    {L"CIconButtonUI", &CIconButtonUI::CreateControl, &CIconButtonUI::GetAttributeTable},
    {L"CDateTimeExUI", &CDateTimeExUI::CreateControl, &CDateTimeExUI::GetAttributeTable},
    {L"CImageBoxExUI", &CImageBoxExUI::CreateControl, &CImageBoxExUI::GetAttributeTable},
    {L"CRollTextExUI", &CRollTextExUI::CreateControl, &CRollTextExUI::GetAttributeTable},
    {L"CPictureUI", &CPictureUI::CreateControl, &CPictureUI::GetAttributeTable},
    {L"CPictureBoxUI", &CPictureBoxUI::CreateControl, &CPictureBoxUI::GetAttributeTable},
    {L"CGridHeaderUI", &CGridHeaderUI::CreateControl, &CGridHeaderUI::GetAttributeTable},
    {L"CGridBodyUI", &CGridBodyUI::CreateControl, &CGridBodyUI::GetAttributeTable},
    {L"CGridRowUI", &CGridRowUI::CreateControl, &CGridRowUI::GetAttributeTable},
    {L"CGridCellUI", &CGridCellUI::CreateControl, &CGridCellUI::GetAttributeTable},
    {L"CGridUI", &CGridUI::CreateControl, &CGridUI::GetAttributeTable},
    {L"CTreeUI", &CTreeUI::CreateControl, &CTreeUI::GetAttributeTable},
    {L"CTreeItemUI", &CTreeItemUI::CreateControl, &CTreeItemUI::GetAttributeTable},
    {L"CTableLayoutUI", &CTableLayoutUI::CreateControl, &CTableLayoutUI::GetAttributeTable},
    {L"CTRUI", &CTRUI::CreateControl, &CTRUI::GetAttributeTable},
    {L"CTDUI", &CTDUI::CreateControl, &CTDUI::GetAttributeTable},
};

// Guards s_pInstance in GetInstance and Release. The factory's own map is not protected by this
// lock.
std::mutex s_lockInstance;
// The current registry: null before the first GetInstance and after that instance's Release.
CControlFactory* s_pInstance = nullptr;

}  // namespace

CControlFactory::CControlFactory()
{
    // Every library class is registered here, before any application class. Because a name keeps
    // its first creator, an application that later registers one of these names leaves the
    // library's creator in place. The table's attribute getters are not used here; they are
    // reached through GetLibraryClasses.
    for (const TControlClass& cls : kControlClasses)
        RegistControl(cls.pstrClassName, cls.pCreate);
}

CControlFactory::~CControlFactory() = default;

CControlFactory* CControlFactory::GetInstance()
{
    // The lock is held across both the null check and the new, so concurrent first calls build
    // only one registry.
    const std::lock_guard<std::mutex> lock(s_lockInstance);
    if (s_pInstance == nullptr) s_pInstance = new CControlFactory;
    return s_pInstance;
}

void CControlFactory::Release()
{
    {
        const std::lock_guard<std::mutex> lock(s_lockInstance);
        // Only the current instance is detached, so GetInstance stops handing it out. The deletion
        // happens outside the lock, and any pointer obtained earlier must not be used afterwards.
        if (s_pInstance == this) s_pInstance = nullptr;
    }
    delete this;
}

const TControlClass* CControlFactory::GetLibraryClasses(size_t& nCount)
{
    // The element count of the fixed table, taken from its size.
    nCount = sizeof(kControlClasses) / sizeof(kControlClasses[0]);
    return kControlClasses;
}

// The name is taken by value, so lower-casing changes only this copy.
CControlUI* CControlFactory::CreateControl(CSkinString strClassName)
{
    strClassName.MakeLower();
    const auto it = m_mapControl.find(strClassName);
    // Each successful call makes a new control through the class's creator; an unknown name gives
    // null.
    return it != m_mapControl.end() ? it->second() : nullptr;
}

void CControlFactory::RegistControl(CSkinString strClassName, CreateClass pFunc)
{
    // Null creators are skipped, so CreateControl never calls through a null pointer.
    if (pFunc == nullptr) return;
    strClassName.MakeLower();
    // emplace leaves an existing entry alone, which is how a name keeps its first creator.
    m_mapControl.emplace(strClassName, pFunc);
}

}  // namespace SkinUI
