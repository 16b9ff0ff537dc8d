/*
 * Adds a lasting selected state to a button. The state is kept in m_bSelected and mirrored as
 * UISTATE_SELECTED in m_uButtonState by StoreSelected. Group membership lives in the manager:
 * SetManager with bInit and SetGroup register the option under its group name, SetGroup and the
 * destructor remove it, and Selected walks the other registered members to deselect them. Activate
 * changes the selection, then notifies click and updates the trigger and switch-pane links. When a
 * switch-pane control is found by name, IsSelected reads that control's visibility instead of the
 * flag.
 */
#include "control/OptionUI.h"

#include "base/StdPtrArray.h"
#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "render/RenderEngine.h"

namespace SkinUI {

COptionUI::COptionUI() = default;

COptionUI::~COptionUI()
{
    // Unregisters the option so the manager's group list no longer refers to it once it is
    // destroyed.
    if (!m_sGroupName.IsEmpty() && m_pManager != nullptr) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

SKINUI_CONTROL_IDENTITY(COptionUI, CButtonUI, L"OptionUI", L"Option")

void COptionUI::SetManager(CControlHost* pManager, CControlUI* pParent, bool bInit)
{
    CButtonUI::SetManager(pManager, pParent, bInit);
    // m_pManager is checked after the base call, which attaches the tree. Without bInit the option
    // stays out of the group list.
    if (bInit && !m_sGroupName.IsEmpty() && m_pManager != nullptr) m_pManager->AddOptionGroup(m_sGroupName, this);
}

bool COptionUI::Activate()
{
    // If the base refuses activation, the selection is left alone and nothing is notified.
    if (!CControlUI::Activate()) return false;
    if (m_sGroupName.IsEmpty()) {
        // Alone, the option toggles. In a group it only selects, so clicking an already selected
        // member leaves it selected.
        Selected(!IsSelected(), true);
    } else {
        Selected(true, true);
    }
    if (m_pManager != nullptr) {
        // These run after Selected, so the trigger binding and the pane see the new state, and
        // "click" follows any "selectchanged".
        m_pManager->SendNotify(this, NOTIFY_CLICK);
        BindTriggerTabSel();
        SwitchPaneVisible();
    }
    return true;
}

void COptionUI::SetEnabled(bool bEnable)
{
    CButtonUI::SetEnabled(bEnable);
    // Disabling clears every state bit except the selected one; for example, hot plus selected
    // becomes selected only. A disabled, selected option therefore still paints as selected.
    if (!IsEnabled()) m_uButtonState = IsSelected() ? static_cast<UINT>(UISTATE_SELECTED) : 0U;
}

const TAttributeTable& COptionUI::GetAttributeTable()
{
    using A = TAttributeOf<COptionUI>;
    // Built once and shared. "selected" goes through Selected with notification; without a
    // manager, Selected only stores the state and repaints.
    static const TAttribute kAttributes[] = {
        A::Text<&COptionUI::SetGroup>(L"group", L"Options of one group name select one another out."),
        {L"selected", AttributeKind::Boolean, 0,
         [](CControlUI& c, LPCTSTR v) { static_cast<COptionUI&>(c).Selected(ParseAttributeBool(v), true); }, L"false",
         L"Selected (notifies \"selectchanged\")."},
        A::Image<&COptionUI::SetSelectedImage>(L"selectedimage", L"Image while selected."),
        A::Image<&COptionUI::SetSelectedHotImage>(L"selectedhotimage", L"Image while selected and hot."),
        A::Image<&COptionUI::SetSelectedPushedImage>(L"selectedpushedimage", L"Image while selected and pressed."),
        A::Image<&COptionUI::SetSelectedForedImage>(L"selectedforeimage", L"Fore image while selected."),
        A::Image<&COptionUI::SetSelectedStateImage>(L"selectedstateimage",
                                                    L"State image (columns as stateimage) while selected."),
        A::Integer<&COptionUI::SetSelectedStateCount>(L"selectedstatecount", L"0",
                                                      L"Columns of the selected state image."),
        A::Colour<&COptionUI::SetSelectedBkColor>(L"selectedbkcolor", L"Background while selected."),
        A::Colour<&COptionUI::SetSelectedTextColor>(L"selectedtextcolor", L"Text colour while selected."),
        A::Colour<&COptionUI::SetSelectedBorderColor>(L"selectedbordercolor", L"Border colour while selected."),
        A::Integer<&COptionUI::SetSelectedFont>(L"selectedfont", L"-1", L"Font index while selected."),
    };
    static const TAttributeTable kTable =
        MakeAttributeTable(L"Option", &CButtonUI::GetAttributeTable(), kAttributes,
                           L"A button that stays selected: alone it toggles, in a group one is selected.");
    return kTable;
}

void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // Names the option table does not handle go to the button.
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) CButtonUI::SetAttribute(pstrName, pstrValue);
}

void COptionUI::SwitchPaneVisible()
{
    // With no control of that name there is nothing to sync. Visibility is changed only when it
    // differs from the selection.
    CControlUI* pControl = FindNamed(m_sSwitchControlVisible);
    if (pControl == nullptr) return;
    const bool bSelected = IsSelected();
    if (bSelected && !pControl->IsPaneVisible()) {
        pControl->SetPaneVisible(true);
    } else if (!bSelected && pControl->IsPaneVisible()) {
        pControl->SetPaneVisible(false);
    }
}

LPCTSTR COptionUI::GetSelectedStateImage()
{
    return m_sSelectedStateImage;
}

void COptionUI::SetSelectedStateImage(LPCTSTR pStrImage)
{
    StoreImage(m_sSelectedStateImage, pStrImage);
}

bool COptionUI::IsSelected() const
{
    const CControlUI* pControl = FindNamed(m_sSwitchControlVisible);
    // With a switch control present, its visibility is the selection and m_bSelected is ignored,
    // so hiding that control elsewhere makes the option read as deselected.
    return pControl != nullptr ? pControl->IsVisible() : m_bSelected;
}

void COptionUI::Selected(bool bSelected, bool bNotify)
{
    // A matching state is a no-op. This also ends the recursion, because fellows that are already
    // deselected return here.
    if (bSelected == IsSelected()) return;
    StoreSelected(bSelected);
    if (m_pManager != nullptr) {
        if (!m_sGroupName.IsEmpty()) {
            // Deselecting a group member repaints and returns without notifying. This is the path
            // every fellow takes in the loop below, so their deselection sends neither
            // "selectchanged" nor an accessibility event.
            if (!bSelected) {
                Invalidate();
                return;
            }
            // Each fellow is deselected and then its switch pane is synced, which hides it.
            for (COptionUI* pFellow : GroupFellows()) {
                pFellow->Selected(false, true);
                pFellow->SwitchPaneVisible();
            }
        }
        // The selection change is notified before the accessibility state change.
        if (bNotify) m_pManager->SendNotify(this, NOTIFY_SELECTCHANGED);
        m_pManager->NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE, this);
    }
    Invalidate();
}

void COptionUI::SetGroup(LPCTSTR pStrGroupName)
{
    // Null and empty both mean no group. An unchanged name returns before registration is touched.
    if (pStrGroupName == nullptr ? m_sGroupName.IsEmpty() : m_sGroupName == pStrGroupName) return;
    // Removal needs the old name, so it runs before the name is replaced.
    if (m_pManager != nullptr && !m_sGroupName.IsEmpty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = pStrGroupName != nullptr ? pStrGroupName : L"";
    if (m_pManager != nullptr && !m_sGroupName.IsEmpty()) m_pManager->AddOptionGroup(m_sGroupName, this);
}

LPCTSTR COptionUI::GetGroup() const
{
    return m_sGroupName;
}

void COptionUI::SetSelectedImage(LPCTSTR pStrImage)
{
    StoreImage(m_sSelectedImage, pStrImage);
}

LPCTSTR COptionUI::GetSelectedImage() const
{
    return m_sSelectedImage;
}

void COptionUI::SetSelectedHotImage(LPCTSTR pStrImage)
{
    StoreImage(m_sSelectedHotImage, pStrImage);
}

LPCTSTR COptionUI::GetSelectedHotImage() const
{
    return m_sSelectedHotImage;
}

void COptionUI::SetSelectedPushedImage(LPCTSTR pStrImage)
{
    StoreImage(m_sSelectedPushedImage, pStrImage);
}

LPCTSTR COptionUI::GetSelectedPushedImage() const
{
    return m_sSelectedPushedImage;
}

void COptionUI::SetSelectedForedImage(LPCTSTR pStrImage)
{
    StoreImage(m_sSelectedForeImage, pStrImage);
}

LPCTSTR COptionUI::GetSelectedForedImage() const
{
    return m_sSelectedForeImage;
}

void COptionUI::SetSelectedStateCount(int nCount)
{
    m_nSelectedStateCount = nCount;
    Invalidate();
}

int COptionUI::GetSelectedStateCount() const
{
    return m_nSelectedStateCount;
}

void COptionUI::SetSelectedFont(int index)
{
    m_iSelectedFont = index;
    Invalidate();
}

int COptionUI::GetSelectedFont() const
{
    return m_iSelectedFont;
}

void COptionUI::SetSelectedBkColor(DWORD dwColor)
{
    m_dwSelectedBkColor = dwColor;
}

DWORD COptionUI::GetSelectedBkColor() const
{
    return m_dwSelectedBkColor;
}

void COptionUI::SetSelectedTextColor(DWORD dwColor)
{
    m_dwSelectedTextColor = dwColor;
}

DWORD COptionUI::GetSelectedTextColor()
{
    // Lazy default: the first read with a manager stores the manager's default text colour, so
    // later reads no longer return 0.
    if (m_dwSelectedTextColor == 0 && m_pManager != nullptr) m_dwSelectedTextColor = m_pManager->GetDefaultFontColor();
    return m_dwSelectedTextColor;
}

void COptionUI::SetSelectedBorderColor(DWORD dwColor)
{
    m_dwSelectedBorderColor = dwColor;
}

DWORD COptionUI::GetSelectedBorderColor() const
{
    return m_dwSelectedBorderColor;
}

void COptionUI::PaintBkColor(HDC hDC)
{
    // The selected background is used only when a colour is set; 0 falls back to the button's
    // background.
    if (IsSelected() && m_dwSelectedBkColor != 0) {
        CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(m_dwSelectedBkColor));
        return;
    }
    CButtonUI::PaintBkColor(hDC);
}

void COptionUI::PaintStatusImage(HDC hDC)
{
    if (!IsSelected()) {
        CButtonUI::PaintStatusImage(hDC);
        return;
    }
    ApplyStateImage(m_sSelectedStateImage, m_nSelectedStateCount,
                    {&m_sSelectedImage, &m_sSelectedHotImage, &m_sSelectedPushedImage, nullptr});
    RefreshState(true);
    // Pushed takes priority over hot, and hot over plain. An empty or failed image falls through
    // to the next one. If the plain selected image is empty, nothing is drawn, and the button's
    // own image is not used.
    if ((m_uButtonState & UISTATE_PUSHED) != 0 && !m_sSelectedPushedImage.IsEmpty() &&
        DrawImage(hDC, m_sSelectedPushedImage)) {
        return;
    }
    if ((m_uButtonState & UISTATE_HOT) != 0 && !m_sSelectedHotImage.IsEmpty() && DrawImage(hDC, m_sSelectedHotImage)) {
        return;
    }
    if (!m_sSelectedImage.IsEmpty()) DrawImage(hDC, m_sSelectedImage);
}

void COptionUI::PaintForeImage(HDC hDC)
{
    // An empty or failed selected fore image falls back to the button's fore image.
    if (IsSelected() && !m_sSelectedForeImage.IsEmpty() && DrawImage(hDC, m_sSelectedForeImage)) return;
    CButtonUI::PaintForeImage(hDC);
}

void COptionUI::PaintText(HDC hDC)
{
    // This tests the state bit, not IsSelected, so with a switch control it follows the stored
    // flag rather than the pane's visibility.
    if ((m_uButtonState & UISTATE_SELECTED) == 0) {
        CButtonUI::PaintText(hDC);
        return;
    }
    DefaultTextColors();
    const CSkinString sText = GetText();
    if (sText.IsEmpty()) return;
    RECT rcText = TextRect();
    // Uses the selected colour if set, otherwise the normal colour filled in by DefaultTextColors.
    // The disabled colour always overrides, and GetSelectedTextColor's lazy default is not
    // consulted here.
    DWORD dwColor = m_dwSelectedTextColor != 0 ? m_dwSelectedTextColor : m_dwTextColor;
    if (!IsEnabled()) dwColor = m_dwDisabledTextColor;
    // A selected font of -1 falls back to the label's font.
    const int iFont = m_iSelectedFont != -1 ? m_iSelectedFont : m_iFont;
    DrawLabelText(hDC, rcText, sText, dwColor, iFont, m_uTextStyle);
}

void COptionUI::PaintBorder(HDC hDC)
{
    // A selected border colour of 0 falls back to the button's border.
    if (IsSelected() && m_dwSelectedBorderColor != 0) {
        PaintBorderInColor(hDC, m_dwSelectedBorderColor);
        return;
    }
    CButtonUI::PaintBorder(hDC);
}

void COptionUI::StoreSelected(bool bSelected)
{
    m_bSelected = bSelected;
    if (bSelected) {
        m_uButtonState |= UISTATE_SELECTED;
    } else {
        m_uButtonState &= ~UISTATE_SELECTED;
    }
}

std::vector<COptionUI*> COptionUI::GroupFellows() const
{
    std::vector<COptionUI*> aFellows;
    // Returns an empty list without a manager or a group name.
    if (m_pManager == nullptr || m_sGroupName.IsEmpty()) return aFellows;
    const CStdPtrArray* pGroup = m_pManager->GetOptionGroup(m_sGroupName);
    if (pGroup == nullptr) return aFellows;
    for (int i = 0; i < pGroup->GetSize(); ++i) {
        auto* pControl = static_cast<CControlUI*>(pGroup->GetAt(i));
        if (pControl == this) continue;
        // Entries that do not answer the "Option" interface are skipped.
        if (auto* pOption = static_cast<COptionUI*>(pControl->GetInterface(L"Option"))) aFellows.push_back(pOption);
    }
    return aFellows;
}

}  // namespace SkinUI
