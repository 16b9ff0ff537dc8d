/*
 * Draws a label's text, wrapping by default, and with markup on records the rectangles and targets
 * of up to kMaxLinks links drawn in each paint. LinkAt hit-tests those rectangles so that DoEvent
 * can show the hand cursor, track the hovered link and send the link notification on button up.
 * Link state therefore always reflects the last paint. GetControlFlags asks for cursor messages
 * only while some link was found.
 */
#include "control/TextUI.h"

#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "render/RenderEngine.h"

namespace SkinUI {

CTextUI::CTextUI()
{
    m_uTextStyle = DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;
    m_rcTextPadding = RECT{2, 0, 2, 0};
}

SKINUI_CONTROL_IDENTITY(CTextUI, CLabelUI, L"Text", L"Text")

const TAttributeTable& CTextUI::GetAttributeTable()
{
    static const TAttributeTable kTable =
        MakeAttributeTable(L"Text", &CLabelUI::GetAttributeTable(),
                           L"A label for text over several lines (wordbreak on) whose markup links notify \"link\".");
    return kTable;
}

UINT CTextUI::GetControlFlags() const
{
    return IsEnabled() && m_nLinks > 0 ? FLAG_SETCURSOR : 0;
}

const CSkinString* CTextUI::GetLinkContent(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_nLinks) return nullptr;
    return &m_sLinks[iIndex];
}

void CTextUI::DoEvent(TEventUI& event)
{
    // Mouse events are the event types strictly between the two marker values.
    const bool bMouseEvent = event.nType > EVENT__MOUSEBEGIN && event.nType < EVENT__MOUSEEND;
    // With the mouse turned off, mouse events go to the parent, so they fall through to the
    // enclosing control. Only a text without a parent handles them itself.
    if (!IsMouseEnabled() && bMouseEvent) {
        if (m_pParent != nullptr) {
            m_pParent->DoEvent(event);
        } else {
            CLabelUI::DoEvent(event);
        }
        return;
    }
    // The hit test runs once per event; -1 means the cursor is over no link from the last paint.
    const int iLink = LinkAt(event.ptCursor);
    switch (event.nType) {
        case EVENT_SETCURSOR:
            if (iLink >= 0) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                return;
            }
            break;
        case EVENT_BUTTONDOWN:
        case EVENT_DBLCLICK:
            // A button press over a link is consumed and repaints even when disabled. A double
            // click is consumed only when enabled.
            if (iLink >= 0 && (event.nType == EVENT_BUTTONDOWN || IsEnabled())) {
                Invalidate();
                return;
            }
            break;
        case EVENT_BUTTONUP:
            if (iLink >= 0 && IsEnabled()) {
                // The notification carries the link index, which GetLinkContent turns back into
                // the link's target.
                if (m_pManager != nullptr) m_pManager->SendNotify(this, NOTIFY_LINK, static_cast<WPARAM>(iLink));
                return;
            }
            break;
        case EVENT_CONTEXTMENU:
            // The context menu is consumed, so it never reaches the label.
            return;
        case EVENT_MOUSEMOVE:
            if (IsEnabled()) {
                // Repaints only when the hovered link changes, so moving within one link draws
                // nothing.
                if (iLink != m_nHoverLink) {
                    m_nHoverLink = iLink;
                    Invalidate();
                }
                return;
            }
            break;
        case EVENT_MOUSELEAVE:
            m_nHoverLink = -1;
            Invalidate();
            return;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

SIZE CTextUI::EstimateSize(SIZE szAvailable)
{
    if (IsAutoCalcWidth() && m_pManager != nullptr) {
        const RECT rcPadding = m_rcTextPadding;
        // A 9999-wide box lets DT_CALCRECT measure the text's natural width. Adding the padding
        // back and unscaling gives the fixed width, which the base EstimateSize then reports.
        RECT rcText = {rcPadding.left, 0, 9999 - rcPadding.right, 9999};
        DrawLabelText(m_pManager->GetPaintDC(), rcText, GetText(), m_dwTextColor, m_iFont, m_uTextStyle | DT_CALCRECT);
        m_cxyFixed.cx = UnscaleValue(rcText.right - rcText.left + rcPadding.left + rcPadding.right);
    }
    return CControlUI::EstimateSize(szAvailable);
}

void CTextUI::PaintText(HDC hDC)
{
    const CSkinString sText = GetText();
    // Empty text clears the links, so no stale rectangle stays clickable.
    if (sText.IsEmpty()) {
        m_nLinks = 0;
        return;
    }
    DefaultTextColors();
    RECT rcText = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                   m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    const DWORD dwColor = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml) {
        // m_nLinks starts at the capacity of m_rcLinks and m_sLinks, and DrawHtmlText receives
        // that count together with both arrays.
        m_nLinks = kMaxLinks;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rcText, sText, dwColor, m_rcLinks, m_sLinks, m_nLinks, m_iFont,
                                    m_uTextStyle);
    } else {
        // Plain text has no links.
        m_nLinks = 0;
        CRenderEngine::DrawTextW(hDC, m_pManager, rcText, sText, dwColor, m_iFont, m_uTextStyle);
    }
}

int CTextUI::LinkAt(POINT pt) const
{
    // When link rectangles overlap, the lowest index wins.
    for (int i = 0; i < m_nLinks; ++i) {
        if (::PtInRect(&m_rcLinks[i], pt)) return i;
    }
    return -1;
}

}  // namespace SkinUI
