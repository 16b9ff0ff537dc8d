// A bar that shows a value between a minimum and a maximum as its filled part.
#pragma once

#include "control/LabelUI.h"

namespace SkinUI {

// Fills the share of the bar that the value represents, from the left (horizontal) or from the bottom,
// with the fore colour and the fore image: the image is squeezed into the filled part
// ("isstretchfore", the default) or cut to it. Fill widths are truncated: 33 of 0..100 over 570 pixels
// fills 188. Values outside the range are dropped, not clamped. With the show-text flag the text is the
// percentage ("33%").
class SKINUI_API CProgressUI : public CLabelUI {
public:
    CProgressUI();

    static CControlUI* CreateControl();

    LPCTSTR GetClass() const override;
    // "Progress", then the label's names.
    LPVOID GetInterface(LPCTSTR pstrName) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    void PaintForeColor(HDC hDC) override;
    void PaintForeImage(HDC hDC) override;

    // With the show-text flag, sets the text to the percentage of the value.
    virtual void UpdateText();

    bool IsShowText() const;
    // Turning it off empties the text.
    void SetShowText(bool bShowText = true);
    bool IsHorizontal() const;
    void SetHorizontal(bool bHorizontal = true);
    bool IsStretchForeImage() const;
    void SetStretchForeImage(bool bStretchForeImage = true);
    int GetMinValue() const;
    // Stored unchecked; an empty range is corrected at the next paint.
    void SetMinValue(int nMin);
    int GetMaxValue() const;
    void SetMaxValue(int nMax);
    int GetValue() const;
    // Ignored for the current value and for values outside minimum..maximum.
    void SetValue(int nValue);

private:
    // Raises an empty range to one and brings the value into it; the corrections are kept.
    void Normalize();
    // The filled part relative to the control's top-left corner.
    RECT FilledPart() const;

    bool m_bShowText = false;
    bool m_bHorizontal = true;
    bool m_bStretchForeImage = true;
    int m_nMax = 100;
    int m_nMin = 0;
    int m_nValue = 0;
    CSkinString m_sForeImageModify;  // the modifier of the last paint
};

}  // namespace SkinUI
