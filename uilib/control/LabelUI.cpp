#include "control/LabelUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "render/RenderEngine.h"

#include <cwchar>

namespace SkinUI {

CLabelUI::CLabelUI() = default;

SKINUI_CONTROL_IDENTITY(CLabelUI, CControlUI, L"LabelUI", L"Label")

UINT CLabelUI::GetControlFlags() const
{
    return IsEnabled() ? FLAG_SETCURSOR : 0;
}

void CLabelUI::SetText(LPCTSTR pstrText)
{
    CControlUI::SetText(pstrText);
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

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrValue == nullptr) pstrValue = L"";
    if (IsAttributeName(pstrName, L"align")) {
        SetAlignAttribute(pstrValue);
    } else if (IsAttributeName(pstrName, L"valign")) {
        SetVAlignAttribute(pstrValue);
    } else if (IsAttributeName(pstrName, L"endellipsis")) {
        if (ParseAttributeBool(pstrValue)) {
            m_uTextStyle |= DT_END_ELLIPSIS;
        } else {
            m_uTextStyle &= ~DT_END_ELLIPSIS;
        }
    } else if (IsAttributeName(pstrName, L"wordbreak")) {
        if (ParseAttributeBool(pstrValue)) {
            m_uTextStyle = (m_uTextStyle | DT_WORDBREAK | DT_EDITCONTROL) & ~DT_SINGLELINE;
        } else {
            m_uTextStyle = (m_uTextStyle & ~(DT_WORDBREAK | DT_EDITCONTROL)) | DT_SINGLELINE;
        }
    } else if (IsAttributeName(pstrName, L"noprefix")) {
        if (ParseAttributeBool(pstrValue)) {
            m_uTextStyle |= DT_NOPREFIX;
        } else {
            m_uTextStyle &= ~DT_NOPREFIX;
        }
    } else if (IsAttributeName(pstrName, L"font")) {
        SetFont(ParseAttributeInt(pstrValue));
    } else if (IsAttributeName(pstrName, L"textcolor")) {
        SetTextColor(ParseAttributeColor(pstrValue));
    } else if (IsAttributeName(pstrName, L"disabledtextcolor")) {
        SetDisabledTextColor(ParseAttributeColor(pstrValue));
    } else if (IsAttributeName(pstrName, L"textpadding")) {
        SetTextPadding(CSkinRect(pstrValue));
    } else if (IsAttributeName(pstrName, L"showhtml")) {
        SetShowHtml(ParseAttributeBool(pstrValue));
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

SIZE CLabelUI::EstimateSize(SIZE szAvailable)
{
    if ((!IsAutoCalcWidth() && !IsAutoCalcHeight()) || m_pManager == nullptr) {
        return CControlUI::EstimateSize(szAvailable);
    }
    // The available width of an auto-sized label is its previous text width: measuring in it would
    // keep a longer text at that width, so the label may grow up to its maximum width instead.
    const LONG cxMeasure = IsAutoCalcWidth() ? GetMaxWidth() : szAvailable.cx;
    RECT rcText = {0, 0, cxMeasure, szAvailable.cy};
    DrawLabelText(m_pManager->GetPaintDC(), rcText, GetText(), m_dwTextColor, m_iFont, m_uTextStyle | DT_CALCRECT);
    const RECT rcPadding = ScaleRect(m_rcTextPadding);
    if (IsAutoCalcWidth()) {
        m_cxyFixed.cx = UnscaleValue(rcText.right - rcText.left + rcPadding.left + rcPadding.right);
    }
    if (IsAutoCalcHeight()) {
        m_cxyFixed.cy = UnscaleValue(rcText.bottom - rcText.top + rcPadding.top + rcPadding.bottom);
    }
    return SIZE{GetFixedWidth(), GetFixedHeight()};
}

void CLabelUI::PaintText(HDC hDC)
{
    DefaultTextColors();
    RECT rcText = TextRect();
    const CSkinString sText = GetText();
    if (sText.IsEmpty()) return;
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
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, pstrText, dwColor, nullptr, nullptr, nLinks, iFont, uStyle);
    } else {
        CRenderEngine::DrawTextW(hDC, m_pManager, rc, pstrText, dwColor, iFont, uStyle);
    }
}

int CLabelUI::UnscaleValue(int iValue) const
{
    if (m_pManager == nullptr) return iValue;
    return ::MulDiv(iValue, 100, m_pManager->GetDPIObj()->GetScale());
}

void CLabelUI::SetAlignAttribute(LPCTSTR pstrValue)
{
    if (std::wcsstr(pstrValue, L"left") != nullptr) m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (std::wcsstr(pstrValue, L"center") != nullptr) m_uTextStyle = (m_uTextStyle | DT_CENTER) & ~DT_RIGHT;
    if (std::wcsstr(pstrValue, L"right") != nullptr) m_uTextStyle = (m_uTextStyle | DT_RIGHT) & ~DT_CENTER;
}

void CLabelUI::SetVAlignAttribute(LPCTSTR pstrValue)
{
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
    m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_SINGLELINE);
    m_uTextStyle |= uVAlign | DT_SINGLELINE;
}

}  // namespace SkinUI
