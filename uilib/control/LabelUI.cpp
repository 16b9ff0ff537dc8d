/*
 * Stores a label's text settings and draws or measures its text through one helper, DrawLabelText,
 * which chooses markup or plain drawing by m_bShowHtml. The setters store a value and repaint. The
 * attribute table maps markup names onto those setters or onto bit edits of m_uTextStyle, and
 * names it does not handle fall through to CControlUI. EstimateSize runs the same helper with
 * DT_CALCRECT, so measuring and painting share the font, style and renderer. PaintText first fills
 * zero colours from the manager, so colours read back after a paint may differ from those that
 * were set.
 */
#include "control/LabelUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "render/RenderEngine.h"

#include <cwchar>

namespace SkinUI {

CLabelUI::CLabelUI() = default;

SKINUI_CONTROL_IDENTITY(CLabelUI, CControlUI, L"LabelUI", L"Label")

UINT CLabelUI::GetControlFlags() const
{
    // A disabled label drops FLAG_SETCURSOR and reports no flags at all.
    return IsEnabled() ? FLAG_SETCURSOR : 0;
}

void CLabelUI::SetText(LPCTSTR pstrText)
{
    CControlUI::SetText(pstrText);
    // The text decides the label's size only with auto-calc width, so only then is the parent
    // asked to lay out again; auto-calc height alone does not trigger that here.
    if (IsAutoCalcWidth()) NeedParentUpdate();
}

void CLabelUI::SetTextColor(DWORD dwTextColor)
{
    m_dwTextColor = dwTextColor;
    Invalidate();
}

DWORD CLabelUI::GetTextColor() const
{
    return m_dwTextColor;
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor)
{
    m_dwDisabledTextColor = dwTextColor;
    Invalidate();
}

DWORD CLabelUI::GetDisabledTextColor() const
{
    return m_dwDisabledTextColor;
}

void CLabelUI::SetFont(int index)
{
    m_iFont = index;
    Invalidate();
}

int CLabelUI::GetFont() const
{
    return m_iFont;
}

void CLabelUI::SetTextStyle(UINT uStyle)
{
    m_uTextStyle = uStyle;
    Invalidate();
}

UINT CLabelUI::GetTextStyle() const
{
    return m_uTextStyle;
}

void CLabelUI::SetTextPadding(RECT rc)
{
    m_rcTextPadding = rc;
    Invalidate();
}

RECT CLabelUI::GetTextPadding() const
{
    return m_rcTextPadding;
}

void CLabelUI::SetShowHtml(bool bShowHtml)
{
    // An unchanged value returns early, so setting the same flag again does not repaint.
    if (m_bShowHtml == bShowHtml) return;
    m_bShowHtml = bShowHtml;
    Invalidate();
}

bool CLabelUI::IsShowHtml() const
{
    return m_bShowHtml;
}

void CLabelUI::DoEvent(TEventUI& event)
{
    // Focus events are consumed here and never reach CControlUI::DoEvent; only m_bFocused changes.
    if (event.nType == EVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.nType == EVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    CControlUI::DoEvent(event);
}

const TAttributeTable& CLabelUI::GetAttributeTable()
{
    using A = TAttributeOf<CLabelUI>;
    // Built once on the first call and shared by every label. The lambda entries edit style bits
    // or parse alignment words, and the A:: helpers bind a setter directly.
    static const TAttribute kAttributes[] = {
        {L"align", AttributeKind::Words, ATTR_EXACT_VALUE,
         [](CControlUI& c, LPCTSTR v) { static_cast<CLabelUI&>(c).SetAlignAttribute(v); }, L"left",
         L"Each of left, center, right found in the value aligns the text, in that order."},
        {L"valign", AttributeKind::Words, ATTR_EXACT_VALUE,
         [](CControlUI& c, LPCTSTR v) { static_cast<CLabelUI&>(c).SetVAlignAttribute(v); }, L"vcenter",
         L"The first of top, vcenter, bottom found places a single line of text."},
        {L"endellipsis", AttributeKind::Boolean, 0,
         [](CControlUI& c, LPCTSTR v) {
             // Unlike SetTextStyle, these bit edits do not invalidate.
             static_cast<CLabelUI&>(c).SetTextStyleBits(DT_END_ELLIPSIS, ParseAttributeBool(v));
         },
         L"false", L"A text too long ends with \"...\"."},
        {L"wordbreak", AttributeKind::Boolean, 0,
         [](CControlUI& c, LPCTSTR v) {
             auto& self = static_cast<CLabelUI&>(c);
             const bool bBreak = ParseAttributeBool(v);
             // Wrapping and single-line are exclusive. With true, DT_WORDBREAK and DT_EDITCONTROL
             // are set and DT_SINGLELINE is cleared; false does the reverse and restores the
             // default single line.
             self.SetTextStyleBits(DT_WORDBREAK | DT_EDITCONTROL, bBreak);
             self.SetTextStyleBits(DT_SINGLELINE, !bBreak);
         },
         L"false", L"The text wraps at word ends over several lines."},
        {L"noprefix", AttributeKind::Boolean, 0,
         [](CControlUI& c, LPCTSTR v) {
             static_cast<CLabelUI&>(c).SetTextStyleBits(DT_NOPREFIX, ParseAttributeBool(v));
         },
         L"false", L"\"&\" is drawn, not taken as the mark of an underlined shortcut letter."},
        A::Integer<&CLabelUI::SetFont>(L"font", L"-1", L"Index of a Font element; -1 the window's default font."),
        A::Colour<&CLabelUI::SetTextColor>(L"textcolor", L"Text colour; 0 takes the window's defaultfontcolor."),
        A::Colour<&CLabelUI::SetDisabledTextColor>(L"disabledtextcolor",
                                                   L"Text colour while disabled; 0 takes the window's."),
        A::Rect<&CLabelUI::SetTextPadding>(L"textpadding", L"Space between the edge and the text."),
        A::Boolean<&CLabelUI::SetShowHtml>(L"showhtml", L"false", L"The text is markup text (see \"Markup text\")."),
    };
    static const TAttributeTable kTable =
        MakeAttributeTable(L"Label", &CControlUI::GetAttributeTable(), kAttributes,
                           L"Draws one text with a font, colour, alignment and padding; can size itself to it.");
    return kTable;
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // When Apply reports the name as unhandled, the base class gets it.
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) CControlUI::SetAttribute(pstrName, pstrValue);
}

void CLabelUI::SetTextStyleBits(UINT uBits, bool bSet)
{
    // Example: style 0b0110 with bits 0b0011 gives 0b0111 when set and 0b0100 when cleared.
    m_uTextStyle = bSet ? (m_uTextStyle | uBits) : (m_uTextStyle & ~uBits);
}

SIZE CLabelUI::EstimateSize(SIZE szAvailable)
{
    // Without any auto-calc, or without a manager to supply a paint DC, the base size is returned
    // unchanged.
    if ((!IsAutoCalcWidth() && !IsAutoCalcHeight()) || m_pManager == nullptr) {
        return CControlUI::EstimateSize(szAvailable);
    }
    // The available width of an auto-sized label is its previous text width: measuring in it would
    // keep a longer text at that width, so the label may grow up to its maximum width instead.
    const LONG cxMeasure = IsAutoCalcWidth() ? GetMaxWidth() : szAvailable.cx;
    // The height is the available height. With DT_CALCRECT the draw call resizes rcText to the
    // text's extent instead of painting.
    RECT rcText = {0, 0, cxMeasure, szAvailable.cy};
    // The label measures with the normal colour, font and current style, so the size matches the
    // layout PaintText uses.
    DrawLabelText(m_pManager->GetPaintDC(), rcText, GetText(), m_dwTextColor, m_iFont, m_uTextStyle | DT_CALCRECT);
    const RECT rcPadding = ScaleRect(m_rcTextPadding);
    if (IsAutoCalcWidth()) {
        // Text and padding are in device pixels, so their sum is unscaled before it is stored as
        // the 100 % fixed width. For example, 120 px of text plus 6+6 px of padding at scale 150
        // gives MulDiv(132, 100, 150) = 88.
        m_cxyFixed.cx = UnscaleValue(rcText.right - rcText.left + rcPadding.left + rcPadding.right);
    }
    if (IsAutoCalcHeight()) {
        m_cxyFixed.cy = UnscaleValue(rcText.bottom - rcText.top + rcPadding.top + rcPadding.bottom);
    }
    // Returns both fixed sizes, so a dimension without auto-calc still reports its stored fixed
    // value.
    return SIZE{GetFixedWidth(), GetFixedHeight()};
}

void CLabelUI::PaintText(HDC hDC)
{
    // Zero colours are replaced before one is chosen, so a label with no colours set paints in the
    // manager's defaults.
    DefaultTextColors();
    RECT rcText = TextRect();
    const CSkinString sText = GetText();
    // An empty text draws nothing, but the default colours have already been filled in by then.
    if (sText.IsEmpty()) return;
    // The disabled colour is used whenever the control is disabled.
    const DWORD dwColor = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    DrawLabelText(hDC, rcText, sText, dwColor, m_iFont, m_uTextStyle);
}

void CLabelUI::DefaultTextColors()
{
    if (m_pManager == nullptr) return;
    if (m_dwTextColor == 0) m_dwTextColor = m_pManager->GetDefaultFontColor();
    if (m_dwDisabledTextColor == 0) m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
}

RECT CLabelUI::TextRect() const
{
    const RECT rcPadding = ScaleRect(m_rcTextPadding);
    return RECT{m_rcItem.left + rcPadding.left, m_rcItem.top + rcPadding.top, m_rcItem.right - rcPadding.right,
                m_rcItem.bottom - rcPadding.bottom};
}

void CLabelUI::DrawLabelText(HDC hDC, RECT& rc, LPCTSTR pstrText, DWORD dwColor, int iFont, UINT uStyle)
{
    if (m_bShowHtml) {
        int nLinks = 0;
        // Both link outputs are passed as null, and the link count is discarded.
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, pstrText, dwColor, nullptr, nullptr, nLinks, iFont, uStyle);
    } else {
        CRenderEngine::DrawTextW(hDC, m_pManager, rc, pstrText, dwColor, iFont, uStyle);
    }
}

int CLabelUI::UnscaleValue(int iValue) const
{
    if (m_pManager == nullptr) return iValue;
    // GetScale is a percent: at 200, 50 device px become 25. MulDiv rounds the quotient.
    return ::MulDiv(iValue, 100, m_pManager->GetDPIObj()->GetScale());
}

void CLabelUI::SetAlignAttribute(LPCTSTR pstrValue)
{
    // Every word found is applied in code order, not value order. For "right center", center sets
    // DT_CENTER, then right clears it and sets DT_RIGHT. Matching is by substring.
    if (std::wcsstr(pstrValue, L"left") != nullptr) m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (std::wcsstr(pstrValue, L"center") != nullptr) m_uTextStyle = (m_uTextStyle | DT_CENTER) & ~DT_RIGHT;
    if (std::wcsstr(pstrValue, L"right") != nullptr) m_uTextStyle = (m_uTextStyle | DT_RIGHT) & ~DT_CENTER;
}

void CLabelUI::SetVAlignAttribute(LPCTSTR pstrValue)
{
    // Only the first match, checked in the order top, vcenter, bottom, is used. A value with none
    // of these leaves the style untouched.
    UINT uVAlign = 0;
    if (std::wcsstr(pstrValue, L"top") != nullptr) {
        uVAlign = DT_TOP;
    } else if (std::wcsstr(pstrValue, L"vcenter") != nullptr) {
        uVAlign = DT_VCENTER;
    } else if (std::wcsstr(pstrValue, L"bottom") != nullptr) {
        uVAlign = DT_BOTTOM;
    } else {
        return;
    }
    // Any valign forces a single line and clears DT_WORDBREAK, because DT_VCENTER and DT_BOTTOM
    // act only on single-line text. As a result, a valign applied after wordbreak undoes the
    // wrapping.
    m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_SINGLELINE);
    m_uTextStyle |= uVAlign | DT_SINGLELINE;
}

}  // namespace SkinUI
