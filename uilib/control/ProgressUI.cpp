/*
 * Draws a bar whose fore colour or fore image covers the share of the control that the value takes
 * within min..max. The setters store a value and invalidate. Both paint methods first call
 * Normalize, which repairs an empty range or an out-of-range value in the stored fields.
 * FilledPart then turns those fields into a rectangle relative to the control. Among the methods
 * here, only SetValue refreshes the percentage text and raises the accessible value-change event.
 */
#include "control/ProgressUI.h"

#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "render/RenderEngine.h"

namespace SkinUI {

CProgressUI::CProgressUI()
{
    // The percentage text is drawn centred on a single line.
    m_uTextStyle = DT_CENTER | DT_SINGLELINE;
    SetFixedHeight(12);
}

SKINUI_CONTROL_IDENTITY(CProgressUI, CLabelUI, L"ProgressUI", L"Progress")

const TAttributeTable& CProgressUI::GetAttributeTable()
{
    using A = TAttributeOf<CProgressUI>;
    // Built once, on the first call. SetValue drops values outside the current range, so
    // value="150" only sticks if a max of at least 150 was applied before it.
    static const TAttribute kAttributes[] = {
        A::Boolean<&CProgressUI::SetHorizontal>(L"hor", L"true", L"Fills left to right; false fills bottom to top."),
        A::Integer<&CProgressUI::SetMinValue>(L"min", L"0", L"Value of an empty bar."),
        A::Integer<&CProgressUI::SetMaxValue>(L"max", L"100", L"Value of a full bar."),
        A::Integer<&CProgressUI::SetValue>(L"value", L"0", L"Current value."),
        A::Boolean<&CProgressUI::SetStretchForeImage>(L"isstretchfore", L"true",
                                                      L"The fore image is stretched over the filled part; false "
                                                      L"cuts it."),
    };
    // Chained to the label's table, so the label's attributes are listed after these.
    static const TAttributeTable kTable =
        MakeAttributeTable(L"Progress", &CLabelUI::GetAttributeTable(), kAttributes,
                           L"A bar filled in proportion to its value: forecolor or foreimage over the background.");
    return kTable;
}

void CProgressUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // A name this table does not hold goes to the label's own handling.
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CProgressUI::PaintForeColor(HDC hDC)
{
    // A fore colour of 0 means no fill; the range and value are then left uncorrected by this
    // method.
    if (m_dwForeColor == 0) return;
    Normalize();
    RECT rcFill = FilledPart();
    ::OffsetRect(&rcFill, m_rcItem.left, m_rcItem.top);
    CRenderEngine::DrawColor(hDC, rcFill, GetAdjustColor(m_dwForeColor));
}

void CProgressUI::PaintForeImage(HDC hDC)
{
    // This runs before the image check, so the range and value are corrected even when no fore
    // image is set.
    Normalize();
    if (m_sForeImage.IsEmpty()) return;
    // The image drawing scales destination and source rectangles itself.
    RECT rc = FilledPart();
    // Without a manager the scale counts as 100, which leaves the rectangle unchanged. At scale
    // 150, a fill right edge of 300 becomes MulDiv(300,100,150) = 200, and the image drawing
    // scales it back to 300.
    const int nScale = m_pManager != nullptr ? m_pManager->GetDPIObj()->GetScale() : 100;
    rc = RECT{::MulDiv(rc.left, 100, nScale), ::MulDiv(rc.top, 100, nScale), ::MulDiv(rc.right, 100, nScale),
              ::MulDiv(rc.bottom, 100, nScale)};
    if (m_bStretchForeImage) {
        // Only a destination is given, so the whole fore image is squeezed into the filled part.
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d'", rc.left, rc.top, rc.right, rc.bottom);
    } else {
        // The source equals the destination, so only the matching part of the image is taken and
        // the rest is cut off.
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", rc.left, rc.top, rc.right, rc.bottom,
                                  rc.left, rc.top, rc.right, rc.bottom);
    }
    DrawImage(hDC, m_sForeImage, m_sForeImageModify);
}

void CProgressUI::UpdateText()
{
    if (!m_bShowText) return;
    // An empty range counts as one, as painting corrects it.
    const int nRange = m_nMax > m_nMin ? m_nMax - m_nMin : 1;
    const float fPercent = static_cast<float>(m_nValue - m_nMin) * 100.0f / static_cast<float>(nRange);
    CSkinString sText;
    // %.0f rounds, unlike the truncated fill. A value of 2 in 0..3 gives 66.67, shown as "67%".
    // With min and max both 5 the range counts as 1, and a value of 5 shows "0%".
    sText.Format(L"%.0f%%", static_cast<double>(fPercent));
    SetText(sText);
}

bool CProgressUI::IsShowText() const
{
    return m_bShowText;
}

void CProgressUI::SetShowText(bool bShowText)
{
    // Repeated calls do nothing. Turning the text on does not fill it in; that happens at the next
    // SetValue that changes the value.
    if (m_bShowText == bShowText) return;
    m_bShowText = bShowText;
    if (!bShowText) SetText(L"");
}

bool CProgressUI::IsHorizontal() const
{
    return m_bHorizontal;
}

void CProgressUI::SetHorizontal(bool bHorizontal)
{
    if (m_bHorizontal == bHorizontal) return;
    m_bHorizontal = bHorizontal;
    Invalidate();
}

bool CProgressUI::IsStretchForeImage() const
{
    return m_bStretchForeImage;
}

void CProgressUI::SetStretchForeImage(bool bStretchForeImage)
{
    if (m_bStretchForeImage == bStretchForeImage) return;
    m_bStretchForeImage = bStretchForeImage;
    Invalidate();
}

int CProgressUI::GetMinValue() const
{
    return m_nMin;
}

void CProgressUI::SetMinValue(int nMin)
{
    // The value is not checked against the new min. With min 50 and value 20, the value stays 20
    // until Normalize raises it to 50 at the next paint.
    m_nMin = nMin;
    Invalidate();
}

int CProgressUI::GetMaxValue() const
{
    return m_nMax;
}

void CProgressUI::SetMaxValue(int nMax)
{
    m_nMax = nMax;
    Invalidate();
}

int CProgressUI::GetValue() const
{
    return m_nValue;
}

void CProgressUI::SetValue(int nValue)
{
    // The check uses the stored range before any correction, so after SetMinValue(50) a call to
    // SetValue(30) is dropped. Setting an equal value returns early, with no text update and no
    // event.
    if (nValue == m_nValue || nValue < m_nMin || nValue > m_nMax) return;
    m_nValue = nValue;
    Invalidate();
    UpdateText();
    // The event is raised only when this method changes the value; corrections made by Normalize
    // raise none.
    if (m_pManager != nullptr) m_pManager->NotifyAccessibleEvent(EVENT_OBJECT_VALUECHANGE, this);
}

void CProgressUI::Normalize()
{
    // The range is fixed first so the value clamps into a valid range. For example, min 10, max 5
    // and value 7 become max 11 and then value 10.
    if (m_nMin >= m_nMax) m_nMax = m_nMin + 1;
    if (m_nValue > m_nMax) m_nValue = m_nMax;
    if (m_nValue < m_nMin) m_nValue = m_nMin;
}

RECT CProgressUI::FilledPart() const
{
    // 64-bit arithmetic keeps the product of a size and a value offset from overflowing int. The
    // division needs a positive range, which Normalize provides, and both paint methods call it
    // first.
    const long long w = m_rcItem.right - m_rcItem.left;
    const long long h = m_rcItem.bottom - m_rcItem.top;
    const long long nRange = static_cast<long long>(m_nMax) - m_nMin;
    if (m_bHorizontal) {
        // Horizontal: the width grows from the left and is truncated.
        return RECT{0, 0, static_cast<LONG>(w * (static_cast<long long>(m_nValue) - m_nMin) / nRange),
                    static_cast<LONG>(h)};
    }
    // Vertical: the top moves down by the empty share. With height 12 and value 25 in 0..100, the
    // top is 12*75/100 = 9, filling the bottom 3 pixels.
    return RECT{0, static_cast<LONG>(h * (static_cast<long long>(m_nMax) - m_nValue) / nRange), static_cast<LONG>(w),
                static_cast<LONG>(h)};
}

}  // namespace SkinUI
