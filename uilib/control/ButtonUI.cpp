/*
 * Turns a label into a pressable button: mouse and keyboard events update the hot, pushed,
 * captured, focused and disabled bits in m_uButtonState, and the paint overrides pick images,
 * colours, fonts and borders from those bits. A completed press runs Activate, which sends the
 * click notification and then acts on optional bindings: selecting a page in a named tab layout
 * and toggling the pane of a named control. A single state image can be cut into equal columns on
 * the first paint that needs it, filling the normal, hot, pushed and disabled images. The
 * attribute table maps the button's keywords onto its setters and falls back to the label's table
 * for the rest.
 */
#include "control/ButtonUI.h"

#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "control/TabLayoutUI.h"
#include "render/DrawInfo.h"
#include "render/RenderEngine.h"

namespace SkinUI {

// Button text defaults to one line centred both ways; the label's default style is replaced here.
CButtonUI::CButtonUI()
{
    m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

SKINUI_CONTROL_IDENTITY(CButtonUI, CLabelUI, L"ButtonUI", L"Button")

UINT CButtonUI::GetControlFlags() const
{
    // Buttons can be tabbed to only when keyboard input is allowed, and set the cursor only while
    // enabled.
    return (IsKeyboardEnabled() ? FLAG_TABSTOP : 0) | (IsEnabled() ? FLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate()
{
    // When the base refuses activation nothing is notified and no binding runs. The order is
    // fixed: the click notification goes out first, then the tab page is switched, then the pane
    // is toggled.
    if (!CControlUI::Activate()) return false;
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, NOTIFY_CLICK);
        BindTriggerTabSel();
        SwitchPaneVisible();
    }
    return true;
}

void CButtonUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Clearing every bit on disable stops a button from staying hot, pushed or captured while it
    // cannot receive the events that would clear those bits.
    if (!IsEnabled()) m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event)
{
    // While the mouse is disabled, mouse events go to the parent so that the container can still
    // react; a button without a parent hands them to the label instead.
    if (!IsMouseEnabled() && event.nType > EVENT__MOUSEBEGIN && event.nType < EVENT__MOUSEEND) {
        if (m_pParent != nullptr) {
            m_pParent->DoEvent(event);
        } else {
            CLabelUI::DoEvent(event);
        }
        return;
    }
    // Computed once for all cases; only the button-down, mouse-move and button-up branches use it.
    const bool bInside = ::PtInRect(&m_rcItem, event.ptCursor) != FALSE;
    switch (event.nType) {
        case EVENT_SETFOCUS:
        case EVENT_KILLFOCUS:
            Invalidate();
            break;
        case EVENT_KEYDOWN:
            // Space and Return activate as a click does, and the key is not passed on to the
            // label.
            if (IsKeyboardEnabled() && (event.wKeyChar == VK_SPACE || event.wKeyChar == VK_RETURN)) {
                Activate();
                return;
            }
            break;
        case EVENT_BUTTONDOWN:
        case EVENT_DBLCLICK:
            // Capture is taken only for a press inside an enabled button. The event is consumed
            // either way, so the label never sees a button-down.
            if (bInside && IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case EVENT_MOUSEMOVE:
            // Without a capture the move falls through to the label. With one, the pushed look
            // follows the pointer in and out, and the button keeps its capture bit until release.
            if ((m_uButtonState & UISTATE_CAPTURED) == 0) break;
            if (bInside) {
                m_uButtonState |= UISTATE_PUSHED;
            } else {
                m_uButtonState &= ~UISTATE_PUSHED;
            }
            Invalidate();
            return;
        case EVENT_BUTTONUP:
            // A release without a prior captured press does nothing. A release outside the button
            // ends the press without activating it, so dragging off a button cancels the click.
            if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                if (bInside) Activate();
            }
            return;
        case EVENT_CONTEXTMENU:
            // Right clicks are reported only when the control opts into context menus; the message
            // parameters go along unchanged.
            if (IsContextMenuUsed() && m_pManager != nullptr) {
                m_pManager->SendNotify(this, NOTIFY_MENU, event.wParam, event.lParam);
            }
            return;
        case EVENT_MOUSEENTER:
            if (IsEnabled()) {
                // Hover bits are ignored while disabled; both hover cases still pass the event on
                // to the label afterwards.
                m_uButtonState |= UISTATE_HOT;
                Invalidate();
            }
            break;
        case EVENT_MOUSELEAVE:
            if (IsEnabled()) {
                m_uButtonState &= ~UISTATE_HOT;
                Invalidate();
            }
            break;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

const TAttributeTable& CButtonUI::GetAttributeTable()
{
    using A = TAttributeOf<CButtonUI>;
    // The table is built once and shared by every button; each entry binds a keyword to a setter
    // with its default and help text.
    static const TAttribute kAttributes[] = {
        A::Image<&CButtonUI::SetNormalImage>(L"normalimage", L"Image in the normal state."),
        A::Image<&CButtonUI::SetHotImage>(L"hotimage", L"Image while the mouse is over it."),
        A::Image<&CButtonUI::SetPushedImage>(L"pushedimage", L"Image while pressed."),
        A::Image<&CButtonUI::SetFocusedImage>(L"focusedimage", L"Image while focused."),
        A::Image<&CButtonUI::SetDisabledImage>(L"disabledimage", L"Image while disabled."),
        A::Image<&CButtonUI::SetHotForeImage>(L"hotforeimage", L"Drawn over the fore image while hot."),
        A::Image<&CButtonUI::SetStateImage>(L"stateimage",
                                            L"One image of statecount columns: normal, hot, pushed, focused, "
                                            L"disabled; replaces the normal image."),
        A::Integer<&CButtonUI::SetStateCount>(L"statecount", L"0", L"Columns of the state image."),
        A::Text<&CButtonUI::SetSwitchPaneVisible>(L"switchpanevisible",
                                                  L"Name of a control whose pane a click shows or hides."),
        A::Integer<&CButtonUI::BindTabIndex>(L"bindtabindex", L"-1", L"Page a click selects in the bound tab layout."),
        A::Text<&CButtonUI::BindTabIndexName>(L"bindtabindexname", L"Name of the page a click selects."),
        A::Text<&CButtonUI::BindTabLayoutName>(L"bindtablayoutname", L"Name of the tab layout a click switches."),
        A::Colour<&CButtonUI::SetHotBkColor>(L"hotbkcolor", L"Background while hot."),
        A::Colour<&CButtonUI::SetPushedBkColor>(L"pushedbkcolor", L"Background while pressed."),
        A::Colour<&CButtonUI::SetDisabledBkColor>(L"disabledbkcolor", L"Background while disabled."),
        A::Colour<&CButtonUI::SetHotTextColor>(L"hottextcolor", L"Text colour while hot."),
        A::Colour<&CButtonUI::SetPushedTextColor>(L"pushedtextcolor", L"Text colour while pressed."),
        A::Colour<&CButtonUI::SetFocusedTextColor>(L"focusedtextcolor", L"Text colour while focused."),
        A::Integer<&CButtonUI::SetHotFont>(L"hotfont", L"-1", L"Font index while hot; -1 keeps the font."),
        A::Integer<&CButtonUI::SetPushedFont>(L"pushedfont", L"-1", L"Font index while pressed."),
        A::Integer<&CButtonUI::SetFocusedFont>(L"focuedfont", L"-1",
                                               L"Font index while focused (the keyword is spelt this way)."),
        A::Colour<&CButtonUI::SetPushedBorderColor>(L"pushedbordercolor", L"Border colour while pressed."),
        A::Colour<&CButtonUI::SetDisableBorderColor>(
            L"disablebordercolor", L"Border colour for the disabled state, kept for the program; nothing draws it."),
    };
    // The label's table is given as the parent so that label keywords also belong to a button's
    // table.
    static const TAttributeTable kTable =
        MakeAttributeTable(L"Button", &CLabelUI::GetAttributeTable(), kAttributes,
                           L"A label that is pressed: state images, colours and fonts; notifies \"click\". Its text "
                           L"is centred by default.");
    return kTable;
}

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // Keywords the table does not handle go to the label's own handler.
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) CLabelUI::SetAttribute(pstrName, pstrValue);
}

bool CButtonUI::HasFocusedLook() const
{
    // True when a focused image is set, whatever the current state.
    return !m_sFocusedImage.IsEmpty();
}

LPCTSTR CButtonUI::GetNormalImage()
{
    return m_sNormalImage;
}

void CButtonUI::SetNormalImage(LPCTSTR pStrImage)
{
    StoreImage(m_sNormalImage, pStrImage);
}

LPCTSTR CButtonUI::GetHotImage()
{
    return m_sHotImage;
}

void CButtonUI::SetHotImage(LPCTSTR pStrImage)
{
    StoreImage(m_sHotImage, pStrImage);
}

LPCTSTR CButtonUI::GetPushedImage()
{
    return m_sPushedImage;
}

void CButtonUI::SetPushedImage(LPCTSTR pStrImage)
{
    StoreImage(m_sPushedImage, pStrImage);
}

LPCTSTR CButtonUI::GetFocusedImage()
{
    return m_sFocusedImage;
}

void CButtonUI::SetFocusedImage(LPCTSTR pStrImage)
{
    StoreImage(m_sFocusedImage, pStrImage);
}

LPCTSTR CButtonUI::GetDisabledImage()
{
    return m_sDisabledImage;
}

void CButtonUI::SetDisabledImage(LPCTSTR pStrImage)
{
    StoreImage(m_sDisabledImage, pStrImage);
}

LPCTSTR CButtonUI::GetHotForeImage()
{
    return m_sHotForeImage;
}

void CButtonUI::SetHotForeImage(LPCTSTR pStrImage)
{
    StoreImage(m_sHotForeImage, pStrImage);
}

LPCTSTR CButtonUI::GetStateImage()
{
    return m_sStateImage;
}

void CButtonUI::SetStateImage(LPCTSTR pStrImage)
{
    // Emptying the normal image is what allows ApplyStateImage to cut the state image on the next
    // paint, since it does nothing while a normal image exists.
    m_sNormalImage.Empty();
    StoreImage(m_sStateImage, pStrImage);
}

void CButtonUI::SwitchPaneVisible()
{
    CControlUI* pControl = FindNamed(m_sSwitchControlVisible);
    // Toggles the named control's pane; with no name set or no such control, nothing happens.
    if (pControl != nullptr) pControl->SetPaneVisible(!pControl->IsPaneVisible());
}

void CButtonUI::SetSwitchPaneVisible(LPCTSTR pstrControlName)
{
    m_sSwitchControlVisible = pstrControlName;
}

void CButtonUI::BindTabIndex(int iIndex)
{
    // Negative indexes are ignored, so this cannot unbind a page; RemoveBindTabIndex does that.
    if (iIndex >= 0) m_iBindTabIndex = iIndex;
}

void CButtonUI::BindTabIndexName(LPCTSTR pstrName)
{
    m_sBindTabIndexName = pstrName;
}

void CButtonUI::BindTabLayoutName(LPCTSTR pstrName)
{
    if (pstrName != nullptr) m_sBindTabLayoutName = pstrName;
}

void CButtonUI::BindTriggerTabSel(int iIndex)
{
    CControlUI* pLayout = FindNamed(m_sBindTabLayoutName);
    // The named control must answer to the "TabLayout" interface; any other kind of control is
    // ignored.
    auto* pTabLayout = pLayout != nullptr ? static_cast<CTabLayoutUI*>(pLayout->GetInterface(L"TabLayout")) : nullptr;
    if (pTabLayout == nullptr) return;
    // A non-negative iIndex wins over the bound index. When both are negative the page named by
    // bindtabindexname is selected instead, and a missing page selects nothing.
    if (m_iBindTabIndex < 0 && iIndex < 0) {
        CControlUI* pPage = FindNamed(m_sBindTabIndexName);
        if (pPage != nullptr) pTabLayout->SelectItem(pPage);
        return;
    }
    pTabLayout->SelectItem(iIndex >= 0 ? iIndex : m_iBindTabIndex);
}

void CButtonUI::RemoveBindTabIndex()
{
    // The page name is kept, but with the layout name empty FindNamed returns null and
    // BindTriggerTabSel returns early, so no page is selected.
    m_iBindTabIndex = -1;
    m_sBindTabLayoutName.Empty();
}

int CButtonUI::GetBindTabLayoutIndex()
{
    return m_iBindTabIndex;
}

LPCTSTR CButtonUI::GetBindTabLayoutIndexName()
{
    return m_sBindTabIndexName;
}

LPCTSTR CButtonUI::GetBindTabLayoutName()
{
    return m_sBindTabLayoutName;
}

void CButtonUI::SetStateCount(int nCount)
{
    // Changing the count does not re-cut an image that was already cut, because ApplyStateImage
    // skips once the normal image is filled.
    m_nStateCount = nCount;
    Invalidate();
}

int CButtonUI::GetStateCount() const
{
    return m_nStateCount;
}

UINT CButtonUI::GetButtonState() const
{
    return m_uButtonState;
}

void CButtonUI::SetPushedBkColor(DWORD dwColor)
{
    m_dwPushedBkColor = dwColor;
    Invalidate();
}

DWORD CButtonUI::GetPushedBkColor() const
{
    return m_dwPushedBkColor;
}

void CButtonUI::SetDisabledBkColor(DWORD dwColor)
{
    m_dwDisabledBkColor = dwColor;
    Invalidate();
}

DWORD CButtonUI::GetDisabledBkColor() const
{
    return m_dwDisabledBkColor;
}

void CButtonUI::SetHotTextColor(DWORD dwColor)
{
    m_dwHotTextColor = dwColor;
}

DWORD CButtonUI::GetHotTextColor() const
{
    return m_dwHotTextColor;
}

void CButtonUI::SetPushedTextColor(DWORD dwColor)
{
    m_dwPushedTextColor = dwColor;
}

DWORD CButtonUI::GetPushedTextColor() const
{
    return m_dwPushedTextColor;
}

void CButtonUI::SetFocusedTextColor(DWORD dwColor)
{
    m_dwFocusedTextColor = dwColor;
}

DWORD CButtonUI::GetFocusedTextColor() const
{
    return m_dwFocusedTextColor;
}

void CButtonUI::SetHotFont(int index)
{
    m_iHotFont = index;
    Invalidate();
}

int CButtonUI::GetHotFont() const
{
    return m_iHotFont;
}

void CButtonUI::SetPushedFont(int index)
{
    m_iPushedFont = index;
    Invalidate();
}

int CButtonUI::GetPushedFont() const
{
    return m_iPushedFont;
}

void CButtonUI::SetFocusedFont(int index)
{
    m_iFocusedFont = index;
    Invalidate();
}

int CButtonUI::GetFocusedFont() const
{
    return m_iFocusedFont;
}

void CButtonUI::SetPushedBorderColor(DWORD dwColor)
{
    m_dwPushedBorderColor = dwColor;
}

DWORD CButtonUI::GetPushedBorderColor() const
{
    return m_dwPushedBorderColor;
}

void CButtonUI::SetDisableBorderColor(DWORD dwColor)
{
    m_dwDisableBorderColor = dwColor;
}

DWORD CButtonUI::GetDisableBorderColor() const
{
    return m_dwDisableBorderColor;
}

void CButtonUI::PaintBkColor(HDC hDC)
{
    // The state is brought up to date here, the first step that reads it, so that a button just
    // disabled shows its disabled background on the next paint already.
    RefreshState(true);
    // Priority is disabled, then pushed, then hot, and a colour of 0 counts as unset. The chosen
    // colour is not replaced by the next one down: for a pushed and hot button with a pushed
    // colour of 0, dwColor becomes 0 and the label's background is painted, not the hot colour.
    if ((m_uButtonState & (UISTATE_DISABLED | UISTATE_PUSHED | UISTATE_HOT)) != 0) {
        DWORD dwColor = m_dwHotBkColor;
        if ((m_uButtonState & UISTATE_DISABLED) != 0) {
            dwColor = m_dwDisabledBkColor;
        } else if ((m_uButtonState & UISTATE_PUSHED) != 0) {
            dwColor = m_dwPushedBkColor;
        }
        if (dwColor != 0) {
            CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(dwColor));
            return;
        }
    }
    CLabelUI::PaintBkColor(hDC);
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    // The state image is cut before the state is read, so that the images chosen below already
    // include the columns.
    ApplyStateImage(m_sStateImage, m_nStateCount, {&m_sNormalImage, &m_sHotImage, &m_sPushedImage, &m_sDisabledImage});
    RefreshState(true);
    const CSkinString* pImage = nullptr;
    // Images are picked in the order disabled, pushed, hot, focused. An empty image or a failed
    // draw falls back to the normal image, not to the next state down.
    if ((m_uButtonState & UISTATE_DISABLED) != 0) {
        pImage = &m_sDisabledImage;
    } else if ((m_uButtonState & UISTATE_PUSHED) != 0) {
        pImage = &m_sPushedImage;
    } else if ((m_uButtonState & UISTATE_HOT) != 0) {
        pImage = &m_sHotImage;
    } else if ((m_uButtonState & UISTATE_FOCUSED) != 0) {
        pImage = &m_sFocusedImage;
    }
    if (pImage != nullptr && !pImage->IsEmpty() && DrawImage(hDC, *pImage)) return;
    if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
}

void CButtonUI::PaintForeImage(HDC hDC)
{
    // The hot fore image is drawn only while hovering without pressing; pushed and hot together
    // use the label's fore image.
    const bool bHotOnly = (m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) == UISTATE_HOT;
    if (bHotOnly && !m_sHotForeImage.IsEmpty() && DrawImage(hDC, m_sHotForeImage)) return;
    CLabelUI::PaintForeImage(hDC);
}

void CButtonUI::PaintText(HDC hDC)
{
    // DefaultTextColors runs after the state refresh and before the colours below are read.
    RefreshState(false);
    DefaultTextColors();
    const CSkinString sText = GetText();
    // Without text nothing is drawn, so the colour and font choice below is skipped.
    if (sText.IsEmpty()) return;
    RECT rcText = TextRect();
    DWORD dwColor = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    int iFont = m_iFont;
    // Colour overrides are tried in the order pushed, hot, focused, and each applies only when
    // non-zero. Unlike the background, an unset colour falls through to the next state: pushed and
    // hot with a pushed colour of 0 and a hot colour set uses the hot colour.
    if ((m_uButtonState & UISTATE_PUSHED) != 0 && m_dwPushedTextColor != 0) {
        dwColor = m_dwPushedTextColor;
    } else if ((m_uButtonState & UISTATE_HOT) != 0 && m_dwHotTextColor != 0) {
        dwColor = m_dwHotTextColor;
    } else if ((m_uButtonState & UISTATE_FOCUSED) != 0 && m_dwFocusedTextColor != 0) {
        dwColor = m_dwFocusedTextColor;
    }
    // The same order applies to fonts, with -1 meaning the state keeps the current font.
    if ((m_uButtonState & UISTATE_PUSHED) != 0 && m_iPushedFont != -1) {
        iFont = m_iPushedFont;
    } else if ((m_uButtonState & UISTATE_HOT) != 0 && m_iHotFont != -1) {
        iFont = m_iHotFont;
    } else if ((m_uButtonState & UISTATE_FOCUSED) != 0 && m_iFocusedFont != -1) {
        iFont = m_iFocusedFont;
    }
    DrawLabelText(hDC, rcText, sText, dwColor, iFont, m_uTextStyle);
}

void CButtonUI::PaintBorder(HDC hDC)
{
    // Only the pushed state has its own border colour here; every other state uses the label's
    // border.
    if ((m_uButtonState & UISTATE_PUSHED) != 0 && m_dwPushedBorderColor != 0) {
        PaintBorderInColor(hDC, m_dwPushedBorderColor);
        return;
    }
    CLabelUI::PaintBorder(hDC);
}

void CButtonUI::RefreshState(bool bHonourWindow)
{
    if (IsFocused()) {
        // The focused and disabled bits are derived again on every call from the control, not kept
        // from events, so they cannot go stale.
        m_uButtonState |= UISTATE_FOCUSED;
    } else {
        m_uButtonState &= ~UISTATE_FOCUSED;
    }
    if (!IsEnabled()) {
        m_uButtonState |= UISTATE_DISABLED;
    } else {
        m_uButtonState &= ~UISTATE_DISABLED;
    }
    if (bHonourWindow && m_pManager != nullptr && !::IsWindowEnabled(m_pManager->GetPaintWindow())) {
        m_uButtonState &= UISTATE_DISABLED;
    }
}

void CButtonUI::StoreImage(CSkinString& sImage, LPCTSTR pStrImage)
{
    // Every image setter repaints so that a new image shows without waiting for a state change.
    sImage = pStrImage;
    Invalidate();
}

void CButtonUI::ApplyStateImage(const CSkinString& sStateImage, int nCount, const TStateImageTargets& targets)
{
    // Cutting happens only while the normal image is empty. After the first cut the normal image
    // holds column 0, so later paints skip the work.
    if (sStateImage.IsEmpty() || nCount <= 0 || !targets.pNormal->IsEmpty()) return;
    const std::vector<CSkinString> aColumns = CutStateImage(sStateImage, nCount);
    const size_t nColumns = aColumns.size();
    if (nColumns > 0) *targets.pNormal = aColumns[0];
    // With two columns the second serves both hot and pushed; a third replaces pushed; a fourth
    // goes to the disabled image when that target is given.
    if (nColumns >= 2) *targets.pHot = *targets.pPushed = aColumns[1];
    if (nColumns >= 3) *targets.pPushed = aColumns[2];
    if (nColumns >= 4 && targets.pDisabled != nullptr) *targets.pDisabled = aColumns[3];
}

std::vector<CSkinString> CButtonUI::CutStateImage(const CSkinString& sImage, int nCount)
{
    std::vector<CSkinString> aColumns;
    // An empty result leaves every target untouched, for instance when there is no manager or when
    // the image cannot be loaded.
    if (m_pManager == nullptr || nCount <= 0) return aColumns;
    const TDrawInfo* pInfo = m_pManager->GetDrawInfo(sImage, nullptr);
    if (pInfo == nullptr || pInfo->sImageName.IsEmpty()) return aColumns;
    const TImageInfo* pImage =
        m_pManager->GetImageEx(pInfo->sImageName, pInfo->sResType.IsEmpty() ? nullptr : pInfo->sResType.GetData(),
                               pInfo->dwMask, 0, 0, 0, false, m_instance);
    if (pImage == nullptr || pImage->hBitmap == nullptr) return aColumns;
    // The parsed destination is scaled already; the descriptors made here are scaled again when drawn.
    RECT rcDest = pInfo->rcDest;
    m_pManager->GetDPIObj()->ScaleBack(&rcDest);
    // Columns are equal and integer-divided: a 300-pixel image with nCount 3 gives cx 100 and
    // sources 0–100, 100–200 and 200–300. With a width of 301 the last pixel column is dropped.
    const int cx = pImage->nX / nCount;
    const int cy = pImage->nY;
    for (int i = 0; i < nCount; ++i) {
        CSkinString sColumn;
        // Each column is a full image descriptor that keeps the original resource, type and
        // destination and changes only the source rectangle.
        sColumn.Format(L"res='%s' restype='%s' dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", pInfo->sImageName.GetData(),
                       pInfo->sResType.GetData(), rcDest.left, rcDest.top, rcDest.right, rcDest.bottom, i * cx, 0,
                       (i + 1) * cx, cy);
        aColumns.push_back(sColumn);
    }
    return aColumns;
}

void CButtonUI::PaintBorderInColor(HDC hDC, DWORD dwColor)
{
    const DWORD dwAdjusted = GetAdjustColor(dwColor);
    const int nBorderSize = GetBorderSize();
    const SIZE cxyRound = GetBorderRound();
    // A round border is drawn when a uniform size is set and either radius is positive; otherwise
    // a plain rectangle of that size is drawn.
    if (nBorderSize > 0 && (cxyRound.cx > 0 || cxyRound.cy > 0)) {
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, nBorderSize, cxyRound.cx, cxyRound.cy, dwAdjusted, m_nBorderStyle);
        return;
    }
    if (nBorderSize > 0) {
        CRenderEngine::DrawRect(hDC, m_rcItem, nBorderSize, dwAdjusted, m_nBorderStyle);
        return;
    }
    // With no uniform size, each side with a positive width is drawn on its own as a line.
    const RECT rcSize = GetBorderRectSize();
    const RECT& rc = m_rcItem;
    if (rcSize.left > 0) {
        CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.top, rc.left, rc.bottom}, rcSize.left, dwAdjusted,
                                m_nBorderStyle);
    }
    if (rcSize.top > 0) {
        CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.top, rc.right, rc.top}, rcSize.top, dwAdjusted, m_nBorderStyle);
    }
    if (rcSize.right > 0) {
        // The right and bottom lines sit one pixel in because the item rectangle's right and
        // bottom edges are exclusive.
        CRenderEngine::DrawLine(hDC, RECT{rc.right - 1, rc.top, rc.right - 1, rc.bottom}, rcSize.right, dwAdjusted,
                                m_nBorderStyle);
    }
    if (rcSize.bottom > 0) {
        CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom - 1}, rcSize.bottom, dwAdjusted,
                                m_nBorderStyle);
    }
}

CControlUI* CButtonUI::FindNamed(const CSkinString& sName) const
{
    // An empty name is refused before the lookup, so unset bindings never match a control.
    if (m_pManager == nullptr || sName.IsEmpty()) return nullptr;
    return m_pManager->FindControl(sName);
}

}  // namespace SkinUI
