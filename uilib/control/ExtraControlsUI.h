// The library's further control classes that no skin of the installer uses: each one is registered
// under its element name and behaves as its base class, so a skin that names one still builds.
#pragma once

#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ButtonUI.h"
#include "control/ContainerUI.h"
#include "control/ControlUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/LabelUI.h"
#include "control/TabLayoutUI.h"
#include "control/VerticalLayoutUI.h"

namespace SkinUI {

// The names of one further class: its element and interface name ("Combo") and GetClass ("ComboUI").
struct TExtraClassName {
    // Matched by GetInterface and passed to MakeAttributeTable as the table's name; since the
    // struct keeps only the pointer, the text it points to has to outlive every use, which the
    // string literals below do.
    LPCTSTR pstrName;
    // GetClass returns this pointer as is, with no copy, so callers comparing class names see
    // exactly these characters, e.g. ComboUI for the Combo entry.
    LPCTSTR pstrClass;
};

// The description of every such class in its attribute table.
inline constexpr LPCTSTR kExtraClassDescription = L"Behaves as its base class.";

// A control of class Name that keeps all behaviour of TBase and adds only its identity.
template <class TBase, const TExtraClassName& Name>
class CExtraControlUI : public TBase {
public:
    // Allocates with new and keeps no pointer, so the returned control is the caller's to manage;
    // since each ExtraClass object yields its own template instance, every alias below gets its
    // own factory even when two share a base.
    static CControlUI* CreateControl() { return new CExtraControlUI; }
    // No keywords of its own.
    static const TAttributeTable& GetAttributeTable()
    {
        // A function-local static is built once, on the first call, and C++11 makes that first
        // initialization thread-safe; being inside the template, there is one table per
        // instantiation, made from this class's element name, the address of the base's table and
        // the shared description.
        static const TAttributeTable kTable =
            MakeAttributeTable(Name.pstrName, &TBase::GetAttributeTable(), kExtraClassDescription);
        // A reference to the static is returned, so repeated calls hand back the same table at the
        // same address.
        return kTable;
    }

    // Along with GetInterface this is the only virtual member the class overrides, so everything
    // else is inherited from TBase; a CComboUI, for example, reports ComboUI yet acts as a
    // CContainerUI.
    LPCTSTR GetClass() const override { return Name.pstrClass; }
    // This control for its own name (any case), else what the base answers.
    LPVOID GetInterface(LPCTSTR pstrName) override
    {
        // On a match the pointer handed back is this class's this converted to LPVOID, so a caller
        // should cast it back to this class; any other name goes to TBase::GetInterface, so names
        // the base recognises keep working unchanged.
        return IsAttributeName(pstrName, Name.pstrName) ? this : TBase::GetInterface(pstrName);
    }
};

namespace ExtraClass {
// Each entry is an inline constexpr object at namespace scope, so it has one address in every
// translation unit; the reference template parameter depends on that address, which makes an alias
// such as CComboUI the same type wherever this header is included.
inline constexpr TExtraClassName ButtonLayout = {L"ButtonLayout", L"ButtonLayoutUI"};
inline constexpr TExtraClassName Combo = {L"Combo", L"ComboUI"};
inline constexpr TExtraClassName DateTime = {L"DateTime", L"DateTimeUI"};
inline constexpr TExtraClassName Edit = {L"Edit", L"EditUI"};
inline constexpr TExtraClassName ActiveX = {L"ActiveX", L"ActiveXUI"};
inline constexpr TExtraClassName Flash = {L"Flash", L"FlashUI"};
inline constexpr TExtraClassName GifAnim = {L"GifAnim", L"GifAnimUI"};
inline constexpr TExtraClassName GroupBox = {L"GroupBox", L"GroupBoxUI"};
inline constexpr TExtraClassName IPAddress = {L"IPAddress", L"IPAddressUI"};
// A separate object from IPAddress, so the two become distinct classes with their own class names
// and tables, though both rest on CLabelUI.
inline constexpr TExtraClassName IPAddressEx = {L"IPAddressEx", L"IPAddressExUI"};
inline constexpr TExtraClassName LabelLayout = {L"LabelLayout", L"LabelLayoutUI"};
// List entries: List maps to the vertical layout, ListHeader to the horizontal one, header items
// and container elements to plain containers, and label and text elements to CLabelUI.
inline constexpr TExtraClassName List = {L"List", L"ListUI"};
inline constexpr TExtraClassName ListHeader = {L"ListHeader", L"ListHeaderUI"};
inline constexpr TExtraClassName ListHeaderItem = {L"ListHeaderItem", L"ListHeaderItemUI"};
inline constexpr TExtraClassName ListLabelElement = {L"ListLabelElement", L"ListLabelElementUI"};
inline constexpr TExtraClassName ListTextElement = {L"ListTextElement", L"ListTextElementUI"};
inline constexpr TExtraClassName ListContainerElement = {L"ListContainerElement", L"ListContainerElementUI"};
// Menu maps to the vertical layout, MenuElement to a plain container.
inline constexpr TExtraClassName Menu = {L"Menu", L"MenuUI"};
inline constexpr TExtraClassName MenuElement = {L"MenuElement", L"MenuElementUI"};
inline constexpr TExtraClassName OptionLayout = {L"OptionLayout", L"OptionLayoutUI"};
inline constexpr TExtraClassName Slider = {L"Slider", L"SliderUI"};
// TreeNode maps to a plain container and TreeView to the vertical layout, the same pairing as
// TreeItem and Tree below.
inline constexpr TExtraClassName TreeNode = {L"TreeNode", L"TreeNodeUI"};
inline constexpr TExtraClassName TreeView = {L"TreeView", L"TreeViewUI"};
inline constexpr TExtraClassName WebBrowser = {L"WebBrowser", L"WebBrowserUI"};
// The one entry whose class is built on CTabLayoutUI.
inline constexpr TExtraClassName AnimationTabLayout = {L"AnimationTabLayout", L"AnimationTabLayoutUI"};
inline constexpr TExtraClassName ChildLayout = {L"ChildLayout", L"ChildLayoutUI"};
inline constexpr TExtraClassName TileLayout = {L"TileLayout", L"TileLayoutUI"};
inline constexpr TExtraClassName DynamicLayout = {L"DynamicLayout", L"DynamicLayoutUI"};
inline constexpr TExtraClassName RollText = {L"RollText", L"RollTextUI"};
inline constexpr TExtraClassName ColorPalette = {L"ColorPalette", L"ColorPaletteUI"};
inline constexpr TExtraClassName HotKey = {L"HotKey", L"HotKeyUI"};
// FadeButton and IconButton are the only entries built on CButtonUI.
inline constexpr TExtraClassName FadeButton = {L"FadeButton", L"FadeButtonUI"};
inline constexpr TExtraClassName Ring = {L"Ring", L"RingUI"};
inline constexpr TExtraClassName TabCtrl = {L"TabCtrl", L"TabCtrlUI"};
inline constexpr TExtraClassName ChildWindow = {L"ChildWindow", L"ChildWindowUI"};
inline constexpr TExtraClassName MsgWnd = {L"MsgWnd", L"MsgWndUI"};
// ComboEx, DateTimeEx and RollTextEx take the same bases as Combo, DateTime and RollText, yet each
// is its own class with its own name.
inline constexpr TExtraClassName ComboEx = {L"ComboEx", L"ComboExUI"};
inline constexpr TExtraClassName IconButton = {L"IconButton", L"IconButtonUI"};
inline constexpr TExtraClassName DateTimeEx = {L"DateTimeEx", L"DateTimeExUI"};
inline constexpr TExtraClassName ImageBoxEx = {L"ImageBoxEx", L"ImageBoxExUI"};
inline constexpr TExtraClassName RollTextEx = {L"RollTextEx", L"RollTextExUI"};
inline constexpr TExtraClassName Picture = {L"Picture", L"PictureUI"};
inline constexpr TExtraClassName PictureBox = {L"PictureBox", L"PictureBoxUI"};
// Grid entries: GridHeader and GridRow map to the horizontal layout, GridBody and Grid to the
// vertical one, and GridCell to a plain container.
inline constexpr TExtraClassName GridHeader = {L"GridHeader", L"GridHeaderUI"};
inline constexpr TExtraClassName GridBody = {L"GridBody", L"GridBodyUI"};
inline constexpr TExtraClassName GridRow = {L"GridRow", L"GridRowUI"};
inline constexpr TExtraClassName GridCell = {L"GridCell", L"GridCellUI"};
inline constexpr TExtraClassName Grid = {L"Grid", L"GridUI"};
inline constexpr TExtraClassName Tree = {L"Tree", L"TreeUI"};
inline constexpr TExtraClassName TreeItem = {L"TreeItem", L"TreeItemUI"};
// TableLayout maps to the vertical layout, TR to the horizontal one and TD to the vertical one
// again.
inline constexpr TExtraClassName TableLayout = {L"TableLayout", L"TableLayoutUI"};
inline constexpr TExtraClassName TR = {L"TR", L"TRUI"};
inline constexpr TExtraClassName TD = {L"TD", L"TDUI"};
}  // namespace ExtraClass

// Each class on the nearest base the library has: linear layouts for lists, menus, grids and
// tables, containers for items that hold children, labels for fields that show a text, buttons for
// buttons, the plain control for everything else.
using CButtonLayoutUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::ButtonLayout>;
using CComboUI = CExtraControlUI<CContainerUI, ExtraClass::Combo>;
using CDateTimeUI = CExtraControlUI<CLabelUI, ExtraClass::DateTime>;
using CEditUI = CExtraControlUI<CLabelUI, ExtraClass::Edit>;
using CActiveXUI = CExtraControlUI<CControlUI, ExtraClass::ActiveX>;
using CFlashUI = CExtraControlUI<CControlUI, ExtraClass::Flash>;
using CGifAnimUI = CExtraControlUI<CControlUI, ExtraClass::GifAnim>;
using CGroupBoxUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::GroupBox>;
using CIPAddressUI = CExtraControlUI<CLabelUI, ExtraClass::IPAddress>;
using CIPAddressExUI = CExtraControlUI<CLabelUI, ExtraClass::IPAddressEx>;
using CLabelLayoutUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::LabelLayout>;
using CListUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::List>;
using CListHeaderUI = CExtraControlUI<CHorizontalLayoutUI, ExtraClass::ListHeader>;
using CListHeaderItemUI = CExtraControlUI<CContainerUI, ExtraClass::ListHeaderItem>;
using CListLabelElementUI = CExtraControlUI<CLabelUI, ExtraClass::ListLabelElement>;
using CListTextElementUI = CExtraControlUI<CLabelUI, ExtraClass::ListTextElement>;
using CListContainerElementUI = CExtraControlUI<CContainerUI, ExtraClass::ListContainerElement>;
using CMenuUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::Menu>;
using CMenuElementUI = CExtraControlUI<CContainerUI, ExtraClass::MenuElement>;
using COptionLayoutUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::OptionLayout>;
using CSliderUI = CExtraControlUI<CControlUI, ExtraClass::Slider>;
using CTreeNodeUI = CExtraControlUI<CContainerUI, ExtraClass::TreeNode>;
using CTreeViewUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::TreeView>;
using CWebBrowserUI = CExtraControlUI<CControlUI, ExtraClass::WebBrowser>;
using CAnimationTabLayoutUI = CExtraControlUI<CTabLayoutUI, ExtraClass::AnimationTabLayout>;
using CChildLayoutUI = CExtraControlUI<CContainerUI, ExtraClass::ChildLayout>;
using CTileLayoutUI = CExtraControlUI<CContainerUI, ExtraClass::TileLayout>;
using CDynamicLayoutUI = CExtraControlUI<CContainerUI, ExtraClass::DynamicLayout>;
using CRollTextUI = CExtraControlUI<CLabelUI, ExtraClass::RollText>;
using CColorPaletteUI = CExtraControlUI<CControlUI, ExtraClass::ColorPalette>;
using CHotKeyUI = CExtraControlUI<CLabelUI, ExtraClass::HotKey>;
using CFadeButtonUI = CExtraControlUI<CButtonUI, ExtraClass::FadeButton>;
using CRingUI = CExtraControlUI<CControlUI, ExtraClass::Ring>;
using CTabCtrlUI = CExtraControlUI<CHorizontalLayoutUI, ExtraClass::TabCtrl>;
using CChildWindowUI = CExtraControlUI<CControlUI, ExtraClass::ChildWindow>;
using CMsgWndUI = CExtraControlUI<CContainerUI, ExtraClass::MsgWnd>;
using CComboExUI = CExtraControlUI<CContainerUI, ExtraClass::ComboEx>;
using CIconButtonUI = CExtraControlUI<CButtonUI, ExtraClass::IconButton>;
using CDateTimeExUI = CExtraControlUI<CLabelUI, ExtraClass::DateTimeEx>;
using CImageBoxExUI = CExtraControlUI<CControlUI, ExtraClass::ImageBoxEx>;
using CRollTextExUI = CExtraControlUI<CLabelUI, ExtraClass::RollTextEx>;
using CPictureUI = CExtraControlUI<CControlUI, ExtraClass::Picture>;
using CPictureBoxUI = CExtraControlUI<CControlUI, ExtraClass::PictureBox>;
using CGridHeaderUI = CExtraControlUI<CHorizontalLayoutUI, ExtraClass::GridHeader>;
using CGridBodyUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::GridBody>;
using CGridRowUI = CExtraControlUI<CHorizontalLayoutUI, ExtraClass::GridRow>;
using CGridCellUI = CExtraControlUI<CContainerUI, ExtraClass::GridCell>;
using CGridUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::Grid>;
using CTreeUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::Tree>;
using CTreeItemUI = CExtraControlUI<CContainerUI, ExtraClass::TreeItem>;
using CTableLayoutUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::TableLayout>;
using CTRUI = CExtraControlUI<CHorizontalLayoutUI, ExtraClass::TR>;
using CTDUI = CExtraControlUI<CVerticalLayoutUI, ExtraClass::TD>;

}  // namespace SkinUI
